// The network record as the service writers' tests set it, in a private
// board, and the waits for the programs they start.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "daemon/base/run_command.h"
#include "board/board_sim_iface.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/services/net_services.h"
#include "daemon/services/ppp_files.h"
#include "daemon/services/system_password.h"
#include "daemon/services/web_server_conf.h"
#include "daemon/services/xinetd_services.h"
#include "tests/test_files.h"

template <size_t N>
void Put(char (&field)[N], const char* text) {
  memset(field, 0, N);
  memcpy(field, text, std::min(strlen(text), N - 1));
}

inline void Write_Test_File(const char* path, const std::string& text) {
  FILE* f = fopen(path, "w");
  ASSERT_NE(f, nullptr) << path;
  fputs(text.c_str(), f);
  fclose(f);
}

inline mode_t Mode_Of(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

// Moves the chains on until every lane is idle and every started program
// has ended (bounded: 10 s, scaled to the machine).
inline void Finish_Programs() {
  for (int tries = 0; tries < 1000 * Hang_Factor(); ++tries) {
    Reap_Children();
    bool idle = true;
    for (int lane = 0; lane < LANE_COUNT; ++lane) idle = idle && Lane_Idle(static_cast<ChainLane>(lane));
    if (idle && waitpid(-1, nullptr, WNOHANG) < 0) return;
    usleep(10000);
  }
  ADD_FAILURE() << "programs still running";
}

inline std::string Calls() { return Read_File("/board/log/calls"); }

class ServiceTest : public ::testing::Test {
 protected:
  // The board's files that the cases write or remove, as the board started.
  static const std::vector<KeptFile>& Board_Files() {
    static const std::vector<KeptFile> kept =
        Keep_Files({SIM_IFACE_PATH, WEB_CONF_PATH, WEB_CONF_DEFAULT_PATH, WEB_USERS_PATH, XINETD_PID_PATH,
                    DHCP_FLAG_PATH, DHCP_LOG_PATH, PPP_PID_PATH, TTYGUARD_PID_PATH, PPP_OPTIONS_UPLOAD,
                    MGETTY_LOGIN_PATH, MGETTY_CONFIG_PATH, PPP_SERVER_OPTIONS_PATH, PPP_CHAP_SECRETS_PATH,
                    PPP_CHAT_SCRIPT_PATH, SYSTEM_PASSWD_PATH, FACTORY_DEFAULTS_PATH});
    return kept;
  }

  void SetUp() override {
    ASSERT_EQ(chdir("/home/hb2"), 0);
    Put_Back_Files(Board_Files());
    Write_Test_File("/board/log/calls", "");
    memset(&nrv_work.net_config, 0, sizeof nrv_work.net_config);
    NetConfig& net = nrv_work.net_config;
    Put(net.ip_address, "192.168.0.190");
    Put(net.netmask, "255.255.255.0");
    Put(net.gateway, "0.0.0.0");
    net.http_port = 80;
    net.https_port = 443;
    Put(net.dial_in_local, "10.0.0.1");
    Put(net.dial_in_remote, "10.0.0.2");
    Put(net.dial_in_user, "nrv");
    Put(net.dial_in_password, "tuk");
    Put(net.dial_out_local, "10.0.0.10");
    Put(net.dial_out_remote, "10.0.0.11");
    Put(net.dial_out_user, "nrv");
    Put(net.dial_out_password, "tuk");
    Put(nrv_work.system_state.date_text, "13.12.2026");
    Put(nrv_work.system_state.time_text, "01:02:03");
  }
  // What a case queued still runs to its end in that case, not into the next one's calls.
  void TearDown() override { Finish_Programs(); }
};
