#include "web/login/login_guard.h"

#include <arpa/inet.h>
#include <cstring>
#include <ctime>

#include "common/shm.h"

namespace {

const uint8_t NO_ADDRESS[LOGIN_ADDRESS_ROOM] = {};
const uint8_t LOOPBACK_V4[LOGIN_ADDRESS_ROOM] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
const uint8_t LOOPBACK_V6[LOGIN_ADDRESS_ROOM] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// The lock a failure count earns: none below the limit, then doubling.
uint32_t Lock_Seconds(uint8_t failures, uint8_t allowed) {
  if (failures < allowed) return 0;
  unsigned doublings = failures - allowed;
  if (doublings >= 8) return LOGIN_LOCK_LONGEST;
  uint32_t seconds = LOGIN_LOCK_FIRST << doublings;
  return seconds < LOGIN_LOCK_LONGEST ? seconds : LOGIN_LOCK_LONGEST;
}

void Lock_For(uint32_t& locked_until, uint8_t failures, uint8_t allowed, uint32_t now) {
  uint32_t until = now + Lock_Seconds(failures, allowed);
  if (failures >= allowed && until > locked_until) locked_until = until;
}

// Seconds left of a lock; stray bytes never make one longer than the longest.
uint32_t Wait_Left(uint32_t& locked_until, uint32_t now) {
  if (locked_until > now + LOGIN_LOCK_LONGEST) locked_until = now + LOGIN_LOCK_LONGEST;
  return locked_until > now ? locked_until - now : 0;
}

void Count(uint8_t& failures) {
  if (failures < UINT8_MAX) failures++;
}

bool Holds(const LoginGuardEntry& e, const char* name, const uint8_t* address) {
  return e.failures != 0 && strncmp(e.name, name, sizeof e.name) == 0 &&
         memcmp(e.address, address, sizeof e.address) == 0;
}

// How readily an entry gives way to a new name and address: free first, then
// strangers before accounts, unlocked before locked.
int Keep_Rank(LoginGuardEntry& e, uint32_t now) {
  if (e.failures == 0) return 0;
  return 1 + 2 * (e.account != 0) + (Wait_Left(e.locked_until, now) != 0);
}

// 64-bit FNV-1a, from basis.
uint64_t Text_Digest(const char* text, uint64_t basis) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    basis = (basis ^ *p) * 0x100000001b3ULL;
  return basis;
}

// The name place of slot: an account's own (started anew when the account
// now has another name), or the one all names that are no account share.
LoginNamePlace& Name_Place(LoginGuard& guard, const char* name, unsigned slot) {
  if (slot == 0 || slot > static_cast<unsigned>(SESSION_ADMIN)) return guard.place[LOGIN_PLACE_STRANGERS];
  LoginNamePlace& p = guard.place[slot == static_cast<unsigned>(SESSION_ADMIN) ? LOGIN_PLACE_ADMIN : slot - 1];
  if (strncmp(p.name, name, sizeof p.name) != 0) {
    memset(&p, 0, sizeof p);
    memcpy(p.name, name, strnlen(name, sizeof p.name));
  }
  return p;
}

bool Loopback(const uint8_t* address) {
  return memcmp(address, LOOPBACK_V4, LOGIN_ADDRESS_ROOM) == 0 || memcmp(address, LOOPBACK_V6, LOGIN_ADDRESS_ROOM) == 0;
}

// A place the name has not signed in from, where the name's count rules.
bool Foreign(const LoginNamePlace& p, const uint8_t* address) {
  if (Loopback(address)) return false;
  for (const auto& known : p.known)
    if (memcmp(known, NO_ADDRESS, sizeof known) != 0 && memcmp(known, address, sizeof known) == 0) return false;
  return true;
}

// The address signed in from becomes the latest of the name's own.
void Remember(LoginNamePlace& p, const uint8_t* address) {
  if (Loopback(address) || memcmp(address, NO_ADDRESS, LOGIN_ADDRESS_ROOM) == 0) return;
  if (memcmp(p.known[0], address, sizeof p.known[0]) == 0) return;
  memcpy(p.known[1], p.known[0], sizeof p.known[1]);
  memcpy(p.known[0], address, sizeof p.known[0]);
}

// The wait of a try: the longer of its address's and, from a foreign place,
// the name's.
LoginVerdict Wait_Of(LoginGuardEntry& e, LoginNamePlace& p, bool foreign, uint32_t now) {
  uint32_t own = Wait_Left(e.locked_until, now);
  uint32_t name = foreign ? Wait_Left(p.locked_until, now) : 0;
  LoginVerdict v{};
  v.wait = own > name ? own : name;
  v.name_locked = name != 0 && name >= own;
  return v;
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
  if (!text || !*text) return;
  in_addr v4{};
  if (inet_pton(AF_INET, text, &v4) == 1) {
    address[10] = address[11] = 0xff;
    memcpy(address + 12, &v4, sizeof v4);
    return;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text, &v6) == 1 && v6.s6_addr[0] != 0xff) {
    memcpy(address, &v6, LOGIN_ADDRESS_ROOM);
    bool mapped = memcmp(address, LOOPBACK_V4, 12) == 0;  // the IPv4-mapped prefix: an IPv4 client
    if (!mapped && memcmp(address, LOOPBACK_V6, LOGIN_ADDRESS_ROOM) != 0) memset(address + 8, 0, 8);
    return;
  }
  // A zone id, a multicast group or no address at all: its own count, by the
  // text, in the multicast range of reserved scope.
  uint64_t high = Text_Digest(text, 0xcbf29ce484222325ULL);
  uint64_t low = Text_Digest(text, high);
  memcpy(address, &high, 8);
  memcpy(address + 8, &low, 8);
  address[0] = 0xff;
  address[1] = 0x00;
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

LoginVerdict Login_Guard_Begin(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address,
                               uint32_t now) {
  LoginGuardEntry& e = Login_Guard_Entry(guard, name, address, slot != 0, now);
  LoginNamePlace& p = Name_Place(guard, name, slot);
  e.last_try = now;
  // A clock a little behind the last failure's (another program's reading)
  // is no time gone by; one a day off either way is.
  uint32_t apart = now >= p.last_failure ? now - p.last_failure : p.last_failure - now;
  if (p.failures && Wait_Left(p.locked_until, now) == 0 && apart >= LOGIN_NAME_FORGET) {
    p.failures = 0;
    p.locked_until = 0;
  }
  bool foreign = Foreign(p, address);
  LoginVerdict v = Wait_Of(e, p, foreign, now);
  if (v.wait) {
    if (p.refused < UINT32_MAX) p.refused++;
    return v;
  }
  // Counted and locked before the check, so that tries running at once are refused.
  Count(e.failures);
  Lock_For(e.locked_until, e.failures, LOGIN_FAILURES_ALLOWED, now);
  if (foreign) {
    Count(p.failures);
    p.last_failure = now;
    Lock_For(p.locked_until, p.failures, LOGIN_NAME_FAILURES_ALLOWED, now);
  }
  return v;
}

LoginVerdict Login_Guard_End(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address, bool ok,
                             uint32_t now) {
  // Looked up again: another try may have taken the entry meanwhile.
  LoginGuardEntry& e = Login_Guard_Entry(guard, name, address, slot != 0, now);
  LoginNamePlace& p = Name_Place(guard, name, slot);
  bool foreign = Foreign(p, address);
  if (ok) {
    memset(&e, 0, sizeof e);
    if (slot == 0) return {};
    // Not a failure after all: the name's count and the lock it set go back.
    if (foreign && p.failures && --p.failures < LOGIN_NAME_FAILURES_ALLOWED) p.locked_until = 0;
    Remember(p, address);
    return {};
  }
  // An entry given to another name meanwhile starts here with this failure.
  if (e.failures == 0) e.failures = 1;
  bool locked = e.failures >= LOGIN_FAILURES_ALLOWED;
  Lock_For(e.locked_until, e.failures, LOGIN_FAILURES_ALLOWED, now);
  if (foreign && p.failures >= LOGIN_NAME_FAILURES_ALLOWED) {
    locked = true;
    Lock_For(p.locked_until, p.failures, LOGIN_NAME_FAILURES_ALLOWED, now);
  }
  LoginVerdict v = Wait_Of(e, p, foreign, now);
  uint32_t& quiet = p.events_quiet_until;
  // Tries that run at once read their clocks apart: one a little behind the
  // last event's is still in its quiet time; a clock set back further, or
  // stray bytes, end it.
  if (!locked || (quiet > now && quiet - now <= 2 * LOGIN_EVENT_GAP)) return v;
  v.event = true;
  v.refused = quiet ? p.refused : 0;
  p.refused = 0;
  quiet = now + LOGIN_EVENT_GAP;
  return v;
}
