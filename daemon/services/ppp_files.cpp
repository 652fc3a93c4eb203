/*
 * Builds the modem line's configuration files from the working copy of the network record, and
 * starts the PPP dial-out. Write_Ppp_Files first reads an uploaded options file, which sets
 * ppp_debug and may supply an init-chat line. It then fills one static TextBuffer four times in
 * turn: mgetty's login file, mgetty's modem file, the PPP server options and the CHAP secrets.
 * Record fields go through FieldText and a check from setting_checks before they enter a file or a
 * command line. A refused field is reported and only its line is left out; the file is still
 * written. Start_Ppp_Dial_Out writes the chat script and runs pppd, using the debug switch as the
 * last Write_Ppp_Files call left it.
 */
#include "daemon/services/ppp_files.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/text_format.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/pid_file.h"
#include "daemon/base/run_command.h"
#include "daemon/services/setting_checks.h"
#include "daemon/base/shared_copy.h"

namespace {

constexpr size_t INIT_CHAT_ROOM = 100;
constexpr uint8_t MODEM_GSM = 2;
constexpr uint8_t MODEM_TYPES = 3;

// Indexed by the record's baud_index: 0 gives 9600 and 4 gives 115200.
const char* const speed_texts[] = {"9600", "19200", "38400", "57600", "115200"};

// By modem type; ISDN takes the MSN.
const char* const init_chat_lines[MODEM_TYPES] = {
    "init-chat \"\" +++AT OK ATH0 OK ATZ0 OK AT&C0 OK ATX0 OK ATS0=0 OK AT&D0 OK ATM0 OK\n",
    "init-chat \"\" ATH OK ATZ OK AT*EMSN0=%s OK AT&C0 OK ATX0 OK ATS0=0 OK AT&D0 OK AT+WIOW=4,0 OK\n",
    "init-chat \"\" AT&F OK ATZ OK AT+CBST=71,0,0 OK AT+WIOW=0,1 OK ATX3 OK ATS0=0 OK AT&D0 OK\n",
};

// Indexed by modem type, like init_chat_lines; the %s takes the dial-out number, which
// Is_Phone_Text has already accepted.
const char* const chat_scripts[MODEM_TYPES] = {
    "ABORT BUSY ABORT 'NO CARRIER' '' ATZ OK ATX3 OK ATM0 OK ATDT%s TIMEOUT 45 CONNECT ''",
    "ABORT BUSY ABORT 'NO CARRIER' '' ATZ OK ATX3 OK ATDT%s TIMEOUT 45 CONNECT ''",
    "ABORT BUSY ABORT 'NO CARRIER' '' ATD%s TIMEOUT 60 CONNECT ''",
};

// Set by the last Write_Ppp_Files, read by the dial-out.
bool ppp_debug = false;

// A record text field as a NUL-ended copy.
template <size_t N>
struct FieldText {
  // One byte more than the field, because a field that fills all N bytes carries no NUL of its
  // own.
  char text[N + 1];
  explicit FieldText(const char (&field)[N]) { Copy_Field(text, sizeof text, field, N); }
  // Zeroed on leaving scope because these copies hold user names and passwords.
  ~FieldText() { explicit_bzero(text, sizeof text); }
};

const char* Speed_Text() {
  const NetConfig& net = nrv_work.net_config;
  // GSM always runs at 9600, and a baud_index past the table's five entries also gives 9600
  // instead of reading beyond the table.
  if (net.modem_type == MODEM_GSM || net.baud_index >= sizeof speed_texts / sizeof speed_texts[0]) return "9600";
  return speed_texts[net.baud_index];
}

bool Printable_Line(const char* line) {
  for (const char* p = line; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) > 0x7E) return false;
  return true;
}

// The uploaded options: the last clean "init-chat" line (without its end)
// into init_chat, the debug switch from any line holding "debug".
void Read_Ppp_Options(char* init_chat) {
  // Both results are reset first, so with no upload there is no override line and no debug.
  init_chat[0] = '\0';
  ppp_debug = false;
  FILE* f = fopen(PPP_OPTIONS_UPLOAD, "r");
  if (!f) return;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    // The test runs before the line end is cut and at any position, so "debug" inside a comment or
    // an init-chat line also turns the switch on.
    if (strstr(line, "debug")) ppp_debug = true;
    line[strcspn(line, "\r\n")] = '\0';
    const size_t len = strlen(line);
    // Lines of 100 characters or more are ignored, so the copy with its NUL fits init_chat; a
    // later matching line overwrites an earlier one.
    if (strncmp(line, "init-chat", 9) == 0 && len < INIT_CHAT_ROOM && Printable_Line(line))
      memcpy(init_chat, line, len + 1);
  }
  fclose(f);
}

// "<user>"<tab>*<tab>"<secret>"<tab>* when both are clean.
void Append_Secret(TextBuffer* b, const char* user, const char* secret, const char* what) {
  // An empty user or secret leaves its line out without a report.
  if (!user[0] || !secret[0]) return;
  // The user may hold no space, quote, backslash or '#', and the secret no quote or backslash, so
  // neither can break out of its quotes.
  if (!Is_User_Text(user) || !Is_Password_Text(secret)) {
    Report_Refused("chap-secrets", what);
    return;
  }
  Text_Append(b, "\"%s\"\t*\t\"%s\"\t*\n", user, secret);
}

// Every PPP file opens with its created line and a blank line.
void Start_Ppp_File(TextBuffer* b, const char* name) {
  // The clear is needed because one static buffer serves all four files in turn.
  Text_Clear(b);
  Append_Created_Line(b, name);
  Text_Append(b, "\n");
}

// "<local>:<remote>" of two address fields into out (2 x 16 bytes); false
// when one is no dotted quad.
template <size_t N>
bool Take_Address_Pair(const char (&local_field)[N], const char (&remote_field)[N], char* out) {
  char local[ADDRESS_TEXT_ROOM];
  char remote[ADDRESS_TEXT_ROOM];
  if (!Take_Address(local_field, N, local) || !Take_Address(remote_field, N, remote)) return false;
  snprintf(out, 2 * ADDRESS_TEXT_ROOM, "%s:%s", local, remote);
  return true;
}

void Write_Ppp_File(const char* path, const TextBuffer& b, mode_t mode) {
  if (Write_Text_Buffer(path, b, mode) != 0) printf("PPP %s\n", "creation failed");
}

void Write_Login_Config(TextBuffer* b) {
  const NetConfig& net = nrv_work.net_config;
  Start_Ppp_File(b, "login.config");
  Text_Append(b, "/AutoPPP/\t-\ta_ppp\t/usr/sbin/pppd file /etc/ppp/options.server\n\n");
  FieldText number(net.callback_number);
  FieldText user(net.dial_in_user);
  // The callback line is written only when a number is set, and only if both the number and the
  // dial-in user pass their checks.
  if (number.text[0]) {
    if (Is_Phone_Text(number.text) && Is_User_Text(user.text)) {
      Text_Append(b, "# Callback user:\n%s\t-\t-\t/usr/sbin/callback -s %s -S %s\n", user.text, Speed_Text(),
                  number.text);
    } else {
      Report_Refused("login.config", "callback number or dial-in user");
    }
  }
  Write_Ppp_File(MGETTY_LOGIN_PATH, *b, 0644);
}

void Write_Mgetty_Config(TextBuffer* b, const char* init_chat) {
  const NetConfig& net = nrv_work.net_config;
  Start_Ppp_File(b, "mgetty.config");
  Text_Append(b, "speed %s\n", Speed_Text());
  FieldText msn(net.msn);
  // An uploaded init-chat line takes precedence over the one chosen by modem type, and the modem
  // type and MSN are then not checked.
  if (init_chat[0]) {
    Text_Append(b, "%s\n", init_chat);
  } else if (net.modem_type >= MODEM_TYPES) {
    Report_Refused("mgetty.config", "modem type");
  } else if (net.modem_type == 1 && !Is_Digit_Text(msn.text)) {
    Report_Refused("mgetty.config", "MSN");
  } else if (net.modem_type == 1) {
    Text_Append(b, init_chat_lines[1], msn.text);
  } else {
    Text_Append(b, "%s", init_chat_lines[net.modem_type]);
  }
  Text_Append(b, "port /dev/ttyS1\nmodem-type data\n");
  // ppp_debug was set by Read_Ppp_Options earlier in the same Write_Ppp_Files call.
  if (ppp_debug) Text_Append(b, "debug 9\n");
  Write_Ppp_File(MGETTY_CONFIG_PATH, *b, 0644);
}

void Write_Server_Options(TextBuffer* b) {
  const NetConfig& net = nrv_work.net_config;
  Start_Ppp_File(b, "options.server");
  char addresses[2 * ADDRESS_TEXT_ROOM];
  if (Take_Address_Pair(net.dial_in_local, net.dial_in_remote, addresses)) {
    Text_Append(b, "%s\n", addresses);
  } else {
    Report_Refused("options.server", "dial-in address");
  }
  Text_Append(b,
              "asyncmap 0\nauth\ncrtscts\nlock\n-pap\n+chap\nproxyarp\n"
              "lcp-echo-interval 30\nlcp-echo-failure 4\n");
  if (ppp_debug) Text_Append(b, "debug\n");
  Write_Ppp_File(PPP_SERVER_OPTIONS_PATH, *b, 0644);
}

void Write_Chap_Secrets(TextBuffer* b) {
  const NetConfig& net = nrv_work.net_config;
  Start_Ppp_File(b, "chap-secrets");
  Text_Append(b, "# client\tserver\tsecret\tIP addresses\n");
  FieldText in_user(net.dial_in_user);
  FieldText in_password(net.dial_in_password);
  Append_Secret(b, in_user.text, in_password.text, "dial-in user or password");
  Text_Append(b, "\n# dial-out, dial on demand user\n");
  FieldText out_user(net.dial_out_user);
  FieldText out_password(net.dial_out_password);
  Append_Secret(b, out_user.text, out_password.text, "dial-out user or password");
  // A factory secret named net_chap_secret adds a second line for the dial-in user; the local copy
  // is wiped afterwards whether or not one was read.
  char secret[FACTORY_VALUE_MAX + 1];
  if (Read_Factory_Default("net_chap_secret", secret, sizeof secret))
    Append_Secret(b, in_user.text, secret, "net_chap_secret");
  explicit_bzero(secret, sizeof secret);
  // Mode 0600 because the file holds the secrets in clear text.
  Write_Ppp_File(PPP_CHAP_SECRETS_PATH, *b, 0600);
  // Without this wipe, the static buffer would keep the secrets until the next call.
  explicit_bzero(b, sizeof *b);
}

}  // namespace

void Write_Ppp_Files() {
  const NetConfig& net = nrv_work.net_config;
  // With both off, the files and ttyguard stay as they are.
  if (!net.ppp_dial_in && !net.ppp_dial_out) return;
  char init_chat[INIT_CHAT_ROOM];
  // This must run before the writers, which read ppp_debug and init_chat.
  Read_Ppp_Options(init_chat);
  static TextBuffer b;
  Write_Login_Config(&b);
  Write_Mgetty_Config(&b, init_chat);
  Write_Server_Options(&b);
  Write_Chap_Secrets(&b);
  const int pid = Read_Pid_File(TTYGUARD_PID_PATH);
  // A pid of 0 means none was read; kill with 0 would signal the whole process group, so it is
  // skipped.
  if (pid) kill(pid, SIGUSR2);
}

void Start_Ppp_Dial_Out() {
  const int running = Read_Pid_File(PPP_PID_PATH);
  // The running pppd is stopped even when dial-out is now off, so switching dial-out off ends the
  // dial on demand.
  if (running) kill(running, SIGINT);
  const NetConfig& net = nrv_work.net_config;
  if (!net.ppp_dial_out) return;
  FieldText number(net.dial_out_number);
  FieldText user(net.dial_out_user);
  char addresses[2 * ADDRESS_TEXT_ROOM];
  // The modem type is tested first because it bounds the index into chat_scripts.
  if (net.modem_type >= MODEM_TYPES || !Is_Phone_Text(number.text) || !Is_User_Text(user.text) ||
      !Take_Address_Pair(net.dial_out_local, net.dial_out_remote, addresses)) {
    Report_Refused("pppd", "dial-out number, user, address or modem type");
    return;
  }
  char script[160];
  const int n = snprintf(script, sizeof script, chat_scripts[net.modem_type], number.text);
  // A number long enough to overflow the 160-byte script counts as a failed creation instead of
  // being cut.
  if (n < 0 || static_cast<size_t>(n) >= sizeof script ||
      Write_Whole_File(PPP_CHAT_SCRIPT_PATH, script, static_cast<size_t>(n), 0600) != 0) {
    printf("PPP %s\n", "creation failed");
    return;
  }
  setenv("CHATSTRING", script, 1);
  // At most 21 words are filled: 3 fixed, an optional debug, 12 options and 5 for addresses, user
  // and connect, which stays under 32 with the closing null.
  const char* argv[32];
  int a = 0;
  for (const char* word : {"/usr/sbin/pppd", "/dev/ttyS1", Speed_Text()}) argv[a++] = word;
  if (ppp_debug) argv[a++] = "debug";
  for (const char* word : {"demand", "idle", "30", "holdoff", "15", "modem", "crtscts", "noipdefault",
                           "ipcp-accept-remote", "ipcp-accept-local", "lock", "noauth"})
    argv[a++] = word;
  // The connect command reads the script from the same path that was written above as
  // PPP_CHAT_SCRIPT_PATH.
  for (const char* word : {static_cast<const char*>(addresses), "user", static_cast<const char*>(user.text),
                           "connect", "/usr/sbin/chat -v -f /tmpfs/tmp/chat.dialout"})
    argv[a++] = word;
  argv[a] = nullptr;
  Run_Program(argv);
}
