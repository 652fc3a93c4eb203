// The upload watch of the rack inventory import and its update log.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/latin1.h"
#include "common/output_file.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_table.h"
#include "common/vam_request.h"
#include "common/vam_unit_data.h"
#include "daemon/access/vam_xml.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/event_log.h"

// Per-unit import state, kept between passes and set to 0 by Forget_Import.
int32_t vam_xml_state[UNIT_COUNT];
// Per-unit import position, kept between passes and set to 0 by Forget_Import.
int32_t vam_xml_position[UNIT_COUNT];
// Tags changed so far by the running import; reported in the completion message.
int32_t vam_xml_changed_tags[UNIT_COUNT];
// Time the upload was first seen, 0 while none has been; the import waits SETTLE_S seconds after
// it.
uint32_t vam_xml_first_seen[UNIT_COUNT];
// 1 once the too-large marker is in the log, so that the marker is written only once.
uint8_t vam_xml_log_full[UNIT_COUNT];

namespace {

constexpr const char* UPLOAD_PATH = "/home/nrv/upload/vam%d.xml";
constexpr const char* LOG_PATH = "/home/nrv/download/VAM_XML_UPD_%.1d.log";
// Log size in bytes above which no further entry is appended.
constexpr long LOG_LIMIT = 9999;
constexpr time_t SETTLE_S = 6;
// Status words by VamLogWord, and the captions: date, time, status, message.
constexpr int WORD_TEXTS[] = {244, 2586, 2587, 2588, 2589};
constexpr int CAPTIONS[] = {2585, 1059, 1027, 82};

// Opens a file of ours, never through a link.
FILE* Open_Own(const char* path, int flags, const char* mode) {
  // With O_NOFOLLOW, open fails when the last path part is a symbolic link; the descriptor is
  // closed if fdopen fails.
  const int fd = open(path, flags | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

bool Controller_Busy(uint8_t unit) {
  // A request record with flags still set, or any of the 60 tag request bytes of the bus slot,
  // means the controller has not yet taken earlier changes.
  if (Shm_Get_Word(&shared_segment->vam_request[unit].flags) != 0) return true;
  uint8_t* requests = shared_segment->set_requests[unit][SLOT_BUS].tag_requests;
  for (int i = 0; i < 60; i++)
    if (Shm_Get_Byte(&requests[i])) return true;
  return false;
}

void Forget_Import(uint8_t unit) {
  vam_xml_first_seen[unit] = 0;
  vam_xml_state[unit] = 0;
  vam_xml_position[unit] = 0;
  vam_xml_changed_tags[unit] = 0;
}

}  // namespace

// Mode 1 starts the log anew with its caption line; any other mode appends one dated line with a
// status word.
void Write_Vam_Xml_Log(uint8_t unit, const char* text, int mode, VamLogWord word) {
  if (unit >= UNIT_COUNT) return;
  char path[64];
  snprintf(path, sizeof path, LOG_PATH, unit + 1);
  const bool start = mode == 1;
  FILE* file = Open_Output_Stream(path, start ? "w+" : "a+");
  if (!file) return;
  struct stat st;
  // The size is read before this entry is written, so the last appended entry may take the file
  // past LOG_LIMIT.
  const long size = fstat(fileno(file), &st) == 0 ? static_cast<long>(st.st_size) : 0;
  // Latin-1, like the other text exports.
  FILE* f = Latin1_Stream(file);
  if (!f) return;
  if (start) {
    vam_xml_log_full[unit] = 0;
    fprintf(f, "%s\t\t%s\t\t%s\t\t%s\r\n\r\n", Get_Text(CAPTIONS[0]), Get_Text(CAPTIONS[1]), Get_Text(CAPTIONS[2]),
            Get_Text(CAPTIONS[3]));
  } else {
    if (size <= LOG_LIMIT) {
      vam_xml_log_full[unit] = 0;
      const SystemState& ss = nrv_work.system_state;
      fprintf(f, "%.*s\t\t%.*s\t\t%s\t\t%s\r\n", static_cast<int>(sizeof ss.date_text), ss.date_text,
              static_cast<int>(sizeof ss.time_text), ss.time_text,
              Get_Text(WORD_TEXTS[word >= VAM_LOG_OK && word <= VAM_LOG_FAILED ? word : VAM_LOG_FAILED]), text);
    } else if (!vam_xml_log_full[unit]) {
      fputs("=== Last entry in LogFile! File is too large ===\r\n", f);
      vam_xml_log_full[unit] = 1;
    }
  }
  fclose(f);
}

void Check_Vam_Xml_Upload(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  const int n = unit + 1;
  const time_t t = time(nullptr);
  char path[64];
  snprintf(path, sizeof path, UPLOAD_PATH, n);
  FILE* f = Open_Own(path, O_RDONLY, "r");
  if (!f) {
    // A later upload starts from its beginning, not where this one stopped.
    Forget_Import(unit);
    return;
  }
  // The first pass that finds the file notes the time and starts a fresh log; the import begins on
  // a later pass.
  if (vam_xml_first_seen[unit] == 0) {
    vam_xml_first_seen[unit] = static_cast<uint32_t>(t);
    Write_Vam_Xml_Log(unit, "", 1, VAM_LOG_OK);
    fclose(f);
    return;
  }
  // The pages look at the request and write it as writers of the record's
  // busy word: the import does both under that hold too, or a page's change
  // could land between its look and its write. A held word waits for a later pass.
  uint32_t* busy = &shared_segment->vam_unit_data[unit].busy_word;
  // The busy word is taken only when it is 0, and only once six seconds have passed since the file
  // was first seen.
  if (t - static_cast<time_t>(vam_xml_first_seen[unit]) < SETTLE_S || !Shm_Swap_Word_If(busy, 0, VAM_FLAG_WRITING)) {
    fclose(f);
    return;
  }
  if (Controller_Busy(unit)) {
    Shm_Clear_Word_Bits(busy, VAM_FLAG_WRITING);
    fclose(f);
    return;
  }
  const int32_t r = Import_Vam_Xml(unit, f);
  Shm_Clear_Word_Bits(busy, VAM_FLAG_WRITING);
  // A result from 0 up to VAM_XML_COMPLETE - 1 means the import is not done; the file stays for
  // the next pass.
  if (r >= 0 && r < VAM_XML_COMPLETE) {
    fclose(f);
    return;
  }
  // Any other result ends the import: its message goes to the log and the event list, and the file
  // is removed. The next pass then finds no file, and Forget_Import clears the rest.
  char text[200];
  VamLogWord word = VAM_LOG_FAILED;
  if (r == VAM_XML_COMPLETE) {
    Format_Text(text, sizeof text, Get_Text(VAM_TEXT_COMPLETE), "ii", n, static_cast<int>(vam_xml_changed_tags[unit]));
    word = VAM_LOG_OK;
  } else if (r == VAM_XML_FOREIGN) {
    Format_Text(text, sizeof text, Get_Text(VAM_TEXT_FOREIGN), "i", n);
    word = VAM_LOG_REFUSED;
  } else if (r == VAM_XML_BROKEN || r == VAM_XML_MISSING) {
    Format_Text(text, sizeof text, Get_Text(VAM_TEXT_BROKEN), "i", n);
  } else {
    Format_Text(text, sizeof text, Get_Text(VAM_TEXT_FAILED), "ii", n, static_cast<int>(r));
  }
  Write_Vam_Xml_Log(unit, text, 0, word);
  Add_Event(text, 1);
  vam_xml_changed_tags[unit] = 0;
  fclose(f);
  Remove_File(path);
  Format_Text(text, sizeof text, Get_Text(VAM_TEXT_REMOVED), "i", n);
  Write_Vam_Xml_Log(unit, text, 0, VAM_LOG_OK);
}

// Clears every unit's import and log marker, then the export's state.
void Reset_Vam_Xml() {
  for (uint8_t unit = 0; unit < UNIT_COUNT; unit++) {
    Forget_Import(unit);
    vam_xml_log_full[unit] = 0;
  }
  Forget_Vam_Xml_Export();
}
