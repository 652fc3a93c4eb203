// Robustness of the receiver, the standard evaluator and the engine against
// whatever a line may carry: no crash, nothing written outside the line's own
// buffers and its unit's records.
#include <random>

#include "bus_fixture.h"
#include "busd/frame.h"
#include "busd/poll.h"
#include "busd/std_protocol.h"

class FuzzTest : public BusLineTest {
 protected:
  // A fixed seed makes every run replay the same bytes, so a failure can be repeated.
  std::mt19937 rng{12345};
  // Gives 0 to n - 1; n must be positive.
  int Rand(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  // Bytes that look like frames often enough to reach every branch.
  std::string Noise(int n) {
    // STX and ETX appear twice to make frame bounds common, and sizeof - 1 below skips the closing
    // NUL. One byte in four is any byte at all.
    static const char ALPHABET[] = "\x02\x03\x02\x03lvpiqkosrCDcdLSABIJj0123456789ABCDEF+-DCKX";
    std::string s;
    for (int i = 0; i < n; i++) {
      s += Rand(4) == 0 ? static_cast<char>(Rand(256)) : ALPHABET[Rand(sizeof ALPHABET - 1)];
    }
    return s;
  }

  // The other three units' records must stay untouched by line 0.
  void Expect_Other_Units_Untouched() {
    // Value-initialized records. Units 1 to 3 are compared byte for byte against them, so those
    // units must start zero.
    static const BusStatus zero_status{};
    static const UnitValues zero_values{};
    for (int u = 1; u < 4; u++) {
      ASSERT_EQ(memcmp(&bus_work.bus_status[u], &zero_status, sizeof zero_status), 0) << u;
      ASSERT_EQ(memcmp(&bus_work.unit_values[u], &zero_values, sizeof zero_values), 0) << u;
    }
  }
};

TEST_F(FuzzTest, ReceiverAndEvaluatorOnRandomBytes) {
  BusLine& b = Unitbus[0];
  for (int round = 0; round < 3000; round++) {
    std::string chunk = Noise(1 + Rand(400));
    // One chunk in three is wrapped as a frame with a correct checksum, so the evaluator gets
    // answers.
    if (Rand(3) == 0) chunk = Frame(chunk.substr(0, static_cast<size_t>(Rand(300))));
    Unit_Sends(chunk);
    Bus_Receive(0);
    // rx_count stays within RX_KEEP, and the two bytes after it stay zero.
    ASSERT_LE(b.rx_count, RX_KEEP);
    ASSERT_EQ(b.rx_buffer[RX_KEEP], 0);
    ASSERT_EQ(b.rx_buffer[RX_KEEP + 1], 0);
    if (b.answer_complete) {
      b.module = static_cast<uint8_t>(Rand(4));
      Std_Evaluate_Answer(0);
      b.answer_complete = 0;
      ASSERT_EQ(b.awaiting_answer, 0);
    }
  }
  Expect_Other_Units_Untouched();
}

TEST_F(FuzzTest, EvaluatorOnRandomAnswersOfEveryLength) {
  static const char LETTERS[] = "lvpiqkosrCDcdLSxj";
  for (int round = 0; round < 20000; round++) {
    int len = Rand(RX_KEEP + 1);
    std::string body;
    body += LETTERS[Rand(sizeof LETTERS - 1)];
    std::string tail = Noise(len);
    body += tail.substr(0, static_cast<size_t>(len > 0 ? len - 1 : 0));
    // Counts that match the length now and then.
    if (body.size() > 8 && Rand(2)) {
      // Writes a count into body characters 7 and 8. For a "v" body of 25 characters it is (25 -
      // 11) / 7 = 2, written "02"; other letters use 11 characters per entry.
      int per = body[0] == 'v' ? 7 : 11;
      int n = (static_cast<int>(body.size()) - 11) / per;
      if (n >= 0) {
        char hex[3];
        snprintf(hex, sizeof hex, "%.2X", static_cast<unsigned>(n) & 0xFFu);
        body[7] = hex[0];
        body[8] = hex[1];
      }
    }
    Answer_Is(0, body.substr(0, RX_KEEP));
    Std_Evaluate_Answer(0);
  }
  Expect_Other_Units_Untouched();
}

TEST_F(FuzzTest, EngineWithARandomUnit) {
  debug_mask = 0;
  for (int step = 0; step < 20000; step++) {
    bus_work.bus_command[0].handshake_command = static_cast<uint8_t>(Rand(9));
    if (Rand(5) == 0) {
      Unit_Sends(Rand(2) ? Frame(Noise(Rand(40))) : Noise(Rand(60)));
    }
    if (Rand(50) == 0) bus_work.limit_requests[0].changed[Rand(40)] = 1;
    if (Rand(100) == 0) shared_segment->vam_request[0].flags = rng();
    // Mostly 20 ms steps; one step in three also jumps up to 30 s so that time-outs and losses
    // happen.
    ms_counter = ms_counter + 20 + static_cast<uint32_t>(Rand(3) == 0 ? Rand(30000) : 0);
    Bus_Poll_Unit(0);
    Sent();
    // module must stay within 0..3 whatever the line carried.
    ASSERT_LE(Unitbus[0].module, 3);
  }
  Expect_Other_Units_Untouched();
}
