// Downloads on a line wired to a socket pair, inside a private board (the
// files live at their fixed paths). The test plays the unit: each tick it
// takes what unitbus wrote and may answer.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "busd/download.h"
#include "busd/download_files.h"
#include "tests/busd/bus_fixture.h"

class DownloadTest : public BusLineTest {
 protected:
  void SetUp() override {
    BusLineTest::SetUp();
    mkdir("/home/nrv", 0755);
    mkdir("/home/nrv/upload", 0755);
    mkdir("/home/nrv/download", 0755);
    for (const char* p : {"/home/nrv/upload/vam_c.hex", "/home/nrv/upload/vam_a.hex", "/home/nrv/upload/qel_m.hex",
                          "/home/nrv/upload/wl_base.srec", "/home/nrv/download/vam_c.log",
                          "/home/nrv/download/vam_a.log", "/home/nrv/download/qel_m_update.log",
                          "/home/nrv/upload/wl_update.log"})
      unlink(p);
    memset(download_done, 0, sizeof download_done);
    Wl_Download_Init();
    Qel_Download_Init();
    Vam_Download_Init();
    memcpy(bus_work.system_state.date_text, "13.12.2026", 11);
    memcpy(bus_work.system_state.time_text, "08:00:00", 9);
  }

  static void Put_File(const char* path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read_File(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static bool Exists(const char* path) { return access(path, F_OK) == 0; }
  uint8_t Progress(int l = 0) { return shared_segment->client_slots[1].download_progress[l]; }

  // One tick of the main loop's download chain on every line; true while
  // any line is held.
  bool Tick() {
    ms_counter = ms_counter + 20;
    bool held = false;
    for (int l = 0; l < LINE_COUNT; l++) {
      if (Wl_Download(l) != 0 || Qel_Download(l) != 0 || (Vam_Download(l) & 0xFF) != 0) held = true;
    }
    return held;
  }

  using Player = std::function<std::string(int l, const std::string& got)>;

  // Ticks until every line is free again (at most max ticks); after every
  // tick play gets what the tick wrote on a line (often nothing) and returns
  // the unit's bytes (empty: silence).
  // Returns the ticks taken, -1 when a line stayed held.
  int Run(const Player& play, int max = 20000) {
    bool started = false;
    for (int i = 0; i < max; i++) {
      bool held = Tick();
      for (int l = 0; l < LINE_COUNT; l++) {
        std::string got = Sent(l);
        wire[l] += got;
        std::string answer = play(l, got);
        if (!answer.empty()) Unit_Sends(answer, l);
      }
      if (held) started = true;
      if (started && !held) return i;
    }
    return -1;
  }

  // The bodies of the frames in bytes (STX to ETX, checksum checked and
  // taken off); a bad checksum shows as "!".
  static std::vector<std::string> Frames(const std::string& bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = bytes.find('\x02', at)) != std::string::npos) {
      size_t end = bytes.find('\x03', at);
      if (end == std::string::npos) break;
      std::string body = bytes.substr(at + 1, end - at - 3);
      std::string f = Frame(body);
      out.push_back(f == bytes.substr(at, end - at + 1) ? body : "!");
      at = end + 1;
    }
    return out;
  }

  static std::string Entries(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) out += std::string("13.12.2026 08:00:00  ") + t;
    return out;
  }

  std::string wire[LINE_COUNT];  // all that unitbus wrote, per line
};
