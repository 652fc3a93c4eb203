/*
 * Keeps the daemon's event ring in the working copy. Add_Event writes one entry at event_index,
 * advances and wraps that index, rewrites the text export and passes the text to Send_Syslog.
 * Write_Event_Log_Text walks the ring backwards from the write position, so the newest entries
 * come first. Clear_Event_Log zeroes the ring, records the clearing and saves it.
 * Flush_Client_Events copies and empties the client slots under the shared-memory lock, then hands
 * each text to Add_Event after the lock is released.
 */
#include "daemon/records/event_log.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <syslog.h>

#include "common/latin1.h"
#include "common/output_file.h"
#include "common/shm.h"
#include "common/text_format.h"
#include "common/text_table.h"
#include "daemon/records/log_files.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/syslog_out.h"

uint8_t events_changed = 0;

namespace {

constexpr int TEXT_EVENT_LOG_CLEARED = 2423;

// A text of a record field that may fill its room without a terminator.
int Room(const char* text, size_t room) { return static_cast<int>(strnlen(text, room)); }

}  // namespace

void Add_Event(const char* text, uint8_t flag) {
  EventLog& log = nrv_work.event_log;
  // A ring position from anywhere else must never index past the ring.
  if (log.event_index >= EVENT_LOG_SIZE) log.event_index = 0;
  EventEntry& e = log.entries[log.event_index];
  event_log_dirty = 1;
  e.time = static_cast<uint32_t>(time(nullptr));
  // The field is zero-filled first and the copy is bounded by its size, so a text that fills the
  // field carries no terminator; readers bound it with Room.
  memset(e.text, 0, sizeof e.text);
  size_t len = strnlen(text, sizeof e.text);
  memcpy(e.text, text, len);
  e.flag = flag;
  log.event_index = static_cast<uint8_t>(log.event_index + 1);
  if (log.event_index >= EVENT_LOG_SIZE) log.event_index = 0;
  Write_Event_Log_Text();
  events_changed = 1;
  // One byte more than EVENT_TEXT_SIZE leaves room for the terminator that syslog needs after a
  // cut text.
  char message[EVENT_TEXT_SIZE + 1];
  memcpy(message, text, len);
  message[len] = '\0';
  Send_Syslog("NRV_Event", LOG_NOTICE, message);
}

void Write_Event_Log_Text() {
  FILE* f = Open_Latin1_File(EVENT_LOG_TEXT_PATH);
  if (!f) {
    printf("\n\revent.log %s\n", "Missing");
    return;
  }
  const NetConfig& net = nrv_work.net_config;
  fputs("\r\n\t\tEvent Log:\r\n", f);
  fputs("\t\t----------\r\n\r\n", f);
  fprintf(f, "Name      : %.*s\r\n", Room(net.unit_name, sizeof net.unit_name), net.unit_name);
  fprintf(f, "Location  : %.*s\r\n", Room(net.location, sizeof net.location), net.location);
  fprintf(f, "IP-Address: %.*s\r\n\r\n", Room(net.ip_address, sizeof net.ip_address), net.ip_address);
  const EventLog& log = nrv_work.event_log;
  // event_index is the next slot to write, and slot is stepped back before each read; with
  // event_index 0, the first slot read is EVENT_LOG_SIZE - 1.
  unsigned slot = log.event_index < EVENT_LOG_SIZE ? log.event_index : 0;
  for (unsigned n = 0; n < EVENT_LOG_SIZE; ++n) {
    slot = slot == 0 ? EVENT_LOG_SIZE - 1u : slot - 1;
    const EventEntry& e = log.entries[slot];
    // A time of zero marks a slot that was never written or has been cleared.
    if (e.time == 0) continue;
    time_t t = e.time;
    struct tm local;
    char stamp[32];
    localtime_r(&t, &local);
    strftime(stamp, sizeof stamp, "%d.%m.%Y, %H:%M:%S", &local);
    fprintf(f, "%s %s %.*s\r\n", stamp, "[Info]", Room(e.text, sizeof e.text), e.text);
  }
  fclose(f);
}

void Clear_Event_Log() {
  EventLog& log = nrv_work.event_log;
  log.event_index = 0;
  memset(log.entries, 0, sizeof log.entries);
  event_log_dirty = 1;
  // The ring was just reset, so this event lands in slot 0.
  Add_Event(Get_Text(TEXT_EVENT_LOG_CLEARED), 1);
  Save_Event_Logs();
}

void Flush_Client_Events() {
  if (!shared_segment) return;
  // Taken under the lock: a client may be writing its text right now.
  char texts[CLIENT_SLOT_COUNT][EVENT_TEXT_SIZE + 1];
  if (Shm_Lock() < 0) return;
  for (int s = 0; s < CLIENT_SLOT_COUNT; s++) {
    char* field = shared_segment->client_slots[s].event_text;
    size_t len = strnlen(field, EVENT_TEXT_SIZE);
    memcpy(texts[s], field, len);
    texts[s][len] = '\0';
    // The field is emptied so each text is taken only once, and only non-empty fields are written.
    if (len) memset(field, 0, EVENT_TEXT_SIZE);
  }
  Shm_Unlock();
  // The lock covers only the copying; the file and syslog work in Add_Event runs after it is
  // released.
  for (char* text : texts) {
    if (text[0] == '\0') continue;
    // A client's text is outside input: bounded, and no control characters
    // into the export or syslog.
    Blank_Control_Chars(text, strlen(text));
    Add_Event(text, 1);
  }
}
