// The tag fields of a rack RFID controller: where each lives in the tag (start
// block and block count), in VamRequest (what request "W" sends) and in
// VamUnitData (where answers "w" and "n" put it), and at which position of
// the answer "n" that reads its record. One table serves the W builder, the
// copy after a confirmed write and the decoding of the read records.
#pragma once
#include <cstddef>
#include <cstdint>

enum VamFieldKind : uint8_t {
  VAM_FIELD_BYTE,  // a byte, sent as "%.4X", read as the hex byte of the block's low half
  VAM_FIELD_TEXT,  // characters, sent with their full width (zero bytes behind a short text)
  VAM_FIELD_INT,   // 32-bit signed, sent as eight decimal digits
};

struct VamField {
  uint32_t bit;            // flag bit in VamRequest.flags
  uint8_t start_block;     // W start block, also the answer "w"'s field code
  uint8_t blocks;          // W block count
  VamFieldKind kind;
  uint16_t request_offset; // field in VamRequest
  uint8_t width;           // characters sent (text)
  uint16_t data_offset;    // per-height-unit array in VamUnitData; 0: nothing copied
  uint8_t entry_size;      // bytes of one entry of that array
  uint8_t data_width;      // characters copied into the entry (text)
  uint8_t record;          // blocks of the answer "n" that carries it; 0: none
  uint8_t position;        // its position in that answer
};

// In the order the W builder serves the bits (bit 24 follows bit 14).
extern const VamField VAM_FIELDS[];
extern const int VAM_FIELD_COUNT;

// The field written by W with this start block, or nullptr.
const VamField* Vam_Field_By_Block(uint8_t start_block);
