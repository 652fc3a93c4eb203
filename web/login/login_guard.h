// Password guessing: failed logins are counted in the segment, so that every
// nrvlogin request, however many run at once, sees the others'. Two counts
// judge a try:
// - per name and client address: after five failures in a row from one
//   address the name is locked for that address: no password is checked, the
//   right one included, for 60 s; every further failure doubles the time, up
//   to 15 minutes; a good login clears the count;
// - per name: failures from addresses the name has not signed in from (any
//   but its last two, and the loopback) count for the name as a whole; after
//   ten of them tries from any such address wait in the same way. Its own
//   places and the loopback are judged by the first count alone, so guessing
//   from many addresses never locks an account out where it signs in. This
//   count is forgotten after a day without a failure.
// A try refused while locked is not a failure: it neither counts nor
// lengthens a lock, so nobody can keep a name locked by trying now and then.
// Names that are no account are counted per address the same way and share
// one name count, so the answers do not tell which names exist. A name has at
// most one lock-out event in ten minutes; the next one tells how many tries
// were refused meanwhile.
//
// IPv6 clients count by their /64 (a host has all of it); an address the
// server gives that does not parse counts by its text.
//
// The table lives at the start of the segment's reserved region, which no
// other program touches; it is read and written only under the semaphore.
// The per address part has a fixed number of entries: a new name and address
// takes a free one, else the one least worth keeping (see Login_Guard_Entry).
// Each account has its own name place, which nothing else takes over. Times
// are seconds of the monotonic clock: setting the board's clock neither ends
// nor stretches a lock. Whatever the bytes hold, no lock is read as longer
// than the longest one.
#pragma once
#include <cstdint>

#include "common/client_slot.h"
#include "common/segment.h"
#include "common/user_table.h"

constexpr uint8_t LOGIN_FAILURES_ALLOWED = 5;        // per name and address
constexpr uint8_t LOGIN_NAME_FAILURES_ALLOWED = 10;  // per name, from places it has not signed in from
constexpr uint32_t LOGIN_LOCK_FIRST = 60;            // seconds
constexpr uint32_t LOGIN_LOCK_LONGEST = 900;
constexpr uint32_t LOGIN_EVENT_GAP = 600;            // one lock-out event per name in this time
constexpr uint32_t LOGIN_NAME_FORGET = 86400;        // a name's count after this long without a failure
constexpr int LOGIN_NAME_ROOM = sizeof(UserTable::admin_name);
constexpr int LOGIN_ADDRESS_ROOM = 16;
constexpr int LOGIN_GUARD_ENTRIES = 21;
constexpr int LOGIN_KNOWN_ADDRESSES = 2;
// Name places: users 1..16 at 0..15, the administrator, then every name that is no account.
constexpr int LOGIN_NAME_PLACES = USER_SESSIONS + 2;
constexpr int LOGIN_PLACE_ADMIN = USER_SESSIONS;
constexpr int LOGIN_PLACE_STRANGERS = USER_SESSIONS + 1;

#pragma pack(push, 1)
struct LoginGuardEntry {
  char name[LOGIN_NAME_ROOM];  // the name as tried, cut to the room; not terminated when full
  uint8_t failures;            // in a row, each counted before its password is checked; 0: entry free
  uint8_t reserved_22;
  uint8_t account;             // the name was an account at its last try
  uint8_t address[LOGIN_ADDRESS_ROOM];  // as Login_Client_Address gives it
  uint32_t locked_until;       // no check before this second; 0: never locked
  uint32_t last_try;
};

struct LoginNamePlace {
  char name[LOGIN_NAME_ROOM];  // the account's name at its last try: another one starts the place anew
  uint8_t failures;            // from places it has not signed in from, counted before the check
  uint8_t reserved_22[2];
  uint32_t locked_until;       // no check from such a place before this second
  uint32_t last_failure;
  uint32_t events_quiet_until; // no lock-out event before this second; 0: none given yet
  uint32_t refused;            // tries refused since the last lock-out event
  uint8_t known[LOGIN_KNOWN_ADDRESSES][LOGIN_ADDRESS_ROOM];  // signed in from, the latest first; zero: none
};

struct LoginGuard {
  uint8_t reserved_0[16];
  LoginGuardEntry entry[LOGIN_GUARD_ENTRIES];
  LoginNamePlace place[LOGIN_NAME_PLACES];
};
#pragma pack(pop)
static_assert(sizeof(LoginGuardEntry) == 48);
static_assert(offsetof(LoginGuardEntry, address) == 24);
static_assert(offsetof(LoginGuardEntry, locked_until) == 40);
static_assert(sizeof(LoginNamePlace) == 72);
static_assert(offsetof(LoginNamePlace, locked_until) == 24);
static_assert(offsetof(LoginNamePlace, known) == 40);
static_assert(offsetof(LoginGuard, entry) == 16);
// The per address entries fill the first 1024 bytes of the reserved region,
// as before; the name places follow. Bytes from 5856 on are not the guard's.
static_assert(offsetof(LoginGuard, place) == 1024);
static_assert(sizeof(LoginGuard) == 2320);
static_assert(sizeof(LoginGuard) <= 5856 && sizeof(LoginGuard) <= sizeof(ReservedArea::login_guard));

// What the guard says of a try.
struct LoginVerdict {
  uint32_t wait;     // seconds the name stays locked for the try's address; 0: not locked
  bool name_locked;  // the wait is the name's own, not only this address's
  bool event;        // the failure locked the name and its lock-out wants its event
  uint32_t refused;  // with the event: tries refused since the name's last one (none before: 0)
};

// The table in the segment.
LoginGuard& Login_Guard();

// Seconds of the monotonic clock: the time every call below is given.
uint32_t Login_Guard_Clock();

// The client address of the request (REMOTE_ADDR as the web server gives
// it) in the table's form: IPv4 as IPv4-mapped IPv6, IPv6 cut to its /64;
// a text that is no unicast address as a digest of the text in ff00::/16,
// where no client address lies; all zero when there is none.
void Login_Client_Address(const char* text, uint8_t address[LOGIN_ADDRESS_ROOM]);

// The per address entry that counts for name from address (account: the
// name is one of the user table's). A name and address not in the table take
// a free entry; without one, the entry given up is, in this order, one of a
// name that is no account before one of an account, an unlocked one before a
// locked one, and then the longest unused: filling the table with strangers
// never clears an account's count, and no full table keeps anybody out.
LoginGuardEntry& Login_Guard_Entry(LoginGuard& guard, const char* name, const uint8_t* address, bool account,
                                   uint32_t now);

// Before a password is checked (slot: Login_Find_Slot's, 0 for a name that
// is no account): wait 0 when it may be, the try then counted as a failure
// until Login_Guard_End says otherwise; else the try is refused uncounted.
LoginVerdict Login_Guard_Begin(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address,
                               uint32_t now);

// After the check: a good one frees the per address entry and makes the
// address one of the name's own; a failure keeps its counts and may lock.
LoginVerdict Login_Guard_End(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address, bool ok,
                             uint32_t now);
