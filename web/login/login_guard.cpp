#include "web/login/login_guard.h"

#include <cstring>
#include <ctime>

#include "common/shm.h"

namespace {

// The lock a failure count earns: none below the limit, then doubling.
uint32_t Lock_Seconds(uint8_t failures) {
  if (failures < LOGIN_FAILURES_ALLOWED) return 0;
  unsigned doublings = failures - LOGIN_FAILURES_ALLOWED;
  if (doublings >= 8) return LOGIN_LOCK_LONGEST;
  uint32_t seconds = LOGIN_LOCK_FIRST << doublings;
  return seconds < LOGIN_LOCK_LONGEST ? seconds : LOGIN_LOCK_LONGEST;
}

void Count_Failure(LoginGuardEntry& e, uint32_t now) {
  if (e.failures < UINT8_MAX) e.failures++;
  uint32_t until = now + Lock_Seconds(e.failures);
  if (e.failures >= LOGIN_FAILURES_ALLOWED && until > e.locked_until) e.locked_until = until;
}

bool Holds_Name(const LoginGuardEntry& e, const char* name) {
  return strncmp(e.name, name, sizeof e.name) == 0;
}

void Start_Entry(LoginGuardEntry& e, const char* name) {
  memset(&e, 0, sizeof e);
  memcpy(e.name, name, strnlen(name, sizeof e.name));
}

// Of two strangers, the one to give up first: unlocked before locked, then
// the longest unused.
bool Sooner_Given_Up(const LoginGuardEntry& a, const LoginGuardEntry& b, uint32_t now) {
  bool a_locked = a.locked_until > now;
  bool b_locked = b.locked_until > now;
  if (a_locked != b_locked) return !a_locked;
  return a.last_try < b.last_try;
}

}  // namespace

LoginGuard& Login_Guard() { return *reinterpret_cast<LoginGuard*>(shared_segment->reserved.login_guard); }

uint32_t Login_Guard_Clock() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec);
}

LoginGuardEntry& Login_Guard_Entry(LoginGuard& guard, unsigned slot, const char* name, uint32_t now) {
  if (slot >= 1 && slot <= WEB_USERS + 1) {
    LoginGuardEntry& e = guard.account[slot - 1];
    if (!Holds_Name(e, name)) Start_Entry(e, name);
    return e;
  }
  LoginGuardEntry* pick = &guard.stranger[0];
  for (LoginGuardEntry& e : guard.stranger) {
    if (Holds_Name(e, name)) return e;
    if (Sooner_Given_Up(e, *pick, now)) pick = &e;
  }
  Start_Entry(*pick, name);
  return *pick;
}

uint32_t Login_Guard_Begin(LoginGuardEntry& e, uint32_t now) {
  e.last_try = now;
  if (e.locked_until > now) {
    Count_Failure(e, now);
    return e.locked_until - now;
  }
  // A lock that ran out: this try may start the next lock-out.
  if (e.failures >= LOGIN_FAILURES_ALLOWED) e.reported = 0;
  Count_Failure(e, now);
  return 0;
}

bool Login_Guard_End(LoginGuardEntry& e, bool ok, uint32_t now) {
  if (ok) {
    char name[sizeof e.name];
    memcpy(name, e.name, sizeof name);
    memset(&e, 0, sizeof e);
    memcpy(e.name, name, sizeof name);
    return false;
  }
  if (e.failures < LOGIN_FAILURES_ALLOWED) return false;
  uint32_t until = now + Lock_Seconds(e.failures);
  if (until > e.locked_until) e.locked_until = until;
  if (e.reported) return false;
  e.reported = 1;
  return true;
}

uint32_t Login_Guard_Wait(const LoginGuardEntry& e, uint32_t now) {
  return e.locked_until > now ? e.locked_until - now : 0;
}
