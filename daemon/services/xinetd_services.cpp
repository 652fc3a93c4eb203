/*
 * Each of the two services is a constant XinetdService, and Write_Service renders it. The file
 * gets an opening line, a service block and a disable line taken from one enable byte of the
 * network record. It goes to a scratch path first, is copied over xinetd's file, and then xinetd
 * is signalled at the pid read from its pid file.
 */
#include "daemon/services/xinetd_services.h"

#include <csignal>
#include <cstddef>
#include <cstdio>

#include "daemon/base/file_ops.h"
#include "daemon/base/pid_file.h"
#include "daemon/services/setting_checks.h"
#include "daemon/base/shared_copy.h"

namespace {

struct XinetdService {
  const char* name;        // of the file and its opening line
  const char* after_head;  // what follows the opening line
  const char* scratch;
  const char* target;
  size_t switch_offset;    // the enable byte in NetConfig
  const char* body;        // the lines between "{" and the switch line
  const char* service;
};

const XinetdService telnet_service = {
    "telnet", "", "/tmpfs/tmp/telnet", "/jffs2/etc/xinetd.d/telnet", offsetof(NetConfig, telnet_enabled),
    "flags            = REUSE\n"
    "socket_type      = stream\n"
    "wait             = no\n"
    "user             = root\n"
    "server           = /usr/sbin/in.telnetd\n"
    "log_on_failure  += USERID\n",
    "telnet",
};

const XinetdService ftp_service = {
    "ftpd", "\n", "/tmpfs/tmp/ftpd", "/jffs2/etc/xinetd.d/ftpd", offsetof(NetConfig, ftp_enabled),
    "socket_type      = stream\n"
    "wait             = no\n"
    "user             = root\n"
    "server           = /usr/sbin/in.ftpd\n"
    "server_args      = -l -a\n"
    "log_on_success  += DURATION USERID\n"
    "log_on_failure  += USERID\n"
    "nice            = 10\n",
    "ftp",
};

void Write_Service(const XinetdService& s) {
  // The switch is read as a byte at switch_offset, so one function serves both services.
  const auto* record = reinterpret_cast<const unsigned char*>(&nrv_work.net_config);
  const bool enabled = record[s.switch_offset] != 0;
  // One static buffer serves both services and is cleared on each call.
  static TextBuffer b;
  Text_Clear(&b);
  Append_Created_Line(&b, s.name);
  Text_Append(&b, "%sservice %s\n{\n%s", s.after_head, s.service, s.body);
  // A nonzero switch writes "no", which enables the service.
  Text_Append(&b, "disable          = %s\n}\n", enabled ? "no" : "yes");
  if (Write_Text_Buffer(s.scratch, b, 0644) != 0) {
    printf("File %s\n", "creation failed");
    return;
  }
  if (Copy_File(s.scratch, s.target, 0644) != 0) {
    printf("File %s\n", "copy error");
    return;
  }
  const int pid = Read_Pid_File(XINETD_PID_PATH);
  // A pid of 0 is treated as a failed read, and no signal is sent.
  if (pid == 0) {
    printf("File %s\n", "read failed");
    return;
  }
  kill(pid, SIGUSR2);
}

}  // namespace

void Write_Telnet_Service() { Write_Service(telnet_service); }

void Write_Ftp_Service() { Write_Service(ftp_service); }
