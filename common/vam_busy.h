// The busy word of a rack controller's record (VamUnitData +0), the only
// guard of that record and of its VamRequest: a reader waits for no writer
// and sets its reading bit; a writer waits until the whole word is 0 and sets
// VAM_FLAG_WRITING. Waits are bounded, so a holder that died leaves the
// others with a refusal instead of a hang.
#pragma once
#include <cstdint>

constexpr unsigned VAM_BUSY_WAIT_MS = 5000;

// Sets reading_bit once no writer holds the word; false after wait_ms without
// (nothing set then).
bool Vam_Busy_Read_Begin(uint32_t* word, uint32_t reading_bit, unsigned wait_ms);

// Clears reading_bit.
void Vam_Busy_Read_End(uint32_t* word, uint32_t reading_bit);

// Sets VAM_FLAG_WRITING once the word is 0; false after wait_ms without.
bool Vam_Busy_Write_Begin(uint32_t* word, unsigned wait_ms);

// Clears VAM_FLAG_WRITING.
void Vam_Busy_Write_End(uint32_t* word);
