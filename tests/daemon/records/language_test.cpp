// Load_Text_Table in a private board: which file, missing file, a good file
// taken whole, a damaged file refused with the old table kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/shm.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/records/language.h"
#include "daemon/base/shared_copy.h"

namespace {

// The loader reads FIRST while the second-language option bit is clear, and SECOND while it is
// set.
constexpr const char* FIRST = "/home/hb2/web_e.txt";
constexpr const char* SECOND = "/home/hb2/web_f.txt";

using Image = std::vector<uint8_t>;

// Offsets are two bytes each, low byte first, so writing only the low byte sets offsets 1 and 100.
// Every other text keeps offset 0, which points at the zero byte at the pool's start and so reads
// as empty.
Image Make_Image(const char* language_name, const char* event_text) {
  Image image(TEXT_FILE_SIZE, 0);
  memcpy(image.data(), TEXT_MARKER, TEXT_MARKER_SIZE);
  uint8_t* offsets = &image[TEXT_MARKER_SIZE];
  char* pool = reinterpret_cast<char*>(&image[TEXT_MARKER_SIZE + 2 * TEXT_COUNT]);
  offsets[2 * TEXT_LANGUAGE_NAME] = 1;
  strcpy(pool + 1, language_name);
  offsets[2 * TEXT_EV_LANGUAGE] = 100;
  strcpy(pool + 100, event_text);
  return image;
}

void Write_File(const char* path, const Image& image) {
  FILE* f = fopen(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(fwrite(image.data(), 1, image.size(), f), image.size());
  fclose(f);
}

// Takes the segment's marker, offsets and pool as one block, so it can be compared whole with a
// file image.
Image Segment_Table() {
  const uint8_t* p = Region_Ptr(shared_segment, REGION_TEXT_MARKER);
  return Image(p, p + TEXT_FILE_SIZE);
}

class Language : public ::testing::Test {
 protected:
  // Both files are removed so each test writes only what it needs. Clear option bits select FIRST.
  // texts_loaded and state_dirty start at 0 so the loader's setting of them is seen.
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    remove(FIRST);
    remove(SECOND);
    nrv_work.general_settings.option_bits = 0;
    nrv_work.system_state.texts_loaded = 0;
    state_dirty = 0;
  }
};

TEST_F(Language, GoodFileIsTakenWholeAndMarksTheTextsLoaded) {
  Image image = Make_Image("English", "Language changed to %s");
  Write_File(FIRST, image);
  Load_Text_Table();
  EXPECT_EQ(Segment_Table(), image);
  // The segment equals the image, which starts with TEXT_MARKER, so this also pins that marker to
  // "wtloaded".
  EXPECT_EQ(memcmp(shared_segment->text_marker, "wtloaded", 8), 0);
  EXPECT_STREQ(Get_Text(TEXT_EV_LANGUAGE), "Language changed to %s");
  EXPECT_STREQ(Get_Text(TEXT_LANGUAGE_NAME), "English");
  EXPECT_STREQ(Get_Text(3072), "");
  EXPECT_EQ(nrv_work.system_state.texts_loaded, 1);
  EXPECT_EQ(state_dirty, 1);
}

TEST_F(Language, SecondLanguageBitChoosesWebF) {
  Write_File(FIRST, Make_Image("English", "Language changed to %s"));
  Write_File(SECOND, Make_Image("Deutsch", "Sprache umgestellt auf %s"));
  nrv_work.general_settings.option_bits = GS_OPTION_SECOND_LANGUAGE;
  Load_Text_Table();
  EXPECT_STREQ(Get_Text(TEXT_LANGUAGE_NAME), "Deutsch");
  nrv_work.general_settings.option_bits = 0;
  Load_Text_Table();
  EXPECT_STREQ(Get_Text(TEXT_LANGUAGE_NAME), "English");
}

// The first load fills the table, so the later emptying is visible. With no file, every text reads
// empty, the whole pool is zeroed and texts_loaded drops to 0, yet the marker stays.
TEST_F(Language, MissingFileEmptiesEveryTextAndKeepsTheMarker) {
  Write_File(FIRST, Make_Image("English", "Language changed to %s"));
  Load_Text_Table();
  remove(FIRST);
  Load_Text_Table();
  EXPECT_EQ(nrv_work.system_state.texts_loaded, 0);
  EXPECT_EQ(memcmp(shared_segment->text_marker, "wtloaded", 8), 0);
  for (int n = 0; n < TEXT_COUNT; n++) ASSERT_STREQ(Get_Text(n), "") << n;
  for (int i = 0; i < TEXT_POOL_SIZE; i++) ASSERT_EQ(shared_segment->text_pool[i], 0) << i;
}

// Each case first reloads the good image, so the old table is known. It then loads one damaged
// copy and expects the table and texts_loaded to be kept.
TEST_F(Language, DamagedFileIsRefusedAndTheOldTableStays) {
  const Image good = Make_Image("English", "Language changed to %s");
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
  };
  const size_t offsets = TEXT_MARKER_SIZE, pool = TEXT_MARKER_SIZE + 2 * TEXT_COUNT;
  const Case cases[] = {
      {"offset past the pool", offsets + 2 * 5, std::string("\x30\x75", 2)},  // 30000
      {"text without NUL before the pool's end", pool + TEXT_POOL_SIZE - 4, "abcd"},
      {"a %n text", pool + 100, "Language %n"},
      {"a text with other conversions", pool + 100, "Language %d%s"},
      {"another marker", 0, "wtLOADED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write_File(FIRST, good);
    Load_Text_Table();
    ASSERT_EQ(Segment_Table(), good);
    Image bad = good;
    memcpy(&bad[c.at], c.bytes.data(), c.bytes.size());
    // Text 5 now points at the last four pool bytes. "abcd" fills them, so the text has no NUL
    // before the pool ends.
    if (c.at == pool + TEXT_POOL_SIZE - 4) bad[offsets + 2 * 5] = 0x2c, bad[offsets + 2 * 5 + 1] = 0x75;  // 29996
    Write_File(FIRST, bad);
    Load_Text_Table();
    EXPECT_EQ(Segment_Table(), good);
    EXPECT_EQ(nrv_work.system_state.texts_loaded, 1);
  }
}

TEST_F(Language, FileOfAnotherSizeIsRefused) {
  Image good = Make_Image("English", "Language changed to %s");
  Write_File(FIRST, good);
  Load_Text_Table();
  // The longer image is valid apart from its extra byte. Only its size can be the reason it is
  // refused.
  Image longer = Make_Image("Other", "x");
  longer.push_back(0);
  Write_File(FIRST, longer);
  Load_Text_Table();
  EXPECT_EQ(Segment_Table(), good);
  // A file one byte short of TEXT_FILE_SIZE is refused just the same.
  longer.resize(TEXT_FILE_SIZE - 1);
  Write_File(FIRST, longer);
  Load_Text_Table();
  EXPECT_EQ(Segment_Table(), good);
}

}  // namespace
