#include "web/login/login_guard.h"

#include <arpa/inet.h>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

#include "common/shm.h"
#include "web/login/login_hash.h"

static_assert(LOGIN_KEY_ROOM == KEYED_HASH_KEY_ROOM);

namespace {

const uint8_t NO_ADDRESS[LOGIN_ADDRESS_ROOM] = {};
const uint8_t LOOPBACK_V4[LOGIN_ADDRESS_ROOM] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
const uint8_t LOOPBACK_V6[LOGIN_ADDRESS_ROOM] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr size_t MAPPED_PREFIX = 12;  // ::ffff:0:0/96, an IPv4 client

// The lock a failure count earns: none below the limit, then doubling.
uint32_t Lock_Seconds(unsigned failures, uint8_t allowed) {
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

// The wait of a count: its lock, or the lock its tries in flight would
// earn should they all fail, so that tries at once get no more checks than
// one after the other.
uint32_t Count_Wait(uint32_t& locked_until, uint8_t failures, uint8_t checking, uint8_t allowed, uint32_t now) {
  uint32_t left = Wait_Left(locked_until, now);
  uint32_t flight = checking ? Lock_Seconds(unsigned{failures} + checking, allowed) : 0;
  return left > flight ? left : flight;
}

// A check whose end never came (its lock given up as busy) counts no more.
void Drop_Stale_Checks(uint8_t& checking, uint32_t since, uint32_t now) {
  if (checking && now - since >= LOGIN_CHECK_LONGEST) checking = 0;
}

void Count(uint8_t& failures) {
  if (failures < UINT8_MAX) failures++;
}

void Uncount(uint8_t& checking) {
  if (checking) checking--;
}

bool In_Use(const LoginGuardEntry& e) { return e.failures != 0 || e.checking != 0; }

bool Holds(const LoginGuardEntry& e, const char* name, const uint8_t* address) {
  return In_Use(e) && strncmp(e.name, name, sizeof e.name) == 0 && memcmp(e.address, address, sizeof e.address) == 0;
}

// How readily an entry gives way to a new name and address: free first,
// then unlocked before locked or in flight.
int Keep_Rank(LoginGuardEntry& e, uint32_t now) {
  if (!In_Use(e)) return 0;
  return 1 + (e.checking != 0 || Wait_Left(e.locked_until, now) != 0);
}

bool No_Key(const LoginGuard& guard) {
  for (uint8_t b : guard.key)
    if (b) return false;
  return true;
}

// The key is made once per segment; should the kernel have no random bytes
// yet, the clock and pid still give one nobody outside the board knows.
void Make_Key(LoginGuard& guard) {
  if (getrandom(guard.key, sizeof guard.key, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof guard.key)) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    uint64_t mix[2] = {static_cast<uint64_t>(t.tv_nsec) * 0x9e3779b97f4a7c15ULL ^ static_cast<uint64_t>(t.tv_sec),
                       static_cast<uint64_t>(getpid()) * 0xc2b2ae3d27d4eb4fULL};
    memcpy(guard.key, mix, sizeof guard.key);
  }
  guard.key[0] |= 1;
}

// The account of slot, started anew when it now has another name; none for
// a name that is no account.
LoginAccount* Account_Of(LoginGuard& guard, const char* name, unsigned slot) {
  if (slot == 0 || slot > static_cast<unsigned>(SESSION_ADMIN)) return nullptr;
  LoginAccount& a = guard.account[slot - 1];
  if (strncmp(a.name, name, sizeof a.name) != 0) {
    memset(&a, 0, sizeof a);
    memcpy(a.name, name, strnlen(name, sizeof a.name));
  }
  return &a;
}

bool Loopback(const uint8_t* address) {
  return memcmp(address, LOOPBACK_V4, LOGIN_ADDRESS_ROOM) == 0 || memcmp(address, LOOPBACK_V6, LOGIN_ADDRESS_ROOM) == 0;
}

bool Known(const LoginAccount* a, const uint8_t* address) {
  if (!a) return false;
  for (const auto& known : a->known)
    if (memcmp(known, NO_ADDRESS, sizeof known) != 0 && memcmp(known, address, sizeof known) == 0) return true;
  return false;
}

// The address signed in from becomes the latest of the account's own.
void Remember(LoginAccount& a, const uint8_t* address) {
  if (Loopback(address) || memcmp(address, NO_ADDRESS, LOGIN_ADDRESS_ROOM) == 0) return;
  if (memcmp(a.known[0], address, sizeof a.known[0]) == 0) return;
  memcpy(a.known[1], a.known[0], sizeof a.known[1]);
  memcpy(a.known[0], address, sizeof a.known[0]);
}

// A try's counts: its name and address entry, its name place, and whether
// the place's count rules (a place the name has not signed in from).
struct Counts {
  LoginGuardEntry& entry;
  LoginNamePlace& place;
  LoginAccount* account;
  bool foreign;
};

Counts Counts_Of(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address, uint32_t now) {
  LoginAccount* account = Account_Of(guard, name, slot);
  bool known = Known(account, address);
  uint8_t counted_as[LOGIN_ADDRESS_ROOM];
  if (known)
    memcpy(counted_as, address, sizeof counted_as);
  else
    Login_Address_Block(address, counted_as);
  LoginGuardEntry& e = Login_Guard_Entry(guard, name, counted_as, now);
  LoginNamePlace& p = guard.place[Login_Name_Place(guard, name)];
  Drop_Stale_Checks(e.checking, e.checking_since, now);
  Drop_Stale_Checks(p.checking, p.checking_since, now);
  return {e, p, account, !known && !Loopback(address)};
}

// The wait of a try: the longer of its address's and, from a foreign place,
// the name's.
LoginVerdict Wait_Of(const Counts& c, uint32_t now) {
  LoginGuardEntry& e = c.entry;
  LoginNamePlace& p = c.place;
  uint32_t own = Count_Wait(e.locked_until, e.failures, e.checking, LOGIN_FAILURES_ALLOWED, now);
  uint32_t name = c.foreign ? Count_Wait(p.locked_until, p.failures, p.checking, LOGIN_NAME_FAILURES_ALLOWED, now) : 0;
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
    return;
  }
  // A zone id, a multicast group or no address at all: its own count, by the
  // text, in the multicast range of reserved scope.
  uint64_t high = Text_Digest(text, TEXT_DIGEST_BASIS);
  uint64_t low = Text_Digest(text, high);
  memcpy(address, &high, 8);
  memcpy(address + 8, &low, 8);
  address[0] = 0xff;
  address[1] = 0x00;
}

void Login_Address_Block(const uint8_t* address, uint8_t block[LOGIN_ADDRESS_ROOM]) {
  memcpy(block, address, LOGIN_ADDRESS_ROOM);
  bool whole = address[0] == 0xff || memcmp(address, LOOPBACK_V4, MAPPED_PREFIX) == 0 ||
               memcmp(address, LOOPBACK_V6, LOGIN_ADDRESS_ROOM) == 0;
  if (!whole) memset(block + 8, 0, 8);
}

unsigned Login_Name_Place(const LoginGuard& guard, const char* name) {
  size_t size = strnlen(name, LOGIN_NAME_ROOM);
  return static_cast<unsigned>(Keyed_Hash(guard.key, reinterpret_cast<const uint8_t*>(name), size) % LOGIN_NAME_PLACES);
}

LoginGuardEntry& Login_Guard_Entry(LoginGuard& guard, const char* name, const uint8_t* address, uint32_t now) {
  LoginGuardEntry* pick = &guard.entry[0];
  for (LoginGuardEntry& e : guard.entry) {
    if (Holds(e, name, address)) return e;
    int rank = Keep_Rank(e, now);
    int pick_rank = Keep_Rank(*pick, now);
    if (rank < pick_rank || (rank == pick_rank && e.last_try < pick->last_try)) pick = &e;
  }
  memset(pick, 0, sizeof *pick);
  memcpy(pick->name, name, strnlen(name, sizeof pick->name));
  memcpy(pick->address, address, sizeof pick->address);
  pick->last_try = now;
  return *pick;
}

LoginVerdict Login_Guard_Begin(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address,
                               uint32_t now) {
  if (No_Key(guard)) Make_Key(guard);
  Counts c = Counts_Of(guard, name, slot, address, now);
  LoginGuardEntry& e = c.entry;
  LoginNamePlace& p = c.place;
  e.last_try = now;
  if (p.failures && Wait_Left(p.locked_until, now) == 0 && now - p.last_failure >= LOGIN_NAME_FORGET) {
    p.failures = 0;
    p.locked_until = 0;
  }
  LoginVerdict v = Wait_Of(c, now);
  if (v.wait) {
    if (p.refused < UINT32_MAX) p.refused++;
    return v;
  }
  // In flight before the check, so that tries running at once are refused.
  Count(e.checking);
  e.checking_since = now;
  if (c.foreign) {
    Count(p.checking);
    p.checking_since = now;
  }
  return v;
}

LoginVerdict Login_Guard_End(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address, bool ok,
                             uint32_t now) {
  // Looked up again: another try may have taken the entry meanwhile.
  Counts c = Counts_Of(guard, name, slot, address, now);
  LoginGuardEntry& e = c.entry;
  LoginNamePlace& p = c.place;
  Uncount(e.checking);
  if (c.foreign) Uncount(p.checking);
  if (ok) {
    memset(&e, 0, sizeof e);
    if (c.account) Remember(*c.account, address);
    return {};
  }
  Count(e.failures);
  bool locked = e.failures >= LOGIN_FAILURES_ALLOWED;
  Lock_For(e.locked_until, e.failures, LOGIN_FAILURES_ALLOWED, now);
  if (c.foreign) {
    Count(p.failures);
    p.last_failure = now;
    if (p.failures >= LOGIN_NAME_FAILURES_ALLOWED) {
      locked = true;
      Lock_For(p.locked_until, p.failures, LOGIN_NAME_FAILURES_ALLOWED, now);
    }
  }
  LoginVerdict v = Wait_Of(c, now);
  // A quiet time further ahead than the gap is stray bytes: no quiet.
  uint32_t& quiet = p.events_quiet_until;
  if (!locked || (quiet > now && quiet - now <= LOGIN_EVENT_GAP)) return v;
  v.event = true;
  v.refused = quiet ? p.refused : 0;
  p.refused = 0;
  quiet = now + LOGIN_EVENT_GAP;
  return v;
}
