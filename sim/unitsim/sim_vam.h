// The simulator's rack RFID controller (unit type 15): holes, tags with their
// memory of 4-character blocks, rack texts, versions and the LED map, and
// how it answers the controller's requests. Written from the answer tables
// of the protocol, apart from unitbus's code on purpose.
//
// Scenario settings of a type-15 unit (also `unitsim set N ...` at run time):
//   holes N                  holes reported in "l" (3 per height unit); default 126
//   production DDMMYY        production date in "l"; default 010124
//   rack_version N           software version in "l" (16 bit); default 1250
//   rack_versions A B C D    controller, boot loader, base firmware, antenna ("x")
//   hours N                  operating hours in "a"; default 1234
//   status S1S2              the two status characters of "a"; default 11
//   rack_text I TEXT         rack text I (1 location .. 6 rack number), "_" a blank
//   tag HOLE UID [FIELD=VALUE ...]
//                            a tag present at start (event 4); FIELD is one of
//                            position offset units name manufacturer type serial
//                            vendor mac1 mac2 contact devname class inventory power
//                            current voltage service_last service_next update_last
//                            update_next first_start aux; "_" stands for a blank
//   tag HOLE insert UID [FIELD=VALUE ...] | remove | defect
//                            run-time changes (events 1, 2, 5)
//   events INS REM START DEFECT   event codes reported for the four kinds; default 1 2 4 5
//   bad_hole HOLE [N]        the hole number of the next N answers a, n, q, w (every one: no N)
//   answer_d N               the next N requests are answered "D" (malformed)
// The controller's own rules for its event list are not known; these codes
// and the rule "listed until acknowledged" are the simulator's choice.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int SIM_TAG_FIRST_BLOCK = 50;
constexpr int SIM_TAG_BLOCKS = 157;  // blocks 50..206

struct SimTag {
  std::string uid;     // 16 characters, read with start block 0xFF
  std::string memory;  // blocks 50..206, four characters each
  uint8_t event;       // listed in "a" until acknowledged; 0: not listed
  bool defect;
};

struct SimRack {
  int holes = 126;
  std::string production = "010124";
  uint16_t version = 1250;
  uint16_t versions[4] = {1250, 260, 1100, 3001};
  uint16_t hours = 1234;
  char status[2] = {'1', '1'};
  std::string texts[6];
  std::map<int, SimTag> tags;  // by hole
  uint8_t events[4] = {1, 2, 4, 5};
  std::string led_map;  // the last "S" payload
  int bad_hole = -1;
  int32_t bad_hole_count = 0;
  int32_t answer_d = 0;
};

// True when key is one of the rack controller's settings.
bool Sim_Rack_Owns(const std::string& key);
// Applies one setting (its words, the whole line for texts); false when it does not read.
bool Sim_Rack_Setting(SimRack* r, const std::vector<std::string>& w);

// The body of the answer (letter and payload) to a request; false: no answer.
// name (10 characters) changes with "K".
bool Sim_Rack_Answer(SimRack* r, char* name, uint16_t serial, uint8_t state, const std::string& request,
                     std::string* body);
