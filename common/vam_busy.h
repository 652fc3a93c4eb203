// The busy word of a rack controller's record (VamUnitData +0), the only
// guard of that record and of its VamRequest: a reader waits for no writer
// and sets its reading bit; a writer waits until the whole word is 0 and sets
// VAM_FLAG_WRITING. Waits are bounded, so a holder that died cannot hang the
// others: the pages then refuse, the bus daemon takes the hold as stale and
// breaks it (its exchange with the controller cannot wait for ever).
#pragma once
#include <cstdint>

constexpr unsigned VAM_BUSY_WAIT_MS = 5000;

// What a wait does when the word is still held after wait_ms.
enum VamBusyOnStale : uint8_t {
  VAM_BUSY_REFUSE,  // gives up: false, nothing set
  VAM_BUSY_BREAK,   // a writer drops every flag, a reader only the writer's; true
};

// The clock of a wait: a wrapping millisecond counter and one pause between looks.
struct VamBusyClock {
  uint32_t (*now_ms)();
  void (*pause)();
};
// CLOCK_MONOTONIC and 1 ms sleeps.
extern const VamBusyClock vam_busy_monotonic;

// Sets reading_bit once no writer holds the word; false after wait_ms without
// (nothing set then) unless on_stale breaks the writer's hold.
bool Vam_Busy_Read_Begin(uint32_t* word, uint32_t reading_bit, unsigned wait_ms,
                         VamBusyOnStale on_stale = VAM_BUSY_REFUSE, const VamBusyClock& clock = vam_busy_monotonic);

// Clears reading_bit.
void Vam_Busy_Read_End(uint32_t* word, uint32_t reading_bit);

// Sets VAM_FLAG_WRITING once the word is 0; false after wait_ms without
// unless on_stale breaks the hold.
bool Vam_Busy_Write_Begin(uint32_t* word, unsigned wait_ms, VamBusyOnStale on_stale = VAM_BUSY_REFUSE,
                          const VamBusyClock& clock = vam_busy_monotonic);

// Clears VAM_FLAG_WRITING.
void Vam_Busy_Write_End(uint32_t* word);
