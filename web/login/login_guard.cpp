#include "web/login/login_guard.h"

#include <arpa/inet.h>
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

void Lock_For(LoginGuardEntry& e, uint32_t now) {
  uint32_t until = now + Lock_Seconds(e.failures);
  if (e.failures >= LOGIN_FAILURES_ALLOWED && until > e.locked_until) e.locked_until = until;
}

bool Holds(const LoginGuardEntry& e, const char* name, const uint8_t* address) {
  return e.failures != 0 && strncmp(e.name, name, sizeof e.name) == 0 &&
         memcmp(e.address, address, sizeof e.address) == 0;
}

// How readily an entry gives way to a new name and address: free first, then
// strangers before accounts, unlocked before locked.
int Keep_Rank(const LoginGuardEntry& e, uint32_t now) {
  if (e.failures == 0) return 0;
  return 1 + 2 * (e.account != 0) + (Login_Guard_Wait(e, now) != 0);
}

}  // namespace

LoginGuard& Login_Guard() { return *reinterpret_cast<LoginGuard*>(shared_segment->reserved.login_guard); }

uint32_t Login_Guard_Clock() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec);
}

void Login_Client_Address(const char* text, uint8_t address[LOGIN_ADDRESS_ROOM]) {
  memset(address, 0, LOGIN_ADDRESS_ROOM);
  if (!text) return;
  in_addr v4{};
  if (inet_pton(AF_INET, text, &v4) == 1) {
    address[10] = address[11] = 0xff;
    memcpy(address + 12, &v4, sizeof v4);
    return;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text, &v6) == 1) memcpy(address, &v6, LOGIN_ADDRESS_ROOM);
}

LoginGuardEntry& Login_Guard_Entry(LoginGuard& guard, const char* name, const uint8_t* address, bool account,
                                   uint32_t now) {
  LoginGuardEntry* pick = &guard.entry[0];
  for (LoginGuardEntry& e : guard.entry) {
    if (Holds(e, name, address)) {
      e.account = account;
      return e;
    }
    int rank = Keep_Rank(e, now);
    int pick_rank = Keep_Rank(*pick, now);
    if (rank < pick_rank || (rank == pick_rank && e.last_try < pick->last_try)) pick = &e;
  }
  memset(pick, 0, sizeof *pick);
  memcpy(pick->name, name, strnlen(name, sizeof pick->name));
  memcpy(pick->address, address, sizeof pick->address);
  pick->account = account;
  pick->last_try = now;
  return *pick;
}

uint32_t Login_Guard_Begin(LoginGuardEntry& e, uint32_t now) {
  e.last_try = now;
  // No lock outlasts the longest, whatever the table held.
  if (e.locked_until > now + LOGIN_LOCK_LONGEST) e.locked_until = now + LOGIN_LOCK_LONGEST;
  uint32_t wait = Login_Guard_Wait(e, now);
  if (wait) return wait;
  // A lock that ran out: this try may start the next lock-out.
  if (e.failures >= LOGIN_FAILURES_ALLOWED) e.reported = 0;
  if (e.failures < UINT8_MAX) e.failures++;
  // Locked before the check, so that tries running at once are refused.
  Lock_For(e, now);
  return 0;
}

bool Login_Guard_End(LoginGuard& guard, LoginGuardEntry& e, bool ok, uint32_t now) {
  if (ok) {
    memset(&e, 0, sizeof e);
    return false;
  }
  // An entry given to another name meanwhile starts here with this failure.
  if (e.failures == 0) e.failures = 1;
  if (e.failures < LOGIN_FAILURES_ALLOWED) return false;
  Lock_For(e, now);
  if (e.reported) return false;
  e.reported = 1;
  if (e.account) return true;
  uint32_t& quiet = guard.stranger_events_quiet_until;
  if (quiet > now && quiet - now <= LOGIN_STRANGER_EVENT_GAP) return false;
  quiet = now + LOGIN_STRANGER_EVENT_GAP;
  return true;
}

uint32_t Login_Guard_Wait(const LoginGuardEntry& e, uint32_t now) {
  if (e.locked_until <= now) return 0;
  uint32_t wait = e.locked_until - now;
  return wait < LOGIN_LOCK_LONGEST ? wait : LOGIN_LOCK_LONGEST;
}
