// The checks a record from a file or an import passes before use: the bounds
// of its counts and selector, and texts cut only where they overrun.
#include <gtest/gtest.h>

#include <cstring>

#include "daemon/records/config_file.h"

namespace {

// Counts above their maximum are clamped to it: 61 and 255 give 60 messages, and 7 and 255 give 6
// inputs. A ping selector above 4 is reset to 0 rather than clamped. Values at or below each bound
// pass unchanged.
TEST(ConfigSanitise, CountsAndSelectorAtTheirBounds) {
  struct Case {
    uint8_t message_count, want_messages;
    uint8_t inputs, want_inputs;
    uint8_t ping, want_ping;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},
      {60, 60, 6, 6, 4, 4},
      {61, 60, 7, 6, 5, 0},
      {255, 60, 255, 6, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.message_count));
    UnitConfig unit{};
    unit.message_count = c.message_count;
    Sanitise_Unit_Config(unit);
    EXPECT_EQ(unit.message_count, c.want_messages);
    GeneralSettings gs{};
    gs.voltage_input_count = c.inputs;
    gs.ping_target = c.ping;
    Sanitise_General_Settings(gs);
    EXPECT_EQ(gs.voltage_input_count, c.want_inputs);
    EXPECT_EQ(gs.ping_target, c.want_ping);
  }
}

TEST(ConfigSanitise, TextsThatEndInsideTheirFieldsAreLeftAlone) {
  UnitConfig unit;
  // Every byte starts as 0x5A, so any byte the sanitiser touches shows in the final compare. Each
  // text then gets a NUL inside its field and each count is set in range, so there is nothing to
  // cut.
  memset(&unit, 0x5A, sizeof unit);
  unit.message_count = 3;
  for (auto& name : unit.sensor_name) name[20] = 0;
  for (auto& text : unit.unit_text) text[9] = 0;
  for (auto& name : unit.output_name) name[20] = 0;
  for (auto& text : unit.message_text) text[20] = 0;
  for (auto& text : unit.short_text_a) text[7] = 0;
  for (auto& text : unit.short_text_b) text[7] = 0;
  strcpy(unit.sensor_name[0], "Inlet");  // bytes after its NUL stay too
  UnitConfig before = unit;
  Sanitise_Unit_Config(unit);
  // The compare runs over the whole struct, so it also covers the bytes that follow each
  // terminator.
  EXPECT_EQ(memcmp(&before, &unit, sizeof unit), 0);

  GeneralSettings gs;
  memset(&gs, 0x5A, sizeof gs);
  gs.voltage_input_count = 2;
  gs.ping_target = 1;
  for (auto& name : gs.supply_name) name[10] = 0;
  for (auto& name : gs.voltage_input_name) name[20] = 0;
  for (auto& time : gs.schedule_start) time[5] = 0;
  for (auto& time : gs.schedule_end) time[5] = 0;
  gs.service_centre[30] = gs.text_524[2] = gs.text_530[7] = gs.text_538[7] = 0;
  GeneralSettings settings_before = gs;
  Sanitise_General_Settings(gs);
  EXPECT_EQ(memcmp(&settings_before, &gs, sizeof gs), 0);
}

}  // namespace
