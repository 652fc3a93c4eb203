// The host build's device state: one small file in the board that every
// program's drivers (board_sim.cpp) and the board simulator that implements
// them (sim/boardsim) map shared, so a request takes effect at once and the
// register of "/dev/dualled" is one for all. The drivers define the format.
// Fields are 32-bit and changed with atomic operations only.
#pragma once
#include <cstdint>

constexpr char SIM_DIR[] = "/board/boardsim";
constexpr char SIM_STATE_PATH[] = "/board/boardsim/state";
constexpr char SIM_PID_PATH[] = "/board/boardsim/pid";
constexpr char SIM_SYSLOG_PATH[] = "/board/log/syslog";
// Every supply-unit frame as the unit saw it, written by the drivers:
//   SECONDS UNIT read V1 V2 V3 [badsum] [badhead]
//   SECONDS UNIT write I0 I1 I2 I3 [refused]
// SECONDS on the monotonic clock (as the unit simulator logs its frames), so
// a scenario times what a program read and wrote by the program's own pace.
constexpr char SIM_SUPPLY_LOG_PATH[] = "/board/log/supply";
constexpr char SIM_LOG_SOCKET[] = "/dev/log";
constexpr uint32_t SIM_MAGIC = 0x4D534242;  // "BBSM"

enum SimDevice : uint8_t {
  SIM_ALARM,
  SIM_BUZZER,
  SIM_DUALLED,
  SIM_VCC24VLO,
  SIM_I2C,
  SIM_RS485,
  SIM_DEVICE_COUNT
};

struct SimDeviceInfo {
  const char* path;
  bool event_fifo;  // a FIFO that carries one byte per change for select()
};

inline constexpr SimDeviceInfo sim_devices[SIM_DEVICE_COUNT] = {
    {"/dev/alarm", true},  {"/dev/buzzer", false}, {"/dev/dualled", false},
    {"/dev/vcc24vlo", true}, {"/dev/i2c", false},  {"/dev/sw_rs485", false},
};

enum SimBuzzerMode : uint32_t { SIM_BUZZER_OFF, SIM_BUZZER_ONCE, SIM_BUZZER_REPEAT };

// The two internal supply units on the I2C bus (0x34, 0x35).
constexpr uint16_t SIM_SUPPLY_ADDR[2] = {0x34, 0x35};

struct SimSupply {
  uint32_t present;     // answers on the bus
  uint32_t flags;       // answer flags: 0x08 values valid, 0x40 its acknowledge key
  uint32_t raw[3];      // the three raw voltage bytes
  uint32_t bad_sum;     // answers with a sum byte off by one
  uint32_t indicators;  // the four indicator bytes of the last write, byte 0 lowest
  uint32_t polls;       // answered read frames
  uint32_t writes;      // accepted indicator frames
  uint32_t bad_head;    // answers with a byte 0 other than "A"
  uint32_t no_write;    // refuses indicator frames
  uint32_t refused;     // indicator frames refused so far
};

struct SimState {
  uint32_t magic;
  uint64_t device_dev[SIM_DEVICE_COUNT];  // which files are the simulator's devices
  uint64_t device_ino[SIM_DEVICE_COUNT];
  uint32_t panel;         // byte read from /dev/alarm: bit 3 the panel key
  uint32_t relay;         // byte last written to /dev/alarm
  uint32_t relay_writes;
  uint32_t undervoltage;  // byte read from /dev/vcc24vlo
  uint32_t leds;          // the /dev/dualled register
  uint32_t led_requests;
  uint32_t buzzer_tone;
  uint32_t buzzer_length;
  uint32_t buzzer_mode;   // SimBuzzerMode
  uint32_t buzzer_sounds; // one-sound requests so far
  uint32_t rs485;         // switch word, line bits 0x0F00
  SimSupply supply[2];
};

// The state as mapped by this process; null (errno set) when the simulator
// has not made it.
SimState* Sim_State();

// Every input and output at rest, both supply units present with valid
// 24 V, 12 V and 5 V readings: the board as the simulator starts it. The
// magic and the device files stay.
void Sim_State_Fresh(SimState* s);

inline uint32_t Sim_Get(const uint32_t* field) { return __atomic_load_n(field, __ATOMIC_ACQUIRE); }
inline void Sim_Put(uint32_t* field, uint32_t value) { __atomic_store_n(field, value, __ATOMIC_RELEASE); }
inline void Sim_Add(uint32_t* field, uint32_t n) { __atomic_fetch_add(field, n, __ATOMIC_ACQ_REL); }
inline void Sim_Or(uint32_t* field, uint32_t bits) { __atomic_fetch_or(field, bits, __ATOMIC_ACQ_REL); }
inline void Sim_And(uint32_t* field, uint32_t bits) { __atomic_fetch_and(field, bits, __ATOMIC_ACQ_REL); }
inline void Sim_Xor(uint32_t* field, uint32_t bits) { __atomic_fetch_xor(field, bits, __ATOMIC_ACQ_REL); }
