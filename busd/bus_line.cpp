/*
 * Defines the per-line records, the daemon state that the modules share, an optional stage-time
 * trace and the reset of a line. The trace runs in three steps: the frame's time is stored when
 * the frame is taken, the letter is stored when the answer is evaluated, and Stage_Images_Written
 * prints one line for each stored letter and then clears it.
 */
#include "busd/bus_line.h"

#include <cstdio>
#include <ctime>

BusLine Unitbus[LINE_COUNT];
// Each line's answer time-out starts at the 500 ms floor.
int32_t poll_interval[LINE_COUNT] = {POLL_INTERVAL_MIN, POLL_INTERVAL_MIN, POLL_INTERVAL_MIN, POLL_INTERVAL_MIN};
uint8_t r_pending[LINE_COUNT];
uint8_t wl_pending_slots[LINE_COUNT][32];
int32_t chksum_errors[LINE_COUNT] = {1, 1, 1, 1};

volatile uint32_t ms_counter;
uint8_t debug_mask;
uint8_t unit_debug_mask = 255;
uint8_t vam_debug[LINE_COUNT];
uint8_t stage_trace[LINE_COUNT];
const uint8_t tty_port[LINE_COUNT] = {5, 6, 2, 3};

SharedSegment bus_work;

namespace {

double stage_frame_s[LINE_COUNT];
uint8_t stage_letter[LINE_COUNT];  // an answer evaluated since the last image, 0 none

double Monotonic_Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

void Stage_Frame_Taken(int l) {
  // Nothing is stored unless the line's trace is on, so a line without the trace never prints.
  if (stage_trace[l]) stage_frame_s[l] = Monotonic_Seconds();
}

void Stage_Answer_Evaluated(int l, uint8_t letter) {
  if (stage_trace[l]) stage_letter[l] = letter;
}

void Stage_Images_Written() {
  double now = 0;
  for (int l = 0; l < LINE_COUNT; l++) {
    if (stage_letter[l] == 0) continue;
    // The clock is read once per call and only when some line has a letter, so every line printed
    // in one call shares the same image time.
    if (now == 0) now = Monotonic_Seconds();
    printf("Stufen Unit %d '%c': Rahmen %.6f, Abbild %.6f, Wert 1 = %d\n", l + 1, stage_letter[l], stage_frame_s[l],
           now, bus_work.bus_status[l].value[0]);
    stage_letter[l] = 0;
  }
}

void Bus_Line_Init(int l) {
  BusLine& b = Unitbus[l];
  int32_t fd = b.fd;
  // Every field goes back to zero except the descriptor, so an open line stays open.
  b = BusLine{};
  b.fd = fd;
  for (uint8_t& t : b.tries) t = TRIES_FULL;
  b.next_letter = 'V';
  b.output_step_letter = 'O';
  b.last_command = 255;
  b.QEL_Connect = 1;
  b.WEM_Connect = 1;
  b.wl_sent_slot = 255;
  // Both times start at the current tick count, so time-outs count from the reset.
  b.request_time = ms_counter;
  b.command_time = ms_counter;
}
