// A private board with the segment attached, the English texts loaded and
// nrv_main's working copy taken in, for the request processor and the
// session ageing.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/shm.h"
#include "daemon/main/client_requests.h"
#include "daemon/clock/clock.h"
#include "daemon/records/language.h"
#include "daemon/records/record_saves.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

class RequestBoard : public ::testing::Test {
 protected:
  // Each case starts as the daemon does: a new segment, an empty working
  // copy, nothing owed and the first pass still to come.
  void SetUp() override {
    Sem_Create();
    sm_serv1();
    ASSERT_EQ(chdir("/home/hb2"), 0);
    memset(&nrv_work, 0, sizeof nrv_work);
    Find_Lost_Markers();
    Start_Client_Requests();
    Start_Session_Ageing();
    Load_Text_Table();
    Copy_From_Shared();
  }
  void TearDown() override { Shm_Remove(); }

  // One pass of the main loop as far as the requests go, at time at (ms).
  static void Pass(uint32_t at) {
    now = at;
    Copy_From_Shared();
    Process_Client_Requests();
    Copy_To_Shared(0, 0);
  }

  static ClientSlot& Slot(int k) { return shared_segment->client_slots[k]; }

  static bool Exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
  }

  // The events of the ring, oldest first (the ring starts empty in a board).
  static std::vector<std::string> Events() {
    std::vector<std::string> out;
    const EventLog& log = nrv_work.event_log;
    for (int i = 0; i < log.event_index; i++) {
      const EventEntry& e = log.entries[i];
      out.emplace_back(e.text, strnlen(e.text, sizeof e.text));
    }
    return out;
  }
};
