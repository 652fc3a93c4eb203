// A small installation for the alarm list tests: a climate unit on line 1 and
// an I/O unit on line 2 with names and messages, the network texts, the
// language texts the alarm texts use, a fixed clock and TZ=UTC.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/shm.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_list.h"
#include "tests/test_files.h"

// The clock every time() of the test program reads (alarm_fixture.cpp).
extern uint32_t fixed_time;

class AlarmFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { shared_segment = nullptr; }

  // Empties the board's syslog file once every line sent before has reached it.
  void Empty_Board_Syslog();

  // Language text n of the test's table.
  void Put_Text(int number, const char* text);
  // Message m of unit u: name, sensor type, value, status; history flag on.
  void Put_Message(int unit, int m, const char* name, uint8_t sensor_type, int32_t value);
  // Sets the message's status as the message machines would and reports it.
  void Report(uint8_t unit, uint8_t m, uint8_t status);

  const AlarmList& List() const { return nrv_work.alarm_list; }
  const AlarmHistory& History() const { return nrv_work.alarm_history; }
  // The newest history entry.
  const AlarmEntry& Newest() const;

  std::unique_ptr<SharedSegment> segment;
  size_t pool_used = 1;  // offset 0 is the empty text
};
