// Bus images and configuration records full of random bytes through the
// acquisition: whatever the line or a record file brings, every count stays
// inside its array and nothing is read or written outside the records.
#include <random>

#include "common/unit_counts.h"
#include "daemon/monitor/status_words.h"
#include "tests/daemon/monitor/acquisition_fixture.h"

namespace {

class AcquisitionFuzz : public AcquisitionTest {
 protected:
  template <typename T>
  void Randomise(T* record, std::mt19937& rng) {
    auto* bytes = reinterpret_cast<uint8_t*>(record);
    for (size_t k = 0; k < sizeof(T); k++) bytes[k] = static_cast<uint8_t>(rng());
  }
};

TEST_F(AcquisitionFuzz, RandomBusImagesOfEveryKind) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 3000; round++) {
    const uint8_t u = static_cast<uint8_t>(round % UNIT_COUNT);
    Randomise(&bus(u), rng);
    if (round % 3) {
      // Mostly a configured unit of the bus's kind, so the frame runs.
      cfg(u).unit_type = bus(u).unit_type = static_cast<uint8_t>(2 + rng() % 22);
      cfg(u).serial = static_cast<uint32_t>(bus(u).serial);
      cfg(u).module_mask = bus(u).module_mask;
      bus(u).unit_state = UNIT_STATE_OK;
      for (int i = 0; i < 60; i++) cfg(u).sensor_type[i] = static_cast<uint8_t>(rng());
      if (round % 5 == 0) {
        // A small count, so the evaluations run.
        bus(u).value_count = static_cast<uint8_t>(rng() % 5);
        bus(u).output_count = static_cast<uint8_t>(rng() % 2);
      }
    }
    if (round % 50 == 0) {
      Randomise(&seg().unit_values[u], rng);
      Randomise(&seg().limit_reports[u], rng);
      Randomise(&seg().ext_unit_data[u], rng);
    }
    first_fetch[u] = round % 97 == 0;
    pending_job[u] = static_cast<uint8_t>(rng() % 8);
    now += static_cast<uint32_t>(rng() % 3000);
    testing::internal::CaptureStdout();
    Process_Unit_Data(u);
    testing::internal::GetCapturedStdout();
    ASSERT_LE(st(u).sensor_count, MAX_UNIT_SENSORS);
    ASSERT_LE(st(u).output_count, MAX_UNIT_OUTPUTS);
    for (int i = 0; i < UNIT_SENSORS; i++) ASSERT_LT(strnlen(st(u).sensor_text[i], 50), 50u);
    ASSERT_LT(strnlen(st(u).name, sizeof st(u).name), sizeof st(u).name);
  }
}

TEST_F(AcquisitionFuzz, RandomConfigurationRecordsInTheDefaults) {
  std::mt19937 rng(4711);
  for (int round = 0; round < 500; round++) {
    const uint8_t u = static_cast<uint8_t>(round % UNIT_COUNT);
    Randomise(&cfg(u), rng);
    Randomise(&st(u), rng);
    for (int m = 0; m < UNIT_MESSAGES; m += 2) st(u).message_status[m] = MSG_STATUS_NEW;
    const uint8_t count = static_cast<uint8_t>(rng());
    Set_New_Sensor_Defaults(u, count, static_cast<uint8_t>(rng() % 2));
    ASSERT_LE(cfg(u).message_count, MAX_UNIT_MESSAGES);
    // Every name the defaults wrote ends inside its field.
    for (int m = 0; m < cfg(u).message_count && count != 255; m += 2) {
      ASSERT_LT(strnlen(cfg(u).message_text[m], 21), 21u);
    }
  }
}

}  // namespace
