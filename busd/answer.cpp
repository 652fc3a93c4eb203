/*
 * Decodes hex fields of an answer in a line's receive buffer and applies the outcomes that several
 * unit families share. Answer_Common sets the connection flag and the next letter for each shared
 * letter. For "k", "s" and "q" it reports through Answer_Done, which sets the handshake status and
 * marks the current command as completed.
 */
#include "busd/answer.h"

#include <cstdio>
#include <cstring>

#include "busd/frame.h"
#include "common/text_format.h"

uint8_t Answer_Byte(const BusLine& b, int p) { return Hex_To_Byte(&b.rx_buffer[p]); }

// The first byte is the high one, so "12" then "34" gives 0x1234.
int32_t Answer_Word(const BusLine& b, int p) { return Answer_Byte(b, p) << 8 | Answer_Byte(b, p + 2); }

int32_t Answer_Signed(const BusLine& b, int p) {
  // The magnitude starts right after the sign character.
  int32_t word = Answer_Word(b, p + 1);
  switch (b.rx_buffer[p]) {
    case '+':
    case 'C':
    case 'K': return word;
    case '-': return -word;
    // "D" keeps only bit 0, so "D0003" gives 1.
    case 'D': return word & 1;
    default: return 0;
  }
}

void Answer_Name(const BusLine& b, int p, char (&name)[11]) {
  memcpy(name, &b.rx_buffer[p], 10);
  // The unit's own bytes: no control bytes into pages, exports and syslog.
  Blank_Control_Chars(name, 10);
  name[10] = '\0';
}

void Answer_Wrong_Length(int l, int pos) {
  if (Line_Debug(l, DBG_CHARS)) printf("Wrong datalen (at pos %d): %d\n", pos, Unitbus[l].rx_count);
}

void Answer_Done(int l, uint8_t status) {
  bus_work.bus_status[l].handshake_status = status;
  // This command now counts as the last one completed.
  Unitbus[l].last_command = bus_work.bus_command[l].handshake_command;
}

bool Answer_Common(int l, uint8_t q_status) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  switch (b.Cmd) {
    case 'C':
      b.QEL_Connect = 1;
      b.next_letter = 'L';
      return true;
    case 'D':
    case 'c':
    case 'd':
      b.QEL_Connect = 0;
      b.next_letter = 'L';
      return true;
    case 'k':
      Answer_Done(l, BUS_STATUS_K_DONE);
      b.next_letter = 'L';
      return true;
    // "s" reports done but keeps the next letter as it is.
    case 's': Answer_Done(l, BUS_STATUS_S_DONE); return true;
    case 'q':
      // The serial is the word at positions 1 to 4, and the unit state is the byte at position 5.
      s.serial = Answer_Word(b, 1);
      s.unit_state = Answer_Byte(b, 5);
      Answer_Done(l, q_status);
      b.next_letter = 'L';
      return true;
    default: return false;
  }
}
