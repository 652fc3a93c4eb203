// The shared segment: one fixed sequence of regions under key 1234, guarded by
// the semaphore under key 100. Every program of the system attaches to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "common/client_slot.h"
#include "common/records.h"
#include "common/reserved_area.h"
#include "common/system_state.h"

// All programs attach with these keys; one started with a different key would create or find a
// separate segment and semaphore rather than share these.
constexpr key_t SHM_KEY = 1234;
constexpr key_t SEM_KEY = 100;
// The sum of every region size: both Regions_Are_Contiguous and the sizeof check on SharedSegment
// fail to compile when a record's size changes without this.
constexpr uint32_t SHM_SIZE = 407764;
// Group-only: the board's telnet and FTP accounts must not forge requests.
constexpr int SHM_MODE = 0660;

// The length of each per-unit array below; shm_regions writes the matching record count 4 as a
// literal, so a change here must be made there too.
constexpr int UNIT_COUNT = 4;

// Each value indexes shm_regions, so the enumerators must keep the order of its entries and of
// SharedSegment's members; REGION_COUNT is both the count and Region_By_Name's not-found result.
enum RegionId : uint8_t {
  REGION_UNIT_STATUS,
  REGION_UNIT_CONFIG,
  REGION_SYSTEM_STATE,
  REGION_GENERAL_SETTINGS,
  REGION_HARDWARE_INFO,
  REGION_STATUS_CHANGE_LIST,
  REGION_NET_CONFIG,
  REGION_BUS_STATUS,
  REGION_BUS_COMMAND,
  REGION_VAM_UNIT_DATA,
  REGION_VAM_REQUEST,
  REGION_EXT_UNIT_DATA,
  REGION_WIRELESS_SENSORS,
  REGION_UNIT_VALUES,
  REGION_RESERVED,
  REGION_LIMIT_REQUESTS,
  REGION_LIMIT_REPORTS,
  REGION_CLIENT_SLOTS,
  REGION_SET_REQUESTS,
  REGION_COMBINATIONS,
  REGION_COMBINATION_LOGIC,
  REGION_SHUTDOWN_SERVERS,
  REGION_ACTIVE_INPUTS,
  REGION_ACCESS_TABLE,
  REGION_ALARM_LIST,
  REGION_ALARM_HISTORY,
  REGION_EVENT_LOG,
  REGION_ADMIN_SESSION,
  REGION_SESSIONS,
  REGION_USER_TABLE,
  REGION_TEXT_MARKER,
  REGION_TEXT_OFFSETS,
  REGION_TEXT_POOL,
  REGION_COUNT
};

// A region's place in the segment and how many fixed-size records it holds.
struct RegionInfo {
  const char* name;
  uint32_t offset;
  uint32_t size;
  uint32_t record_size;  // size of one record; lists carry a tail beyond count x record_size
  uint32_t records;
};

// Each offset is the previous offset plus its size, e.g. unit_config at 15552 = 4 × 3888 right
// after unit_status.
inline constexpr RegionInfo shm_regions[REGION_COUNT] = {
    {"unit_status", 0, 15552, 3888, 4},
    {"unit_config", 15552, 32400, 8100, 4},
    {"system_state", 47952, 352, 352, 1},
    {"general_settings", 48304, 596, 596, 1},
    {"hardware_info", 48900, 64, 64, 1},
    {"status_change_list", 48964, 1808, 12, 150},
    {"net_config", 50772, 1200, 1200, 1},
    {"bus_status", 51972, 3408, 852, 4},
    {"bus_command", 55380, 1680, 420, 4},
    {"vam_unit_data", 57060, 154144, 38536, 4},
    {"vam_request", 211204, 3152, 788, 4},
    {"ext_unit_data", 214356, 13840, 3460, 4},
    {"wireless_sensors", 228196, 10256, 2564, 4},
    {"unit_values", 238452, 8448, 2112, 4},
    {"reserved", 246900, 5888, 5888, 1},
    {"limit_requests", 252788, 2880, 720, 4},
    {"limit_reports", 255668, 2880, 720, 4},
    {"client_slots", 258548, 4032, 448, 9},
    {"set_requests", 262580, 15120, 420, 36},
    {"combinations", 277700, 3200, 20, 160},
    {"combination_logic", 280900, 80, 20, 4},
    {"shutdown_servers", 280980, 1760, 44, 40},
    {"active_inputs", 282740, 1920, 12, 160},
    {"access_table", 284660, 704, 704, 1},
    {"alarm_list", 285364, 21212, 212, 100},
    {"alarm_history", 306576, 31804, 212, 150},
    {"event_log", 338380, 31204, 208, 150},
    {"admin_session", 369584, 28, 28, 1},
    {"sessions", 369612, 448, 28, 16},
    {"user_table", 370060, 1552, 1552, 1},
    {"text_marker", 371612, 8, 8, 1},
    {"text_offsets", 371620, 6144, 2, 3072},
    {"text_pool", 377764, 30000, 30000, 1},
};

// Evaluated at compile time: each region must start where the previous one ended and fit its
// records, and the last must end exactly at SHM_SIZE.
constexpr bool Regions_Are_Contiguous() {
  uint32_t end = 0;
  for (const RegionInfo& r : shm_regions) {
    // A size may exceed records × record_size, as alarm_list's 21212 exceeds 100 × 212 = 21200 by
    // a 12-byte tail, but never fall short.
    if (r.offset != end || r.records * r.record_size > r.size) return false;
    end = r.offset + r.size;
  }
  return end == SHM_SIZE;
}
static_assert(Regions_Are_Contiguous(), "regions must tile the segment exactly");

// These repeat text_offsets' record count (3072 × 2 bytes = 6144) and text_pool's size; the region
// checks below fail if they drift from shm_regions.
constexpr int TEXT_COUNT = 3072;
constexpr int TEXT_POOL_SIZE = 30000;

#pragma pack(push, 1)
// The segment as one packed struct, so members lie at exactly the shm_regions offsets with no
// padding between them; each is checked against its entry below.
struct SharedSegment {
  UnitStatus unit_status[UNIT_COUNT];
  UnitConfig unit_config[UNIT_COUNT];
  SystemState system_state;
  GeneralSettings general_settings;
  HardwareInfo hardware_info;
  StatusChangeList status_change_list;
  NetConfig net_config;
  BusStatus bus_status[UNIT_COUNT];
  BusCommand bus_command[UNIT_COUNT];
  VamUnitData vam_unit_data[UNIT_COUNT];
  VamRequest vam_request[UNIT_COUNT];
  ExtUnitData ext_unit_data[UNIT_COUNT];
  WirelessSensorTable wireless_sensors[UNIT_COUNT];
  UnitValues unit_values[UNIT_COUNT];
  ReservedArea reserved;
  LimitSync limit_requests[UNIT_COUNT];
  LimitSync limit_reports[UNIT_COUNT];
  ClientSlot client_slots[CLIENT_SLOT_COUNT];
  // One request per unit and client slot; the region check holds this at 4 × 9 × 420 = 15120
  // bytes, 36 records.
  SetRequest set_requests[UNIT_COUNT][CLIENT_SLOT_COUNT];
  Combination combinations[160];
  LogicEntry combination_logic[4];
  // 4 × 10 = 40 records of 44 bytes, 1760 in all.
  ShutdownServer shutdown_servers[4][10];
  ActiveInput active_inputs[160];
  AccessTable access_table;
  AlarmList alarm_list;
  AlarmHistory alarm_history;
  EventLog event_log;
  Session admin_session;
  Session sessions[16];
  UserTable user_table;
  char text_marker[8];
  uint16_t text_offsets[TEXT_COUNT];
  char text_pool[TEXT_POOL_SIZE];
};
#pragma pack(pop)

static_assert(sizeof(SharedSegment) == SHM_SIZE);

// Ties each member to its entry: offset and size must both match, and the failing assert names the
// member.
#define NRV_CHECK_REGION(id, member)                                          \
  static_assert(offsetof(SharedSegment, member) == shm_regions[id].offset &&  \
                sizeof(SharedSegment::member) == shm_regions[id].size, #member)
NRV_CHECK_REGION(REGION_UNIT_STATUS, unit_status);
NRV_CHECK_REGION(REGION_UNIT_CONFIG, unit_config);
NRV_CHECK_REGION(REGION_SYSTEM_STATE, system_state);
NRV_CHECK_REGION(REGION_GENERAL_SETTINGS, general_settings);
NRV_CHECK_REGION(REGION_HARDWARE_INFO, hardware_info);
NRV_CHECK_REGION(REGION_STATUS_CHANGE_LIST, status_change_list);
NRV_CHECK_REGION(REGION_NET_CONFIG, net_config);
NRV_CHECK_REGION(REGION_BUS_STATUS, bus_status);
NRV_CHECK_REGION(REGION_BUS_COMMAND, bus_command);
NRV_CHECK_REGION(REGION_VAM_UNIT_DATA, vam_unit_data);
NRV_CHECK_REGION(REGION_VAM_REQUEST, vam_request);
NRV_CHECK_REGION(REGION_EXT_UNIT_DATA, ext_unit_data);
NRV_CHECK_REGION(REGION_WIRELESS_SENSORS, wireless_sensors);
NRV_CHECK_REGION(REGION_UNIT_VALUES, unit_values);
NRV_CHECK_REGION(REGION_RESERVED, reserved);
NRV_CHECK_REGION(REGION_LIMIT_REQUESTS, limit_requests);
NRV_CHECK_REGION(REGION_LIMIT_REPORTS, limit_reports);
NRV_CHECK_REGION(REGION_CLIENT_SLOTS, client_slots);
NRV_CHECK_REGION(REGION_SET_REQUESTS, set_requests);
NRV_CHECK_REGION(REGION_COMBINATIONS, combinations);
NRV_CHECK_REGION(REGION_COMBINATION_LOGIC, combination_logic);
NRV_CHECK_REGION(REGION_SHUTDOWN_SERVERS, shutdown_servers);
NRV_CHECK_REGION(REGION_ACTIVE_INPUTS, active_inputs);
NRV_CHECK_REGION(REGION_ACCESS_TABLE, access_table);
NRV_CHECK_REGION(REGION_ALARM_LIST, alarm_list);
NRV_CHECK_REGION(REGION_ALARM_HISTORY, alarm_history);
NRV_CHECK_REGION(REGION_EVENT_LOG, event_log);
NRV_CHECK_REGION(REGION_ADMIN_SESSION, admin_session);
NRV_CHECK_REGION(REGION_SESSIONS, sessions);
NRV_CHECK_REGION(REGION_USER_TABLE, user_table);
NRV_CHECK_REGION(REGION_TEXT_MARKER, text_marker);
NRV_CHECK_REGION(REGION_TEXT_OFFSETS, text_offsets);
NRV_CHECK_REGION(REGION_TEXT_POOL, text_pool);
#undef NRV_CHECK_REGION
// Read and written in place: aligned words.
static_assert(offsetof(SharedSegment, reserved.records_loaded) % 4 == 0);
// reserved starts at 246900 and loaded_start 5876 into it, at 252776, a multiple of 4; its second
// word, 4 bytes on, is then aligned too.
static_assert(offsetof(SharedSegment, reserved.loaded_start) % 4 == 0);
static_assert(offsetof(SharedSegment, reserved.records_owed) % 4 == 0);

// Address of a region inside a segment-shaped image (the segment or a working copy).
inline uint8_t* Region_Ptr(SharedSegment* image, RegionId id) {
  // The offset comes from shm_regions, so this works on any image laid out like the segment; the
  // region spans shm_regions[id].size bytes from here.
  return reinterpret_cast<uint8_t*>(image) + shm_regions[id].offset;
}
// The same for a read-only image.
inline const uint8_t* Region_Ptr(const SharedSegment* image, RegionId id) {
  return reinterpret_cast<const uint8_t*>(image) + shm_regions[id].offset;
}

// Finds a region by name; REGION_COUNT when there is none.
RegionId Region_By_Name(const char* name);
