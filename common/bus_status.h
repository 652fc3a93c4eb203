// BusStatus: the bus image of one unit as unitbus read it (handshake answer,
// type, name, values, outputs); UnitValues: further values and per-slot data
// of the power and wireless units. unitbus builds both in its working copy and
// publishes them whole on every tick.
#pragma once
#include <cstddef>
#include <cstdint>

// Handshake answers in BusStatus.handshake_status.
enum BusStatusCode : uint8_t {
  BUS_STATUS_IDLE = 1,
  BUS_STATUS_DATA_READY = 2,
  BUS_STATUS_K_DONE = 3,
  BUS_STATUS_O_DONE = 4,
  BUS_STATUS_S_DONE = 5,
  BUS_STATUS_Q_DONE = 6,
  BUS_STATUS_R_DONE = 7,
  BUS_STATUS_LOST = 8,
};

constexpr int BUS_VALUE_COUNT = 60;
constexpr int BUS_OUTPUT_COUNT = 40;

// Bits of BusStatus.received_parts; all three once a unit's cycle is complete.
constexpr uint8_t BUS_PART_IDENT = 1;
constexpr uint8_t BUS_PART_VALUES = 2;
constexpr uint8_t BUS_PART_OUTPUTS = 4;

#pragma pack(push, 1)
struct BusStatus {
  uint8_t handshake_status;                  // BusStatusCode
  uint8_t unit_type;                         // UnitType; 0 after a unit reset
  uint8_t version;
  char name[11];                             // 10 characters, NUL at +13
  uint8_t reserved_14[2];
  int32_t serial;
  uint8_t unit_state;                        // as the unit reports it
  uint8_t value_count;
  uint8_t sensor_type[BUS_VALUE_COUNT];      // SensorTypeCode; 1 = slot missing
  uint8_t reserved_82[2];
  int32_t value[BUS_VALUE_COUNT];
  uint8_t slot_byte_a[BUS_VALUE_COUNT];      // wireless and controller families
  uint8_t slot_byte_b[BUS_VALUE_COUNT];      // wireless families
  uint8_t output_count;
  uint8_t output_type[BUS_OUTPUT_COUNT];     // OutputType; 1 = slot missing
  uint8_t reserved_485[3];
  int32_t output_value[BUS_OUTPUT_COUNT];
  int32_t output_value2[BUS_OUTPUT_COUNT];
  uint8_t reserved_808[40];
  uint8_t received_parts;                    // BUS_PART_* bits
  uint8_t module_mask;                       // bit m while module m answers
  uint8_t reserved_850[2];
};

struct UnitValues {
  uint8_t reserved_0[64];
  int32_t slot_id[32];          // power modules: module serial of value i; wireless: sensor identity
  uint8_t slot_version[32];     // wireless sensor version byte
  int32_t slot_value[32];       // wireless 32-bit value
  uint8_t reserved_352[32];
  int32_t slot_word_a[32];      // wireless 16-bit values
  int32_t slot_word_b[32];
  uint8_t slot_byte_a[32];
  uint8_t slot_byte_b[32];
  uint8_t slot_byte_c[32];
  uint8_t slot_byte_d[32];
  uint8_t slot_detail[32][10];
  uint8_t reserved_1088[1024];
};
#pragma pack(pop)

static_assert(sizeof(BusStatus) == 852);
static_assert(offsetof(BusStatus, unit_type) == 1);
static_assert(offsetof(BusStatus, version) == 2);
static_assert(offsetof(BusStatus, name) == 3);
static_assert(offsetof(BusStatus, serial) == 16);
static_assert(offsetof(BusStatus, unit_state) == 20);
static_assert(offsetof(BusStatus, value_count) == 21);
static_assert(offsetof(BusStatus, sensor_type) == 22);
static_assert(offsetof(BusStatus, value) == 84);
static_assert(offsetof(BusStatus, slot_byte_a) == 324);
static_assert(offsetof(BusStatus, slot_byte_b) == 384);
static_assert(offsetof(BusStatus, output_count) == 444);
static_assert(offsetof(BusStatus, output_type) == 445);
static_assert(offsetof(BusStatus, output_value) == 488);
static_assert(offsetof(BusStatus, output_value2) == 648);
static_assert(offsetof(BusStatus, received_parts) == 848);
static_assert(offsetof(BusStatus, module_mask) == 849);

static_assert(sizeof(UnitValues) == 2112);
static_assert(offsetof(UnitValues, slot_id) == 64);
static_assert(offsetof(UnitValues, slot_version) == 192);
static_assert(offsetof(UnitValues, slot_value) == 224);
static_assert(offsetof(UnitValues, slot_word_a) == 384);
static_assert(offsetof(UnitValues, slot_word_b) == 512);
static_assert(offsetof(UnitValues, slot_byte_a) == 640);
static_assert(offsetof(UnitValues, slot_byte_b) == 672);
static_assert(offsetof(UnitValues, slot_byte_c) == 704);
static_assert(offsetof(UnitValues, slot_byte_d) == 736);
static_assert(offsetof(UnitValues, slot_detail) == 768);
