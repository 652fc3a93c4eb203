// The unit form applier on a working image per case: field ranges by sensor
// type, rights, forged posts, the in-place cooling settings and the value
// readers.
#include "web/config/unit_apply.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "common/client_slot.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/unit_type.h"
#include "tests/web/image_fill.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/common/form_number.h"
#include "web/common/form_refusals.h"
#include "web/common/form_stamp.h"
#include "web/common/cgi_form.h"

namespace {

constexpr uint8_t ADMIN = 17;

struct Images {
  SharedSegment image;
  SharedSegment segment;
};

class ConfigApply : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&cgi_image, 0, sizeof cgi_image);
    segment = std::make_unique<SharedSegment>();
    memset(segment.get(), 0, sizeof *segment);
    shared_segment = segment.get();
    cgi_program = &CONFIG_PROGRAM;
    cgi_image.general_settings.web_mode = 1;
    request_user_slot = ADMIN;
    request_session = 1234567;
    current_item = NO_ITEM;
    set_requests_dirty = 0;
    page_printed = false;
    for (int u = 0; u < 4; ++u) {
      cgi_image.unit_config[u].unit_type = 5;
      cgi_image.unit_status[u].output_count = 8;
    }
  }
  void TearDown() override { shared_segment = nullptr; }

  // Posts form to unit with sub-index sub; returns what was printed.
  std::string Post(unsigned unit, unsigned sub, const char* form, unsigned* shown = nullptr) {
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", form, 1);
    unsigned result = 0;
    std::string out = Printed([&] { result = Apply_Unit_Post(unit, sub); });
    if (shown) *shown = result;
    return out;
  }

  // Copies of both images, to compare a post's effect with.
  std::unique_ptr<Images> Save() {
    auto saved = std::make_unique<Images>();
    memcpy(&saved->image, &cgi_image, sizeof cgi_image);
    memcpy(&saved->segment, shared_segment, sizeof *shared_segment);
    return saved;
  }

  // Bytes that differ from the saved images (image first, then segment offsets + SHM_SIZE).
  static size_t Changed_Bytes(const Images& saved) {
    size_t n = 0;
    auto a = reinterpret_cast<const uint8_t*>(&saved.image);
    auto b = reinterpret_cast<const uint8_t*>(&cgi_image);
    auto c = reinterpret_cast<const uint8_t*>(&saved.segment);
    auto d = reinterpret_cast<const uint8_t*>(shared_segment);
    for (size_t i = 0; i < sizeof(SharedSegment); ++i) n += (a[i] != b[i]) + (c[i] != d[i]);
    return n;
  }

  std::unique_ptr<SharedSegment> segment;
};

// Values a unit holds or reports are live: no part of what makes a page
// stale, and written only where their operator changed them. A
// fan-control unit's switching threshold is its first sensor's warning
// limit: live there, a stored setting on every other page.
TEST_F(ConfigApply, LiveFieldsAreTheValuesTheUnitHolds) {
  for (const char* name : {"p020", "p034", "p036", "p070", "p080", "p081", "p086", "p088", "p091", "p100", "p101",
                           "p103", "p110", "p112", "p114", "p120", "p121", "p150", "p157", "p160", "p163", "p164",
                           "p166", "p2302", "p2307", "p2330", "p2348"}) {
    EXPECT_TRUE(Config_Field_Live(name)) << name;
  }
  for (const char* name : {"p019", "p021", "p022", "p023", "p024", "p025", "p029", "p033", "p038", "p111", "p3005",
                           "p999", "S1", "p65570"}) {
    EXPECT_FALSE(Config_Field_Live(name)) << name;
  }
  cgi_image.unit_config[1].unit_type = UNIT_TYPE_IO;
  EXPECT_TRUE(Config_Page_Live(0, 0)("p024")) << "the fan-control unit's threshold";
  EXPECT_FALSE(Config_Page_Live(0, 1)("p024")) << "the second sensor's warning limit";
  EXPECT_FALSE(Config_Page_Live(1, 0)("p024")) << "an I/O unit's warning limit";
  EXPECT_TRUE(Config_Page_Live(0, 0)("p100")) << "the threshold page knows the other live fields too";
}

TEST_F(ConfigApply, ValueReaders) {
  struct {
    const char* text;
    bool half;
    int32_t tenths;
  } decimals[] = {
      {"21,26", true, 215}, {"21.24", true, 210}, {"21.75", true, 220}, {"21.74", true, 215},
      {"12,5", false, 125}, {"2.3", false, 23},   {"2.39", false, 23},  {"10", false, 100},
      {"-1", false, -1},    {"+1", false, -1},    {"1 0", false, -1},   {"", false, 0},
      {"9999999999", false, -1}, {"9999999999", true, -1}, {"1.2.3", false, 12}, {",5", true, 5},
  };
  for (const auto& c : decimals) EXPECT_EQ(Parse_Decimal_Tenths(c.text, c.half), c.tenths) << c.text << c.half;
  struct {
    int32_t in, out;
  } quantized[] = {{97, 95}, {98, 100}, {104, 100}, {105, 110}, {0, 0}, {3, 5}, {2, 0}, {99, 100}};
  for (const auto& q : quantized) EXPECT_EQ(Quantize_Tenths(q.in), q.out) << q.in;
  struct {
    const char* text;
    bool whole, decimal;
  } numbers[] = {
      {"12", true, true},     {"-3", true, true},   {"+4", true, true},    {"007", true, true},
      {"12,5", false, true},  {",5", false, true},  {"5.", false, true},   {"-1.5", false, true},
      {"", false, false},     {"abc", false, false}, {"12abc", false, false}, {"x-", false, false},
      {"a7", false, false},   {"-", false, false},  {".", false, false},   {"1.2.3", false, false},
      {" 12", false, false},  {"12 ", false, false}, {"1 0", false, false}, {"%00", false, false},
  };
  for (const auto& c : numbers) {
    EXPECT_EQ(Is_Whole_Number(c.text), c.whole) << c.text;
    EXPECT_EQ(Is_Decimal_Number(c.text), c.decimal) << c.text;
  }
}

// Limits at the ends of each sensor type's range, in Celsius and Fahrenheit.
TEST_F(ConfigApply, LimitRangesBySensorType) {
  struct {
    uint8_t type;
    const char* field;
    bool fahrenheit;
    int32_t v;
    bool taken;
    int32_t stored;
  } cases[] = {
      {10, "p023", false, -31, false, 0},  {10, "p023", false, -30, true, -120}, {10, "p023", false, 100, true, 400},
      {10, "p023", false, 101, false, 0},  {10, "p023", true, -23, false, 0},    {10, "p023", true, -22, true, -120},
      {10, "p023", true, 212, true, 400},  {10, "p023", true, 213, false, 0},    {108, "p024", false, 100, true, 400},
      {100, "p025", true, 212, true, 400}, {12, "p023", false, -1, false, 0},    {12, "p023", false, 100, true, 100},
      {12, "p023", true, 101, false, 0},   {18, "p025", false, 255, true, 255},  {18, "p025", false, 256, false, 0},
      {5, "p023", false, 500, true, 500},  {5, "p023", false, 501, false, 0},    {5, "p024", false, 200, true, 200},
      {5, "p025", false, 120, true, 120},  {5, "p025", false, 121, false, 0},    {30, "p025", false, 17, false, 0},
      {30, "p104", false, 160, true, 1600}, {30, "p106", false, 16, true, 160},  {30, "p106", false, 17, false, 0},
      {34, "p105", false, 101, false, 0},  {106, "p023", false, 1023, true, 1023}, {106, "p023", false, 1024, false, 0},
      {82, "p104", false, 161, false, 0},  {82, "p104", false, 160, true, 1600}, {1, "p023", false, 1, false, 0},
  };
  // Posts field to slot of unit 1 with the slot's other limits out of the
  // way of the order: only the range is tried here.
  auto post_limit = [this](unsigned slot, uint8_t type, const char* field, bool fahrenheit, int32_t v) -> UnitConfig& {
    SetUp();
    cgi_image.general_settings.temperature_unit = fahrenheit;
    UnitConfig& config = cgi_image.unit_config[1];
    config.sensor_type[slot] = type;
    const bool upper = strstr("p023 p104", field), lower = strstr("p025 p106", field);
    config.high_limit[slot] = upper ? 0 : INT32_MAX;
    config.warning_limit[slot] = upper ? INT32_MIN : lower ? INT32_MAX : 0;
    config.low_limit[slot] = lower ? 0 : INT32_MIN;
    Apply_Unit_Field(1, slot, field, std::to_string(v).c_str(), 0);
    Apply_Held_Limits();
    return config;
  };
  for (const auto& c : cases) {
    const UnitConfig& config = post_limit(4, c.type, c.field, c.fahrenheit, c.v);
    // p023/p104 limit 1, p024/p105 limit 3, p025/p106 limit 2.
    int32_t stored = strstr("p023 p104", c.field)   ? config.high_limit[4]
                     : strstr("p024 p105", c.field) ? config.warning_limit[4]
                                                    : config.low_limit[4];
    EXPECT_EQ(stored, c.stored) << int(c.type) << c.field << c.v << c.fahrenheit;
    EXPECT_EQ(config.changed, c.taken) << int(c.type) << c.field << c.v;
  }
  // A fan-control unit holds its switching threshold (slot 0's p024) within
  // 20...40 degrees Celsius; the limits above and below keep their order with it.
  struct {
    const char* field;
    bool fahrenheit;
    int32_t v;
    bool taken;
  } threshold[] = {
      {"p024", false, 19, false}, {"p024", false, 20, true},  {"p024", false, 40, true},  {"p024", false, 41, false},
      {"p024", true, 67, false},  {"p024", true, 68, true},   {"p024", true, 104, true},  {"p024", true, 105, false},
      {"p023", false, 19, false}, {"p023", false, 100, true}, {"p025", false, -30, true}, {"p025", false, 41, false},
  };
  for (const auto& c : threshold) {
    EXPECT_EQ(post_limit(0, 10, c.field, c.fahrenheit, c.v).changed, c.taken) << c.field << c.v << c.fahrenheit;
  }
  // Analog slots: between the scale ends, either way round; the offset a tenth of the span.
  SetUp();
  UnitConfig& config = cgi_image.unit_config[0];
  config.sensor_type[2] = 11;
  config.scale_low[2] = 500;
  config.scale_high[2] = -500;
  config.warning_limit[2] = config.low_limit[2] = -500;
  Apply_Unit_Field(0, 2, "p023", "-500", 0);
  Apply_Held_Limits();
  EXPECT_EQ(config.high_limit[2], -500);
  Apply_Unit_Field(0, 2, "p3005", "101", 0);
  EXPECT_EQ(config.offset[2], 0);
  Apply_Unit_Field(0, 2, "p3005", "-100", 0);
  EXPECT_EQ(config.offset[2], -100);
}

// The cases the form's layout relies on.
TEST_F(ConfigApply, FormsApplyToTheirRowsItem) {
  UnitConfig& config = cgi_image.unit_config[0];
  Post(0, 6, "p021=3&p022=Door&ok=OK");
  EXPECT_STREQ(config.message_text[6], "Door");
  EXPECT_STREQ(config.message_text[3], "");
  Post(0, 6, "p021=3&p111=Pump&ok=OK");
  EXPECT_STREQ(config.output_name[3], "Pump");
  // Without a submit button the last field is lost.
  Post(0, 6, "p021=3&p113=Fan");
  EXPECT_STREQ(config.output_name[4], "");
  // Texts: 20 characters taken, 21 ignored; the short texts cut to 7.
  Post(0, 6, "p022=abcdefghijklmnopqrst&p031=12345678&ok=OK");
  EXPECT_STREQ(config.message_text[6], "abcdefghijklmnopqrst");
  EXPECT_STREQ(config.short_text_a[6], "1234567");
  Post(0, 6, "p022=abcdefghijklmnopqrstu&ok=OK");
  EXPECT_STREQ(config.message_text[6], "abcdefghijklmnopqrst");
  // Check boxes: the item field clears the row's boxes of its view, the posted ones set theirs.
  config.report_flag[6][2] = 1;
  config.schedule_mask[6] = 0xff;
  Post(0, 6, "p021=0&p029=1&p029=9&p030=3&ok=OK");
  EXPECT_EQ(config.report_flag[6][0] + config.report_flag[6][1] + config.report_flag[6][2], 1);
  EXPECT_EQ(config.report_flag[6][1], 1);
  EXPECT_EQ(config.schedule_mask[6], 8);
  // The boxes clear at the slot's message block, whose texts are posted even
  // when no box is checked; a tab without one keeps them.
  struct {
    const char* form;
    uint8_t view;
    bool kept;
  } boxes[] = {
      {"p021=0&p026=1&p031=&p037=&ok=OK", 0, false}, {"p021=0&p031=&p037=&ok=OK", 0, false},
      {"p021=0&p022=Door&ok=OK", 0, true},           {"p021=0&p111=Pump&p140=5&ok=OK", 0, true},
      {"p019=0&p031=&ok=OK", 1, false},              {"p021=0&p031=&ok=OK", 1, true},
      {"p031=&p037=&ok=OK", 0, true},
  };
  for (const auto& c : boxes) {
    config.report_flag[6][2] = 1;
    config.schedule_mask[6] = 4;
    shared_segment->client_slots[SLOT_CGI].page_state = c.view;
    Post(0, 6, c.form);
    EXPECT_EQ(config.report_flag[6][2] == 1 && config.schedule_mask[6] == 4, c.kept) << c.form << " view " << int(c.view);
  }
}

TEST_F(ConfigApply, SetPointsGoOutAsSetRequests) {
  UnitStatus& status = cgi_image.unit_status[2];
  SetRequest& request = cgi_image.set_requests[2][SLOT_CGI];
  status.output_value[3] = 0x1ab;
  Post(2, 0, "p084=150&ok=OK");
  EXPECT_EQ(request.values[3], 0x1e4);  // 100 in the low seven bits, bits 7 and 8 kept
  EXPECT_EQ(request.output_request[3], OUTPUT_REQUEST_VALUE);
  EXPECT_EQ(set_requests_dirty, 1);
  // The liquid-cooling difference resets the mode only when it changed.
  cgi_image.unit_config[2].unit_type = 7;
  status.output_value[6] = 40;
  Post(2, 0, "p086=2&p088=10&ok=OK");
  EXPECT_EQ(status.output_value[4], 2);
  Post(2, 0, "p088=12&ok=OK");
  EXPECT_EQ(status.output_value[6], 48);
  EXPECT_EQ(status.output_value[4], 0);
  EXPECT_EQ(request.output_request[4], OUTPUT_REQUEST_VALUE);
  // Channel limits in tenths, two per channel.
  cgi_image.unit_config[2].unit_type = 10;
  Post(2, 7, "p160=230,26&p161=9999999999&ok=OK");
  EXPECT_EQ(status.output_value[15], 2305);
  EXPECT_EQ(status.output_value[16], 0);
  Post(2, 7, "p163=5&ok=OK");
  EXPECT_EQ(status.output_value[16], 50);
}

// Set points judged as typed against the printed range: a Fahrenheit lower
// bound printed below the unit's own (3 F for 2 C, 5 F for 3 C) is taken at
// the bound, one degree below it is not; a decimal limit past its printed
// range is refused before it is rounded to the unit's step.
TEST_F(ConfigApply, PrintedBoundsAreTaken) {
  struct {
    uint8_t unit_type;
    unsigned sub;
    const char* form;
    bool fahrenheit;
    unsigned item;  // of unit 2's status, or 99: slot 8's limit 1
    int32_t stored;
  } cases[] = {
      {7, 0, "p081=3&ok=OK", true, 1, 8},    {7, 0, "p081=2&ok=OK", true, 1, -1},  {7, 0, "p089=5&ok=OK", true, 7, 12},
      {7, 0, "p089=4&ok=OK", true, 7, -1},   {7, 0, "p081=2&ok=OK", false, 1, 8},  {7, 0, "p081=1&ok=OK", false, 1, -1},
      {6, 0, "p021=0&p114=5&ok=OK", true, 1, 12}, {6, 0, "p021=0&p114=4&ok=OK", true, 1, -1},
      {7, 0, "p088=0&ok=OK", true, 6, 0},    {7, 0, "p088=-1&ok=OK", true, 6, -1},
      {10, 0, "p160=110&ok=OK", false, 0, 1100}, {10, 0, "p160=109.9&ok=OK", false, 0, -1},
      {10, 0, "p160=259.8&ok=OK", false, 0, 2600}, {10, 0, "p160=260.3&ok=OK", false, 0, -1},
      {18, 8, "p164=16.0&ok=OK", false, 99, 160}, {18, 8, "p164=16.1&ok=OK", false, 99, -1},
      {18, 8, "p164=12.3&ok=OK", false, 99, 120},
  };
  for (const auto& c : cases) {
    SetUp();
    Clear_Refusals();
    cgi_image.general_settings.temperature_unit = c.fahrenheit;
    cgi_image.unit_config[2].unit_type = c.unit_type;
    cgi_image.unit_config[2].sensor_type[3] = 26;
    cgi_image.unit_config[2].sensor_type[8] = 30;
    cgi_image.unit_status[2].sensor_count = 4;
    UnitStatus& status = cgi_image.unit_status[2];
    for (int32_t& v : status.output_value) v = -1;
    cgi_image.unit_config[2].high_limit[8] = -1;
    Post(2, c.unit_type == 6 ? 3 : c.sub, c.form);
    const int32_t stored = c.item == 99 ? cgi_image.unit_config[2].high_limit[8] : status.output_value[c.item];
    EXPECT_EQ(stored, c.stored) << c.form << (c.fahrenheit ? " F" : " C");
  }
  // A power module's time: "0...99s".
  SetUp();
  cgi_image.unit_config[2].unit_type = 8;
  Post(2, 0, "p021=0&p102=99&ok=OK");
  EXPECT_EQ(cgi_image.unit_config[2].output_time[0], 99);
  Post(2, 0, "p021=0&p102=100&ok=OK");
  EXPECT_EQ(cgi_image.unit_config[2].output_time[0], 99);
}

// A set point the unit holds in whole degrees Celsius takes only those: a
// Fahrenheit entry lands on the whole degree shown as typed, or else on the
// one nearest the exact value (shown one off, with its note); a unit that
// holds quarter degrees takes any.
TEST_F(ConfigApply, FahrenheitSetPointsLandOnTheUnitsWholeDegrees) {
  struct {
    uint8_t unit_type;
    const char* form;
    uint8_t output_type;
    int32_t stored;
  } cases[] = {
      {6, "p021=0&p112=99&ok=OK", 21, 148}, {6, "p021=0&p112=100&ok=OK", 21, 152},  // 38 C shows as 101
      {6, "p021=0&p114=9&ok=OK", 22, 20},   {6, "p021=0&p114=7&ok=OK", 22, 16},     // 4 K shows as 8
      {7, "p080=64&ok=OK", 14, 72},         {7, "p080=64&ok=OK", 4, 71},
      {7, "p088=14&ok=OK", 32, 32},
  };
  for (const auto& c : cases) {
    SetUp();
    cgi_image.general_settings.temperature_unit = 1;
    cgi_image.unit_config[2].unit_type = c.unit_type;
    cgi_image.unit_config[2].sensor_type[3] = 26;
    UnitStatus& status = cgi_image.unit_status[2];
    status.sensor_count = 4;
    for (int32_t& v : status.output_value) v = -1;
    const unsigned item = strstr(c.form, "p114") ? 1 : strstr(c.form, "p088") ? 6 : 0;
    status.output_type[item] = c.output_type;
    Post(2, c.unit_type == 6 ? 3 : 0, c.form);
    EXPECT_EQ(status.output_value[item], c.stored) << c.form << " type " << int(c.output_type);
  }
}

// A liquid-cooling form whose live values are more than its stamp holds
// whole (a hash each): the unit moved its flow set point from 18 to 52
// degrees since the print. Posted as printed, the hash cannot tell it from
// an entry typed: it is refused with what stands, never written; an entry
// unlike the print's is taken.
TEST_F(ConfigApply, ALiveValueTheStampCannotTellIsRefused) {
  UnitStatus& status = cgi_image.unit_status[2];
  cgi_image.unit_config[2].unit_type = UNIT_TYPE_LIQUID_COOLING;
  status.output_value[0] = 52 * 4;
  auto stamp_of = [](const char* flow) {
    Stamp_Begin();
    for (int i = 0; i < 30; i++) Stamp_Add(("p" + std::to_string(200 + i)).c_str(), "12", true);
    Stamp_Add("p080", flow, true);
    char stamp[STAMP_ROOM + 1];
    Stamp_End(stamp);
    return std::string(stamp);
  };
  const struct {
    const char* posted;
    int32_t stored;
    unsigned refused;
  } cases[] = {{"18", 52 * 4, 1}, {"20", 20 * 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    status.output_value[0] = 52 * 4;
    Stamp_New_Request();
    Clear_Refusals();
    const std::string printed = stamp_of("18");
    stamp_of("52");  // the page as it stands
    const std::string form = "p999=" + printed + "&p080=" + c.posted + "&ok=OK";
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", form.c_str(), 1);
    Cgi_Form_New_Request();
    ASSERT_TRUE(Cgi_Read_Request());
    ASSERT_EQ(Stamp_Judge(), STAMP_CURRENT);
    Apply_Unit_Field(2, 0, "p080", c.posted, 0);
    EXPECT_EQ(status.output_value[0], c.stored);
    EXPECT_EQ(Refusal_Count(), c.refused);
  }
}

// The output tab's switch goes out only when the operator changed it from
// what the page showed; without the page's state the present one stands in.
TEST_F(ConfigApply, SwitchRequestOnlyForAChangedState) {
  struct {
    const char* form;
    int32_t now;      // the output's state when the post arrives
    uint8_t request;  // 0 none, 1 off, 2 on
  } cases[] = {
      {"p021=2&p032=30&p070=1&p034=1&ok=OK", 0, 0},  // only the time edited: no switch back on
      {"p021=2&p070=0&p034=1&ok=OK", 0, 2},          {"p021=2&p070=1&p034=0&ok=OK", 1, 1},
      {"p021=2&p070=0&p034=1&ok=OK", 1, 2},          {"p021=2&p070=0&p034=0&ok=OK", 1, 0},
      {"p021=2&p034=1&ok=OK", 1, 0},                  {"p021=2&p034=1&ok=OK", 0, 2},
      {"p021=2&p070=7&p034=0&ok=OK", 1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    cgi_image.unit_status[0].output_value[2] = c.now;
    Post(0, 2, c.form);
    EXPECT_EQ(cgi_image.set_requests[0][SLOT_CGI].output_request[2], c.request) << c.form << " now " << c.now;
  }
  // The page after the post shows the posted state either way.
  SetUp();
  Post(0, 2, "p021=2&p070=1&p034=1&ok=OK");
  EXPECT_EQ(posted_switch_state, 1);
}

// Linked outputs: one switch sets the type-18 outputs of its link on every unit, once.
TEST_F(ConfigApply, LinkedOutputsSwitchOnce) {
  for (int u = 0; u < 4; ++u) {
    cgi_image.unit_status[u].output_type[5] = 18;
    cgi_image.unit_config[u].output_link[5] = 7;
  }
  cgi_image.unit_config[0].output_link[2] = 7;
  cgi_image.unit_status[3].output_count = 4;  // output 5 is not there
  Post(0, 0, "p021=2&p103=1&p151=0&ok=OK");
  for (int u = 0; u < 3; ++u) {
    EXPECT_EQ(cgi_image.set_requests[u][SLOT_CGI].output_request[5], 2) << u;
    EXPECT_EQ(cgi_image.unit_status[u].output_value[5], 1);
  }
  EXPECT_EQ(cgi_image.set_requests[3][SLOT_CGI].output_request[5], 0);
  EXPECT_EQ(cgi_image.set_requests[0][SLOT_CGI].output_request[2], 2);
  // p151 is item 3 with link 0: switched normally.
  EXPECT_EQ(cgi_image.set_requests[0][SLOT_CGI].output_request[3], 0);
  cgi_image.unit_status[0].output_value[3] = 1;
  cgi_image.unit_config[0].output_link[3] = 7;
  // A group field for an output whose link was switched in this post is skipped.
  Post(0, 0, "p021=2&p103=0&p151=0&ok=OK");
  EXPECT_EQ(cgi_image.set_requests[0][SLOT_CGI].output_request[3], 0);
}

// A current slot: limit 1 >= limit 3 >= limit 2 holds after the post.
TEST_F(ConfigApply, HeldLimitsStayOrdered) {
  UnitConfig& config = cgi_image.unit_config[1];
  config.sensor_type[3] = 30;
  Post(1, 3, "p164=12,5&p165=10&p166=11&ok=OK");
  EXPECT_EQ(config.high_limit[3], 125);
  EXPECT_EQ(config.warning_limit[3], 0);
  EXPECT_EQ(config.low_limit[3], 0);
  // Unreadable texts keep the stored limits; slots ending in 8 are rounded.
  config.sensor_type[8] = 30;
  config.high_limit[8] = 150;
  Post(1, 8, "p164=x&p165=9,7&p166=2,2&ok=OK");
  EXPECT_EQ(config.high_limit[8], 150);
  EXPECT_EQ(config.warning_limit[8], 95);
  EXPECT_EQ(config.low_limit[8], 20);
}

// A row's limits are judged against each other as posted: a row may move
// all of them in one post, two moved limits at odds are both refused, and one
// taken only beside a refused one falls back too. An impulse input's limit 2
// is a hold time, outside the order.
TEST_F(ConfigApply, LimitsKeepTheirOrderAsPosted) {
  struct {
    uint8_t type;
    int32_t stored[3];  // upper, warning, lower
    const char* form;
    int32_t after[3];
  } slots[] = {
      {10, {260, 220, 40}, "p023=20&p025=30&ok=OK", {260, 220, 40}},
      {10, {260, 220, 40}, "p023=30&p024=20&p025=5&ok=OK", {120, 80, 20}},
      {10, {260, 220, 40}, "p023=40&p024=30&p025=35&ok=OK", {260, 220, 40}},
      {10, {260, 220, 40}, "p024=65&ok=OK", {260, 260, 40}},
      {10, {260, 220, 40}, "p025=56&ok=OK", {260, 220, 40}},
      {12, {85, 75, 0}, "p023=70&p024=70&p025=70&ok=OK", {70, 70, 70}},
      {5, {100, 50, 0}, "p025=120&ok=OK", {100, 50, 120}},
      {5, {100, 50, 0}, "p024=101&ok=OK", {100, 50, 0}},
      {30, {130, 70, 0}, "p164=5&ok=OK", {130, 70, 0}},
      {30, {130, 70, 0}, "p164=6&p165=5&p166=1&ok=OK", {60, 50, 10}},
  };
  for (const auto& c : slots) {
    SetUp();
    UnitConfig& config = cgi_image.unit_config[0];
    config.sensor_type[2] = c.type;
    config.high_limit[2] = c.stored[0], config.warning_limit[2] = c.stored[1], config.low_limit[2] = c.stored[2];
    Clear_Refusals();
    Post(0, 2, c.form);
    const int32_t after[3] = {config.high_limit[2], config.warning_limit[2], config.low_limit[2]};
    for (int i = 0; i < 3; i++) EXPECT_EQ(after[i], c.after[i]) << c.form << " limit " << i;
  }
  // Two limits the unit holds: the power module's current, the main unit's channels.
  struct {
    uint8_t unit_type;
    unsigned sub;
    const char* form;
    int32_t upper, lower;  // items 1 and 2 of the power module, 15 and 16 of channel 7
  } items[] = {
      {8, 0, "p021=0&p100=8&p101=4&ok=OK", 8, 4},     {8, 0, "p021=0&p100=6&p101=10&ok=OK", 0, 0},
      {10, 7, "p160=230&p161=220&ok=OK", 2300, 2200}, {10, 7, "p160=230&p161=240&ok=OK", 0, 0},
  };
  for (const auto& c : items) {
    SetUp();
    cgi_image.unit_config[0].unit_type = c.unit_type;
    Post(0, c.sub, c.form);
    const int32_t* value = cgi_image.unit_status[0].output_value;
    const unsigned k = c.unit_type == 8 ? 1 : 15;
    EXPECT_EQ(value[k], c.upper) << c.form;
    EXPECT_EQ(value[k + 1], c.lower) << c.form;
  }
  Clear_Refusals();
}

// A row's order is judged on its stored limits: once another post has
// changed one of them since the copy-in, the write-back writes nothing, so
// that no row holds limits out of order that no post judged together. A
// temperature row, a strip's phase (each limit on its own) and a supply
// input's two words: one limit moved within the row as it was read, another
// moved meanwhile against it.
TEST_F(ConfigApply, RowOrderIsJudgedOnTheLimitsAsTheyStandAtTheWriteBack) {
  struct Row {
    const char* name;
    unsigned unit, sub;
    const char* form;
    int32_t* (*limit)(SharedSegment&, int position);  // the row's limits, upper first
    int32_t stored[3];
    int32_t posted[3];      // the row after the post
    int other, other_value;  // the limit another post moved meanwhile, or -1
  };
  auto slot = [](SharedSegment& s, int p) {
    UnitConfig& c = s.unit_config[0];
    return p == 0 ? &c.high_limit[2] : p == 1 ? &c.warning_limit[2] : &c.low_limit[2];
  };
  auto supply = [](SharedSegment& s, int p) {
    return p == 0 ? &s.general_settings.voltage_word_a[1] : &s.general_settings.voltage_word_b[1];
  };
  const Row rows[] = {
      {"temperature", 0, 2, "p023=60&ok=OK", slot, {260, 220, 40}, {240, 220, 40}, 1, 250},
      {"temperature", 0, 2, "p023=60&ok=OK", slot, {260, 220, 40}, {240, 220, 40}, -1, 0},
      {"strip phase", 0, 2, "p165=10&ok=OK", slot, {130, 70, 0}, {130, 100, 0}, 0, 90},
      {"supply input", 4, 1, "p047=230&ok=OK", supply, {250, 200, 0}, {250, 230, 0}, 0, 220},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.other < 0 ? "" : " moved meanwhile"));
    SetUp();
    cgi_image.unit_config[0].sensor_type[2] = r.stored[0] == 130 ? 30 : 10;
    const int count = r.unit == 4 ? 2 : 3;
    for (int p = 0; p < count; p++) *r.limit(cgi_image, p) = r.stored[p];
    memcpy(shared_segment, &cgi_image, sizeof cgi_image);
    const RegionSet regions = Region_Bit(REGION_UNIT_CONFIG) | Region_Bit(REGION_GENERAL_SETTINGS);
    Cgi_Read_Image(regions);
    Clear_Refusals();
    Post(r.unit, r.sub, r.form);
    for (int p = 0; p < count; p++) ASSERT_EQ(*r.limit(cgi_image, p), r.posted[p]) << "applied, limit " << p;
    if (r.other >= 0) *r.limit(*shared_segment, r.other) = r.other_value;
    const bool written = Cgi_Write_Back(regions, nullptr, 0);
    EXPECT_EQ(written, r.other < 0);
    EXPECT_EQ(Cgi_Write_Back_Stale(), r.other >= 0);
    for (int p = 0; p < count; p++) {
      const int32_t want = r.other < 0 ? r.posted[p] : p == r.other ? r.other_value : r.stored[p];
      EXPECT_EQ(*r.limit(*shared_segment, p), want) << "limit " << p;
    }
  }
  Clear_Refusals();
}

TEST_F(ConfigApply, OffsetOutsideItsRangeIsReset) {
  UnitConfig& config = cgi_image.unit_config[0];
  config.sensor_type[1] = 12;
  config.offset[1] = 25;
  Post(0, 1, "p3005=30&ok=OK");
  EXPECT_EQ(config.offset[1], 0);
  Post(0, 1, "p3005=-20&ok=OK");
  EXPECT_EQ(config.offset[1], -20);
  Post(0, 1, "p3005=&ok=OK");  // no digit: kept
  EXPECT_EQ(config.offset[1], -20);
}

TEST_F(ConfigApply, CoolingUnitShowsTheSelectedDevice) {
  cgi_image.unit_config[1].unit_type = 6;
  cgi_image.unit_status[1].sensor_count = 12;  // three devices
  unsigned shown = 0;
  Post(1, 5, "p110=2&ok=OK", &shown);
  EXPECT_EQ(shown, 9u);
  Post(1, 5, "p110=10&ok=OK", &shown);  // at most ten devices
  EXPECT_EQ(shown, 9u);
  // A device the unit does not have is shown as the master, and so is the post's answer.
  cgi_image.unit_status[1].sensor_count = 8;
  Post(1, 5, "ok=OK", &shown);
  EXPECT_EQ(shown, 1u);
}

// A cooling page's fields go to the slot the page printed (its p021), whatever
// device another page has chosen since; an item no device prints there now
// is refused and nothing of its page is written.
TEST_F(ConfigApply, CoolingPostGoesToThePrintedSlot) {
  UnitConfig& config = cgi_image.unit_config[1];
  config.unit_type = 6;
  cgi_image.unit_status[1].sensor_count = 8;
  for (unsigned d = 0; d < 2; d++) {
    config.sensor_type[4 * d + 2] = 10;  // temperature
    config.sensor_type[4 * d + 3] = 26;  // set point: p021 names the device's first output
  }
  struct {
    unsigned sub;
    const char* form;
    unsigned slot;
    unsigned shown;
  } cases[] = {
      {6, "p021=2&p023=70&ok=OK", 2, 2},      // the master's temperature, device 1 chosen since
      {6, "p021=6&p023=70&ok=OK", 6, 6},      // the slave's, the master chosen since
      {3, "p021=2&p022=Slave-SP&ok=OK", 7, 7},  // the slave's set point
  };
  for (const auto& c : cases) {
    SetUp();
    config.unit_type = 6;
    cgi_image.unit_status[1].sensor_count = 8;
    for (unsigned d = 0; d < 2; d++) {
      config.sensor_type[4 * d + 2] = 10;
      config.sensor_type[4 * d + 3] = 26;
    }
    cgi_image.set_requests[1][SLOT_CGI].device_select = c.slot < 4 ? 1 : 0;
    Clear_Refusals();
    unsigned shown = 0;
    Post(1, c.sub, c.form, &shown);
    EXPECT_EQ(shown, c.shown) << c.form;
    for (unsigned s = 0; s < 8; s++) {
      const bool here = s == c.slot;
      EXPECT_EQ(config.high_limit[s], here && strstr(c.form, "p023") ? 280 : 0) << c.form << " slot " << s;
      EXPECT_EQ(std::string(config.message_text[s]), here && strstr(c.form, "p022") ? "Slave-SP" : "") << c.form;
    }
    EXPECT_EQ(Refusal_Count(), 0u) << c.form;
  }
  SetUp();
  Clear_Refusals();
  config.unit_type = 6;
  cgi_image.unit_status[1].sensor_count = 8;
  config.sensor_type[2] = 10;
  auto saved = Save();
  Post(1, 6, "p021=58&p023=70&p022=Gone&ok=OK");
  EXPECT_STREQ(Refused_Text(23), "70");
  EXPECT_STREQ(Refused_Text(22), "Gone");
  EXPECT_EQ(memcmp(&saved->image.unit_config, &cgi_image.unit_config, sizeof cgi_image.unit_config), 0);
}

// A cooling tab names the slot it showed (p071): one p021 value that two
// devices' tabs print (the set point of device 2, the temperature of device
// 1, both item 4) goes to the named slot, and a slot whose device is gone, or
// whose rows now print another item, is refused, never written elsewhere.
TEST_F(ConfigApply, CoolingTabNamesItsSlot) {
  struct {
    unsigned sensors;
    const char* form;
    int slot;  // the slot named; -1: refused
  } cases[] = {
      {12, "p071=8&p021=4&p022=Named&ok=OK", 8},
      {12, "p071=4&p021=4&p022=Named&ok=OK", 4},
      {8, "p071=8&p021=4&p022=Named&ok=OK", -1},   // device 2 is gone
      {12, "p071=4&p021=2&p022=Named&ok=OK", -1},  // slot 4 prints no set point now
      {12, "p071=5&p021=4&p022=Named&ok=OK", -1},  // not the tab posted to
  };
  for (const auto& c : cases) {
    SetUp();
    Clear_Refusals();
    UnitConfig& config = cgi_image.unit_config[1];
    config.unit_type = 6;
    cgi_image.unit_status[1].sensor_count = static_cast<uint8_t>(c.sensors);
    config.sensor_type[4] = 10;
    config.sensor_type[8] = 26;
    Post(1, 0, c.form);
    for (unsigned s = 0; s < 12; s++) {
      EXPECT_STREQ(config.message_text[s], static_cast<int>(s) == c.slot ? "Named" : "") << c.form << " slot " << s;
    }
    EXPECT_EQ(Refused_Text(22) != nullptr, c.slot < 0) << c.form;
  }
}

// Users by rights byte on unit 1 (view 1, change 2, operate 4) and web mode:
// what each may post, checked against the whole of both images.
TEST_F(ConfigApply, RightsMatrix) {
  struct {
    uint8_t slot;
    uint8_t rights;  // on unit 1, and the central word
    uint8_t web_mode;
    bool no_rights_page, renames, switches, names_central;
  } cases[] = {
      {3, 0, 1, true, false, false, false},     {3, 1, 1, false, false, false, false},
      {3, 5, 1, false, false, true, false},     {3, 3, 1, false, true, false, true},
      {3, 7, 1, false, true, true, true},       {ADMIN, 0, 1, false, true, true, true},
      {ADMIN, 0, 0, true, false, false, false}, {ADMIN, 0, 2, true, false, false, false},
      {3, 7, 0, true, false, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    request_user_slot = c.slot;
    cgi_image.general_settings.web_mode = c.web_mode;
    cgi_image.user_table.unit_rights[2] = static_cast<uint32_t>(c.rights) << 8;
    cgi_image.user_table.own_rights[2] = c.rights & 3;
    auto saved = Save();
    std::string page = Post(1, 0, "p020=Rack&p021=1&p103=1&ok=OK");
    EXPECT_EQ(page.find("Content-Type") != std::string::npos, c.no_rights_page) << int(c.slot) << int(c.rights);
    EXPECT_EQ(page_printed, c.no_rights_page);
    EXPECT_EQ(strcmp(cgi_image.set_requests[1][SLOT_CGI].name, "Rack") == 0, c.renames) << int(c.rights);
    EXPECT_EQ(cgi_image.set_requests[1][SLOT_CGI].output_request[1] == 2, c.switches) << int(c.rights);
    // Rename: status name, request name, two request bytes; switch: value (status and request) and request byte.
    size_t expected = (c.renames ? 2 * 4 + 2 : 0) + (c.switches ? 3 : 0);
    EXPECT_EQ(Changed_Bytes(*saved), expected) << int(c.slot) << int(c.rights);
    // The central form: only on the central page, with the central change right.
    SetUp();
    request_user_slot = c.slot;
    cgi_image.general_settings.web_mode = c.web_mode;
    cgi_image.user_table.unit_rights[2] = static_cast<uint32_t>(c.rights) << 8;
    cgi_image.user_table.own_rights[2] = c.rights & 3;
    Post(1, 0, "p041=Supply&ok=OK");
    EXPECT_STREQ(cgi_image.general_settings.supply_name[0], "");
    Post(4, 0, "p041=Supply&ok=OK");
    EXPECT_EQ(strcmp(cgi_image.general_settings.supply_name[0], "Supply") == 0, c.names_central) << int(c.rights);
  }
}

TEST_F(ConfigApply, ButtonsAreTheOnlyActionAndNeedTheirRight) {
  SharedSegment& seg = *shared_segment;
  Post(2, 4, "p020=Rack&remove=x&ok=OK");
  EXPECT_EQ(seg.set_requests[2][SLOT_CGI].r_request, 5);
  EXPECT_STREQ(cgi_image.unit_status[2].name, "");
  Post(2, 4, "p020=Rack&info=x");
  EXPECT_EQ(seg.client_slots[SLOT_CGI].page_state, 1);
  Post(2, 4, "info=x");
  EXPECT_EQ(seg.client_slots[SLOT_CGI].page_state, 0);
  Post(2, 4, "progmode=x");
  EXPECT_EQ(seg.wireless_sensors[2].program_request, 1);
  // A user with change and operate rights may neither remove nor, on the central page, program.
  seg.set_requests[2][SLOT_CGI].r_request = 0;
  seg.wireless_sensors[2].program_request = 0;
  request_user_slot = 3;
  cgi_image.user_table.unit_rights[2] = 7u << 16;
  cgi_image.user_table.own_rights[2] = 3;
  Post(2, 4, "remove=x");
  Post(4, 4, "progmode=x");
  Post(4, 4, "remove=x");
  EXPECT_EQ(Changed_Bytes(*Save()), 0u);
  EXPECT_EQ(seg.set_requests[2][SLOT_CGI].r_request, 0);
  for (const auto& w : seg.wireless_sensors) EXPECT_EQ(w.program_request, 0);
  Post(2, 4, "progmode=x");
  EXPECT_EQ(seg.wireless_sensors[2].program_request, 1);
}

// The form's last pair is not applied, as it stands where the button
// belongs: a field of the page there is named as not taken, unless it came as
// the page showed it. Buttons count by their whole name only.
TEST_F(ConfigApply, LastPairIsNamedAndButtonsAreWholeNames) {
  struct {
    const char* form;
    const char* name;   // slot 0's name after the post
    bool named;         // p022 named as not taken
  } cases[] = {
      {"p022=Rack1&ok=OK", "Rack1", false},
      {"p022=Rack1", "Zuluft", true},
      {"ok=OK&p022=Rack1", "Zuluft", true},
      {"p022=Zuluft", "Zuluft", false},           // as the page showed it: nothing is lost
      {"p022=Rack1&p021=0", "Rack1", false},      // names only the item of what would follow
      {"p022=Rack1&p998=1", "Rack1", false},      // no field of the page
      {"xinfo=1&p022=Rack1&ok=OK", "Rack1", false},
      {"p022=Rack1&xremove=1&xprogmode=x&ok=OK", "Rack1", false},
      {"p022=Rack1&remove2=1&progmodeX=1&ok=OK", "Rack1", false},
  };
  for (const auto& c : cases) {
    SetUp();
    Clear_Refusals();
    cgi_image.unit_config[1].sensor_type[0] = 10;
    strcpy(cgi_image.unit_config[1].message_text[0], "Zuluft");
    Post(1, 0, c.form);
    EXPECT_STREQ(cgi_image.unit_config[1].message_text[0], c.name) << c.form;
    EXPECT_STREQ(Refused_Text(22), c.named ? "Rack1" : nullptr) << c.form;
    EXPECT_EQ(Refusal_Count(), c.named ? 1u : 0u) << c.form;
    const SharedSegment& seg = *shared_segment;  // each SetUp makes a new one
    EXPECT_EQ(seg.client_slots[SLOT_CGI].page_state, 0) << c.form;
    EXPECT_EQ(seg.set_requests[1][SLOT_CGI].r_request, 0) << c.form;
    EXPECT_EQ(seg.wireless_sensors[1].program_request, 0) << c.form;
  }
  // A check box last is lost too: the post clears the slot's boxes first.
  SetUp();
  Clear_Refusals();
  cgi_image.unit_config[1].sensor_type[0] = 10;
  cgi_image.unit_config[1].schedule_mask[0] = 0x4;
  Post(1, 0, "p021=0&p026=0&p030=2");
  EXPECT_STREQ(Refused_Text(30), "2");
}

// A whole-number field takes a decimal number by its whole part; a text
// that is no number is still refused.
TEST_F(ConfigApply, DecimalOnAWholeNumberField) {
  cgi_image.unit_config[1].sensor_type[0] = 10;
  struct {
    const char* value;
    int32_t delay;      // stored; -1: refused, the delay stays 5
  } cases[] = {{"2.5", 2}, {"2,9", 2}, {"7", 7}, {".5", 0}, {"2.5.1", -1}, {"2.5s", -1}, {"1000.5", -1}};
  for (const auto& c : cases) {
    SetUp();
    Clear_Refusals();
    cgi_image.unit_config[1].sensor_type[0] = 10;
    cgi_image.unit_config[1].delay[0] = 5;
    const std::string form = std::string("p038=") + c.value + "&ok=OK";
    Post(1, 0, form.c_str());
    EXPECT_EQ(cgi_image.unit_config[1].delay[0], c.delay < 0 ? 5 : c.delay) << c.value;
    EXPECT_EQ(Refused_Text(38) != nullptr, c.delay < 0) << c.value;
  }
}

// A pair the form cannot take is named with why, and nothing of it lands
// anywhere else: a field number past 16 bits or a name the form reader cut
// (p65558 is no p022), a slot past the unit's, a number whose digits the
// form reader cut at its 128 characters (not 0 degrees), an item past a byte
// (p021=257 is no item 1).
TEST_F(ConfigApply, PairsNotTakenAreNamedAndStoreNothingElsewhere) {
  const std::string cut = std::string(260, '0') + "2";
  const std::string whole = std::string(127, '0') + "2";  // the 128 characters kept
  const struct {
    unsigned sub;
    std::string form;
    unsigned field;  // named as not taken, with note; 0: all taken
    int note;
    int32_t low;     // slot 0's low limit after the post, in quarter degrees
  } cases[] = {
      {0, "p65558=Range&ok=OK", 65558, TEXT_REFUSED_NO_FIELD, 40},
      {0, "p0000022x=Range&ok=OK", 65536, TEXT_REFUSED_NO_FIELD, 40},
      {98, "p022=Range&p025=2&ok=OK", 22, TEXT_REFUSED_GONE, 40},
      {0, "p025=" + cut + "&ok=OK", 25, TEXT_REFUSED_LENGTH, 40},
      {0, "p025=" + whole + "&ok=OK", 0, 0, 8},
      {0, "p021=257&p111=Pump&ok=OK", 21, TEXT_REFUSED_RANGE, 40},
      {0, "p021=257&p111=Pump&ok=OK", 111, TEXT_REFUSED_GONE, 40},
  };
  for (const auto& c : cases) {
    SetUp();
    Fill_Texts();
    Clear_Refusals();
    UnitConfig& config = cgi_image.unit_config[0];
    config.sensor_type[0] = 10;
    strcpy(config.message_text[0], "Zuluft");
    config.high_limit[0] = 160, config.warning_limit[0] = 120, config.low_limit[0] = 40;
    Post(0, c.sub, c.form.c_str());
    EXPECT_STREQ(config.message_text[0], "Zuluft") << c.form;
    EXPECT_EQ(config.low_limit[0], c.low) << c.form;
    EXPECT_STREQ(config.output_name[1], "") << c.form;
    if (c.field == 0) {
      EXPECT_EQ(Refusal_Count(), 0u) << c.form;
      continue;
    }
    EXPECT_NE(Refused_Text(c.field), nullptr) << c.form;
    const std::string note = Printed([&] { Put_Refusal_Note(c.field); });
    EXPECT_NE(note.find("#" + std::to_string(c.note)), std::string::npos) << c.form << ": " << note;
  }
}

// A text is cut at its field's length in characters as the browser counts
// them (one UTF-8 sequence, one character), then stored without what may not
// stand in it: "Tür Süd" in a field of 7 keeps its "d". One longer than its
// field keeps its field's rule (a name refused, a short text cut), and a cut
// is named in the note, together with the characters left out.
TEST_F(ConfigApply, TextsCountCharactersAsTheBrowserDoes) {
  const struct {
    const char* form;
    unsigned field;
    const char* stored;  // the slot's sensor name (p022) or short text (p031)
    const char* note;    // the field's note; "" for none
  } cases[] = {
      {"p021=0&p031=T%C3%BCr+S%C3%BCd&ok=OK", 31, "Tr Sd", "#2613"},
      {"p021=0&p031=T%C3%BCr+S%C3%BCd+Nord&ok=OK", 31, "Tr Sd", "#2614 #2613"},
      {"p021=0&p031=12345678&ok=OK", 31, "1234567", "#2614<"},
      {"p021=0&p031=Tor+1&ok=OK", 31, "Tor 1", ""},
      {"p022=K%C3%BChlraum+S%C3%BCd+Eingang&ok=OK", 22, "Khlraum Sd Eingang", "#2613"},
      {"p022=K%C3%BChlraum+S%C3%BCd+Eingang2&ok=OK", 22, "Zuluft", "#2612"},
  };
  for (const auto& c : cases) {
    SetUp();
    Fill_Texts();
    Clear_Refusals();
    UnitConfig& config = cgi_image.unit_config[0];
    strcpy(config.message_text[0], "Zuluft");
    Post(0, 0, c.form);
    EXPECT_STREQ(c.field == 22 ? config.message_text[0] : config.short_text_a[0], c.stored) << c.form;
    const std::string note = Printed([&] { Put_Refusal_Note(c.field); });
    if (!*c.note) {
      EXPECT_EQ(note, "") << c.form;
    } else {
      EXPECT_NE(note.find(std::string("\">") + c.note), std::string::npos) << c.form << ": " << note;
    }
  }
}

// A unit reports its name padded with blanks ("IO-Rack1  "): the name posted
// as the page prints it, without them, stands and sends nothing.
TEST_F(ConfigApply, PaddedUnitNamePostedAsPrintedSendsNothing) {
  const struct {
    const char* form;
    const char* name;  // the unit's name afterwards
    bool sent;
  } cases[] = {
      {"p020=IO-Rack1&ok=OK", "IO-Rack1  ", false},
      {"p020=IO-Rack1+&ok=OK", "IO-Rack1  ", false},
      {"p020=IO-Rack12&ok=OK", "IO-Rack12", true},
      {"p020=IO-Rack&ok=OK", "IO-Rack", true},
  };
  for (const auto& c : cases) {
    SetUp();
    strcpy(cgi_image.unit_status[0].name, "IO-Rack1  ");
    Post(0, 0, c.form);
    const SetRequest& request = cgi_image.set_requests[0][SLOT_CGI];
    EXPECT_STREQ(cgi_image.unit_status[0].name, c.name) << c.form;
    EXPECT_EQ(request.name_request == 1 && set_requests_dirty, c.sent) << c.form;
    if (c.sent) {
      EXPECT_STREQ(request.name, c.name) << c.form;
    }
  }
}

// Forged posts: a refused index applies nothing of its field, anywhere.
TEST_F(ConfigApply, ForgedPostsChangeNothing) {
  struct {
    unsigned unit, sub;
    const char* form;
  } cases[] = {
      {0, 0, "p021=40&p034=1&p103=1&p111=x&p140=5&ok=OK"},
      {0, 0, "p021=200&p107=3&p033=1&ok=OK"},
      {0, 0, "p021=255&p034=1&p102=9&ok=OK"},
      {0, 0, "p021=39&p137=x&p147=3&p157=1&p207=4&p101=1&ok=OK"},
      {0, 0, "p021=35&p121=1&p120=8&ok=OK"},
      {0, 0, "p021=6&p032=5&p035=1&ok=OK"},
      {0, 60, "p022=x&p023=10&p026=1&p038=4&p3000=x&p019=0&p021=0&ok=OK"},
      {0, 255, "p023=10&p031=x&p3001=5&p029=0&ok=OK"},
      {0, 20, "p160=230&p161=230&ok=OK"},
      {8, 0, "p022=x&p020=x&p110=1&p103=1&ok=OK"},  // unit field 09: the central page's fields only
      {0, 32, "p2302=30&p2330=1&ok=OK"},
      {0, 255, "p2302=30&p2330=1&ok=OK"},
      {0, 4, "p036=4&ok=OK"},  // not an access unit
      {0, 0, "p021=1&p034=5&p103=2&p103=-1&ok=OK"},
      {0, 0, "p020=abcdefghijk&p022=abcdefghijklmnopqrstu&ok=OK"},
      {0, 8, "p160=9999999999&p029=4&p030=-1&p110=-1&ok=OK"},
      {0, 9, "p023=9999999999&p081=-9999999999&p021=0&p112=2147483647&p3005=9999999999&ok=OK"},
      {0, 20, "p104=400000000&p3005=-300000000&ok=OK"},  // an analog scale too wide for tenths
      {4, 6, "p045=x&p046=4&p051=5&ok=OK"},
      {4, 0, "p048=4&p046=256&p041=abcdefghijk&ok=OK"},
  };
  for (const auto& c : cases) {
    SetUp();
    UnitConfig& config = cgi_image.unit_config[0];
    config.sensor_type[8] = 30;
    config.sensor_type[9] = 10;
    config.sensor_type[20] = 11;
    config.scale_low[20] = -2000000000;
    config.scale_high[20] = 2000000000;
    auto saved = Save();
    std::string page = Post(c.unit, c.sub, c.form);
    EXPECT_EQ(page, "") << c.form;
    // The central name field clears the four switches once, which were 0.
    EXPECT_EQ(Changed_Bytes(*saved), c.unit == 4 && strstr(c.form, "p041") ? 1u : 0u) << c.form << " " << c.sub;
  }
  // The same post on the access unit within its doors opens door 2.
  SetUp();
  cgi_image.unit_config[0].unit_type = 3;
  Post(0, 3, "p036=4&ok=OK");
  EXPECT_EQ(cgi_image.set_requests[0][SLOT_CGI].door_request[1], 4);
}

TEST_F(ConfigApply, CoolingDeviceSettingsInPlace) {
  cgi_image.unit_config[1].sensor_type[5] = 108;
  ExtUnitData& ext = shared_segment->ext_unit_data[1];
  WirelessSensorTable& table = shared_segment->wireless_sensors[1];
  ext.reg21[5] = 40;
  Post(1, 5, "p2302=30&p2303=99&p2304=20&p2305=1&p2332=2&ok=OK");
  EXPECT_EQ(table.reg20[5], 300);
  EXPECT_EQ(ext.reg20[5], 30);
  EXPECT_EQ(table.reg21[5], 990);
  EXPECT_EQ(ext.reg21[5], 99);
  EXPECT_EQ(table.fifth_setting[5], 0);  // out of range: the current value again
  EXPECT_EQ(table.two_bit[5][2], 2);
  EXPECT_EQ(ext.two_bit[5][2], 2);
  EXPECT_EQ(table.settings_request[5], 3);
  // Unchanged values raise no counter.
  Post(1, 5, "p2302=30&p2332=3&ok=OK");
  EXPECT_EQ(table.settings_request[5], 3);
}

// A setting posted as the page showed it is not judged, even one outside
// its range as a device may report it, and its request still follows the
// device: the send that another setting's change starts carries it.
TEST_F(ConfigApply, UntouchedCoolingSettingFollowsTheDevice) {
  Clear_Refusals();
  cgi_image.unit_config[1].unit_type = 21;
  cgi_image.unit_config[1].sensor_type[5] = 108;
  ExtUnitData& ext = shared_segment->ext_unit_data[1];
  WirelessSensorTable& table = shared_segment->wireless_sensors[1];
  ext.reg20[5] = 0;
  ext.reg21[5] = 40;
  table.reg21[5] = 200;  // asked for before the device changed it itself
  Post(1, 5, "p2302=0&p2303=40&p2306=5&ok=OK");
  EXPECT_EQ(Refusal_Count(), 0u);
  EXPECT_EQ(table.reg20[5], 0);
  EXPECT_EQ(table.reg21[5], 400);
  EXPECT_EQ(table.reg22[5], 50);
  EXPECT_EQ(table.settings_request[5], 1);
  // Typed, the same value is judged.
  Post(1, 5, "p2302=0x&ok=OK");
  EXPECT_EQ(Refusal_Count(), 1u);
  Clear_Refusals();
}

// A reader of the segment never sees a device's counter before its request
// value, nor its current value before the counter.
TEST_F(ConfigApply, CoolingSettingsStoredInOrder) {
  for (auto& config : cgi_image.unit_config) memset(config.sensor_type, 108, 32);
  for (int round = 0; round < 40; ++round) {
    memset(shared_segment->ext_unit_data, 0, sizeof shared_segment->ext_unit_data);
    memset(shared_segment->wireless_sensors, 0, sizeof shared_segment->wireless_sensors);
    std::atomic<bool> stop{false};
    std::atomic<int> faults{0};
    std::thread watcher([&] {
      while (!stop.load()) {
        for (unsigned u = 0; u < 4; ++u) {
          for (unsigned b = 0; b < 32; ++b) {
            int32_t current = Shm_Get_Int(&shared_segment->ext_unit_data[u].reg20[b]);
            auto* counter_word = reinterpret_cast<uint32_t*>(&shared_segment->wireless_sensors[u].settings_request[b]);
            uint32_t counter = Shm_Get_Word(counter_word);
            int32_t request = Shm_Get_Int(&shared_segment->wireless_sensors[u].reg20[b]);
            if ((current != 0 && counter == 0) || (counter != 0 && request != 300)) faults++;
          }
        }
      }
    });
    for (unsigned u = 0; u < 4; ++u) {
      for (unsigned b = 0; b < 32; ++b) Apply_Unit_Field(u, b, "p2302", "30", 0);
    }
    stop = true;
    watcher.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(shared_segment->wireless_sensors[3].settings_request[31], 1);
  }
}

}  // namespace
