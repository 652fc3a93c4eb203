// The boot loaders of the unit simulator: how a rack RFID controller (type
// 15), a power main unit (10, 17, 23) and a wireless base (11, 21) take new
// firmware. Each records the firmware lines it received, one per line, in
// /board/log/download<N> (N the unit number; emptied when a download starts),
// so that a test compares them with the uploaded file.
//
// Settings (scenario or `unitsim set N ...`); K counts the firmware lines of
// the current download from 1:
//   refuse_download N     rack: t02 to the next N requests T 01/02
//   fw_version N          the version that "l" (and the rack's "x") report
//                         after a completed download; default unchanged
//   boot_silent_after K   no answer to line K and every later one
//   boot_no_ack K         no answer to line K (once)
//   boot_foreign K        rack: a valid frame "a11" in place of line K's t01
//   boot_bad_checksum K   rack: line K's t01 with a wrong checksum
//   boot_delay K MS       wireless: line K's acknowledgement MS late
//   boot_other_ack K      wireless: line K answered with "dls"
//   boot_xoff K MS        power: XOFF after line K, XON MS later
//   boot_silent_step S    power: silent at step S (1 no "^", 2 no "?")
//   boot_unasked on|off   power: in its boot loader already, "^" every second
//   boot_no_end on|off    power: no "@" for the end record (":00000001FF")
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SimUnit;

struct SimBoot {
  // Knobs.
  int32_t refuse = 0;
  int32_t fw_version = -1;
  int silent_after = 0;
  int no_ack = 0;
  int foreign = 0;
  int bad_checksum = 0;
  int delay_line = 0;
  uint32_t delay_ms = 0;
  int other_ack = 0;
  int xoff_after = 0;
  uint32_t xon_ms = 0;
  int silent_step = 0;
  bool unasked = false;
  bool no_end = false;
  // State.
  uint8_t mode = 0;        // rack: 1 or 2 in download mode; power: 1 boot loader, 2 download mode
  int lines = 0;           // lines of this download
  uint32_t xon_at = 0;     // power: XON due (0 none)
  uint32_t caret_at = 0;   // power: next unasked "^"
};

// True when key is one of the boot-loader settings.
bool Sim_Boot_Owns(const std::string& key);
// Applies one; false when it does not read.
bool Sim_Boot_Setting(SimBoot* b, const std::vector<std::string>& w);

// A whole frame (body: letter and payload, checksum taken off) of unit l:
// true when the boot loader takes it, with the raw bytes to send in *answer
// (empty: none).
bool Sim_Boot_Frame(SimUnit* u, int l, const std::string& body, std::string* answer);
// Raw bytes of unit l while its boot loader has the line (a power unit's
// download); true when taken, with the answer bytes in *answer.
bool Sim_Boot_Raw(SimUnit* u, int l, const std::string& bytes, std::string* answer);
// Bytes the boot loader sends unasked at now_ms (XON, "^").
std::string Sim_Boot_Due(SimUnit* u, uint32_t now_ms);
