// A private board with the segment attached, the English texts loaded and
// nrv_main's working copy taken in, for the maintenance tasks and the
// transfer files: the events they add, the programs they start, the signals
// they send (the test process stands in for the signalled program).
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "daemon/clock/maintenance.h"
#include "tests/daemon/main/request_fixture.h"
#include "tests/daemon/services/service_fixture.h"

class MaintBoard : public RequestBoard {
 protected:
  void SetUp() override {
    RequestBoard::SetUp();
    Start_Ping_Supervision();
    Start_Modem_Line();
    // The files of the board that the cases write or remove, as the board started.
    static const std::vector<KeptFile> board_files =
        Keep_Files({"/home/nrv/upload/update", "/home/nrv/upload/update.sh", "/home/nrv/upload/update.tmp",
                     "/home/nrv/upload/image.tgz", "/home/nrv/upload/keep.txt", "/home/nrv/upload/dir.sh",
                     "/home/nrv/download/update_l", "/home/nrv/download/update_l.sh", "/home/nrv/download/linux",
                     "/var/run/ttyguard.pid", "/var/run/ppp1.pid", "/board/standins/eth.log", "/home/hb2/ethcheck.sh"});
    Put_Back_Files(board_files);
    Write_Test_File("/board/log/calls", "");
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR2);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    while (Take_Signal(SIGUSR2) || Take_Signal(SIGINT)) {
    }
  }

  // What a case started ends in that case, not into the next one.
  void TearDown() override {
    Finish_Programs();
    RequestBoard::TearDown();
  }

  static void Own_Pid_In(const char* path) { Write_Test_File(path, std::to_string(getpid()) + "\n"); }

  static bool Take_Signal(int signal_number) {
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, signal_number)) return false;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    int sig;
    sigwait(&set, &sig);
    return true;
  }

  static void Write_Size(const char* path, size_t size) { Write_Test_File(path, std::string(size, 'x')); }

  static std::string Last_Event() {
    const std::vector<std::string> events = Events();
    return events.empty() ? "" : events.back();
  }
};
