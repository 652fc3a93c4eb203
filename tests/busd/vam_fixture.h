// A rack controller's line 0 with the private tables cleared, the handshake
// command "fetch" pending and a clock that advances 20 ms at every turn of a
// busy-word wait (the test's own Vam_Busy_Pause).
#pragma once
#include <cstring>
#include <string>

#include "busd/download.h"
#include "busd/vam.h"
#include "busd/vam_tables.h"
#include "common/shm_field.h"
#include "tests/busd/bus_fixture.h"

extern int busy_pauses;

class VamTest : public BusLineTest {
 protected:
  void SetUp() override {
    BusLineTest::SetUp();
    memset(TAG_Lesestatus, 0, sizeof TAG_Lesestatus);
    memset(tag_event_code, 0, sizeof tag_event_code);
    memset(tag_held, 0, sizeof tag_held);
    memset(tag_error_bits, 0, sizeof tag_error_bits);
    memset(tag_owed, 0, sizeof tag_owed);
    memset(Quit_Prozess_ID, 0, sizeof Quit_Prozess_ID);
    memset(quit_he, 0, sizeof quit_he);
    memset(w_field_code, 0, sizeof w_field_code);
    memset(a_answer_count, 0, sizeof a_answer_count);
    memset(vam_debug, 0, sizeof vam_debug);
    memset(download_done, 0, sizeof download_done);
    for (uint8_t& m : a_request_mode) m = 1;
    last_status_char = 0;
    n_repeats_left = 10;
    busy_pauses = 0;
    bus_work.bus_status[0].unit_type = UNIT_TYPE_VAM;
    bus_work.bus_status[0].value_count = 60;
    bus_work.bus_command[0].handshake_command = BUS_CMD_FETCH;
  }

  VamUnitData& Data() { return shared_segment->vam_unit_data[0]; }
  VamRequest& Request() { return shared_segment->vam_request[0]; }
  BusStatus& Image() { return bus_work.bus_status[0]; }
  uint8_t& Tag_Request(int slot, int he) { return shared_segment->set_requests[0][slot].tag_requests[he]; }

  // The controller's answer (letter and payload) through the evaluation.
  void Answer(const std::string& body) {
    Answer_Is(0, Body(body));
    Vam_Evaluate_Answer(0);
  }

  // The frame sent for letter, STX and ETX taken off.
  std::string Send(uint8_t letter) {
    Sent();
    Vam_Send_Command(0, letter);
    std::string f = Sent();
    if (f.size() >= 2) f = f.substr(1, f.size() - 2);
    return f;
  }

  static std::string Pad(std::string s, size_t n, char c = ' ') {
    s.resize(n, c);
    return s;
  }
};
