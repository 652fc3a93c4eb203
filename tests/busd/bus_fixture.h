// A line of unitbus wired to a socket pair: the test plays the unit on the
// other end. The working image and a stand-in segment start zeroed.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "busd/bus_line.h"
#include "common/shm.h"

class BusLineTest : public ::testing::Test {
 protected:
  static SharedSegment& Segment() {
    static SharedSegment segment;
    return segment;
  }

  void SetUp() override {
    memset(&bus_work, 0, sizeof bus_work);
    memset(&Segment(), 0, sizeof(SharedSegment));
    shared_segment = &Segment();
    ms_counter = 0;
    debug_mask = 0;
    unit_debug_mask = 255;
    for (int l = 0; l < LINE_COUNT; l++) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_[l]), 0);
      fcntl(pair_[l][0], F_SETFL, O_NONBLOCK);
      fcntl(pair_[l][1], F_SETFL, O_NONBLOCK);
      Unitbus[l].fd = pair_[l][0];
      Bus_Line_Init(l);
      poll_interval[l] = POLL_INTERVAL_MIN;
      r_pending[l] = 0;
      memset(wl_pending_slots[l], 0, sizeof wl_pending_slots[l]);
    }
  }

  void TearDown() override {
    for (auto& p : pair_) {
      close(p[0]);
      close(p[1]);
    }
    shared_segment = nullptr;
  }

  // A fresh start inside one test (for tables of cases).
  void Reset() {
    TearDown();
    SetUp();
  }

  // What the unit received since the last call.
  std::string Sent(int l = 0) {
    std::string out;
    char buf[1024];
    ssize_t n;
    while ((n = read(pair_[l][1], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

  // The unit sends raw bytes.
  void Unit_Sends(const std::string& bytes, int l = 0) {
    ASSERT_EQ(write(pair_[l][1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // A complete frame: STX, body, checksum of body, ETX.
  static std::string Frame(const std::string& body) {
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char hex[3];
    snprintf(hex, sizeof hex, "%.2X", sum);
    return "\x02" + body + hex + "\x03";
  }

  // Puts a received answer straight into the line, as the receiver leaves it.
  static void Answer_Is(int l, const std::string& body_with_checksum) {
    BusLine& b = Unitbus[l];
    memset(b.rx_buffer, 0, sizeof b.rx_buffer);
    memcpy(b.rx_buffer, body_with_checksum.data(), body_with_checksum.size());
    b.rx_count = static_cast<uint16_t>(body_with_checksum.size());
    b.Cmd = b.rx_buffer[0];
    b.answer_complete = 1;
    b.awaiting_answer = 1;
  }

  // Body plus checksum digits, without STX and ETX.
  static std::string Body(const std::string& body) {
    std::string f = Frame(body);
    return f.substr(1, f.size() - 2);
  }

  int pair_[LINE_COUNT][2];
};

inline std::string Hex_Bytes(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    snprintf(b, sizeof b, "%.2X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}
