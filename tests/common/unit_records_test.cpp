// Where the unit records land in the segment: the pages and unitbus address
// them by segment offset, so a shifted field is a wrong value on a page.
#include <cstddef>

#include <gtest/gtest.h>

#include "common/segment.h"
#include "common/unit_counts.h"

namespace {
// Both pointers are cast to byte pointers, so the difference counts bytes from the segment's start
// rather than elements; it is meaningful only because p always points inside the same static
// segment.
size_t At(const SharedSegment* s, const void* p) {
  return static_cast<size_t>(static_cast<const uint8_t*>(p) - reinterpret_cast<const uint8_t*>(s));
}
}  // namespace

TEST(UnitRecords, FieldsSitAtTheirSegmentOffsets) {
  static SharedSegment seg;
  const SharedSegment* s = &seg;
  // Each expected offset is the record index times the record size plus the field's offset inside
  // the record. For example, unit_status[2].message_status[0] is 2 * 3888 + 3761 = 11537, which
  // puts unit_status at offset 0 with 3888-byte records.
  EXPECT_EQ(At(s, &s->unit_status[2].message_status[0]), 2u * 3888 + 3761);
  EXPECT_EQ(At(s, &s->unit_status[3].clear_request), 3u * 3888 + 3886);
  // unit_config starts at 15552 with 8100-byte records; delay entries are 4 bytes apart, so
  // delay[59] adds 4 * 59.
  EXPECT_EQ(At(s, &s->unit_config[1].message_count), 15552u + 8100 + 5152);
  EXPECT_EQ(At(s, &s->unit_config[3].delay[59]), 15552u + 3 * 8100 + 6896 + 4 * 59);
  EXPECT_EQ(At(s, &s->unit_config[0].module_mask), 15552u + 7617);
  EXPECT_EQ(At(s, &s->bus_command[1].r_argument), 55380u + 420 + 417);
  // set_requests starts at 262580; each row is 3780 bytes and each entry 420 bytes.
  EXPECT_EQ(At(s, &s->set_requests[1][4].r_request), 262580u + 3780 + 4 * 420 + 318);
  EXPECT_EQ(At(s, &s->set_requests[0][5].page_bytes[1]), 262580u + 5 * 420 + 259);
  EXPECT_EQ(At(s, &s->set_requests[3][8].name_request), 262580u + 3 * 3780 + 8 * 420 + 255);
}

TEST(UnitCounts, CountsFromRecordsStayInsideTheirArrays) {
  struct Case { int count, max, expect; };
  // These cases show that a negative count becomes 0 and a count above max becomes max.
  const Case cases[] = {{0, 60, 0},   {59, 60, 59}, {60, 60, 60}, {61, 60, 60},
                        {255, 40, 40}, {-1, 40, 0},  {32, 32, 32}, {200, 32, 32}};
  for (const Case& c : cases) EXPECT_EQ(Clamp_Count(c.count, c.max), c.expect) << c.count << "/" << c.max;

  static UnitConfig cfg;
  static UnitStatus st;
  // Out-of-range raw counts are set in static records; the results show the caps: 60 messages, 60
  // sensors and 40 outputs.
  cfg.message_count = 200;
  st.sensor_count = 61;
  st.output_count = 255;
  EXPECT_EQ(Message_Count(cfg), 60);
  EXPECT_EQ(Sensor_Count(st), 60);
  EXPECT_EQ(Output_Count(st), 40);
  cfg.message_count = 12;
  EXPECT_EQ(Message_Count(cfg), 12);
}
