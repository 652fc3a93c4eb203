/*
 * Drives the panel LEDs and the RS485 switch of the four lines from the shared bus state.
 * Leds_Update turns each line's unit_state and the phase in tick_count into one word and writes it
 * only when it changed. Rs485_Switch_Update toggles the switch bits of lines whose unit type
 * differs from last_type. Each error message is printed once until the operation succeeds again.
 */
#include "busd/panel_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "board/board.h"
#include "busd/bus_line.h"

uint8_t tick_count;
uint32_t led_last = 0xFFFE;

static uint8_t led_error_reported;
static uint8_t rs485_error_reported;
static uint8_t rs485_start_pending;

static constexpr uint16_t RS485_LINE_BIT[LINE_COUNT] = {0x0400, 0x0800, 0x0100, 0x0200};

void Panel_Io_Init() {
  tick_count = 0;
  led_last = 0xFFFE;
  led_error_reported = 0;
  rs485_error_reported = 0;
  rs485_start_pending = 0;
}

uint32_t Leds_Word() {
  uint32_t word = 0;
  // first_half splits tick_count at 16. States 2, 5 and 6 light only in the second half; states 3,
  // 4 and 9 show both colours, then one.
  bool first_half = tick_count < 16;
  for (int l = 0; l < LINE_COUNT; l++) {
    uint32_t a = 0x80u >> (2 * l);
    uint32_t b = 0x40u >> (2 * l);
    switch (bus_work.unit_status[l].unit_state) {
      case 1:
        if (Unitbus[l].awaiting_answer) word |= b;
        break;
      case 2:
      case 5:
        if (!first_half) word |= a;
        break;
      case 3:
      case 4:
      case 9: word |= first_half ? (a | b) : a; break;
      case 6:
        if (!first_half) word |= a | b;
        break;
      default: break;
    }
  }
  // Line 0's two colours are wired the other way round.
  return (word & 0x3F) | ((word & 0x80) >> 1) | ((word & 0x40) << 1);
}

void Leds_Update() {
  int fd = open("/dev/dualled", O_RDWR);
  if (fd < 0) {
    if (!led_error_reported) printf("Error on 'dualled'...\r\n");
    led_error_reported = 1;
    return;
  }
  uint32_t word = Leds_Word();
  if (word != led_last) {
    bool ok = Board_Led_Bits_Off(fd, 255) >= 0 && Board_Led_Bits_On(fd, static_cast<int>(word)) >= 0;
    // A word the driver refused is written again on the next tick.
    if (ok) led_last = word;
    if (!ok && !led_error_reported) printf("Error on 'dualled'...\r\n");
    led_error_reported = ok ? 0 : 1;
  } else {
    led_error_reported = 0;
  }
  close(fd);
}

static bool Is_Switched_Type(uint8_t type) {
  switch (type) {
    case 0: case 8: case 9: case 10: case 12: case 13: case 17: case 18: case 19: case 20: case 22: case 23:
      return true;
    default: return false;
  }
}

uint16_t Rs485_Change_Word(uint16_t switch_word, int start) {
  uint16_t change = 0;
  for (int l = 0; l < LINE_COUNT; l++) {
    uint8_t type = bus_work.bus_status[l].unit_type;
    // At start every line is looked at; its type is still 0, so every clear bit toggles.
    if (!start && Unitbus[l].last_type == type) continue;
    uint16_t bit = RS485_LINE_BIT[l];
    bool set = switch_word & bit;
    if (Is_Switched_Type(type) != set) change |= bit;
  }
  return change;
}

static void Rs485_Failed() {
  if (!rs485_error_reported) printf("open 'rs485' failed...\n");
  rs485_error_reported = 1;
}

void Rs485_Switch_Update(int start) {
  if (start) rs485_start_pending = 1;
  bool changed = false;
  for (int l = 0; l < LINE_COUNT; l++) changed |= Unitbus[l].last_type != bus_work.bus_status[l].unit_type;
  if (changed || rs485_start_pending) {
    int fd = open("/dev/sw_rs485", O_RDWR);
    if (fd < 0) {
      Rs485_Failed();
      return;  // last_type stays, so the toggle is tried again
    }
    uint16_t word = 0;
    bool ok = Board_Rs485_Read(fd, &word) == static_cast<ssize_t>(sizeof word);
    if (ok) {
      uint16_t change = Rs485_Change_Word(word, rs485_start_pending);
      // Change bits lie in 0x0100..0x0800, so as int16 the word is positive exactly when some line
      // needs toggling.
      if (static_cast<int16_t>(change) > 0) {
        ok = Board_Rs485_Write(fd, static_cast<uint16_t>(change | 0x00FF)) == static_cast<ssize_t>(sizeof change);
      }
    }
    close(fd);
    if (!ok) {
      Rs485_Failed();
      return;
    }
    rs485_error_reported = 0;
    rs485_start_pending = 0;
  }
  // last_type is taken over only after a successful update, or when no type changed.
  for (int l = 0; l < LINE_COUNT; l++) Unitbus[l].last_type = bus_work.bus_status[l].unit_type;
}
