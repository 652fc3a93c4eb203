// Password guessing: failed logins are counted in the segment, so that every
// nrvlogin request, however many run at once, sees the others'. Two counts
// judge a try:
// - per name and client address: after five failures in a row from one
//   address the name is locked for that address: no password is checked, the
//   right one included, for 60 s; every further failure doubles the time, up
//   to 15 minutes; a good login clears the count;
// - per name: failures from addresses the name has not signed in from (any
//   but an account's last two, and the loopback) count for the name as a
//   whole; after ten of them tries from any such address wait in the same
//   way. An account's own places and the loopback are judged by the first
//   count alone, so guessing from many addresses never locks an account out
//   where it signs in. This count is forgotten after a day without a failure.
// The name counts lie in a fixed table of places, the place of a name chosen
// by a keyed hash of it, for accounts and other names alike: from places
// that are no account's own, the answers, their texts and their locks never
// tell whether a name is an account. Names that share a place share its
// count. The key is made by the first try that finds none, and stays with
// the segment.
// A try refused while locked is not a failure: it neither counts, nor
// lengthens a lock, nor keeps a count from giving way, so nobody can keep a
// name locked by trying now and then.
// A try whose password is being checked is counted as in flight: tries that
// would find the name locked should it fail are refused meanwhile. It only
// becomes a failure when its check says so; one whose end never came (a
// lock given up as busy) is dropped after LOGIN_CHECK_LONGEST, so a right
// password is never counted. A place has at most one lock-out event in ten
// minutes; the next one tells how many tries were refused meanwhile.
//
// IPv6 clients count by their /64 (a host has all of it), but an address an
// account signed in from counts by itself for that account: a neighbour in
// its /64 does not lock it out there. An address the server gives that does
// not parse counts by its text.
//
// The table lives at the start of the segment's reserved region, which no
// other program touches; it is read and written only under the semaphore.
// An account keeps the counts of its own two addresses and of the loopback
// in its own record, where no other name's tries can push them out: guessing
// from its office's shared address gets no more checks than from anywhere
// else, whatever other names are tried there. Every other name and address counts
// in a small table of entries: a new one takes a free entry, else the one
// least worth keeping (see Login_Guard_Entry); one given up to another name
// from the same address leaves its failures with its name's place, so that
// making an entry give way earns no guess either.
// Times are seconds of the monotonic clock: setting the board's clock neither
// ends nor stretches a lock. Whatever the bytes hold, no lock is read as
// longer than the longest one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/client_slot.h"
#include "common/segment.h"
#include "common/user_table.h"

constexpr uint8_t LOGIN_FAILURES_ALLOWED = 5;        // per name and address
constexpr uint8_t LOGIN_NAME_FAILURES_ALLOWED = 10;  // per name, from places it has not signed in from
constexpr uint32_t LOGIN_LOCK_FIRST = 60;            // seconds
constexpr uint32_t LOGIN_LOCK_LONGEST = 900;
constexpr uint32_t LOGIN_EVENT_GAP = 600;            // one lock-out event per name place in this time
constexpr uint32_t LOGIN_NAME_FORGET = 86400;        // a name's count after this long without a failure
constexpr uint32_t LOGIN_CHECK_LONGEST = 30;         // a check in flight longer than this never ends
constexpr int LOGIN_NAME_ROOM = sizeof(UserTable::admin_name);
constexpr int LOGIN_ADDRESS_ROOM = 16;
constexpr int LOGIN_KEY_ROOM = 16;
constexpr int LOGIN_GUARD_ENTRIES = 21;
constexpr int LOGIN_KNOWN_ADDRESSES = 2;
constexpr int LOGIN_NAME_PLACES = 128;
// Accounts: users 1..16 at 0..15, the administrator at 16.
constexpr int LOGIN_ACCOUNTS = USER_SESSIONS + 1;

#pragma pack(push, 1)
// One count of failures in a row.
struct LoginCount {
  uint8_t failures;            // in a row
  uint8_t checking;            // tries in flight: counted, password not yet judged
  uint8_t reserved_2[2];
  uint32_t locked_until;       // no check before this second; 0: never locked
  uint32_t checking_since;     // the latest try in flight began
};

// The count of a name at an address that is not one of its account's own.
struct LoginGuardEntry {
  char name[LOGIN_NAME_ROOM];  // the name as tried, cut to the room; not terminated when full
  uint8_t reserved_21[3];
  uint8_t address[LOGIN_ADDRESS_ROOM];  // the client's /64, or its whole address (see Login_Address_Block)
  LoginCount count;            // failures 0 with checking 0: entry free
  uint32_t last_try;           // the latest try that was checked
};

// The count of the names whose keyed hash chooses the place.
struct LoginNamePlace {
  LoginCount count;            // of tries from places the name has not signed in from
  uint32_t last_failure;
  uint32_t events_quiet_until; // no lock-out event before this second; 0: none given yet
  uint32_t refused;            // tries refused since the last lock-out event
};

// The places an account signed in from and the loopback, with their counts,
// kept by its slot.
constexpr int LOGIN_OWN_LOOPBACK = LOGIN_KNOWN_ADDRESSES;  // own[] of the loopback
struct LoginAccount {
  char name[LOGIN_NAME_ROOM];  // the account's name at its last try: another one starts anew
  uint8_t reserved_21[3];
  uint8_t known[LOGIN_KNOWN_ADDRESSES][LOGIN_ADDRESS_ROOM];  // whole addresses, the latest first; zero: none
  LoginCount own[LOGIN_KNOWN_ADDRESSES + 1];                // of known[i], then of the loopback
};

struct LoginGuard {
  uint8_t key[LOGIN_KEY_ROOM];  // of the name places' hash; all zero: none made yet
  LoginGuardEntry entry[LOGIN_GUARD_ENTRIES];
  LoginAccount account[LOGIN_ACCOUNTS];
  LoginNamePlace place[LOGIN_NAME_PLACES];
};
#pragma pack(pop)
static_assert(sizeof(LoginCount) == 12);
static_assert(offsetof(LoginCount, locked_until) == 4);
static_assert(offsetof(LoginCount, checking_since) == 8);
static_assert(sizeof(LoginGuardEntry) == 56);
static_assert(offsetof(LoginGuardEntry, address) == 24);
static_assert(offsetof(LoginGuardEntry, count) == 40);
static_assert(offsetof(LoginGuardEntry, last_try) == 52);
static_assert(sizeof(LoginNamePlace) == 24);
static_assert(offsetof(LoginNamePlace, last_failure) == 12);
static_assert(offsetof(LoginNamePlace, refused) == 20);
static_assert(sizeof(LoginAccount) == 92);
static_assert(offsetof(LoginAccount, known) == 24);
static_assert(offsetof(LoginAccount, own) == 56);
static_assert(offsetof(LoginGuard, entry) == 16);
static_assert(offsetof(LoginGuard, account) == 1192);
static_assert(offsetof(LoginGuard, place) == 2756);
static_assert(sizeof(LoginGuard) == 5828);
static_assert(sizeof(LoginGuard) <= sizeof(ReservedArea::login_guard));

// What the guard says of a try.
struct LoginVerdict {
  uint32_t wait;     // seconds the name stays locked for the try's address; 0: not locked
  bool name_locked;  // the wait is the name's own, not only this address's
  bool event;        // the failure locked the name and its lock-out wants its event
  uint32_t refused;  // with the event: tries refused since the place's last one (none before: 0)
};

// The table in the segment.
LoginGuard& Login_Guard();

// Seconds of the monotonic clock: the time every call below is given.
uint32_t Login_Guard_Clock();

// The client address of the request (REMOTE_ADDR as the web server gives
// it) in the table's form: IPv4 as IPv4-mapped IPv6, IPv6 whole; a text that
// is no unicast address as a digest of the text in ff00::/16, where no
// client address lies; all zero when there is none.
void Login_Client_Address(const char* text, uint8_t address[LOGIN_ADDRESS_ROOM]);

// What a client address counts as for a name it has not signed in with: an
// IPv6 address cut to its /64 (not the loopback, an IPv4-mapped one or a
// digest), any other as it is.
void Login_Address_Block(const uint8_t* address, uint8_t block[LOGIN_ADDRESS_ROOM]);

// The name place's index for name, by the table's key.
unsigned Login_Name_Place(const LoginGuard& guard, const char* name);

// The entry that counts for name from address (already in the form it
// counts as). A name and address not in the table take a free entry; without
// one, the entry given up is an unlocked one before a locked one or one with
// a try in flight, and then the one whose last checked try lies furthest
// back: no full table keeps anybody out, and which entries stay tells
// nothing of which names exist. An entry given up to another name from its
// own address takes its failures and lock to its name's place as the count
// they were (five failures there stand for ten of the place's): the name is
// then judged from every new place as that address judged it, so making the
// table give way earns no guess there.
LoginGuardEntry& Login_Guard_Entry(LoginGuard& guard, const char* name, const uint8_t* address, uint32_t now);

// Before a password is checked (slot: Login_Find_Slot's, 0 for a name that
// is no account; address: Login_Client_Address's): wait 0 when it may be,
// the try then in flight until Login_Guard_End; else it is refused
// uncounted. Makes the table's key when it has none.
LoginVerdict Login_Guard_Begin(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address,
                               uint32_t now);

// After the check: a good one clears the count of the name at the address
// and makes the address one of the account's own; a failure is counted and
// may lock.
LoginVerdict Login_Guard_End(LoginGuard& guard, const char* name, unsigned slot, const uint8_t* address, bool ok,
                             uint32_t now);
