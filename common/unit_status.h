// UnitStatus: the daemon's runtime record of one unit (region unit_status):
// name, unit state, per-sensor values and states, outputs and message states.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int UNIT_SENSORS = 60;
constexpr int UNIT_OUTPUTS = 40;
constexpr int UNIT_MESSAGES = 60;

// UnitStatus.unit_state: the unit's own report, or set by the supervision.
enum UnitState : uint8_t {
  UNIT_STATE_NONE = 0,
  UNIT_STATE_OK = 1,
  UNIT_STATE_2 = 2,          // fault
  UNIT_STATE_NEW = 3,
  UNIT_STATE_BUS_NEW = 4,    // only in BusStatus.unit_state: the bus saw a new unit
  UNIT_STATE_LOST = 5,
  UNIT_STATE_CHANGED = 6,
  UNIT_STATE_ABSENT = 7,
  UNIT_STATE_8 = 8,
  UNIT_STATE_9 = 9,
};

// UnitStatus.sensor_state: the threshold result that the message machines read.
enum SensorState : uint8_t {
  SENSOR_STATE_OFF = 1,
  SENSOR_STATE_FAULTY = 2,
  SENSOR_STATE_OK = 4,
  SENSOR_STATE_ALARM = 5,
  SENSOR_STATE_WARNING = 7,
  SENSOR_STATE_LOW = 8,
  SENSOR_STATE_HIGH = 9,
  SENSOR_STATE_OTHER = 10,
};

// UnitStatus.message_status; codes 9..22 belong to particular unit kinds.
enum MessageStatus : uint8_t {
  MSG_STATUS_NONE = 0,
  MSG_STATUS_OFF = 1,
  MSG_STATUS_NEW = 2,        // newly present, set by the defaults
  MSG_STATUS_TIMEOUT = 3,
  MSG_STATUS_OK = 4,
  MSG_STATUS_ALARM = 5,
  MSG_STATUS_WARNING = 6,
  MSG_STATUS_LOW = 7,
  MSG_STATUS_HIGH = 8,
  MSG_STATUS_SWITCHED_OFF = 9,  // an output or outlet off (doors: 11 open, 12 closed, 13 locked)
  MSG_STATUS_SWITCHED_ON = 10,  // an output on
  MSG_STATUS_RESEND = 255,   // dispatcher mark only, never stored in UnitStatus
};

#pragma pack(push, 1)
struct UnitStatus {
  char name[11];
  uint8_t name_locked;
  uint8_t unit_state;                      // UnitState
  uint8_t summary;                         // 1 ok, 2 warning, 3 alarm, 7 fault
  uint8_t sensor_count;
  uint8_t sensor_state[UNIT_SENSORS];      // threshold result per sensor
  uint8_t reserved_75;
  int32_t sensor_value[UNIT_SENSORS];
  uint8_t sensor_bus_state[UNIT_SENSORS];
  uint8_t sensor_bus_flag[UNIT_SENSORS];
  char sensor_text[UNIT_SENSORS][50];
  uint8_t output_count;
  uint8_t output_type[UNIT_OUTPUTS];
  uint8_t output_state[UNIT_OUTPUTS];
  uint8_t reserved_3517[3];
  int32_t output_value[UNIT_OUTPUTS];
  uint8_t output_flag[UNIT_OUTPUTS];
  uint8_t output_hold[UNIT_OUTPUTS];
  uint8_t name_transfer;
  uint8_t message_status[UNIT_MESSAGES];   // MessageStatus
  uint8_t message_force[UNIT_MESSAGES];
  uint8_t door_state[3];
  uint8_t dispatch_flag_a;                 // door 1 user number to report
  uint8_t dispatch_flag_b;                 // door 2
  uint8_t clear_request;
  uint8_t name_not_taken;                  // 1: the unit did not take the name a client set (given up)
};
#pragma pack(pop)

static_assert(sizeof(UnitStatus) == 3888);
static_assert(offsetof(UnitStatus, name_locked) == 11);
static_assert(offsetof(UnitStatus, unit_state) == 12);
static_assert(offsetof(UnitStatus, summary) == 13);
static_assert(offsetof(UnitStatus, sensor_count) == 14);
static_assert(offsetof(UnitStatus, sensor_state) == 15);
static_assert(offsetof(UnitStatus, sensor_value) == 76);
static_assert(offsetof(UnitStatus, sensor_bus_state) == 316);
static_assert(offsetof(UnitStatus, sensor_bus_flag) == 376);
static_assert(offsetof(UnitStatus, sensor_text) == 436);
static_assert(offsetof(UnitStatus, output_count) == 3436);
static_assert(offsetof(UnitStatus, output_type) == 3437);
static_assert(offsetof(UnitStatus, output_state) == 3477);
static_assert(offsetof(UnitStatus, output_value) == 3520);
static_assert(offsetof(UnitStatus, output_flag) == 3680);
static_assert(offsetof(UnitStatus, output_hold) == 3720);
static_assert(offsetof(UnitStatus, name_transfer) == 3760);
static_assert(offsetof(UnitStatus, message_status) == 3761);
static_assert(offsetof(UnitStatus, message_force) == 3821);
static_assert(offsetof(UnitStatus, door_state) == 3881);
static_assert(offsetof(UnitStatus, dispatch_flag_a) == 3884);
static_assert(offsetof(UnitStatus, dispatch_flag_b) == 3885);
static_assert(offsetof(UnitStatus, clear_request) == 3886);
static_assert(offsetof(UnitStatus, name_not_taken) == 3887);
