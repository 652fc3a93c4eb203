// Password guessing: failed logins are counted per name and client address
// in the segment, so that every nrvlogin request, however many run at once,
// sees the others'. After five failures in a row from one address the name
// is locked for that address: no password is checked, the right one
// included, for 60 s; every further failure doubles the time, up to 15
// minutes; a good login clears the count. A try refused while locked is not
// a failure: it neither counts nor lengthens the lock, so nobody can keep a
// name locked by trying now and then, and failures from one address never
// lock the name for another. Names that are no account are counted the same
// way, so the answers do not tell which names exist.
//
// The table lives at the start of the segment's reserved region, which no
// other program touches; it is read and written only under the semaphore.
// It has a fixed number of entries: a new name and address takes a free one,
// else the one least worth keeping (see Login_Guard_Entry). Times are
// seconds of the monotonic clock: setting the board's clock neither ends nor
// stretches a lock. Whatever the bytes hold, no lock is read as longer than
// the longest one.
#pragma once
#include <cstdint>

#include "common/segment.h"
#include "common/user_table.h"

constexpr uint8_t LOGIN_FAILURES_ALLOWED = 5;
constexpr uint32_t LOGIN_LOCK_FIRST = 60;   // seconds
constexpr uint32_t LOGIN_LOCK_LONGEST = 900;
// Lock-outs of names that are no account: one event in this time, in all.
constexpr uint32_t LOGIN_STRANGER_EVENT_GAP = 600;
constexpr int LOGIN_NAME_ROOM = sizeof(UserTable::admin_name);
constexpr int LOGIN_ADDRESS_ROOM = 16;
constexpr int LOGIN_GUARD_ENTRIES = 21;

#pragma pack(push, 1)
struct LoginGuardEntry {
  char name[LOGIN_NAME_ROOM];  // the name as tried, cut to the room; not terminated when full
  uint8_t failures;            // in a row, each counted before its password is checked; 0: entry free
  uint8_t reported;            // the current lock-out has had its event (or was let pass without)
  uint8_t account;             // the name was an account at its last try
  uint8_t address[LOGIN_ADDRESS_ROOM];  // the client's, IPv6 or IPv4-mapped; all zero: not known
  uint32_t locked_until;       // no check before this second; 0: never locked
  uint32_t last_try;
};

struct LoginGuard {
  uint32_t stranger_events_quiet_until;  // no lock-out event of a stranger before this second
  uint8_t reserved_4[12];
  LoginGuardEntry entry[LOGIN_GUARD_ENTRIES];
};
#pragma pack(pop)
static_assert(sizeof(LoginGuardEntry) == 48);
static_assert(offsetof(LoginGuardEntry, address) == 24);
static_assert(offsetof(LoginGuardEntry, locked_until) == 40);
static_assert(offsetof(LoginGuard, entry) == 16);
// The first 1024 bytes of the reserved region, as before: the rest stays free.
static_assert(sizeof(LoginGuard) == 1024);
static_assert(sizeof(LoginGuard) <= sizeof(ReservedArea::login_guard));

// The table in the segment.
LoginGuard& Login_Guard();

// Seconds of the monotonic clock: the time every call below is given.
uint32_t Login_Guard_Clock();

// The client address of the request (REMOTE_ADDR as the web server gives
// it) in the table's form; all zero when there is none or it is no address.
void Login_Client_Address(const char* text, uint8_t address[LOGIN_ADDRESS_ROOM]);

// The entry that counts for name from address (account: the name is one of
// the user table's). A name and address not in the table take a free entry;
// without one, the entry given up is, in this order, one of a name that is
// no account before one of an account, an unlocked one before a locked one,
// and then the longest unused: filling the table with strangers never clears
// an account's count, and no full table keeps anybody out.
LoginGuardEntry& Login_Guard_Entry(LoginGuard& guard, const char* name, const uint8_t* address, bool account,
                                   uint32_t now);

// Before a password is checked: 0 when it may be, the try then counted as a
// failure until Login_Guard_End says otherwise; else the seconds the name is
// still locked for this address (the refused try is not counted).
uint32_t Login_Guard_Begin(LoginGuardEntry& entry, uint32_t now);

// After the check: a good one frees the entry; a failure keeps its count.
// True when this failure locked the name and the lock-out wants its event:
// always for an account, for other names only when no such event was given
// in the last LOGIN_STRANGER_EVENT_GAP seconds.
bool Login_Guard_End(LoginGuard& guard, LoginGuardEntry& entry, bool ok, uint32_t now);

// Seconds the name is locked from now for the entry's address (0: not locked).
uint32_t Login_Guard_Wait(const LoginGuardEntry& entry, uint32_t now);
