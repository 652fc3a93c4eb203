#include "tests/daemon/monitor/alarm_fixture.h"

#include <cstdlib>
#include <syslog.h>
#include <unistd.h>

#include "board/board_sim_state.h"
#include "common/unit_type.h"
#include "daemon/base/syslog_out.h"

// 1 000 000 000 is Sun, 09 Sep 2001 01:46:40 UTC.
uint32_t fixed_time = 1000000000;

// Every entry and export of the program takes its time from here.
extern "C" time_t time(time_t* t) noexcept {
  if (t) *t = fixed_time;
  return fixed_time;
}

void AlarmFixture::SetUp() {
  setenv("TZ", "UTC", 1);
  tzset();
  fixed_time = 1000000000;
  memset(&nrv_work, 0, sizeof nrv_work);
  history_changed = 0;
  Empty_Board_Syslog();
  segment = std::make_unique<SharedSegment>();
  memset(segment.get(), 0, sizeof(SharedSegment));
  shared_segment = segment.get();
  pool_used = 1;

  strcpy(nrv_work.net_config.unit_name, "Rack 7");
  strcpy(nrv_work.net_config.location, "Hall B");
  strcpy(nrv_work.net_config.ip_address, "192.168.0.10");
  strcpy(nrv_work.general_settings.supply_name[0], "PSU A");
  strcpy(nrv_work.general_settings.supply_name[1], "PSU B");
  strcpy(nrv_work.general_settings.voltage_input_name[1], "Feed 2");
  strcpy(nrv_work.general_settings.voltage_input_name[5], "Feed 6");
  nrv_work.system_state.voltage[1] = 21;
  nrv_work.system_state.voltage[5] = 48;

  const struct {
    int number;
    const char* text;
  } texts[] = {
      {1914, "OK"},      {1915, "Alarm"},     {1916, "Warning"}, {1917, "Low"},   {1918, "High"},
      {1955, "Low"},     {1954, "OK"},        {2422, "Alarm history cleared"},     {2505, "Lost"},
      {2501, "OK"},      {2507, "Absent"},    {2513, "Link down"}, {2531, "OK"},  {2532, "Warning"},
      {2533, "Alarm"},   {2534, "Info"},      {2535, "Info"},    {2536, "Info"},
  };
  for (const auto& t : texts) Put_Text(t.number, t.text);

  for (int u = 0; u < 2; ++u) nrv_work.unit_status[u].unit_state = UNIT_STATE_OK;
  nrv_work.unit_config[0].unit_type = UNIT_TYPE_CLIMATE;
  strcpy(nrv_work.unit_status[0].name, "Climate-1");
  Put_Message(0, 0, "Temperature", 10, 100);  // 25 degrees
  Put_Message(0, 1, "Humidity", 12, 45);
  nrv_work.unit_config[1].unit_type = UNIT_TYPE_IO;
  strcpy(nrv_work.unit_status[1].name, "IO-2");
  for (int m = 0; m < 60; ++m) Put_Message(1, m, "Input", 13, 1);
  // The first update after start empties the list; have it behind us, and
  // with it what an earlier case left of the bit words.
  Update_Alarm_List(8, 0, 0);
  Clear_Active_Alarm_List();
}

// Lines an earlier case sent may still be on their way to the board's file: a
// marker sent now queues behind them, and once it is written the file is
// emptied, so that a case reads only its own lines.
void AlarmFixture::Empty_Board_Syslog() {
  static unsigned round = 0;
  char marker[48];
  snprintf(marker, sizeof marker, "case start %d.%u", static_cast<int>(getpid()), ++round);
  Send_Syslog("NRV_Test", LOG_INFO, marker);
  ASSERT_NE(Wait_For_Line(SIM_SYSLOG_PATH, marker), "");
  ASSERT_EQ(truncate(SIM_SYSLOG_PATH, 0), 0);
}

void AlarmFixture::Put_Text(int number, const char* text) {
  size_t len = strlen(text) + 1;
  ASSERT_LT(pool_used + len, sizeof segment->text_pool);
  memcpy(segment->text_pool + pool_used, text, len);
  segment->text_offsets[number] = static_cast<uint16_t>(pool_used);
  pool_used += len;
}

void AlarmFixture::Put_Message(int unit, int m, const char* name, uint8_t sensor_type, int32_t value) {
  UnitConfig& c = nrv_work.unit_config[unit];
  strncpy(c.message_text[m], name, sizeof c.message_text[m] - 1);
  c.sensor_type[m] = sensor_type;
  c.report_flag[m][3] = 1;
  nrv_work.unit_status[unit].sensor_value[m] = value;
}

void AlarmFixture::Report(uint8_t unit, uint8_t m, uint8_t status) {
  nrv_work.unit_status[unit].message_status[m] = status;
  Update_Alarm_List(unit, m, status);
}

const AlarmEntry& AlarmFixture::Newest() const {
  const AlarmHistory& h = History();
  return h.entries[h.history_index == 0 ? ALARM_HISTORY_SIZE - 1 : h.history_index - 1];
}
