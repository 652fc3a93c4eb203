// The access, combination and logic forms as a browser may send them: each
// name and value into the three field appliers of the configuration pages.
//
// Input: [unit][logic group][door select] then "name\0value\0..." pairs.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/config/access_pages.h"
#include "web/config/config_state.h"

namespace {

// What a stored condition may hold after the appliers: nothing, a sensor
// 1..39 of units 1..4 or a weekly schedule 1..4; states 4..22 or untouched.
bool Condition_Ok(const CombinationCondition& c, const CombinationCondition& old) {
  // A source passes if it is unchanged, empty, a sensor 1..39 of units 1..4, or unit 10 with 1..4;
  // unit 2 with number 40 fails unless it was already stored.
  bool source = (c.unit == old.unit && c.number == old.number) || (c.unit == 0 && c.number == 0) ||
                (c.unit >= 1 && c.unit <= 4 && c.number >= 1 && c.number <= 39) ||
                (c.unit == 10 && c.number >= 1 && c.number <= 4);
  // Bit 7 is masked off, so only the low seven bits must lie in 4..22 or match the old state; 0x85
  // reads as 5 and passes.
  uint8_t s = c.state & 0x7f;
  return source && (s == (old.state & 0x7f) || (s >= 4 && s <= 22));
}

bool Entry_Ok(const Combination& e, const Combination& old) {
  // Operators may become 0 or 1 and the output action 0..2, or each may keep its old value; the
  // word must never change.
  return Condition_Ok(e.condition1, old.condition1) && Condition_Ok(e.condition2, old.condition2) &&
         Condition_Ok(e.condition3, old.condition3) && Condition_Ok(e.condition4, old.condition4) &&
         (e.operator_12 <= 1 || e.operator_12 == old.operator_12) &&
         (e.operator_34 <= 1 || e.operator_34 == old.operator_34) &&
         (e.operator_pairs <= 1 || e.operator_pairs == old.operator_pairs) &&
         (e.output_action <= 2 || e.output_action == old.output_action) && e.word == old.word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Fuzz_Segment();
  // The 0xee fill puts old values outside the offered ranges (a state 0xee masks to 0x6e, which is
  // 110), so an untouched field passes only as unchanged.
  memset(&cgi_image, 0xee, sizeof cgi_image);
  cgi_program = &CONFIG_PROGRAM;
  const unsigned u = data[0], g = data[1];
  door_select = data[2];
  current_item = NO_ITEM;
  // Static, so the segment-sized copy is not taken on the stack.
  static SharedSegment before;
  memcpy(&before, &cgi_image, sizeof before);
  // Every pair reaches all three appliers, so each applier also sees the names meant for the other
  // two.
  Fuzz_Each_Pair(data + 3, size - 3, [&](const char* name, const char* value) {
    Apply_Access_Field(u, name, value);
    Apply_Combination_Field(u, name, value);
    Apply_Logic_Field(g, name, value);
    // None after a door field that names no door: the codes after it are refused.
    Fuzz_Require(door_select <= 1 || door_select == NO_ITEM || door_select == data[2], "door 0 or 1, or none");
  });
  for (unsigned r = 0; r < 160; r++) {
    // Rows go 40 to a unit: unit 2 owns rows 80..119, and a unit of 4 or more owns none, so then
    // every row must stay byte for byte.
    const bool own = u < 4 && r / 40 == u;
    Fuzz_Require(own ? Entry_Ok(cgi_image.combinations[r], before.combinations[r])
                     : memcmp(&cgi_image.combinations[r], &before.combinations[r], sizeof(Combination)) == 0,
                 "only the unit's own rows, only offered values");
  }
  for (unsigned i = 0; i < 4; i++) {
    Fuzz_Require(Entry_Ok(cgi_image.combination_logic[i], before.combination_logic[i]), "logic: offered values");
    // A group number of 4 or more leaves every logic entry and server list as it was.
    Fuzz_Require(i == g || memcmp(&cgi_image.combination_logic[i], &before.combination_logic[i], sizeof(LogicEntry)) == 0,
                 "logic: only the posted group");
    for (unsigned k = 0; k < 10; k++) {
      const ShutdownServer& s = cgi_image.shutdown_servers[i][k];
      const ShutdownServer& old = before.shutdown_servers[i][k];
      Fuzz_Require(i == g || memcmp(&s, &old, sizeof s) == 0, "servers: only the posted group");
      // A changed name must end at byte 20 and a changed address at byte 15.
      Fuzz_Require(memcmp(s.name, old.name, sizeof s.name) == 0 || s.name[20] == 0, "server name ends in its field");
      Fuzz_Require(memcmp(s.address, old.address, sizeof s.address) == 0 || s.address[15] == 0, "address ends");
      Fuzz_Require(s.port == old.port || s.port <= 9999, "port");
      Fuzz_Require(s.delay == old.delay || s.delay <= 9999, "delay");
    }
  }
  for (unsigned x = 0; x < 4; x++) {
    for (unsigned d = 0; d < 2; d++) {
      const AccessDoorCodes& door = cgi_image.access_table.door[x][d];
      const AccessDoorCodes& old = before.access_table.door[x][d];
      // Each door has eight code ranges of ten bytes, and a changed range keeps its last byte 0.
      Fuzz_Require(x == u || memcmp(&door, &old, sizeof door) == 0, "access: only the posted unit");
      for (unsigned k = 0; k < 8; k++) {
        Fuzz_Require(memcmp(door.code_range[k], old.code_range[k], 10) == 0 || door.code_range[k][9] == 0,
                     "access code keeps its NUL");
      }
    }
  }
  // Unit configurations lie outside every form here and must not move.
  Fuzz_Require(memcmp(&cgi_image.unit_config, &before.unit_config, sizeof before.unit_config) == 0,
               "no other region");
  return 0;
}
