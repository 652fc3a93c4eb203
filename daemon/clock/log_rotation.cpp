// Log files of the board kept below their size limits, and the web
// certificate that users upload.
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/line_files.h"
#include "daemon/clock/maintenance.h"
#include "daemon/services/net_services.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"
#include "daemon/base/upload_sighting.h"
#include "daemon/records/event_log.h"

namespace {

constexpr uint32_t ROTATION_PERIOD_MS = 359999;
constexpr uint32_t CERTIFICATE_PERIOD_MS = 2999;
constexpr char CERTIFICATE_UPLOAD[] = "/home/nrv/upload/nrv.crt";
constexpr char CERTIFICATE_PATH[] = "/jffs2/etc/appWeb/ca3.crt";

// A log past its limit is rotated by the syslog script (argument given) or
// removed; some rotations are told as an event.
struct LogLimit {
  const char* path;
  long long limit;
  const char* syslog_argument;  // null: remove the file
  uint16_t event_text;          // 0: none
  const char* event_literal;    // null: none
};

const LogLimit log_limits[] = {
    {"/home/nrv/download/sys.log", 100000, "1", 0, nullptr},
    {"/var/log/wtmp", 10000, nullptr, 0, nullptr},
    {"/var/log/lastlog", 500000, nullptr, 0, nullptr},
    {"/var/log/mgetty.ttyS1", 10000, nullptr, 0, nullptr},
    {"/var/log/mgetty.callback", 10000, nullptr, 0, nullptr},
    {"/home/nrv/download/syslog.nrv", 100000, "2", TEXT_EV_SYSLOG_ROTATED, nullptr},
    {"/home/nrv/download/syslog.other", 100000, "3", 0, "'syslog.other' rotated (filesize > 100K)"},
};

uint8_t rotated_once;
uint32_t rotation_stamp;
uint8_t certificate_checked;
uint32_t certificate_stamp;
UploadSighting certificate_sighting;

void Rotate_Log(const LogLimit& log) {
  struct stat st;
  if (stat(log.path, &st) != 0 || st.st_size <= log.limit) return;
  if (log.syslog_argument) {
    const char* const argv[] = {"/home/syslog.sh", log.syslog_argument, nullptr};
    Run_Program(argv);
  } else {
    Remove_File(log.path);
  }
  if (log.event_text) Add_Event(Get_Text(log.event_text), 1);
  if (log.event_literal) Add_Event(log.event_literal, 1);
}

}  // namespace

void Rotate_Logs() {
  if (rotated_once && now - rotation_stamp <= ROTATION_PERIOD_MS) return;
  rotated_once = 1;
  rotation_stamp = now;
  for (const LogLimit& log : log_limits) Rotate_Log(log);
}

void Check_Certificate() {
  if (certificate_checked && now - certificate_stamp <= CERTIFICATE_PERIOD_MS) return;
  certificate_checked = 1;
  certificate_stamp = now;
  // Read only once the upload stopped growing: a half file is no certificate.
  if (!Check_Upload_Sighting(&certificate_sighting, CERTIFICATE_UPLOAD)) return;
  Reset_Upload_Sighting(&certificate_sighting);
  char line[100];
  Read_First_Line(CERTIFICATE_UPLOAD, line, sizeof line);
  if (strstr(line, "BEGIN CERTIFICATE") && Copy_File(CERTIFICATE_UPLOAD, CERTIFICATE_PATH, 0644) == 0) {
    Add_Event(Get_Text(TEXT_EV_CERT_TAKEN), 1);
    Restart_Web_Server();
  } else {
    Add_Event(Get_Text(TEXT_EV_CERT_REFUSED), 1);
  }
  Remove_File(CERTIFICATE_UPLOAD);
}
