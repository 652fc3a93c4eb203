/*
 * Rebuilds the web server's configuration by copying the installed file line by line into a static
 * buffer. The Listen line and the two SSL module lines are rewritten, the copy stops at the first
 * <VirtualHost, and with SSL on a virtual host of its own is appended. The result goes to a
 * scratch file that is moved over the installed one, which is the next run's input. The password
 * database is built later: Set_Web_Password queues the password tool, and Web_Database_Made moves
 * its output into place once it ends.
 */
#include "daemon/services/web_server_conf.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "daemon/base/file_ops.h"
#include "daemon/services/net_services.h"
#include "daemon/base/run_command.h"
#include "daemon/services/setting_checks.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr int CONF_LINES = 499;
constexpr int LINE_ROOM = 200;

bool Is_Port(int32_t port) { return port >= 1 && port <= 65535; }

// A module line by whether SSL is on.
struct ModuleLine {
  const char* marker;
  const char* line;
};
constexpr ModuleLine module_lines[] = {
    {"libsslModule", "LoadModule ssl libsslModule\n"},
    {"libopenSslModule", "LoadModule openSsl libopenSslModule\n"},
};

void Append_Line(TextBuffer* b, const char* line, bool ssl, int32_t listen_port) {
  // With an invalid listen port the file's own Listen line stays as it is.
  if (strncmp(line, "Listen", 6) == 0 && Is_Port(listen_port)) {
    Text_Append(b, "Listen %d\n", static_cast<int>(listen_port));
    return;
  }
  for (const ModuleLine& m : module_lines) {
    // "libopenSslModule" holds no "libsslModule": the two never meet.
    if (strstr(line, m.marker)) {
      // A marker line is written fresh each time, so a line commented out earlier comes back when
      // SSL is switched on again.
      Text_Append(b, "%s%s", ssl ? "" : "# ", m.line);
      return;
    }
  }
  Text_Append(b, "%s", line);
}

void Append_Virtual_Host(TextBuffer* b, int32_t port) {
  Text_Append(b, "<VirtualHost *:%d>\n", static_cast<int>(port));
  Text_Append(b, "\tDocumentRoot \"/home/hb2/web\"\n");
  Text_Append(b, "\tSSLEngine on\n");
  Text_Append(b, "\tSSLCipherSuite HIGH:!aNULL:!eNULL:!EXP:!RC4:!MD5\n");
  Text_Append(b, "\tSSLProtocol ALL -SSLv2 -SSLv3\n");
  Text_Append(b, "\tSSLCertificateFile \"/jffs2/etc/appWeb/ca3.crt\"\n");
  Text_Append(b, "#\tSSLCertificateKeyFile \"/jffs2/etc/appWeb/server.key.pem\"\n");
  Text_Append(b, "</VirtualHost>\n");
}

// The password tool ended: its database goes into place, then the restart.
void Web_Database_Made(int status) {
  // status is the tool's result; on failure its scratch database is removed and the server is not
  // restarted.
  if (status != 0) {
    printf("httpPassword failed (%d)\n", status);
    Remove_File(WEB_USERS_SCRATCH);
    return;
  }
  if (Move_File(WEB_USERS_SCRATCH, WEB_USERS_PATH, 0640) != 0) {
    printf("users.db %s\n", "move failed");
    return;
  }
  Restart_Web_Server();
}

}  // namespace

void Install_Web_Server_Conf() {
  // An existing file is kept as it is.
  if (access(WEB_CONF_PATH, F_OK) == 0) return;
  printf("Copy 'appWeb.conf' ...\n");
  if (Copy_File(WEB_CONF_DEFAULT_PATH, WEB_CONF_PATH, 0644) != 0) perror("appWeb.def");
}

int Write_Web_Server_Conf() {
  Install_Web_Server_Conf();
  FILE* in = fopen(WEB_CONF_PATH, "r");
  if (!in) {
    perror("fopen");
    return -1;
  }
  const NetConfig& net = nrv_work.net_config;
  const bool ssl = net.ssl != 0;
  const int32_t listen_port = Web_Listen_Port(net);
  if (!Is_Port(listen_port)) Report_Refused("Listen", ssl ? "HTTPS port" : "HTTP port");
  static TextBuffer b;
  Text_Clear(&b);
  char line[LINE_ROOM];
  for (int n = 0; n < CONF_LINES && fgets(line, sizeof line, in); n++) {
    // The virtual host appended by the previous run ends the copy, so it never appears twice;
    // everything after the first <VirtualHost is dropped.
    if (strncmp(line, "<VirtualHost", 12) == 0) break;
    Append_Line(&b, line, ssl, listen_port);
  }
  fclose(in);
  if (ssl) {
    if (Is_Port(net.https_port)) {
      Append_Virtual_Host(&b, net.https_port);
    } else {
      Report_Refused("VirtualHost", "HTTPS port");
    }
  }
  if (Write_Text_Buffer(WEB_CONF_SCRATCH, b, 0644) != 0) {
    perror("fopen");
    return -1;
  }
  if (Move_File(WEB_CONF_SCRATCH, WEB_CONF_PATH, 0644) != 0) {
    perror("appWeb.conf");
    return -1;
  }
  Restart_Web_Server();
  return 0;
}

int Set_Web_Password(const char* password) {
  if (!Is_Password_Text(password)) {
    Report_Refused("httpPassword", "web password");
    // A refusal also returns 0; only the console line shows it.
    return 0;
  }
  const char* const argv[] = {"/usr/sbin/httpPassword", "-c", "-p", password, WEB_USERS_SCRATCH,
                              "NRV-LX/HB2", "nrv", nullptr};
  Queue_Program(LANE_WEB, argv, Web_Database_Made);
  return 0;
}
