// A unit's UnitConfig and UnitStatus as unit detection makes them, from the
// unit-monitoring golden records (tests/daemon/monitor/golden/KIND.txt), for
// the configuration pages' tests.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/shm.h"
#include "tests/test_files.h"

// Loads the records of kind into unit u of image (both records, as the file gives them).
inline void Load_Monitor_Records(const char* kind, SharedSegment& image, unsigned u) {
  std::istringstream in(Read_File(std::string(NRV_MONITOR_GOLDEN) + "/" + kind + ".txt"));
  ASSERT_TRUE(in.str().size() > 0) << kind;
  uint8_t* record = nullptr;
  size_t size = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("UnitConfig", 0) == 0) {
      record = reinterpret_cast<uint8_t*>(&image.unit_config[u]), size = sizeof(UnitConfig);
    } else if (line.rfind("UnitStatus", 0) == 0) {
      record = reinterpret_cast<uint8_t*>(&image.unit_status[u]), size = sizeof(UnitStatus);
    } else if (!line.empty() && line[0] == '+' && record) {
      std::istringstream row(line.substr(1));
      size_t at;
      unsigned byte;
      row >> std::dec >> at;
      while (row >> std::hex >> byte) {
        ASSERT_LT(at, size);
        record[at++] = static_cast<uint8_t>(byte);
      }
    }
  }
}
