// Files as the tests read them, whole; a missing file reads as empty.
#pragma once
#include <cstdint>
#include <fstream>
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

// A program writes the file on its own time: waits up to 5 s for a line
// holding the text and returns it, or "" when none came.
inline std::string Wait_For_Line(const std::string& path, const std::string& text) {
  for (int tries = 0; tries < 500; ++tries) {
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
