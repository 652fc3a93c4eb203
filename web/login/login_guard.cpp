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
// A place's count of five failures from one address stands for ten of the name's.
constexpr uint8_t PLACE_ALLOWS_MORE = LOGIN_NAME_FAILURES_ALLOWED - LOGIN_FAILURES_ALLOWED;

// The lock a failure count earns: none below the limit, then doubling.
uint32_t Lock_Seconds(unsigned failures, uint8_t allowed) {
  if (failures < allowed) return 0;
  unsigned doublings = failures - allowed;
  if (doublings >= 8) return LOGIN_LOCK_LONGEST;
  uint32_t seconds = LOGIN_LOCK_FIRST << doublings;
  return seconds < LOGIN_LOCK_LONGEST ? seconds : LOGIN_LOCK_LONGEST;
}

void Lock_For(LoginCount& c, uint8_t allowed, uint32_t now) {
  uint32_t until = now + Lock_Seconds(c.failures, allowed);
  if (c.failures >= allowed && until > c.locked_until) c.locked_until = until;
}

// Seconds left of a lock; stray bytes never make one longer than the longest.
uint32_t Wait_Left(uint32_t& locked_until, uint32_t now) {
  if (locked_until > now + LOGIN_LOCK_LONGEST) locked_until = now + LOGIN_LOCK_LONGEST;
  return locked_until > now ? locked_until - now : 0;
}

// The wait of a count: its lock, or the lock its tries in flight would
// earn should they all fail, so that tries at once get no more checks than
// one after the other. A check whose end never came (its lock given up as
// busy) counts no more.
uint32_t Count_Wait(LoginCount& c, uint8_t allowed, uint32_t now) {
  if (c.checking && now - c.checking_since >= LOGIN_CHECK_LONGEST) c.checking = 0;
  uint32_t left = Wait_Left(c.locked_until, now);
  uint32_t flight = c.checking ? Lock_Seconds(unsigned{c.failures} + c.checking, allowed) : 0;
  return left > flight ? left : flight;
}

void Count(uint8_t& failures) {
  if (failures < UINT8_MAX) failures++;
}

void Uncount(uint8_t& checking) {
  if (checking) checking--;
}

void Begin_Check(LoginCount& c, uint32_t now) {
  Count(c.checking);
  c.checking_since = now;
}

bool Loopback(const uint8_t* address) {
  return memcmp(address, LOOPBACK_V4, LOGIN_ADDRESS_ROOM) == 0 || memcmp(address, LOOPBACK_V6, LOGIN_ADDRESS_ROOM) == 0;
}

bool In_Use(const LoginGuardEntry& e) { return e.count.failures != 0 || e.count.checking != 0; }

bool Holds(const LoginGuardEntry& e, const char* name, const uint8_t* address) {
  return In_Use(e) && strncmp(e.name, name, sizeof e.name) == 0 && memcmp(e.address, address, sizeof e.address) == 0;
}

// How readily an entry gives way to a new name and address: free first,
// then unlocked before locked or in flight.
int Keep_Rank(LoginGuardEntry& e, uint32_t now) {
  if (!In_Use(e)) return 0;
  return 1 + (e.count.checking != 0 || Wait_Left(e.count.locked_until, now) != 0);
}

// A foreign entry's count goes to its name's place as the count it was: the
// place's failures at least the entry's and the five more the place allows,
// its lock at least the entry's, so that from any new place the name has the
// guesses left that the address had. The loopback's are no place's concern.
void Fold_Into_Place(LoginGuard& guard, LoginGuardEntry& e, uint32_t now) {
  if (Loopback(e.address)) return;
  LoginNamePlace& p = guard.place[Login_Name_Place(guard, e.name)];
  if (e.count.failures) {
    unsigned as_place = unsigned{e.count.failures} + PLACE_ALLOWS_MORE;
    uint8_t failures = as_place < UINT8_MAX ? static_cast<uint8_t>(as_place) : UINT8_MAX;
    if (failures > p.count.failures) p.count.failures = failures;
    if (e.last_try > p.last_failure) p.last_failure = e.last_try;
  }
  uint32_t left = Wait_Left(e.count.locked_until, now);
  if (left && now + left > p.count.locked_until) p.count.locked_until = now + left;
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

// The account's own count for the address: of one of its two, or of the
// loopback; none elsewhere.
LoginCount* Own_Count(LoginAccount* a, const uint8_t* address) {
  if (!a) return nullptr;
  if (Loopback(address)) return &a->own[LOGIN_OWN_LOOPBACK];
  for (int i = 0; i < LOGIN_KNOWN_ADDRESSES; i++)
    if (memcmp(a->known[i], NO_ADDRESS, LOGIN_ADDRESS_ROOM) != 0 && memcmp(a->known[i], address, LOGIN_ADDRESS_ROOM) == 0)
      return &a->own[i];
  return nullptr;
}

// The address signed in from becomes the latest of the account's own; its
// count, cleared by the good login, goes with it.
void Remember(LoginAccount& a, const uint8_t* address) {
  if (Loopback(address) || memcmp(address, NO_ADDRESS, LOGIN_ADDRESS_ROOM) == 0) return;
  if (memcmp(a.known[0], address, sizeof a.known[0]) == 0) return;
  memcpy(a.known[1], a.known[0], sizeof a.known[1]);
  a.own[1] = a.own[0];
  memcpy(a.known[0], address, sizeof a.known[0]);
  a.own[0] = LoginCount{};
}

// A try's counts: its name at its address (an account's own count, or an
// entry of the table; none yet for a try that took none), its name place,
// and whether the place's count rules (a place that is not the account's own).
struct Counts {
  LoginCount* own;
  LoginGuardEntry* entry;
  LoginNamePlace& place;
  LoginAccount* account;
  bool foreign;
  uint8_t counted_as[LOGIN_ADDRESS_ROOM];
};

LoginGuardEntry* Find_Entry(LoginGuard& guard, const char* name, const uint8_t* address) {
  for (LoginGuardEntry& e : guard.entry)
    if (Holds(e, name, address)) return &e;
  return nullptr;
}

Counts Counts_Of(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address) {
  LoginAccount* account = Account_Of(guard, name, slot);
  Counts c{Own_Count(account, address), nullptr, guard.place[Login_Name_Place(guard, name)], account, false, {}};
  if (c.own) return c;
  c.foreign = !Loopback(address);
  Login_Address_Block(address, c.counted_as);
  c.entry = Find_Entry(guard, name, c.counted_as);
  if (c.entry) c.own = &c.entry->count;
  return c;
}

// The table's entry for a try about to be checked or judged.
void Take_Entry(LoginGuard& guard, Counts& c, const char* name, uint32_t now) {
  if (c.own) return;
  c.entry = &Login_Guard_Entry(guard, name, c.counted_as, now);
  c.own = &c.entry->count;
}

// The wait of a try: the longer of its address's and, from a foreign place,
// the name's; the name's own only when it is the longer, so that one
// address's count alone never reads as the name's.
LoginVerdict Wait_Of(Counts& c, uint32_t now) {
  LoginCount none{};
  uint32_t own = Count_Wait(c.own ? *c.own : none, LOGIN_FAILURES_ALLOWED, now);
  uint32_t name = c.foreign ? Count_Wait(c.place.count, LOGIN_NAME_FAILURES_ALLOWED, now) : 0;
  LoginVerdict v{};
  v.wait = own > name ? own : name;
  v.name_locked = name > own;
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
  if (LoginGuardEntry* held = Find_Entry(guard, name, address)) return *held;
  LoginGuardEntry* pick = &guard.entry[0];
  for (LoginGuardEntry& e : guard.entry) {
    int rank = Keep_Rank(e, now);
    int pick_rank = Keep_Rank(*pick, now);
    if (rank < pick_rank || (rank == pick_rank && e.last_try < pick->last_try)) pick = &e;
  }
  // Given way to another name from the same address, an entry's count must
  // not be lost: that is how guessing with other names at once would earn
  // new guesses. From another address it is one more client, judged by the
  // place as every new one is.
  if (In_Use(*pick) && memcmp(pick->address, address, sizeof pick->address) == 0) Fold_Into_Place(guard, *pick, now);
  memset(pick, 0, sizeof *pick);
  memcpy(pick->name, name, strnlen(name, sizeof pick->name));
  memcpy(pick->address, address, sizeof pick->address);
  pick->last_try = now;
  return *pick;
}

LoginVerdict Login_Guard_Begin(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address,
                               uint32_t now) {
  if (No_Key(guard)) Make_Key(guard);
  Counts c = Counts_Of(guard, name, slot, address);
  LoginNamePlace& p = c.place;
  if (p.count.failures && Wait_Left(p.count.locked_until, now) == 0 && now - p.last_failure >= LOGIN_NAME_FORGET) {
    p.count.failures = 0;
    p.count.locked_until = 0;
  }
  LoginVerdict v = Wait_Of(c, now);
  if (v.wait) {
    if (p.refused < UINT32_MAX) p.refused++;
    return v;
  }
  // In flight before the check, so that tries running at once are refused.
  Take_Entry(guard, c, name, now);
  if (c.entry) c.entry->last_try = now;
  Begin_Check(*c.own, now);
  if (c.foreign) Begin_Check(p.count, now);
  return v;
}

LoginVerdict Login_Guard_End(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address, bool ok,
                             uint32_t now) {
  // Looked up again: another try may have made the entry give way meanwhile.
  Counts c = Counts_Of(guard, name, slot, address);
  LoginNamePlace& p = c.place;
  if (c.foreign) Uncount(p.count.checking);
  if (ok) {
    if (c.entry) memset(c.entry, 0, sizeof *c.entry);
    else if (c.own) *c.own = LoginCount{};
    if (c.account) Remember(*c.account, address);
    return {};
  }
  Take_Entry(guard, c, name, now);
  LoginCount& own = *c.own;
  if (c.entry) c.entry->last_try = now;
  Uncount(own.checking);
  Count(own.failures);
  bool locked = own.failures >= LOGIN_FAILURES_ALLOWED;
  Lock_For(own, LOGIN_FAILURES_ALLOWED, now);
  if (c.foreign) {
    Count(p.count.failures);
    p.last_failure = now;
    if (p.count.failures >= LOGIN_NAME_FAILURES_ALLOWED) {
      locked = true;
      Lock_For(p.count, LOGIN_NAME_FAILURES_ALLOWED, now);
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
