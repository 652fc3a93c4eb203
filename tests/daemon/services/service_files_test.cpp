// The files the service writers generate, byte for byte, and the signals
// that make the services read them again.
#include <gtest/gtest.h>

#include <crypt.h>
#include <csignal>

#include "daemon/services/net_services.h"
#include "daemon/services/ppp_files.h"
#include "daemon/services/system_password.h"
#include "daemon/services/web_server_conf.h"
#include "daemon/services/xinetd_services.h"
#include "tests/daemon/services/service_fixture.h"

namespace {

// Our own pid stands in for a service's: SIGUSR2 stays pending, blocked.
class SignalledService : public ServiceTest {
 protected:
  // SIGUSR2 is blocked so that a writer sending it to this process leaves it pending instead of
  // ending the test. Take_Usr2 then clears anything already pending.
  void SetUp() override {
    ServiceTest::SetUp();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR2);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    Take_Usr2();
  }
  // Own_Pid_In writes this process's pid into a pid file, so a writer that signals the pid it
  // finds there signals the test.
  void Own_Pid_In(const char* path) { Write_Test_File(path, std::to_string(getpid()) + "\n"); }
  // Take_Usr2 returns false when SIGUSR2 is not pending. Otherwise it consumes the signal with
  // sigwait, which cannot block because the signal is already pending, and returns true.
  static bool Take_Usr2() {
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, SIGUSR2)) return false;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR2);
    int sig;
    sigwait(&set, &sig);
    return true;
  }
};

TEST_F(SignalledService, XinetdFilesFollowTheSwitchesAndXinetdIsTold) {
  Own_Pid_In(XINETD_PID_PATH);
  nrv_work.net_config.telnet_enabled = 1;
  nrv_work.net_config.ftp_enabled = 0;
  Write_Telnet_Service();
  // Each writer signals on its own, so one SIGUSR2 is taken after each write.
  EXPECT_TRUE(Take_Usr2());
  Write_Ftp_Service();
  EXPECT_TRUE(Take_Usr2());
  EXPECT_EQ(Read_File("/jffs2/etc/xinetd.d/telnet"),
            "#telnet: created  13.12.2026 / 01:02:03\n"
            "service telnet\n{\n"
            "flags            = REUSE\n"
            "socket_type      = stream\n"
            "wait             = no\n"
            "user             = root\n"
            "server           = /usr/sbin/in.telnetd\n"
            "log_on_failure  += USERID\n"
            "disable          = no\n}\n");
  EXPECT_EQ(Read_File("/jffs2/etc/xinetd.d/ftpd"),
            "#ftpd: created  13.12.2026 / 01:02:03\n\n"
            "service ftp\n{\n"
            "socket_type      = stream\n"
            "wait             = no\n"
            "user             = root\n"
            "server           = /usr/sbin/in.ftpd\n"
            "server_args      = -l -a\n"
            "log_on_success  += DURATION USERID\n"
            "log_on_failure  += USERID\n"
            "nice            = 10\n"
            "disable          = yes\n}\n");
}

TEST_F(SignalledService, XinetdWithoutPidFileGetsNoSignal) {
  Write_Telnet_Service();
  EXPECT_FALSE(Take_Usr2());
  // With no pid file the telnet file is still written, here with "disable = yes".
  EXPECT_NE(Read_File("/jffs2/etc/xinetd.d/telnet").find("disable          = yes\n"), std::string::npos);
}

// The template has one Listen line before the virtual host and one after it. The second Listen
// never appears in any output shown, since with SSL the text ends after </VirtualHost> and without
// it before <VirtualHost>.
const char web_source[] =
    "ServerRoot \"/jffs2/etc/appWeb\"\n"
    "Listen 80\n"
    "# LoadModule ssl libsslModule\n"
    "LoadModule openSsl libopenSslModule\n"
    "AddHandler cgiHandler .cgi\n"
    "<VirtualHost *:443>\n"
    "\tSSLEngine on\n"
    "</VirtualHost>\n"
    "Listen 1\n";

TEST_F(ServiceTest, WebConfWithSslListensOnItsPortAndEndsWithItsVirtualHost) {
  Write_Test_File(WEB_CONF_PATH, web_source);
  nrv_work.net_config.ssl = 1;
  nrv_work.net_config.https_port = 8443;
  ASSERT_EQ(Write_Web_Server_Conf(), 0);
  // With ssl on, both Listen and the virtual host port take https_port. The commented ssl module
  // line is enabled, and the cipher, protocol and certificate lines are added inside the host.
  EXPECT_EQ(Read_File(WEB_CONF_PATH),
            "ServerRoot \"/jffs2/etc/appWeb\"\n"
            "Listen 8443\n"
            "LoadModule ssl libsslModule\n"
            "LoadModule openSsl libopenSslModule\n"
            "AddHandler cgiHandler .cgi\n"
            "<VirtualHost *:8443>\n"
            "\tDocumentRoot \"/home/hb2/web\"\n"
            "\tSSLEngine on\n"
            "\tSSLCipherSuite HIGH:!aNULL:!eNULL:!EXP:!RC4:!MD5\n"
            "\tSSLProtocol ALL -SSLv2 -SSLv3\n"
            "\tSSLCertificateFile \"/jffs2/etc/appWeb/ca3.crt\"\n"
            "#\tSSLCertificateKeyFile \"/jffs2/etc/appWeb/server.key.pem\"\n"
            "</VirtualHost>\n");
  Finish_Programs();
  // The server is stopped with killall and then started again.
  EXPECT_EQ(Calls(), "killall appWeb\nappWeb ''\n");
}

TEST_F(ServiceTest, WebConfWithoutSslComesFromTheShippedDefault) {
  Write_Test_File(WEB_CONF_DEFAULT_PATH, web_source);
  nrv_work.net_config.http_port = 8080;
  ASSERT_EQ(Write_Web_Server_Conf(), 0);
  // Without ssl, the text comes from WEB_CONF_DEFAULT_PATH. Listen takes http_port, the openSsl
  // module line is commented out too, and everything from <VirtualHost> on is dropped.
  EXPECT_EQ(Read_File(WEB_CONF_PATH),
            "ServerRoot \"/jffs2/etc/appWeb\"\n"
            "Listen 8080\n"
            "# LoadModule ssl libsslModule\n"
            "# LoadModule openSsl libopenSslModule\n"
            "AddHandler cgiHandler .cgi\n");
}

TEST_F(ServiceTest, WebConfWithABadPortKeepsTheListenLine) {
  Write_Test_File(WEB_CONF_PATH, web_source);
  // Ports 0, 65536 and -80 each leave the template's "Listen 80" unchanged, while the call still
  // returns 0.
  for (int32_t port : {0, 65536, -80}) {
    nrv_work.net_config.http_port = port;
    ASSERT_EQ(Write_Web_Server_Conf(), 0);
    EXPECT_NE(Read_File(WEB_CONF_PATH).find("\nListen 80\n"), std::string::npos) << port;
  }
}

TEST_F(ServiceTest, WebConfMissingGivesFailure) {
  unlink(WEB_CONF_DEFAULT_PATH);
  // With no default file the result is -1 and no program runs.
  EXPECT_EQ(Write_Web_Server_Conf(), -1);
  Finish_Programs();
  EXPECT_EQ(Calls(), "");
}

TEST_F(ServiceTest, WebPasswordDatabaseIsMadeMovedAndTheServerRestarted) {
  EXPECT_EQ(Set_Web_Password("a b$(x)"), 0);
  Finish_Programs();
  // The password reaches the command with a backslash before the space, the $ and both
  // parentheses. The database is first made at /tmp/users.db.
  EXPECT_EQ(Calls(),
            "httpPassword -c -p a\\ b\\$\\(x\\) /tmp/users.db NRV-LX/HB2 nrv\n"
            "killall appWeb\nappWeb ''\n");
  EXPECT_EQ(Read_File(WEB_USERS_PATH).rfind("nrv:NRV-LX/HB2:", 0), 0u);
  EXPECT_EQ(Mode_Of(WEB_USERS_PATH), 0640u);
  // The scratch database is gone after the move, and the moved file has mode 0640.
  EXPECT_NE(access(WEB_USERS_SCRATCH, F_OK), 0);
}

TEST_F(ServiceTest, WebPasswordThatIsEmptyOrHoldsAQuoteRunsNothing) {
  // Empty passwords and passwords holding a quote, backslash or newline return 0 without running
  // anything.
  for (const char* password : {"", "a\"b", "a\\b", "a\nb"}) EXPECT_EQ(Set_Web_Password(password), 0);
  Finish_Programs();
  EXPECT_EQ(Calls(), "");
}

// PPP: the record of the factory settings with dial-in on.
class PppFiles : public SignalledService {
 protected:
  void SetUp() override {
    SignalledService::SetUp();
    nrv_work.net_config.ppp_dial_in = 1;
    // The dial-out takes its debug switch from the files' last writing: as
    // at the start, without uploaded options. The files it wrote go again.
    Write_Ppp_Files();
    Put_Back_Files(Board_Files());
    // Write_Ppp_Files signals the pid in TTYGUARD_PID_PATH, which here is this process.
    Own_Pid_In(TTYGUARD_PID_PATH);
  }
};

TEST_F(PppFiles, AnalogDialInFiles) {
  Write_Ppp_Files();
  EXPECT_TRUE(Take_Usr2());
  EXPECT_EQ(Read_File(MGETTY_LOGIN_PATH),
            "#login.config: created  13.12.2026 / 01:02:03\n\n"
            "/AutoPPP/\t-\ta_ppp\t/usr/sbin/pppd file /etc/ppp/options.server\n\n");
  EXPECT_EQ(Read_File(MGETTY_CONFIG_PATH),
            "#mgetty.config: created  13.12.2026 / 01:02:03\n\n"
            "speed 9600\n"
            "init-chat \"\" +++AT OK ATH0 OK ATZ0 OK AT&C0 OK ATX0 OK ATS0=0 OK AT&D0 OK ATM0 OK\n"
            "port /dev/ttyS1\nmodem-type data\n");
  EXPECT_EQ(Read_File(PPP_SERVER_OPTIONS_PATH),
            "#options.server: created  13.12.2026 / 01:02:03\n\n"
            "10.0.0.1:10.0.0.2\n"
            "asyncmap 0\nauth\ncrtscts\nlock\n-pap\n+chap\nproxyarp\n"
            "lcp-echo-interval 30\nlcp-echo-failure 4\n");
  EXPECT_EQ(Read_File(PPP_CHAP_SECRETS_PATH),
            "#chap-secrets: created  13.12.2026 / 01:02:03\n\n"
            "# client\tserver\tsecret\tIP addresses\n"
            "\"nrv\"\t*\t\"tuk\"\t*\n\n"
            "# dial-out, dial on demand user\n"
            "\"nrv\"\t*\t\"tuk\"\t*\n");
  // Only chap-secrets is restricted to the owner.
  EXPECT_EQ(Mode_Of(PPP_CHAP_SECRETS_PATH), 0600u);
}

TEST_F(PppFiles, ModemTypesSpeedsAndCallback) {
  NetConfig& net = nrv_work.net_config;
  const struct {
    uint8_t type, baud;
    const char* msn;
    const char* speed_line;
    const char* init_line;
  } cases[] = {
      {0, 4, "", "speed 115200\n", "init-chat \"\" +++AT OK ATH0"},
      {1, 1, "4711", "speed 19200\n",
       "init-chat \"\" ATH OK ATZ OK AT*EMSN0=4711 OK AT&C0 OK ATX0 OK ATS0=0 OK AT&D0 OK AT+WIOW=4,0 OK\n"},
      {2, 3, "", "speed 9600\n",
       "init-chat \"\" AT&F OK ATZ OK AT+CBST=71,0,0 OK AT+WIOW=0,1 OK ATX3 OK ATS0=0 OK AT&D0 OK\n"},
  };
  for (const auto& c : cases) {
    net.modem_type = c.type;
    net.baud_index = c.baud;
    Put(net.msn, c.msn);
    Write_Ppp_Files();
    const std::string conf = Read_File(MGETTY_CONFIG_PATH);
    EXPECT_NE(conf.find(c.speed_line), std::string::npos) << conf;
    EXPECT_NE(conf.find(c.init_line), std::string::npos) << conf;
  }
  // An MSN that is no number costs its init-chat line only.
  net.modem_type = 1;
  Put(net.msn, "1;ATZ");
  Write_Ppp_Files();
  EXPECT_EQ(Read_File(MGETTY_CONFIG_PATH).find("init-chat"), std::string::npos);

  net.modem_type = 0;
  net.baud_index = 2;
  Put(net.callback_number, "0049,123W4");
  Write_Ppp_Files();
  EXPECT_EQ(Read_File(MGETTY_LOGIN_PATH),
            "#login.config: created  13.12.2026 / 01:02:03\n\n"
            "/AutoPPP/\t-\ta_ppp\t/usr/sbin/pppd file /etc/ppp/options.server\n\n"
            "# Callback user:\n"
            "nrv\t-\t-\t/usr/sbin/callback -s 38400 -S 0049,123W4\n");
  Put(net.callback_number, "123 -S 9");
  Write_Ppp_Files();
  // A number holding a space and an option of its own produces no callback line.
  EXPECT_EQ(Read_File(MGETTY_LOGIN_PATH).find("callback"), std::string::npos);
}

TEST_F(PppFiles, UploadedOptionsGiveInitChatAndDebug) {
  Write_Test_File(PPP_OPTIONS_UPLOAD,
                  "init-chat \"\" ATZ OK\n"
                  "debug\n"
                  "init-chat \"\" AT&F OK ATS0=1 OK\r\n"
                  "init-chat \"\" AT\x01Z OK\n"
                  "# init-chat \"\" ATX OK\n");
  Write_Ppp_Files();
  const std::string conf = Read_File(MGETTY_CONFIG_PATH);
  // Of the uploaded init-chat lines, the AT&F one is used with its "\r" dropped. The line holding
  // a control character and the commented line are not used. "debug" adds "debug 9" to the mgetty
  // config and "debug" to options.server.
  EXPECT_NE(conf.find("speed 9600\ninit-chat \"\" AT&F OK ATS0=1 OK\nport /dev/ttyS1\nmodem-type data\ndebug 9\n"),
            std::string::npos)
      << conf;
  EXPECT_NE(Read_File(PPP_SERVER_OPTIONS_PATH).find("lcp-echo-failure 4\ndebug\n"), std::string::npos);
}

TEST_F(PppFiles, ChapSecretsSkipsUnsafeOrEmptyEntries) {
  NetConfig& net = nrv_work.net_config;
  Put(net.dial_in_password, "tu\"k");
  Put(net.dial_out_user, "");
  Write_Ppp_Files();
  // The quote in the dial-in password drops that entry, and the empty dial-out user drops the
  // dial-out entry. Both headings stay.
  EXPECT_EQ(Read_File(PPP_CHAP_SECRETS_PATH),
            "#chap-secrets: created  13.12.2026 / 01:02:03\n\n"
            "# client\tserver\tsecret\tIP addresses\n\n"
            "# dial-out, dial on demand user\n");
}

TEST_F(PppFiles, FixedChapSecretOnlyFromTheFactoryFile) {
  Write_Test_File("/home/hb2/factory.defaults", "net_chap_secret=s3cret\n");
  Write_Ppp_Files();
  const std::string secrets = Read_File(PPP_CHAP_SECRETS_PATH);
  const std::string fixed = "\"nrv\"\t*\t\"tuk\"\t*\n\"nrv\"\t*\t\"s3cret\"\t*\n";
  // The secret from net_chap_secret adds one more nrv entry after the dial-out entry.
  EXPECT_EQ(secrets.substr(secrets.size() - fixed.size()), fixed);
}

TEST_F(PppFiles, BothOffTouchesNoFileAndLeavesTtyguardAlone) {
  nrv_work.net_config.ppp_dial_in = 0;
  Write_Ppp_Files();
  // With dial-in off no PPP file is written and ttyguard gets no signal.
  EXPECT_FALSE(Take_Usr2());
  for (const char* path : {MGETTY_LOGIN_PATH, MGETTY_CONFIG_PATH, PPP_SERVER_OPTIONS_PATH, PPP_CHAP_SECRETS_PATH})
    EXPECT_NE(access(path, F_OK), 0) << path;
}

TEST_F(PppFiles, DialOutWritesTheChatScriptAndStartsPppd) {
  NetConfig& net = nrv_work.net_config;
  net.ppp_dial_out = 1;
  net.modem_type = 2;
  net.baud_index = 4;
  Put(net.dial_out_number, "+49301234");
  Write_Test_File(PPP_OPTIONS_UPLOAD, "debug\n");
  Write_Ppp_Files();
  Start_Ppp_Dial_Out();
  Finish_Programs();
  // The chat script and CHATSTRING hold the same text. For modem type 2 it dials with ATD and
  // waits 60 seconds.
  EXPECT_EQ(Read_File(PPP_CHAT_SCRIPT_PATH), "ABORT BUSY ABORT 'NO CARRIER' '' ATD+49301234 TIMEOUT 60 CONNECT ''");
  EXPECT_EQ(Mode_Of(PPP_CHAT_SCRIPT_PATH), 0600u);
  EXPECT_STREQ(getenv("CHATSTRING"), "ABORT BUSY ABORT 'NO CARRIER' '' ATD+49301234 TIMEOUT 60 CONNECT ''");
  // The pppd call carries "debug" because the uploaded options hold it, and the connect command is
  // escaped as a single argument.
  EXPECT_EQ(Calls(),
            "pppd /dev/ttyS1 9600 debug demand idle 30 holdoff 15 modem crtscts noipdefault ipcp-accept-remote "
            "ipcp-accept-local lock noauth 10.0.0.10:10.0.0.11 user nrv connect "
            "/usr/sbin/chat\\ -v\\ -f\\ /tmpfs/tmp/chat.dialout\n");
}

TEST_F(PppFiles, DialOutChatScriptsByModemType) {
  NetConfig& net = nrv_work.net_config;
  net.ppp_dial_out = 1;
  Put(net.dial_out_number, "0301234");
  // Type 0 adds ATM0. Both types dial with ATDT and wait 45 seconds.
  const char* const scripts[] = {
      "ABORT BUSY ABORT 'NO CARRIER' '' ATZ OK ATX3 OK ATM0 OK ATDT0301234 TIMEOUT 45 CONNECT ''",
      "ABORT BUSY ABORT 'NO CARRIER' '' ATZ OK ATX3 OK ATDT0301234 TIMEOUT 45 CONNECT ''",
  };
  for (uint8_t type = 0; type < 2; ++type) {
    net.modem_type = type;
    Start_Ppp_Dial_Out();
    EXPECT_EQ(Read_File(PPP_CHAT_SCRIPT_PATH), scripts[type]);
  }
  Finish_Programs();
  // No options were uploaded here, since the fixture put the board files back, so pppd gets no
  // debug.
  EXPECT_EQ(Calls().find(" debug "), std::string::npos);
}

TEST_F(PppFiles, DialOutStopsTheRunningPppdAndRefusesABadNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  // SIGINT is blocked so that the stop sent to the pid in PPP_PID_PATH, which is this process,
  // stays pending.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  Own_Pid_In(PPP_PID_PATH);
  NetConfig& net = nrv_work.net_config;
  net.ppp_dial_out = 1;
  Put(net.dial_out_number, "123;reboot");
  Start_Ppp_Dial_Out();
  sigset_t pending;
  sigpending(&pending);
  // The running pppd is stopped even though the number is then refused.
  EXPECT_TRUE(sigismember(&pending, SIGINT));
  Finish_Programs();
  // The ';' in the number refuses the dial-out: no program runs and no chat script is written.
  EXPECT_EQ(Calls(), "");
  EXPECT_NE(access(PPP_CHAT_SCRIPT_PATH, F_OK), 0);
}

// System password file: nine entries as on the board, nrv twice.
class SystemPassword : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    Write_Test_File(SYSTEM_PASSWD_PATH, before);
  }
  // The seven system accounts come first, so only the nrv and admin lines after them may change.
  std::string before =
      "root:*:0:0:root:/root:/bin/sh\n"
      "daemon:*:1:1::/:/bin/false\n"
      "bin:*:2:2::/:/bin/false\n"
      "sys:*:3:3::/:/bin/false\n"
      "ftp:*:14:50::/:/bin/false\n"
      "www:*:33:33::/:/bin/false\n"
      "nobody:*:65534:65534::/:/bin/false\n"
      "nrv:*:500:500:nrv:/home/nrv:/bin/sh\n"
      "admin:*:501:500:admin:/home/nrv:/bin/sh\n"
      "nrv:*:502:500:nrv:/home/nrv:/bin/sh\n";
};

// The salt is 8 characters and the hash part 22.
const char hash_text[] = "$1$abcdefgh$0123456789ABCDEFGHIJ./";

TEST_F(SystemPassword, AHashGoesToEveryEntryOfTheUserAfterTheSystemAccounts) {
  ASSERT_EQ(Set_System_Password("nrv", hash_text, 0), 0);
  std::string after = before;
  // "nrv:*" is five characters, so each nrv entry gets the hash in place of its "*".
  after.replace(after.find("nrv:*:500"), 5, std::string("nrv:") + hash_text);
  after.replace(after.find("nrv:*:502"), 5, std::string("nrv:") + hash_text);
  EXPECT_EQ(Read_File(SYSTEM_PASSWD_PATH), after);
  // The file keeps mode 0644.
  EXPECT_EQ(Mode_Of(SYSTEM_PASSWD_PATH), 0644u);
}

TEST_F(SystemPassword, ClearTextIsHashedWithARandomSalt) {
  ASSERT_EQ(Set_System_Password("admin", "pel vo", 1), 0);
  ASSERT_EQ(Set_System_Password("nrv", "pel vo", 1), 0);
  const std::string file = Read_File(SYSTEM_PASSWD_PATH);
  auto hash_of = [&](const std::string& head) {
    size_t at = file.find(head) + head.size();
    return file.substr(at, file.find(':', at) - at);
  };
  const std::string admin = hash_of("admin:");
  const std::string nrv = hash_of("\nnrv:");
  ASSERT_TRUE(Is_Md5_Crypt_Text(admin.c_str())) << admin;
  // The first 12 characters are "$1$", the 8-character salt and "$". Differing prefixes show that
  // each call drew its own salt.
  EXPECT_NE(admin.substr(0, 12), nrv.substr(0, 12));
  struct crypt_data data = {};
  // crypt_r given the stored hash as its setting reproduces that hash, which shows it encodes "pel
  // vo".
  EXPECT_EQ(std::string(crypt_r("pel vo", admin.c_str(), &data)), admin);
}

TEST_F(SystemPassword, SystemAccountsAndRefusedInputChangeNothing) {
  // For a system account, the call returns 0 and changes nothing.
  EXPECT_EQ(Set_System_Password("root", hash_text, 0), 0);
  EXPECT_EQ(Set_System_Password("nobody", "x", 1), 0);
  const struct {
    const char* user;
    const char* text;
    uint8_t hash;
  } refused[] = {
      {"nrv", "$1$abcdefgh$0123456789ABCDEFGHIJ.", 0},    // 21 hash characters
      {"nrv", "$1$abcdefghi$0123456789ABCDEFGHIJ./", 0},  // 9 salt characters
      {"nrv", "$1$$0123456789ABCDEFGHIJ./", 0},
      {"nrv", "$1$abc:efgh$0123456789ABCDEFGHIJ./", 0},
      {"nrv", "$1$abcdefgh$0123456789ABCDEFGHIJ./\nroot::0:0::/:/bin/sh", 0},
      {"nrv", "a\"b", 1},
      {"nrv", "", 1},
      {"nr v", "x", 1},
      {"", "x", 1},
  };
  // Each refused case returns -1, and the file stays byte for byte as before.
  for (const auto& r : refused) EXPECT_EQ(Set_System_Password(r.user, r.text, r.hash), -1) << r.text;
  EXPECT_EQ(Read_File(SYSTEM_PASSWD_PATH), before);
}

class DhcpFlag : public ServiceTest {};

TEST_F(DhcpFlag, ReadGivesTheFlagOr255) {
  const struct {
    const char* content;  // null: no file
    uint8_t flag;
  } cases[] = {{"0\n", 0}, {"1\n", 1}, {"7\n", 255}, {"", 0}, {nullptr, 255}};
  for (const auto& c : cases) {
    unlink(DHCP_FLAG_PATH);
    if (c.content) Write_Test_File(DHCP_FLAG_PATH, c.content);
    EXPECT_EQ(Dhcp_Flag_File(0), c.flag) << (c.content ? c.content : "missing");
  }
}

TEST_F(DhcpFlag, WriteStoresTheRecordsSwitch) {
  Write_Test_File(DHCP_FLAG_PATH, "0\n");
  nrv_work.net_config.dhcp = 1;
  // With 1, the record's dhcp switch is written as "1\n" and returned.
  EXPECT_EQ(Dhcp_Flag_File(1), 1);
  EXPECT_EQ(Read_File(DHCP_FLAG_PATH), "1\n");
  EXPECT_EQ(Dhcp_Flag_File(0), 1);
  unlink(DHCP_FLAG_PATH);
  // Writing to a missing flag file gives 255 and creates no file.
  EXPECT_EQ(Dhcp_Flag_File(1), 255);
  EXPECT_NE(access(DHCP_FLAG_PATH, F_OK), 0);
}

TEST_F(DhcpFlag, SucceededOnlyWithTheOkLog) {
  // With no log file, or a log without DHCP_OK, the result is 0.
  EXPECT_EQ(Dhcp_Succeeded(), 0);
  Write_Test_File(DHCP_LOG_PATH, "DHCP_FAIL\n");
  EXPECT_EQ(Dhcp_Succeeded(), 0);
  Write_Test_File(DHCP_LOG_PATH, "DHCP_OK 10.0.0.5\n");
  EXPECT_EQ(Dhcp_Succeeded(), 1);
}

TEST_F(ServiceTest, BootMacFirstLineWithoutDhcpLastWithIt) {
  Write_Test_File("/board/standins/uboot.env",
                  "bootdelay=3\n"
                  "ethaddr=02:00:00:00:00:0a\n"
                  "ethaddr1=bad\n"
                  "ethaddr=02:00:00:00:00:0B\r\n"
                  "ethaddr=$(touch /tmp/p)\n");
  Read_Boot_Mac_Address();
  // Without DHCP the first ethaddr= line is used. "ethaddr1=bad" is not an ethaddr= line.
  EXPECT_STREQ(nrv_work.net_config.boot_mac, "02:00:00:00:00:0a");
  nrv_work.net_config.dhcp = 1;
  Read_Boot_Mac_Address();
  // With DHCP the result is the later line, with its "\r" dropped. The substitution line after it
  // is not taken.
  EXPECT_STREQ(nrv_work.net_config.boot_mac, "02:00:00:00:00:0B");
  // Each read runs fw_printenv once.
  EXPECT_EQ(Calls(), "fw_printenv ''\nfw_printenv ''\n");
}

}  // namespace
