// The per-line record of the four serial lines and the daemon state that the
// tick, the frame layer, the poll engine and the unit protocols share.
#pragma once
#include <cstdint>

#include "common/segment.h"
#include "common/unit_type.h"

constexpr int LINE_COUNT = 4;
constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr int RX_KEEP = 280;      // characters of a frame that are kept
constexpr int RX_BUFFER_SIZE = 282;
// Private to unitbus, so sized for every frame we build ("O" with 40 outputs is 367).
constexpr int TX_BUFFER_SIZE = 512;
constexpr uint8_t TRIES_FULL = 10;
constexpr int32_t POLL_INTERVAL_MIN = 500;
constexpr uint32_t COMMAND_LOST_MS = 20000;

struct BusLine {
  int32_t fd;
  uint8_t rx_buffer[RX_BUFFER_SIZE];  // from the letter on; STX and ETX not stored
  uint8_t tx_buffer[TX_BUFFER_SIZE];  // STX first
  uint16_t rx_count;
  uint8_t tries[4];                   // per module, TRIES_FULL when full
  uint8_t identified;
  uint8_t next_letter;
  uint8_t prev_unit_state;
  uint8_t Cmd;                        // letter of the last frame with a good checksum
  uint8_t last_command;               // handshake command last completed
  uint32_t request_time;
  uint32_t command_time;
  uint8_t answer_complete;            // R
  uint8_t timed_out;                  // T
  uint8_t awaiting_answer;            // S
  uint8_t frame_ended;                // E
  uint8_t output_step_letter;
  uint8_t module;
  uint8_t module_wrapped;
  uint8_t QEL_Connect;
  uint8_t k_after_j;
  uint8_t WEM_Connect;
  uint8_t cool_device;
  uint8_t cool_devices;
  uint8_t cool_new_count;
  uint8_t prev_command;
  uint8_t j_sent;
  uint8_t Bus;                        // a foreign frame is being received
  uint8_t receiving;
  uint8_t wl_detail_slot;             // wireless slot that the next "W" "L" asks for
  uint8_t last_type;                  // unit type seen by the RS-485 switch
  uint16_t state3_count;              // identifications that reported unit state 3
  // Limits to power modules and strips: the module (1..4) whose "B" awaits
  // its answer (0 none), and a bit per module whose "B" went unanswered:
  // its limits are looked at again once it answers. Silent: a bit per owed
  // module that left a later poll unanswered too (it was away, not passing
  // the "B" over).
  uint8_t limits_module;
  uint8_t limits_owed;
  uint8_t limits_silent;
  // Liquid-cooling, cooling and wireless families.
  int32_t zob_raw24;                  // value 24 as the last "v" delivered it
  uint8_t wl_sensor_no;               // 32-sensor wireless: sensor 1..32 that "V" asks for
  uint8_t wl_type_changed;            // a sensor of this cycle reported an unconfigured type
  uint8_t wl_sent_slot;               // slot of the last "W" "S", 255 when none went out
  int32_t wl_sent_request;            // its settings_request word as it went out
  uint8_t meas_cycle[16];             // from the wireless configuration file, per slot
  uint8_t live_check[16];
  uint8_t contact_type[16];           // 'h' normally open, 'i' normally closed
};

extern BusLine Unitbus[LINE_COUNT];

// Per-line values beside the record.
extern int32_t poll_interval[LINE_COUNT];   // answer time-out, never below 500
extern uint8_t r_pending[LINE_COUNT];       // the outstanding "Q" stands for a handshake "R"
extern uint8_t wl_pending_slots[LINE_COUNT][32];  // wireless slots + 1 to be fetched, 0 = free
extern int32_t chksum_errors[LINE_COUNT];

// Daemon state shared by the modules.
extern volatile uint32_t ms_counter;        // +20 per tick
extern uint8_t debug_mask;
extern uint8_t unit_debug_mask;             // bit l: debug output of line l
extern uint8_t vam_debug[LINE_COUNT];
extern uint8_t stage_trace[LINE_COUNT];     // stage times of line l on the console
extern const uint8_t tty_port[LINE_COUNT];  // ttyS5, ttyS6, ttyS2, ttyS3

// unitbus's working image: copied in and published by the tick.
extern SharedSegment bus_work;

// Debug bits of debug_mask.
constexpr uint8_t DBG_REQUEST = 1;
constexpr uint8_t DBG_SENT = 2;
constexpr uint8_t DBG_CHARS = 4;
constexpr uint8_t DBG_RX_LONG = 8;
constexpr uint8_t DBG_RX_SHORT = 16;
constexpr uint8_t DBG_SYSTEM = 32;
constexpr uint8_t DBG_TRIES = 64;
constexpr uint8_t DBG_TIMEOUT = 128;

// True when debug bit bits is on and line l is debug-enabled.
inline bool Line_Debug(int l, uint8_t bits) { return (debug_mask & bits) && (unit_debug_mask & (1u << l)); }

// Stage times ("unitbus 0 U stages"): an answer's frame taken off the line,
// then its evaluation's image in the segment, one console line per answer:
//   Stufen Unit U 'c': Rahmen SECONDS, Abbild SECONDS, Wert 1 = V
// SECONDS on the monotonic clock, as the unit simulator logs its frames.
void Stage_Frame_Taken(int l);
void Stage_Answer_Evaluated(int l, uint8_t letter);
void Stage_Images_Written();

// Sets the record's start values (as when the line opens), fd untouched.
void Bus_Line_Init(int l);
