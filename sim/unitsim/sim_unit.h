// One simulated sensor unit on a line: what it is (type, serial, name,
// sensors, outputs), how it answers the standard protocol, and the faults a
// test can switch on. Sim_Unit_Answer is the unit's side of every request.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/unitsim/sim_power.h"
#include "sim/unitsim/sim_vam.h"
#include "sim/unitsim/sim_cool.h"
#include "sim/unitsim/sim_boot.h"

constexpr int SIM_LINES = 4;
constexpr int SIM_MAX_SENSORS = 60;
constexpr int SIM_MAX_OUTPUTS = 40;

// The letter that stands for "no answer" in the answer settings.
constexpr char SIM_NO_ANSWER = 0;

// Faults that spoil an answer frame; each has a count: -1 every answer, 0 off,
// n the next n answers.
enum SimFault : uint8_t {
  SIM_FAULT_CHECKSUM,        // checksum digits off by one bit
  SIM_FAULT_LOWER_HEX,       // payload hex digits and checksum in lower case
  SIM_FAULT_LENGTH,          // one payload character too many (checksum right)
  SIM_FAULT_OVERLONG,        // 300 more payload characters (checksum right)
  SIM_FAULT_STX_INSIDE,      // half a frame, then STX and the whole frame
  SIM_FAULT_FOREIGN,         // another master's "I" request before the answer
  SIM_FAULT_UNKNOWN_LETTER,  // the answer letter is "x"
  SIM_FAULT_COUNT
};

// A value that follows a script: `start` from the beginning, then each point's
// value from its time on; with `every_ms` the script repeats.
struct SimPoint {
  uint32_t at_ms;
  int32_t value;
};

struct SimSensor {
  uint8_t code;  // the unit's own sensor code
  char kind;     // "+" signed ("-" sent for negative values), "D" digital, or a fixed letter
  int32_t start;
  std::vector<SimPoint> points;
  uint32_t every_ms;
};

struct SimOutput {
  uint8_t code;  // the unit's own output code
  char kind;     // "+" signed, "D" digital, or a fixed letter
  int32_t value;
  int32_t value2;
  uint8_t config;  // the byte last sent with "K"
};

// A sensor that follows an output's value after a delay (a lock's feedback
// contact): 0 or 1, inverted or not.
struct SimFollow {
  uint8_t sensor;  // index into sensors
  uint8_t output;  // index into outputs
  uint32_t delay_ms;
  bool invert;
  int32_t seen;        // output value last seen
  uint32_t changed_ms;  // when it changed
};

struct SimUnit {
  bool present;  // false: nothing answers on the line
  uint8_t type;  // UnitType the unit identifies as
  uint8_t version;
  char name[11];  // 10 characters, space padded
  uint16_t serial;
  uint8_t state;    // the state byte the unit reports
  uint8_t summary;  // last value of request "S"
  std::vector<SimSensor> sensors;
  std::vector<SimOutput> outputs;
  std::vector<SimFollow> follows;

  // Answers where the protocol leaves the unit a choice.
  char module_answer;   // to the module request "I": "d" unless set
  char query_answer;    // to "Q" with an argument (the handshake's "R"): "q"
  char unknown_answer;  // to a letter the unit does not know: none
  bool ack_clears_new;  // "Q" takes a reported state 4 back to 1

  // Timing and faults.
  bool silent;
  bool line_pace;         // characters at 0.52 ms each both ways, else at once
  uint32_t turnaround_us;  // from the request's end to the answer's start
  uint32_t late_ms;        // added to the turnaround
  int32_t late_count;      // answers that come late: -1 every one, n the next n
  int32_t fault_count[SIM_FAULT_COUNT];

  SimPower power;  // modules of the power unit types
  SimRack rack;  // the rack RFID controller's own state (type 15)
  SimCool cool;  // liquid-cooling, cooling and wireless models
  SimBoot boot;  // how it takes new firmware
};

// A unit with the defaults of a plain standard unit.
SimUnit Sim_Unit_Default();

// The value of a sensor at ms since the simulator started.
int32_t Sim_Sensor_Value(const SimSensor& s, uint32_t now_ms);

// The letter a unit of the given type sends in its identification.
char Sim_Type_Letter(uint8_t type);

// The extra delay of the answer being sent now (late_ms while late answers
// are due, else 0); counts one late answer off.
uint32_t Sim_Unit_Take_Late(SimUnit* unit);

// The unit's answer to a request body (letter and payload, checksum taken off)
// at now_ms: the bytes to send, faults applied; empty when it stays silent.
// Jobs change the unit (name, outputs, summary, state).
std::string Sim_Unit_Answer(SimUnit* unit, const std::string& request, uint32_t now_ms);
