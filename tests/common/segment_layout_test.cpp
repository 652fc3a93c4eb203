// The segment's layout as the other programs of the board (the SNMP agent,
// the serial-line program, the login program) expect it, byte for byte.
#include <gtest/gtest.h>

#include "common/segment.h"

namespace {

// Each row gives a region's id, name, byte offset and size as the other programs read them.
struct Expected {
  RegionId id;
  const char* name;
  uint32_t offset;
  uint32_t size;
};

// The rows follow enum order, and each offset is the previous offset plus its size; for example,
// 15552 + 32400 = 47952. Several sizes are record multiples: unit_status is 4 × 3888, bus_status
// is 4 × 852, and set_requests is 36 × 420.
const Expected layout[] = {
    {REGION_UNIT_STATUS, "unit_status", 0, 15552},
    {REGION_UNIT_CONFIG, "unit_config", 15552, 32400},
    {REGION_SYSTEM_STATE, "system_state", 47952, 352},
    {REGION_GENERAL_SETTINGS, "general_settings", 48304, 596},
    {REGION_HARDWARE_INFO, "hardware_info", 48900, 64},
    {REGION_STATUS_CHANGE_LIST, "status_change_list", 48964, 1808},
    {REGION_NET_CONFIG, "net_config", 50772, 1200},
    {REGION_BUS_STATUS, "bus_status", 51972, 3408},
    {REGION_BUS_COMMAND, "bus_command", 55380, 1680},
    {REGION_VAM_UNIT_DATA, "vam_unit_data", 57060, 154144},
    {REGION_VAM_REQUEST, "vam_request", 211204, 3152},
    {REGION_EXT_UNIT_DATA, "ext_unit_data", 214356, 13840},
    {REGION_WIRELESS_SENSORS, "wireless_sensors", 228196, 10256},
    {REGION_UNIT_VALUES, "unit_values", 238452, 8448},
    {REGION_RESERVED, "reserved", 246900, 5888},
    {REGION_LIMIT_REQUESTS, "limit_requests", 252788, 2880},
    {REGION_LIMIT_REPORTS, "limit_reports", 255668, 2880},
    {REGION_CLIENT_SLOTS, "client_slots", 258548, 4032},
    {REGION_SET_REQUESTS, "set_requests", 262580, 15120},
    {REGION_COMBINATIONS, "combinations", 277700, 3200},
    {REGION_COMBINATION_LOGIC, "combination_logic", 280900, 80},
    {REGION_SHUTDOWN_SERVERS, "shutdown_servers", 280980, 1760},
    {REGION_ACTIVE_INPUTS, "active_inputs", 282740, 1920},
    {REGION_ACCESS_TABLE, "access_table", 284660, 704},
    {REGION_ALARM_LIST, "alarm_list", 285364, 21212},
    {REGION_ALARM_HISTORY, "alarm_history", 306576, 31804},
    {REGION_EVENT_LOG, "event_log", 338380, 31204},
    {REGION_ADMIN_SESSION, "admin_session", 369584, 28},
    {REGION_SESSIONS, "sessions", 369612, 448},
    {REGION_USER_TABLE, "user_table", 370060, 1552},
    {REGION_TEXT_MARKER, "text_marker", 371612, 8},
    {REGION_TEXT_OFFSETS, "text_offsets", 371620, 6144},
    {REGION_TEXT_POOL, "text_pool", 377764, 30000},
};

TEST(SegmentLayout, EveryRegionAtItsOffsetWithItsSize) {
  // The table needs one row per region, so every region is checked.
  ASSERT_EQ(sizeof layout / sizeof layout[0], static_cast<size_t>(REGION_COUNT));
  uint32_t end = 0;
  for (const Expected& e : layout) {
    SCOPED_TRACE(e.name);
    const RegionInfo& r = shm_regions[e.id];
    EXPECT_STREQ(r.name, e.name);
    EXPECT_EQ(r.offset, e.offset);
    EXPECT_EQ(r.size, e.size);
    // end holds the previous region's end, so a gap or an overlap shows here.
    EXPECT_EQ(r.offset, end) << "gap or overlap before the region";
    EXPECT_EQ(Region_By_Name(e.name), e.id);
    end = r.offset + r.size;
  }
  EXPECT_EQ(end, 407764u);
  // The last region ends at 377764 + 30000 = 407764, and the struct must not add padding beyond
  // that.
  EXPECT_EQ(sizeof(SharedSegment), 407764u);
  // A name that is not in the table gives REGION_COUNT.
  EXPECT_EQ(Region_By_Name("no_such_region"), REGION_COUNT);
}

TEST(SegmentLayout, RecordSizes) {
  const struct {
    const char* name;
    size_t actual, expected;
  } records[] = {
      {"UnitStatus", sizeof(UnitStatus), 3888},     {"UnitConfig", sizeof(UnitConfig), 8100},
      {"SystemState", sizeof(SystemState), 352},    {"GeneralSettings", sizeof(GeneralSettings), 596},
      {"HardwareInfo", sizeof(HardwareInfo), 64},   {"StatusChange", sizeof(StatusChange), 12},
      {"NetConfig", sizeof(NetConfig), 1200},       {"BusStatus", sizeof(BusStatus), 852},
      {"BusCommand", sizeof(BusCommand), 420},      {"VamUnitData", sizeof(VamUnitData), 38536},
      {"VamRequest", sizeof(VamRequest), 788},      {"ExtUnitData", sizeof(ExtUnitData), 3460},
      {"WirelessSensorTable", sizeof(WirelessSensorTable), 2564},
      {"UnitValues", sizeof(UnitValues), 2112},     {"LimitSync", sizeof(LimitSync), 720},
      {"ClientSlot", sizeof(ClientSlot), 448},      {"SetRequest", sizeof(SetRequest), 420},
      {"Combination", sizeof(Combination), 20},     {"LogicEntry", sizeof(LogicEntry), 20},
      {"ShutdownServer", sizeof(ShutdownServer), 44}, {"ActiveInput", sizeof(ActiveInput), 12},
      {"AccessTable", sizeof(AccessTable), 704},    {"AlarmEntry", sizeof(AlarmEntry), 212},
      {"EventEntry", sizeof(EventEntry), 208},      {"Session", sizeof(Session), 28},
      {"UserTable", sizeof(UserTable), 1552},
  };
  // A size change in any record shifts every region built from it.
  for (const auto& r : records) EXPECT_EQ(r.actual, r.expected) << r.name;
}

TEST(SegmentLayout, FieldsOtherProgramsUse) {
  // Being static keeps the 407764-byte image off the stack. Only field addresses are taken from
  // it.
  static SharedSegment image;
  SharedSegment* s = &image;
  // at gives a field's byte offset from the start of the segment.
  auto at = [&](const void* p) { return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(s); };
  // Set request of unit u for slot k lies at 262580 + 420 x (9u + k).
  EXPECT_EQ(at(&s->set_requests[2][5]), 262580u + 420u * (9 * 2 + 5));
  EXPECT_EQ(at(&s->client_slots[0].changes_published), 258548u + 86);
  // 258548 + 1792 + 28 = 260368.
  EXPECT_EQ(at(&s->client_slots[4].pid), 258548u + 448 * 4 + 28);
  EXPECT_EQ(at(&s->system_state.quit_request), 47952u + 1);
  EXPECT_EQ(at(&s->system_state.access_ec), 47952u + 317);
  // The two texts that end where the next field begins.
  EXPECT_EQ(offsetof(SystemState, serial) + sizeof(SystemState::serial), 91u);
  EXPECT_EQ(offsetof(SystemState, ntp_status) + sizeof(SystemState::ntp_status), 256u);
}

}  // namespace
