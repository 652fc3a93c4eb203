// Status words of the wireless cooling devices: state bits, and the record
// marked changed only when a stored word differs.
#include "daemon/monitor/status_words.h"

#include "tests/daemon/monitor/acquisition_fixture.h"

namespace {

class StatusWords : public AcquisitionTest {
 protected:
  // Marks the slot as a wireless cooling device, puts both words into unit 0's record, evaluates,
  // and returns the slot's resulting state.
  uint8_t Evaluate(uint32_t w1, uint32_t w2, uint8_t slot = 5) {
    cfg().sensor_type[slot] = SENSOR_TYPE_WL_COOLING_DEVICE;
    seg().ext_unit_data[0].status_word1[slot] = w1;
    seg().ext_unit_data[0].status_word2[slot] = w2;
    Evaluate_Status_Words(0, slot);
    return st().sensor_state[slot];
  }
};

TEST_F(StatusWords, AlarmAndWarningBits) {
  struct Case {
    uint32_t w1, w2;
    uint8_t state;
  } cases[] = {
      {0, 0, SENSOR_STATE_OK},
      {0x00000001, 0, SENSOR_STATE_ALARM},
      {0x20000000, 0, SENSOR_STATE_ALARM},
      {0, 0x04, SENSOR_STATE_ALARM},
      {0, 0x83, SENSOR_STATE_OK},          // other bits of the second word
      {0x00000004, 0, SENSOR_STATE_WARNING},
      {0x00001000, 0, SENSOR_STATE_WARNING},
      {0x00001004, 0x40, SENSOR_STATE_ALARM},  // alarm wins
      {0xdf80e000 & ~0x207f03ebu & ~0x1c14u, 0, SENSOR_STATE_OK},
  };
  // Bit 0 or 0x20000000 of word 1, or 0x04 of word 2, gives an alarm; 0x04 or 0x1000 of word 1
  // gives a warning, and an alarm outranks a warning. The last case clears the bits of 0x207f03eb
  // and 0x1c14 and expects OK.
  for (const Case& c : cases) {
    EXPECT_EQ(Evaluate(c.w1, c.w2), c.state) << std::hex << c.w1 << " " << c.w2;
  }
}

// A slot with no sensor type reads OFF even with an alarm bit in its word.
TEST_F(StatusWords, UnusedSlotIsOff) {
  seg().ext_unit_data[0].status_word1[2] = 1;
  cfg().sensor_type[2] = SENSOR_TYPE_NONE;
  Evaluate_Status_Words(0, 2);
  EXPECT_EQ(st().sensor_state[2], SENSOR_STATE_OFF);
}

TEST_F(StatusWords, WordsAreKeptAndTheRecordMarkedOnlyWhenTheyChange) {
  // The raw words are kept as scale_low and scale_high in both the working config and the segment;
  // 0x80000001 stays as its int32 bit pattern.
  Evaluate(0x80000001u, 0x44);
  EXPECT_EQ(cfg().scale_low[5], static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(cfg().scale_high[5], 0x44);
  EXPECT_EQ(seg().unit_config[0].scale_low[5], static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(seg().unit_config[0].scale_high[5], 0x44);
  EXPECT_EQ(cfg().changed, 1);
  EXPECT_EQ(Save_Changed, 1);
  // The next fetch with the same words must not restart the save debounce.
  cfg().changed = 0;
  Save_Changed = 0;
  Evaluate(0x80000001u, 0x44);
  EXPECT_EQ(cfg().changed, 0);
  EXPECT_EQ(Save_Changed, 0);
  // One differing bit in word 2 is enough to mark the record again.
  Evaluate(0x80000001u, 0x45);
  EXPECT_EQ(cfg().changed, 1);
}

TEST_F(StatusWords, SlotsPastTheStatusWordTableAreLeftAlone) {
  // State 9 is a marker: neither the slot 40 call nor the unit 4 call may overwrite it.
  st().sensor_state[40] = 9;
  Evaluate_Status_Words(0, 40);
  Evaluate_Status_Words(4, 0);
  EXPECT_EQ(st().sensor_state[40], 9);
}

}  // namespace
