// Password guessing: failed logins are counted per name in the segment, so
// that every nrvlogin request, however many run at once, sees the others'.
// After five failures in a row the name is locked: no password is checked,
// the right one included, for 60 s; every further failure doubles the time,
// up to 15 minutes; a good login clears the count. Names that are no account
// are counted the same way, so the answers do not tell which names exist.
//
// The table lives at the start of the segment's reserved region, which no
// other program touches; it is read and written only under the semaphore.
// Times are seconds of the monotonic clock: setting the board's clock neither
// ends nor stretches a lock.
#pragma once
#include <cstdint>

#include "common/segment.h"
#include "common/user_table.h"

constexpr uint8_t LOGIN_FAILURES_ALLOWED = 5;
constexpr uint32_t LOGIN_LOCK_FIRST = 60;   // seconds
constexpr uint32_t LOGIN_LOCK_LONGEST = 900;
constexpr int LOGIN_NAME_ROOM = sizeof(UserTable::admin_name);

#pragma pack(push, 1)
struct LoginGuardEntry {
  char name[LOGIN_NAME_ROOM];  // the name as tried, cut to the room; not terminated when full
  uint8_t failures;            // in a row, each counted before its password is checked
  uint8_t reported;            // the current lock-out has its event
  uint8_t reserved_23;
  uint32_t locked_until;       // no check before this second; 0: never locked
  uint32_t last_try;
};

struct LoginGuard {
  LoginGuardEntry account[WEB_USERS + 1];  // by user slot - 1; the administrator last
  LoginGuardEntry stranger[15];            // names that are no account, the oldest given up first
};
#pragma pack(pop)
static_assert(sizeof(LoginGuardEntry) == 32);
static_assert(offsetof(LoginGuardEntry, locked_until) == 24);
static_assert(sizeof(LoginGuard) <= sizeof(ReservedArea::login_guard));

// The table in the segment.
LoginGuard& Login_Guard();

// Seconds of the monotonic clock: the time every call below is given.
uint32_t Login_Guard_Clock();

// The entry that counts for name: the account's own (slot 1..16 a user, 17
// the administrator, 0 none), started afresh when the account has another
// name now; else the stranger entry of that name, or a new one in the place
// of the one least in use.
LoginGuardEntry& Login_Guard_Entry(LoginGuard& guard, unsigned slot, const char* name, uint32_t now);

// Before a password is checked: 0 when it may be, the try then counted as a
// failure until Login_Guard_End says otherwise; else the seconds the name is
// still locked (the refused try counts as a further failure).
uint32_t Login_Guard_Begin(LoginGuardEntry& entry, uint32_t now);

// After the check: a good one clears the entry; a failure keeps its count.
// True when this failure locked the name, which then wants its event.
bool Login_Guard_End(LoginGuardEntry& entry, bool ok, uint32_t now);

// Seconds the name is locked from now (0: not locked).
uint32_t Login_Guard_Wait(const LoginGuardEntry& entry, uint32_t now);
