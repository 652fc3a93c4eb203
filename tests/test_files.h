// Files as the tests read them, whole; a missing file reads as empty.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sched.h>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<uint8_t> Read_Bytes(const std::string& path) {
  const std::string text = Read_File(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Waits that only guard against a hang scale with the machine, as the board
// scenarios' do (sim/hang-limit): NRV_WAIT_FACTOR when set, else 8 / cores
// (at least 4, as on two cores) or the load per core, whichever is larger,
// rounded up.
inline int Hang_Factor() {
  if (const char* set = getenv("NRV_WAIT_FACTOR")) return atoi(set) > 0 ? atoi(set) : 1;
  cpu_set_t set;  // the cores this test may use, as nproc counts them
  double cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 8, load = 0;
  std::ifstream("/proc/loadavg") >> load;
  double floor = 8 / (cores < 2 ? cores : 2);
  double f = floor > load / cores ? floor : load / cores;
  return f > 1 ? static_cast<int>(f + 0.999) : 1;
}

// A program writes the file on its own time: waits up to 5 s (scaled) for a
// line holding the text and returns it, or "" when none came.
inline std::string Wait_For_Line(const std::string& path, const std::string& text) {
  for (int tries = 0; tries < 500 * Hang_Factor(); ++tries) {
    std::istringstream lines(Read_File(path));
    std::string line;
    while (std::getline(lines, line))
      if (line.find(text) != std::string::npos) return line;
    usleep(10000);
  }
  return "";
}

// Writes text as the whole new content of path.
inline void Write_Text_File(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A board file as it stood before the first case of the program touched it.
struct KeptFile {
  std::string path;
  bool present;
  mode_t mode;
  std::string text;
};

inline std::vector<KeptFile> Keep_Files(std::initializer_list<const char*> paths) {
  std::vector<KeptFile> kept;
  for (const char* path : paths) {
    struct stat st;
    const bool present = stat(path, &st) == 0;
    kept.push_back({path, present, present ? st.st_mode & 07777 : 0, Read_File(path)});
  }
  return kept;
}

// Puts the kept files back as they stood (a file absent then is removed), so
// that a case never starts from what an earlier one wrote or removed. What
// stands at the path now (a link, a folder) goes first.
inline void Put_Back_Files(const std::vector<KeptFile>& kept) {
  for (const KeptFile& k : kept) {
    if (unlink(k.path.c_str()) != 0) rmdir(k.path.c_str());
    if (!k.present) continue;
    Write_Text_File(k.path, k.text);
    chmod(k.path.c_str(), k.mode);
  }
}
