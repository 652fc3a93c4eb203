// The poll engine: send step, module poll, time-outs, loss and resets.
#include "busd/poll.h"

#include "bus_fixture.h"
#include "busd/unit_fields.h"
#include "busd/vam_tables.h"

class PollTest : public BusLineTest {
 protected:
  BusStatus& S() { return bus_work.bus_status[0]; }
  BusCommand& C() { return bus_work.bus_command[0]; }
  BusLine& B() { return Unitbus[0]; }

  // One tick of line 0.
  void Step() {
    ms_counter = ms_counter + 20;
    Bus_Poll_Unit(0);
  }
  // An identified standard unit that waits for a command.
  void Standard_Unit(uint8_t command) {
    // An identified unit of type 2, off module poll, with handshake_status 2 and waiting for the
    // given command.
    B().QEL_Connect = 0;
    B().identified = 1;
    S().unit_type = 2;
    S().handshake_status = 2;
    C().handshake_command = command;
  }
  void Set_Configured_Type(uint8_t type) {
    // Writes the configured unit type at byte offset UNIT_CONFIG_UNIT_TYPE of unit 0's
    // configuration.
    reinterpret_cast<uint8_t*>(&bus_work.unit_config[0])[UNIT_CONFIG_UNIT_TYPE] = type;
  }
};

TEST_F(PollTest, SendStepCommandToLetter) {
  struct {
    uint8_t command;
    uint8_t identified;
    uint8_t next;
    std::string frame;  // empty: nothing written
  } cases[] = {
      {7, 1, 'V', Frame("Q00")}, {6, 1, 'V', Frame("Q")},  {3, 1, 'V', Frame("KUnit      00")},
      {4, 1, 'V', Frame("O00")}, {5, 1, 'V', Frame("S0")}, {2, 1, 'V', Frame("V")},
      {2, 1, 'P', Frame("P")},   {2, 0, 'V', Frame("L")},  {2, 1, 'I', Frame("I")},
      {0, 1, 'V', ""},           {9, 1, 'V', ""},
  };
  // Command 7 sends "Q00" and 3 sends "K" with the name and "00"; r_argument 1 gives "00", as "R"
  // sends r_argument - 1. Command 6 sends a bare "Q", 4 sends "O00" and 5 sends "S0". Command 2
  // sends next_letter, or "L" when the unit is not identified. Commands 0 and 9 send nothing, yet
  // command_time and prev_command are still taken.
  for (auto& c : cases) {
    Reset();
    Standard_Unit(c.command);
    C().r_argument = 1;
    memcpy(C().name, "Unit      ", 10);
    B().identified = c.identified;
    B().next_letter = c.next;
    ms_counter = 100;
    Bus_Poll_Unit(0);
    EXPECT_EQ(Sent(), c.frame) << int(c.command) << c.next;
    EXPECT_EQ(B().awaiting_answer, c.frame.empty() ? 0 : 1) << int(c.command);
    EXPECT_EQ(B().command_time, 100u) << int(c.command);
    EXPECT_EQ(B().prev_command, c.command);
  }
}

TEST_F(PollTest, IdleCommandAnswersWithoutAFrame) {
  // Command 1 is answered at once with BUS_STATUS_IDLE and no frame; last_command records it.
  Standard_Unit(1);
  Step();
  EXPECT_EQ(S().handshake_status, BUS_STATUS_IDLE);
  EXPECT_EQ(B().last_command, 1);
  EXPECT_EQ(B().awaiting_answer, 0);
  EXPECT_EQ(Sent(), "");
}

TEST_F(PollTest, DoneCommandKeepsTheLineQuiet) {
  struct {
    uint8_t status;
    uint8_t identified;
    bool sends;
  } cases[] = {{2, 1, false}, {8, 1, true}, {2, 0, true}};
  // With last_command 2 already done, only status 2 on an identified unit keeps the line quiet;
  // status 8 or an unidentified unit still sends.
  for (auto& c : cases) {
    Reset();
    Standard_Unit(2);
    B().last_command = 2;
    S().handshake_status = c.status;
    B().identified = c.identified;
    Step();
    EXPECT_EQ(!Sent().empty(), c.sends) << int(c.status) << int(c.identified);
  }
}

TEST_F(PollTest, ControllerRequestWordOnlyForControllers) {
  debug_mask = DBG_SENT;
  // A request word left in shared memory is ignored for unit type 2.
  shared_segment->vam_request[0].flags = VAM_REQ_LED_ON;
  Standard_Unit(2);
  testing::internal::CaptureStdout();
  Step();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Sent(), Frame("V"));  // a stale word does not stall a standard unit

  struct {
    uint32_t flags;
    uint8_t next;
    char letter;
  } cases[] = {{VAM_REQ_LED_ON, 'V', 'S'}, {VAM_REQ_LED_OFF | VAM_REQ_U, 'V', 'S'}, {VAM_REQ_U, 'V', 'U'},
               {0x100, 'V', 'W'},          {0, 'A', 'A'},                          {0, 'I', 'I'}};
  // For type 15 the word picks the letter. Either LED flag gives "S" even with VAM_REQ_U set,
  // VAM_REQ_U alone gives "U", another bit such as 0x100 gives "W", and an empty word leaves
  // next_letter. rfind at position 0 checks that the output starts with the send message.
  for (auto& c : cases) {
    Reset();
    debug_mask = DBG_SENT;
    Standard_Unit(2);
    S().unit_type = 15;
    B().next_letter = c.next;
    shared_segment->vam_request[0].flags = c.flags;
    testing::internal::CaptureStdout();
    Step();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(std::string("Befehl '") + c.letter + "' an ttyS5: ", 0), 0u) << out;
    EXPECT_EQ(B().awaiting_answer, 1);
  }
  // A tag's position owed by an acknowledgement goes out once the word is free.
  Reset();
  // An owed tag position moves into the empty word with its index 3, is cleared from tag_owed and
  // goes out as "W".
  debug_mask = DBG_SENT;
  Standard_Unit(2);
  S().unit_type = 15;
  B().next_letter = 'A';
  shared_segment->vam_request[0].flags = 0;
  tag_owed[0][3] = VAM_REQ_TAG_POSITION;
  testing::internal::CaptureStdout();
  Step();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Befehl 'W' an ttyS5: ", 0), 0u) << out;
  EXPECT_EQ(shared_segment->vam_request[0].flags, VAM_REQ_TAG_POSITION);
  EXPECT_EQ(shared_segment->vam_request[0].tag_index, 3);
  EXPECT_EQ(tag_owed[0][3], 0);
}

TEST_F(PollTest, FreshLineIdentifiesThroughTheModulePoll) {
  C().handshake_command = 2;
  // Each answer below takes two steps, one to receive and one to evaluate.
  Step();  // no letter yet: "I" is chosen
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(B().next_letter, 'I');
  Step();
  // "I01" is sent for module 0, with checksum 48.
  EXPECT_EQ(Hex_Bytes(Sent()), "02 49 30 31 34 38 03");
  Unit_Sends(Frame("d"));
  Step();  // receive
  Step();  // evaluate
  // The "d" answer takes the line out of module poll, so the next request is "L".
  EXPECT_EQ(B().QEL_Connect, 0);
  Step();
  EXPECT_EQ(Sent(), Frame("L"));
  Unit_Sends(Frame("lA12" "Unit one  " "002A" "01" "01" "01"));
  Step();
  Step();
  EXPECT_EQ(S().unit_type, 2);
  Step();
  EXPECT_EQ(Sent(), Frame("V"));
  Unit_Sends(Frame("v002A01" "01" "11+0019"));
  Step();
  Step();
  Step();
  EXPECT_EQ(Sent(), Frame("P"));
  Unit_Sends(Frame("p002A01" "01" "02D00010000"));
  Step();
  Step();
  EXPECT_EQ(S().handshake_status, BUS_STATUS_DATA_READY);
  EXPECT_EQ(S().received_parts, 7);
  // The "+0019" field is hex, so value[0] is 0x19 = 25.
  EXPECT_EQ(S().value[0], 25);
  for (int i = 0; i < 5; i++) Step();
  EXPECT_EQ(Sent(), "");  // the fetch is done
  // With the data delivered no frames go out until command 1 and then 2 start the next fetch.
  C().handshake_command = 1;
  Step();
  EXPECT_EQ(S().handshake_status, BUS_STATUS_IDLE);
  C().handshake_command = 2;
  Step();
  EXPECT_EQ(Sent(), Frame("V"));
}

TEST_F(PollTest, PollIntervalNeverBelow500) {
  Standard_Unit(2);
  // A configured 100 ms interval is raised to 500. Nothing times out in the first 500 ms; the next
  // step times out and tries[0] drops from 10 to 9.
  poll_interval[0] = 100;
  Step();
  EXPECT_EQ(poll_interval[0], 500);
  for (int t = 20; t <= 500; t += 20) Step();
  EXPECT_EQ(B().timed_out, 0);
  Step();
  EXPECT_EQ(B().awaiting_answer, 0);
  EXPECT_EQ(B().tries[0], 9);
}

TEST_F(PollTest, SilentStandardUnitIsLostAfterTenTries) {
  Standard_Unit(2);
  S().module_mask = 1;
  S().value_count = 4;
  bus_work.unit_values[0].slot_id[3] = 9;
  int requests = 0;
  // Ten unanswered requests lose the unit. Identification, type, value count, module mask, name
  // (reset to ten spaces) and slot ids are cleared, and module poll is switched back on; 20 only
  // bounds the loop.
  while (S().handshake_status != BUS_STATUS_LOST && requests < 20) {
    Step();
    if (!Sent().empty()) requests++;
  }
  EXPECT_EQ(requests, 10);
  EXPECT_EQ(B().identified, 0);
  EXPECT_EQ(S().unit_type, 0);
  EXPECT_EQ(S().value_count, 0);
  EXPECT_EQ(S().module_mask, 0);
  EXPECT_STREQ(S().name, "          ");
  EXPECT_EQ(bus_work.unit_values[0].slot_id[3], 0);
  EXPECT_EQ(B().QEL_Connect, 1);
  EXPECT_EQ(B().last_command, 2);
}

TEST_F(PollTest, TimeOutBeatsAnAnswerInTheSameStep) {
  Standard_Unit(2);
  Step();
  Sent();
  Answer_Is(0, Body("v002A0100"));
  B().next_letter = 'x';
  // An answer ready in the same step as a 600 ms time-out is not evaluated: next_letter stays "x"
  // and tries[0] drops to 9.
  ms_counter = ms_counter + 600;
  Bus_Poll_Unit(0);
  EXPECT_EQ(B().next_letter, 'x');  // not evaluated
  EXPECT_EQ(B().tries[0], 9);
  EXPECT_EQ(B().awaiting_answer, 0);
}

TEST_F(PollTest, LateAnswerIsReadWithTheNextRequest) {
  Standard_Unit(2);
  Step();
  EXPECT_EQ(Sent(), Frame("V"));
  while (B().awaiting_answer) Step();  // time-out
  // After a time-out the next request goes out before the late bytes are read. They complete on
  // the following step, and their evaluation sets next_letter "P" and refills tries[0] to 10.
  Unit_Sends(Frame("v002A01" "01" "11+0019"));
  Step();  // the next request goes out first; the late bytes wait in the driver
  EXPECT_EQ(Sent(), Frame("V"));
  EXPECT_EQ(B().answer_complete, 0);
  Step();
  EXPECT_EQ(B().answer_complete, 1);
  Step();
  EXPECT_EQ(B().next_letter, 'P');
  EXPECT_EQ(B().tries[0], 10);
}

TEST_F(PollTest, IdleForTwentySecondsIsLostAndIdentifiesAtOnce) {
  Standard_Unit(1);
  shared_segment->bus_command[0].handshake_command = 1;
  // At 20000 ms the idle unit is kept. 20020 passes the idle limit: the unit is lost, "L" goes out
  // at once, and the local handshake_command becomes 2 while the shared one stays 1.
  ms_counter = 20000;
  Bus_Poll_Unit(0);
  EXPECT_EQ(S().handshake_status, BUS_STATUS_IDLE);
  ms_counter = 20020;
  Bus_Poll_Unit(0);
  EXPECT_EQ(S().handshake_status, BUS_STATUS_LOST);
  EXPECT_EQ(B().identified, 0);
  EXPECT_EQ(Sent(), Frame("L"));
  EXPECT_EQ(C().handshake_command, 2);
  EXPECT_EQ(shared_segment->bus_command[0].handshake_command, 1);
}

TEST_F(PollTest, CounterWrapKeepsIntervals) {
  // Times start 256 ms below the top of the 32-bit counter; ten 20 ms steps fire no time-out, and
  // tries[0] stays 10.
  ms_counter = 0xFFFFFF00u;
  Standard_Unit(2);
  B().command_time = B().request_time = ms_counter;
  for (int i = 0; i < 10; i++) Step();
  EXPECT_NE(S().handshake_status, BUS_STATUS_LOST);
  EXPECT_EQ(B().tries[0], 10);
}

class ModuleBusTest : public PollTest {
 protected:
  void SetUp() override {
    PollTest::SetUp();
    // Type 9 on module poll, with command 2.
    S().unit_type = 9;
    B().QEL_Connect = 1;
    C().handshake_command = 2;
  }
};

TEST_F(ModuleBusTest, ModuleZeroKeepsItsTurnOthersGetOneTry) {
  S().unit_type = 0;
  B().next_letter = 'I';
  std::string order;
  // The second digit of "I0m" is the module plus 1. Module 0 keeps the turn for its ten tries,
  // then modules 1 to 3 get one try each and module 0 comes back. The unit is not lost while
  // modules 1 to 3 still have tries.
  for (int i = 0; i < 16 * 30 && order.size() < 14; i++) {
    Step();
    std::string s = Sent();
    if (!s.empty()) order += static_cast<char>(s[3]);  // the module digit of "I0m"
  }
  EXPECT_EQ(order, "11111111112341");
  EXPECT_EQ(B().tries[0], 0);
  EXPECT_EQ(B().tries[1], 9);
  EXPECT_EQ(S().handshake_status, 0);  // not lost while modules 1..3 have tries
}

TEST_F(ModuleBusTest, ModuleTimeOutInvalidatesItsSlotsAndWraps) {
  // Module 3's last try times out. Bit 3 leaves the mask (0xF to 0x7), its values from 9 and
  // outputs from 30 get type 1 and value 0, and the module number wraps to 0.
  B().module = 3;
  B().tries[3] = 1;
  B().awaiting_answer = 1;
  S().module_mask = 0xF;
  S().value[9] = 5;
  S().output_value[30] = 1;
  Bus_Timeout_Step(0);
  EXPECT_EQ(S().module_mask, 0x7);
  EXPECT_EQ(S().value[9], 0);
  EXPECT_EQ(S().sensor_type[9], 1);
  EXPECT_EQ(S().output_type[39], 1);
  EXPECT_EQ(S().sensor_type[8], 0);
  EXPECT_EQ(B().module, 0);
  EXPECT_EQ(B().module_wrapped, 1);
  EXPECT_EQ(S().unit_type, 9);  // other modules still have tries
}

TEST_F(ModuleBusTest, MainUnitIsResetWhenAnyModuleIsUsedUp) {
  // For type 10, using up module 2 loses the whole unit.
  S().unit_type = 10;
  B().module = 2;
  B().tries[2] = 1;
  S().module_mask = 0x1E;
  Bus_Timeout_Step(0);
  EXPECT_EQ(S().handshake_status, BUS_STATUS_LOST);
  EXPECT_EQ(S().unit_type, 0);
  EXPECT_EQ(S().module_mask, 0);
}

TEST_F(ModuleBusTest, InvalidateByType) {
  struct {
    uint8_t type;
    int m;
    int values_from, values_n, outputs_from, outputs_n;
  } cases[] = {{8, 1, 3, 3, 3, 3},    {9, 2, 6, 3, 20, 10},  {22, 3, 9, 3, 30, 10}, {18, 1, 10, 10, 10, 10},
               {20, 3, 30, 10, 30, 10}, {17, 2, 0, 12, 0, 40}, {2, 1, 0, 0, 0, 0}};
  // For example, type 9 module 2 clears values 6 to 8 and outputs 20 to 29, type 17 module 2
  // clears all twelve values and forty outputs, and type 2 clears nothing. Hits get type 1 and
  // value 0.
  for (auto& c : cases) {
    Reset();
    S().unit_type = c.type;
    for (int i = 0; i < 60; i++) S().value[i] = 5, S().sensor_type[i] = 9;
    for (int i = 0; i < 40; i++) S().output_value[i] = 5, S().output_type[i] = 9;
    Bus_Module_Invalidate(0, c.m);
    for (int i = 0; i < 60; i++) {
      bool hit = i >= c.values_from && i < c.values_from + c.values_n;
      EXPECT_EQ(S().sensor_type[i], hit ? 1 : 9) << int(c.type) << " value " << i;
      EXPECT_EQ(S().value[i], hit ? 0 : 5);
    }
    for (int i = 0; i < 40; i++) {
      bool hit = i >= c.outputs_from && i < c.outputs_from + c.outputs_n;
      EXPECT_EQ(S().output_type[i], hit ? 1 : 9) << int(c.type) << " output " << i;
    }
  }
}

TEST_F(ModuleBusTest, LimitFlagsAreTakenBeforeB) {
  // Flag 2, set in both copies, sends group 3 and is cleared in both. Flag 3, set only in shared
  // memory, stays for a later step.
  bus_work.limit_requests[0].changed[2] = 1;
  shared_segment->limit_requests[0].changed[2] = 1;
  shared_segment->limit_requests[0].changed[3] = 1;  // raised after our copy-in
  Step();
  EXPECT_EQ(C().group, 3);
  EXPECT_EQ(B().awaiting_answer, 1);
  EXPECT_EQ(bus_work.limit_requests[0].changed[2], 0);
  EXPECT_EQ(shared_segment->limit_requests[0].changed[2], 0);
  EXPECT_EQ(shared_segment->limit_requests[0].changed[3], 1);
}

TEST_F(ModuleBusTest, StripLimitFlagsClearOnlyWhatWasSet) {
  // Flag 12 selects group 2. Flag 13 holding 2 and flag 25 in another group are left as they are.
  S().unit_type = 18;
  LimitSync& shared = shared_segment->limit_requests[0];
  shared.changed[12] = 1;
  shared.changed[13] = 2;
  shared.changed[25] = 1;
  Step();
  EXPECT_EQ(C().group, 2);
  EXPECT_EQ(shared.changed[12], 0);
  EXPECT_EQ(shared.changed[13], 2);
  EXPECT_EQ(shared.changed[25], 1);
}

// The reports a strip module's answers left before its "B" hold the limits
// it had until then: dropped, so that the daemon never takes them for a
// change made at the unit. Other modules' reports stay.
TEST_F(ModuleBusTest, StripBDropsTheModulesEarlierReports) {
  // The module's reports 10 to 19 are cleared, while 9 and 20 stay.
  S().unit_type = 18;
  shared_segment->limit_requests[0].changed[12] = 1;
  LimitSync& reports = shared_segment->limit_reports[0];
  reports.changed[10] = reports.changed[19] = 1;
  reports.changed[9] = reports.changed[20] = 1;
  Step();
  EXPECT_EQ(C().group, 2);
  EXPECT_EQ(reports.changed[10], 0);
  EXPECT_EQ(reports.changed[19], 0);
  EXPECT_EQ(reports.changed[9], 1);
  EXPECT_EQ(reports.changed[20], 1);
}

TEST_F(ModuleBusTest, JobsOnAModuleBus) {
  // On a module bus command 5 is answered with BUS_STATUS_S_DONE and no frame. Command 3 sets
  // j_sent and k_after_j and waits for an answer.
  C().handshake_command = 5;
  Step();
  EXPECT_EQ(S().handshake_status, BUS_STATUS_S_DONE);
  EXPECT_EQ(B().last_command, 5);
  EXPECT_EQ(B().awaiting_answer, 0);
  C().handshake_command = 3;
  Step();
  EXPECT_EQ(B().j_sent, 1);
  EXPECT_EQ(B().k_after_j, 1);
  EXPECT_EQ(B().awaiting_answer, 1);
}

TEST_F(ModuleBusTest, PowerModulesArePolledWithI) {
  // Type 12 is polled with "I" even with QEL_Connect off: module 2 gives "I03".
  S().unit_type = 0;
  Set_Configured_Type(0);
  B().QEL_Connect = 0;
  B().identified = 1;
  S().unit_type = 12;  // identified power module type: module poll without QEL_Connect
  B().module = 2;
  Step();
  EXPECT_EQ(Sent(), Frame("I03"));
}
