#include "daemon/records/language.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/text_table.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr const char* FIRST_LANGUAGE_FILE = "/home/hb2/web_e.txt";
constexpr const char* SECOND_LANGUAGE_FILE = "/home/hb2/web_f.txt";

// One byte more than a good file, so that a longer file is seen.
uint8_t scratch[TEXT_FILE_SIZE + 1];

void Set_Texts_Loaded(uint8_t loaded) {
  nrv_work.system_state.texts_loaded = loaded;
  state_dirty = 1;
}

}  // namespace

void Load_Text_Table() {
  const char* path = (nrv_work.general_settings.option_bits & GS_OPTION_SECOND_LANGUAGE) ? SECOND_LANGUAGE_FILE
                                                                                         : FIRST_LANGUAGE_FILE;
  FILE* f = fopen(path, "rb");
  if (!f) {
    // A removed segment is left alone; the re-attach loads the texts again.
    if (Shm_Lock() < 0) return;
    memset(shared_segment->text_offsets, 0, sizeof shared_segment->text_offsets);
    memset(shared_segment->text_pool, 0, sizeof shared_segment->text_pool);
    if (Shm_Unlock() < 0) return;
    Set_Texts_Loaded(0);
    return;
  }
  size_t size = fread(scratch, 1, sizeof scratch, f);
  fclose(f);
  int bad_number;
  TextFileFault fault = Check_Text_File(scratch, static_cast<uint32_t>(size), &bad_number);
  if (fault != TEXT_FILE_OK) {
    // Pages and events keep the texts they have.
    if (bad_number >= 0) {
      printf("'%s' Invalid (%s, text %d)\n\r", path, Text_File_Fault_Name(fault), bad_number);
    } else {
      printf("'%s' Invalid (%s)\n\r", path, Text_File_Fault_Name(fault));
    }
    return;
  }
  // Marker, offsets and pool lie back to back in the segment, as in the file.
  static_assert(offsetof(SharedSegment, text_offsets) == offsetof(SharedSegment, text_marker) + TEXT_MARKER_SIZE);
  static_assert(offsetof(SharedSegment, text_pool) == offsetof(SharedSegment, text_offsets) + 2 * TEXT_COUNT);
  if (Shm_Lock() < 0) return;
  memcpy(Region_Ptr(shared_segment, REGION_TEXT_MARKER), scratch, TEXT_FILE_SIZE);
  if (Shm_Unlock() < 0) return;
  Set_Texts_Loaded(1);
}
