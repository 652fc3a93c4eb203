#include "busd/bus_line.h"

BusLine Unitbus[LINE_COUNT];
int32_t poll_interval[LINE_COUNT] = {POLL_INTERVAL_MIN, POLL_INTERVAL_MIN, POLL_INTERVAL_MIN, POLL_INTERVAL_MIN};
uint8_t r_pending[LINE_COUNT];
uint8_t wl_pending_slots[LINE_COUNT][32];
int32_t chksum_errors[LINE_COUNT] = {1, 1, 1, 1};

volatile uint32_t ms_counter;
uint8_t debug_mask;
uint8_t unit_debug_mask = 255;
uint8_t vam_debug[LINE_COUNT];
const uint8_t tty_port[LINE_COUNT] = {5, 6, 2, 3};

SharedSegment bus_work;

void Bus_Line_Init(int l) {
  BusLine& b = Unitbus[l];
  int32_t fd = b.fd;
  b = BusLine{};
  b.fd = fd;
  for (uint8_t& t : b.tries) t = TRIES_FULL;
  b.next_letter = 'V';
  b.output_step_letter = 'O';
  b.last_command = 255;
  b.QEL_Connect = 1;
  b.WEM_Connect = 1;
  b.wl_sent_slot = 255;
  b.request_time = ms_counter;
  b.command_time = ms_counter;
}
