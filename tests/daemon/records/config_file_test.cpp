// NRV.CFG in the current layout: the loader's status table with its console
// lines and the file it leaves, the saver, the defaults, and texts and counts
// of a file made safe before use.
#include <random>

#include "tests/daemon/records/config_fixture.h"

namespace {

using namespace config_test;

class ConfigFile : public ConfigBoard {
 protected:
  // A configuration an operator could have saved: every unit edited.
  static void Mark_Working_Copies() {
    for (int u = 0; u < UNIT_COUNT; ++u) {
      UnitConfig& c = nrv_work.unit_config[u];
      c.serial = 1000 + u;
      c.unit_type = 4;
      c.unit_byte = 9;
      // The check shows the name fit without truncation.
      ASSERT_LT(snprintf(c.sensor_name[0], sizeof c.sensor_name[0], "Rack %d inlet", u + 1), CONFIG_TEXT_SIZE);
      snprintf(c.message_text[59], sizeof c.message_text[59], "Door %d", u + 1);
      c.high_limit[0] = 300 + u;
      c.message_count = 12;
      c.short_text_b[59][0] = 'x';
    }
    GeneralSettings& gs = nrv_work.general_settings;
    gs.temperature_unit = 1;
    gs.relay_mode = 2;
    gs.voltage_input_count = 3;
    snprintf(gs.voltage_input_name[2], sizeof gs.voltage_input_name[2], "Voltage 1:3");
    snprintf(gs.schedule_start[7], sizeof gs.schedule_start[7], "07:30");
    snprintf(gs.service_centre, sizeof gs.service_centre, "+4930123456");
    gs.ping_target = 2;
    gs.words_572[5] = -7;
  }

  // The working copies are zeroed after the image is built, so a later load has to restore them
  // from the file.
  static Bytes Saved_Image() {
    Mark_Working_Copies();
    Bytes image = Header(CONFIG_DATE, CONFIG_FORMAT);
    Bytes body = Working_Body();
    image.insert(image.end(), body.begin(), body.end());
    memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
    memset(&nrv_work.general_settings, 0, sizeof nrv_work.general_settings);
    return image;
  }
};

TEST_F(ConfigFile, SaveWritesHeaderAndBothRegions) {
  Mark_Working_Copies();
  testing::internal::CaptureStdout();
  Save_Config();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  Bytes file = Read_File();
  // 16 header bytes plus a body of 32996 bytes.
  ASSERT_EQ(file.size(), 33012u);
  // The size word is the one the file has always carried, not the body's.
  const uint8_t header[16] = {0x02, 0x03, 0x10, 0x20, 23, 0, 0, 0,
                              0x77, 0x98, 0x21, 0x43, 0xF8, 0x21, 0, 0};
  EXPECT_EQ(memcmp(file.data(), header, 16), 0);
  Expect_Current_File();
  // The save goes through a temporary file, which must not be left behind.
  EXPECT_EQ(access("/home/hb2/NRV.CFG.tmp", F_OK), -1);
}

TEST_F(ConfigFile, FailedSaveKeepsTheOldFile) {
  Bytes old = Saved_Image();
  Write_File(old);
  // A folder in the temporary file's place: the new image cannot be created.
  ASSERT_EQ(mkdir("/home/hb2/NRV.CFG.tmp", 0755), 0);
  testing::internal::CaptureStdout();
  Save_Config();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "'NRV.CFG' creation failed\n\r");
  // The file on disk is byte for byte the old image.
  EXPECT_EQ(Read_File(), old);
  rmdir("/home/hb2/NRV.CFG.tmp");
}

TEST_F(ConfigFile, SavedConfigurationLoadsBackUntouched) {
  Bytes image = Saved_Image();
  Write_File(image);
  ino_t before = File_Inode();
  EXPECT_EQ(Load(), "");
  // The body read back equals everything after the 16-byte header.
  EXPECT_TRUE(Working_Body() == Bytes(image.begin() + 16, image.end()));
  EXPECT_EQ(File_Inode(), before) << "a good file is not rewritten";
}

// What a load leaves of the file's body in the working copies.
enum Taken { TAKEN_NOTHING, TAKEN_ALL_BUT_DEFAULTS };

// One row of the status table: how to spoil a good image, what the loader prints, and how much of
// the body it keeps.
struct LoadCase {
  const char* what;
  // nullptr writes no file at all, which gives the missing case.
  Bytes (*image)(const Bytes& good);
  const char* console;
  Taken taken;
  size_t body_taken;  // bytes of the body read before the file ended
};

Bytes Cut(const Bytes& good, size_t size) { return Bytes(good.begin(), good.begin() + size); }
// Replaces only the 16-byte header; the body stays that of the good image.
Bytes With_Header(const Bytes& good, uint32_t date, uint32_t format, uint32_t magic) {
  Bytes image = Header(date, format, magic);
  image.insert(image.end(), good.begin() + 16, good.end());
  return image;
}

// Cases refused from the header keep nothing; short reads keep the body bytes read, with the
// defaults applied over them. For example, 16 + 32400 + 100 gives body_taken 32500, all units plus
// 100 settings bytes.
const LoadCase load_cases[] = {
    {"missing", nullptr, "'NRV.CFG' Missing\n\r", TAKEN_NOTHING, 0},
    {"foreign magic", [](const Bytes& g) { return With_Header(g, 0x20100302, 23, 0x12348765); },
     "'NRV.CFG' Invalid\n\r", TAKEN_NOTHING, 0},
    {"current date, format 22", [](const Bytes& g) { return With_Header(g, 0x20100302, 22, CONFIG_MAGIC); },
     "NRV.CFG act. Version, Date:20100302\n\r'NRV.CFG' Incompatible\n\r", TAKEN_NOTHING, 0},
    {"newer date", [](const Bytes& g) { return With_Header(g, 0x20110101, 23, CONFIG_MAGIC); },
     "NRV.CFG act. Version, Date:20110101\n\r'NRV.CFG' Incompatible\n\r", TAKEN_NOTHING, 0},
    // Never read as current: an older date code we do not know is no layout of ours.
    {"unknown older date, current format",
     [](const Bytes& g) { return With_Header(g, 0x20090101, 23, CONFIG_MAGIC); },
     "NRV.CFG act. Version, Date:20090101\n\r'NRV.CFG' Incompatible\n\r", TAKEN_NOTHING, 0},
    {"date code 0", [](const Bytes& g) { return With_Header(g, 0, 23, CONFIG_MAGIC); },
     "NRV.CFG act. Version, Date:0\n\r'NRV.CFG' Incompatible\n\r", TAKEN_NOTHING, 0},
    {"empty file", [](const Bytes&) { return Bytes(); }, "'NRV.CFG' read failed\n\r", TAKEN_NOTHING, 0},
    {"cut inside the header", [](const Bytes& g) { return Cut(g, 11); }, "'NRV.CFG' read failed\n\r",
     TAKEN_NOTHING, 0},
    {"short unit block", [](const Bytes& g) { return Cut(g, 16 + 20000); }, "'NRV.CFG' read failed\n\r",
     TAKEN_ALL_BUT_DEFAULTS, 20000},
    {"short settings block", [](const Bytes& g) { return Cut(g, 16 + 32400 + 100); },
     "'NRV.CFG' read failed\n\r", TAKEN_ALL_BUT_DEFAULTS, 32500},
    {"one byte short", [](const Bytes& g) { return Cut(g, 33011); }, "'NRV.CFG' read failed\n\r",
     TAKEN_ALL_BUT_DEFAULTS, 32995},
};

TEST_F(ConfigFile, LoadStatusTable) {
  for (const LoadCase& c : load_cases) {
    SCOPED_TRACE(c.what);
    // SetUp is called again for each case, because gtest runs it only once per TEST_F.
    SetUp();
    Bytes good = Saved_Image();
    if (c.image) Write_File(c.image(good));

    // What the loader must leave: the defaults over the working copies, the
    // body's bytes read before the file ended, and the defaults once more
    // after a short read.
    Set_Config_Defaults();
    Bytes expected = Working_Body();
    if (c.taken == TAKEN_ALL_BUT_DEFAULTS) {
      memcpy(expected.data(), good.data() + 16, c.body_taken);
      // This mirrors the loader: the read prefix is laid over the defaulted copies, then the
      // defaults run once more.
      memcpy(nrv_work.unit_config, expected.data(), UNITS_SIZE);
      memcpy(&nrv_work.general_settings, expected.data() + UNITS_SIZE, sizeof(GeneralSettings));
      Set_Config_Defaults();
      expected = Working_Body();
    }
    // The working copies are zeroed, so the loader's result cannot be inherited from the expected
    // state built above.
    memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
    memset(&nrv_work.general_settings, 0, sizeof nrv_work.general_settings);

    EXPECT_EQ(Load(), c.console);
    EXPECT_TRUE(Working_Body() == expected) << "working copies differ";
    // Every case ends with the unit_type default, whether the file was refused or cut short.
    for (const UnitConfig& unit : nrv_work.unit_config) EXPECT_EQ(unit.unit_type, 1);
    Expect_Current_File();
  }
}

TEST_F(ConfigFile, DefaultsTouchOnlyTheirFields) {
  // The 0xAA fill shows any byte the defaults write; the expected copies change only the fields
  // listed below.
  memset(nrv_work.unit_config, 0xAA, sizeof nrv_work.unit_config);
  memset(&nrv_work.general_settings, 0xAA, sizeof nrv_work.general_settings);
  UnitConfig units[UNIT_COUNT];
  memcpy(units, nrv_work.unit_config, sizeof units);
  GeneralSettings gs = nrv_work.general_settings;
  for (UnitConfig& u : units) {
    u.unit_type = 1;
    u.unit_byte = 255;
  }
  gs.temperature_unit = 0;
  gs.level_b_switch = 1;
  gs.relay_acknowledge = 0;
  gs.relay_mode = 1;
  gs.web_mode = 1;
  gs.supply_monitoring[0] = gs.supply_monitoring[1] = 1;
  for (int i = 0; i < 8; ++i) {
    gs.schedule_day[i] = gs.schedule_switch[i] = gs.schedule_action[i] = 0;
    memcpy(gs.schedule_start[i], "00:00", 6);
    memcpy(gs.schedule_end[i], "00:00", 6);
  }
  memset(gs.service_centre, 0, sizeof gs.service_centre);
  strcpy(gs.service_centre, "+490000000000");
  gs.setting_368 = 0;
  memset(gs.text_524, 0, sizeof gs.text_524);
  gs.setting_528 = 127;
  memset(gs.text_530, 0, sizeof gs.text_530);
  gs.text_530[0] = ' ';

  Set_Config_Defaults();
  EXPECT_EQ(memcmp(units, nrv_work.unit_config, sizeof units), 0);
  EXPECT_EQ(memcmp(&gs, &nrv_work.general_settings, sizeof gs), 0);
}

TEST_F(ConfigFile, LoadedTextsAndCountsAreMadeSafe) {
  Bytes image = Saved_Image();
  Bytes body(image.begin() + 16, image.end());
  // A file that filled every text to its last byte and holds counts past
  // its arrays.
  memcpy(nrv_work.unit_config, body.data(), UNITS_SIZE);
  // Every text is filled to its last byte with no terminator, and the counts are set past their
  // arrays.
  for (UnitConfig& u : nrv_work.unit_config) {
    memset(u.sensor_name, 'S', sizeof u.sensor_name);
    memset(u.unit_text, 'U', sizeof u.unit_text);
    memset(u.output_name, 'O', sizeof u.output_name);
    memset(u.message_text, 'M', sizeof u.message_text);
    memset(u.short_text_a, 'a', sizeof u.short_text_a);
    memset(u.short_text_b, 'b', sizeof u.short_text_b);
    u.message_count = 200;
  }
  GeneralSettings& gs = nrv_work.general_settings;
  memset(&gs, 'T', sizeof gs);
  gs.voltage_input_count = 255;
  gs.ping_target = 5;
  // The header of the saved image is kept, so the file still counts as the current layout.
  image.resize(16);
  image.insert(image.end(), reinterpret_cast<uint8_t*>(nrv_work.unit_config),
               reinterpret_cast<uint8_t*>(nrv_work.unit_config) + UNITS_SIZE);
  image.insert(image.end(), reinterpret_cast<uint8_t*>(&gs), reinterpret_cast<uint8_t*>(&gs) + sizeof gs);
  Write_File(image);
  memset(nrv_work.unit_config, 0, sizeof nrv_work.unit_config);
  memset(&gs, 0, sizeof gs);

  // No console output is expected, since the header is current; the repair work happens silently.
  EXPECT_EQ(Load(), "");
  for (const UnitConfig& u : nrv_work.unit_config) {
    // Each count is clamped to its array size: 200 becomes 60, 255 becomes 6, and an out-of-range
    // ping_target of 5 becomes 0.
    EXPECT_EQ(u.message_count, 60);
    // Each text is cut to width - 1 characters; for example, the 21-byte names become 20
    // characters and the 8-byte texts become 7.
    EXPECT_EQ(strlen(u.sensor_name[59]), 20u);
    EXPECT_EQ(strlen(u.unit_text[0]), 9u);
    EXPECT_EQ(strlen(u.output_name[39]), 20u);
    EXPECT_EQ(strlen(u.message_text[59]), 20u);
    EXPECT_EQ(strlen(u.short_text_a[0]), 7u);
    EXPECT_EQ(strlen(u.short_text_b[59]), 7u);
  }
  EXPECT_EQ(gs.voltage_input_count, 6);
  EXPECT_EQ(gs.ping_target, 0);
  EXPECT_EQ(strlen(gs.supply_name[1]), 10u);
  EXPECT_EQ(strlen(gs.voltage_input_name[5]), 20u);
  EXPECT_EQ(strlen(gs.schedule_start[0]), 5u);
  EXPECT_EQ(strlen(gs.schedule_end[7]), 5u);
  EXPECT_EQ(strlen(gs.service_centre), 30u);
  EXPECT_EQ(strlen(gs.text_524), 2u);
  EXPECT_EQ(strlen(gs.text_530), 7u);
  EXPECT_EQ(strlen(gs.text_538), 7u);
  // Texts nothing reads as strings stay as stored.
  EXPECT_EQ(gs.text_332[4], 'T');
  EXPECT_EQ(gs.texts_369[3][30], 'T');
  EXPECT_EQ(gs.text_493[30], 'T');
}

// Any file at all: the loader never reads past its buffers and always leaves
// safe working copies and a file it can read back as it is.
TEST_F(ConfigFile, ArbitraryFilesNeverHurtTheLoader) {
  // A fixed seed makes a failing round reproducible.
  std::mt19937 rng(20100302);
  const uint32_t dates[] = {0x20100302, 0x20040315, 0x20060906, 0x20060403, 0x20070222, 0x20070524,
                            0x20080212, 0x20070720, 0x20080606, 0x20090305, 0x20110101};
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    // Sizes run from 0 to 35999, which covers empty files, cut headers, cut bodies and files
    // longer than the current size.
    size_t size = rng() % 36000;
    Bytes image(size);
    for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
    if (size >= 16) {
      // In 7 of 8 rounds the date is a known code (the current one, each old layout, or a newer
      // one), so the conversion paths get random bodies; otherwise it is a random word.
      Put_Word(image, 0, rng() % 8 ? dates[rng() % 11] : static_cast<uint32_t>(rng()));
      // The format is 23 half the time, and otherwise random below 30.
      Put_Word(image, 4, rng() % 2 ? 23 : rng() % 30);
      if (rng() % 8) Put_Word(image, 8, CONFIG_MAGIC);
    }
    Write_File(image);
    // Any console output counts, which includes the update lines printed when an old layout is
    // converted.
    bool refused = !Load().empty();
    for (const UnitConfig& u : nrv_work.unit_config) {
      ASSERT_LE(u.message_count, 60);
      for (const auto& name : u.sensor_name) ASSERT_EQ(name[20], 0);
      for (const auto& name : u.message_text) ASSERT_EQ(name[20], 0);
      for (const auto& text : u.short_text_b) ASSERT_EQ(text[7], 0);
    }
    ASSERT_LE(nrv_work.general_settings.voltage_input_count, 6);
    if (refused) {
      // After a refused or converted load, the file on disk has the current size.
      ASSERT_EQ(Read_File().size(), 16 + BODY_SIZE);
    }
    // A second load must print nothing, so the file left behind is read as current.
    ASSERT_EQ(Load(), "") << "the file left behind loads as it is";
  }
}

}  // namespace
