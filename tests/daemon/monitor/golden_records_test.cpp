// Golden records: per unit kind, the UnitConfig and UnitStatus bytes that
// detection, the defaults and the first fetches make of one bus image. Any
// change of a default, a name, an offset or the detection order shows here
// as a changed line. The expected bytes are in golden/<kind>.txt; a mismatch
// leaves the bytes it got in golden-<kind>.txt in the working directory, to
// compare, or to copy over the expected file when the change is intended.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "common/unit_type.h"
#include "daemon/base/shared_copy.h"
#include "tests/daemon/monitor/unit_driver.h"
#include "tests/test_files.h"

namespace {

struct Slot {
  uint8_t type;
  int32_t value;
};

struct GoldenUnit {
  const char* kind;
  uint8_t unit_type;
  std::initializer_list<Slot> sensors;
  std::initializer_list<Slot> outputs;
};

const GoldenUnit golden_units[] = {
    {"io", UNIT_TYPE_IO, {{10, 22}, {12, 45}, {4, 0}, {1, 0}}, {{9, 0}, {11, 1}}},
    {"access", UNIT_TYPE_ACCESS, {{4, 1}, {15, 0}, {1, 0}, {4, 0}, {15, 1}, {1, 0}, {20, 0}, {20, 0}}, {{10, 0}, {1, 0}, {1, 0}, {10, 1}}},
    {"climate", UNIT_TYPE_CLIMATE, {{10, 23}, {12, 40}}, {{7, 1}}},
    {"fan_control", UNIT_TYPE_FAN_CONTROL, {{10, 25}, {21, 0}, {22, 0x0101}}, {{14, 28}}},
    {"cooling", UNIT_TYPE_COOLING, {{10, 20}, {24, 0}, {25, 0}, {26, 7}, {10, 21}, {24, 1}}, {{21, 18}, {9, 1}}},
    {"liquid_cooling", UNIT_TYPE_LIQUID_COOLING, {{10, 18}, {27, 0}, {28, 0}, {29, 1}}, {{14, 20}, {15, 22}}},
    {"power_module", UNIT_TYPE_QEL_4, {{30, 120}, {31, 4}, {32, 1}, {30, 80}, {31, 4}, {32, 0}}, {{18, 1}, {18, 0}, {18, 1}}},
    {"power_strip", UNIT_TYPE_QEL_8X, {{30, 60}, {82, 10}, {82, 0}, {82, 25}}, {{18, 1}, {18, 1}, {18, 0}}},
    {"main_unit", UNIT_TYPE_QEL_M, {{72, 230}, {73, 12}, {74, 2700}}, {{18, 1}}},
    {"wireless", UNIT_TYPE_WIRELESS_16, {{100, 21}, {102, 48}, {103, 0}, {1, 0}}, {}},
};

// A few names, so the name fields are not all empty.
void Put_Texts() {
  const struct {
    int n;
    const char* text;
  } texts[] = {{1900, "Door 1 open"}, {1901, "Door 1 unlocked"}, {1902, "Door 2 open"}, {1903, "Door 2 unlocked"},
               {2001, "not used"},    {2004, "Door contact"},    {2010, "Temperature"}, {2012, "Humidity"},
               {2015, "Lock"},        {2030, "Current"},         {2076, "Voltage"},     {2078, "Current"},
               {2082, "Outlet"},      {2100, "Temperature"},     {2209, "Relay"},       {2218, "Outlet"}};
  size_t end = 1;
  for (const auto& t : texts) {
    const size_t len = strlen(t.text) + 1;
    memcpy(driver_segment->text_pool + end, t.text, len);
    driver_segment->text_offsets[t.n] = static_cast<uint16_t>(end);
    end += len;
  }
}

void Load_Bus_Image(const GoldenUnit& g) {
  BusStatus& bus = nrv_work.bus_status[0];
  bus.unit_type = g.unit_type;
  bus.version = 0x21;
  memcpy(bus.name, "Golden-1", 9);
  bus.serial = 4711;
  bus.unit_state = UNIT_STATE_BUS_NEW;
  int i = 0;
  for (const Slot& s : g.sensors) {
    bus.sensor_type[i] = s.type;
    bus.value[i] = s.value;
    i++;
  }
  bus.value_count = static_cast<uint8_t>(i);
  int j = 0;
  for (const Slot& s : g.outputs) {
    bus.output_type[j] = s.type;
    bus.output_value[j] = s.value;
    j++;
  }
  bus.output_count = static_cast<uint8_t>(j);
  bus.received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
  bus.module_mask = 1;
}

// Non-zero 16-byte rows as "+offset hex".
std::string Dump(const char* title, const void* record, size_t size) {
  std::ostringstream out;
  out << title << " " << size << "\n";
  const auto* b = static_cast<const uint8_t*>(record);
  for (size_t row = 0; row < size; row += 16) {
    const size_t n = size - row < 16 ? size - row : 16;
    bool any = false;
    for (size_t k = 0; k < n; k++) any = any || b[row + k];
    if (!any) continue;
    char line[64];
    snprintf(line, sizeof line, "+%04zu", row);
    out << line;
    for (size_t k = 0; k < n; k++) {
      snprintf(line, sizeof line, " %02x", b[row + k]);
      out << line;
    }
    out << "\n";
  }
  return out.str();
}

class GoldenRecords : public ::testing::TestWithParam<GoldenUnit> {};

TEST_P(GoldenRecords, DetectionMakesTheExpectedRecords) {
  const GoldenUnit& g = GetParam();
  Driver_Start();
  Put_Texts();
  // At start the unit is absent: seen new on the bus it is reset, its first
  // fetch is taken, and the type mismatch that follows marks it changed.
  Load_Bus_Image(g);
  Driver_Run_Ms(3000);
  ASSERT_EQ(nrv_work.unit_status[0].unit_state, UNIT_STATE_CHANGED);
  // The unit now reports itself ok; a client's re-detection sets it up.
  nrv_work.bus_status[0].unit_state = UNIT_STATE_OK;
  driver_segment->client_slots[3].client_command = 1;
  Driver_Run_Ms(3000);
  ASSERT_EQ(nrv_work.unit_config[0].unit_type, g.unit_type);

  const std::string got = Dump("UnitConfig", &nrv_work.unit_config[0], sizeof(UnitConfig)) +
                          Dump("UnitStatus", &nrv_work.unit_status[0], sizeof(UnitStatus));
  const std::string expected = Read_File(std::string(NRV_GOLDEN_DIR) + "/" + g.kind + ".txt");
  if (got != expected) {
    const std::string path = std::string("golden-") + g.kind + ".txt";
    std::ofstream(path) << got;
    ADD_FAILURE() << "records of " << g.kind << " differ from " << NRV_GOLDEN_DIR << "/" << g.kind
                  << ".txt; got them in " << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoldenRecords, ::testing::ValuesIn(golden_units),
                         [](const ::testing::TestParamInfo<GoldenUnit>& info) { return std::string(info.param.kind); });

}  // namespace
