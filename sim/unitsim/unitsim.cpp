// unitsim: plays the sensor units on the four serial lines of a private board.
//
//   unitsim SCENARIO                          plays the units of a scenario file
//   unitsim set UNIT SETTING [, SETTING ...]  changes a unit of the running
//                                             simulator, all settings at once
//
// Each line is the master side of a pseudo-terminal whose slave appears at the
// line's port (/dev/ttyS5, ttyS6, ttyS2, ttyS3 for units 1..4). Every frame
// received, every answer sent and every change taken is logged in
// /board/log/unitsim, SECONDS on the monotonic clock (as the other programs'
// stage times, so that a change can be followed through them):
//   SECONDS UNIT rx TEXT [!checksum|!short|!overlong]
//   SECONDS UNIT tx TEXT        (when its first byte goes out)
//   SECONDS UNIT rx TEXT raw    (bytes a boot loader took outside frames)
//   SECONDS UNIT set SETTINGS   (a change of `unitsim set`, as given)
//   SECONDS UNIT holds SETTINGS (what a request changed of what the unit
//                               holds, in the words of its settings)
// (rx TEXT: the characters between STX and ETX; tx TEXT: the bytes sent, control
// characters as \xNN). The settings are those of a scenario's unit block
// (sim_scenario.cpp), e.g. `unitsim set 1 value 2 450` or
// `unitsim set 1 type 3 , serial 999 , state 3`.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "sim/unitsim/sim_frame.h"
#include "sim/unitsim/sim_scenario.h"

namespace {

constexpr const char* LOG_PATH = "/board/log/unitsim";
constexpr const char* CONTROL_PATH = "/var/run/unitsim.ctl";
constexpr unsigned tty_port[SIM_LINES] = {5, 6, 2, 3};
// One character at 19200 baud, 8N1: ten bits.
constexpr int64_t CHAR_NS = 1000000000LL * 10 / 19200;

struct Pending {
  int64_t start_ns;
  std::string bytes;
  size_t sent;
};

struct Line {
  int master = -1;
  int slave = -1;
  std::string link;  // /dev/ttySn
  std::string pts;   // what it points to
  SimRx rx;
  std::deque<Pending> out;
  int64_t busy_until_ns = 0;
};

Line lines[SIM_LINES];
SimScenario scenario;
FILE* request_log = nullptr;
int64_t start_ns = 0;
volatile sig_atomic_t quit_flag = 0;

int64_t Now_Ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void Log(int line, const char* dir, const std::string& text, const char* note) {
  if (!request_log) return;
  double t = static_cast<double>(Now_Ns()) / 1e9;
  fprintf(request_log, "%.6f %d %s %s%s\n", t, line + 1, dir, Sim_Printable(text).c_str(), note);
  fflush(request_log);
}

[[noreturn]] void Die(const char* what, const std::string& detail) {
  fprintf(stderr, "unitsim: %s: %s\n", what, detail.c_str());
  exit(1);
}

void Open_Line(int l) {
  Line& ln = lines[l];
  ln.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (ln.master < 0 || grantpt(ln.master) < 0 || unlockpt(ln.master) < 0)
    Die("pseudo-terminal", strerror(errno));
  ln.pts = ptsname(ln.master);
  // Holding the slave open keeps the master readable while unitbus is away;
  // raw at once, so nothing is echoed before unitbus sets the line up.
  ln.slave = open(ln.pts.c_str(), O_RDWR | O_NOCTTY);
  if (ln.slave < 0) Die(ln.pts.c_str(), strerror(errno));
  termios t;
  if (tcgetattr(ln.slave, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(ln.slave, TCSANOW, &t);
  }
  ln.link = "/dev/ttyS" + std::to_string(tty_port[l]);
  struct stat st;
  if (lstat(ln.link.c_str(), &st) == 0) {
    // Only our own kind of port is replaced, never a real device.
    if (!S_ISLNK(st.st_mode)) Die(ln.link.c_str(), "exists and is no link");
    unlink(ln.link.c_str());
  }
  if (symlink(ln.pts.c_str(), ln.link.c_str()) < 0) Die(ln.link.c_str(), strerror(errno));
}

void Remove_Links() {
  for (Line& ln : lines) {
    char target[256];
    ssize_t n = readlink(ln.link.c_str(), target, sizeof target - 1);
    if (n > 0) {
      target[n] = 0;
      if (ln.pts == target) unlink(ln.link.c_str());
    }
  }
  unlink(CONTROL_PATH);
}

void On_Signal(int) { quit_flag = 1; }

void Queue_Answer(int l, size_t request_size, const std::string& answer, int64_t now);

void Take_Frame(int l, SimRxResult r, const std::string& body, int64_t now) {
  static const char* const notes[] = {"", "", " !checksum", " !short", " !overlong"};
  Log(l, "rx", lines[l].rx.text, notes[r]);
  SimUnit& u = scenario.units[l];
  // A rack controller tells a bad checksum with "C".
  bool tell_checksum = r == SIM_RX_BAD_CHECKSUM && u.type == 15 && u.present && !u.silent;
  if (r != SIM_RX_FRAME && !tell_checksum) return;
  uint32_t now_ms = static_cast<uint32_t>((now - start_ns) / 1000000);
  std::string answer;
  if (tell_checksum || !Sim_Boot_Frame(&u, l, body, &answer))
    answer = tell_checksum ? Sim_Frame("C") : Sim_Unit_Answer(&u, body, now_ms);
  if (!u.power.held.empty()) {
    Log(l, "holds", u.power.held, "");
    u.power.held.clear();
  }
  // The request itself still travels on a real line: STX, body, checksum, ETX.
  Queue_Answer(l, body.size() + 4, answer, now);
}

// Queues an answer to a request of request_size characters that ended at now.
void Queue_Answer(int l, size_t request_size, const std::string& answer, int64_t now) {
  if (answer.empty()) return;
  SimUnit& u = scenario.units[l];
  Line& ln = lines[l];
  int64_t at = now + static_cast<int64_t>(u.turnaround_us) * 1000 +
               static_cast<int64_t>(Sim_Unit_Take_Late(&u)) * 1000000;
  if (u.line_pace) at += static_cast<int64_t>(request_size) * CHAR_NS;
  if (at < ln.busy_until_ns) at = ln.busy_until_ns;
  ln.busy_until_ns = at + (u.line_pace ? static_cast<int64_t>(answer.size()) * CHAR_NS : 0);
  ln.out.push_back({at, answer, 0});
}

void Read_Line(int l) {
  Line& ln = lines[l];
  char buf[512];
  for (;;) {
    ssize_t n = read(ln.master, buf, sizeof buf);
    if (n <= 0) return;
    int64_t now = Now_Ns();
    std::string boot_answer;
    if (Sim_Boot_Raw(&scenario.units[l], l, std::string(buf, static_cast<size_t>(n)), &boot_answer)) {
      Log(l, "rx", std::string(buf, static_cast<size_t>(n)), " raw");
      Queue_Answer(l, static_cast<size_t>(n), boot_answer, now);
      continue;
    }
    for (ssize_t i = 0; i < n; i++) {
      std::string body;
      SimRxResult r = Sim_Rx_Byte(&ln.rx, buf[i], &body);
      if (r != SIM_RX_NONE) Take_Frame(l, r, body, now);
    }
  }
}

// Sends what is due; returns the time of the next character due, or -1.
int64_t Send_Due(int l, int64_t now) {
  Line& ln = lines[l];
  while (!ln.out.empty()) {
    Pending& p = ln.out.front();
    if (now < p.start_ns) return p.start_ns;
    bool paced = scenario.units[l].line_pace;
    size_t due = p.bytes.size();
    if (paced) {
      // A character is handed over once its ten bits are on the line.
      int64_t whole = (now - p.start_ns) / CHAR_NS;
      if (static_cast<size_t>(whole) < due) due = static_cast<size_t>(whole);
    }
    if (due > p.sent) {
      if (p.sent == 0) Log(l, "tx", p.bytes, "");
      ssize_t n = write(ln.master, p.bytes.data() + p.sent, due - p.sent);
      // A line nobody reads loses what is sent on it.
      if (n < 0) p.sent = p.bytes.size();
      else p.sent += static_cast<size_t>(n);
    }
    if (p.sent < p.bytes.size()) {
      if (!paced) return now;  // the pty is full: try again at once
      return p.start_ns + static_cast<int64_t>(p.sent + 1) * CHAR_NS;
    }
    ln.out.pop_front();
  }
  return -1;
}

std::string Apply_Control(const std::string& request) {
  // "UNIT SETTING [, SETTING ...]"
  size_t sp = request.find(' ');
  int unit = atoi(request.substr(0, sp).c_str());
  if (unit < 1 || unit > SIM_LINES || sp == std::string::npos) return "error: bad unit";
  SimUnit changed = scenario.units[unit - 1];
  std::string rest = request.substr(sp + 1) + " ,";
  std::string setting;
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t comma = rest.find(" ,", pos);
    setting = rest.substr(pos, comma - pos);
    pos = comma + 2;
    if (setting.find_first_not_of(' ') == std::string::npos) continue;
    std::string error;
    if (!Sim_Unit_Setting(&changed, setting, &error)) return "error: " + error;
  }
  scenario.units[unit - 1] = changed;
  Log(unit - 1, "set", request.substr(sp + 1), "");
  return "ok";
}

// A `unitsim set` being read. Its line is read as it comes, in the same
// poll as the lines: waiting for a slow asker must not hold up the answers.
struct Asker {
  int fd = -1;
  int64_t since_ns = 0;
  std::string request;
};
constexpr int ASKERS = 4;
// An asker that has not sent its line by then is dropped, as before with a
// receive time-out on its socket.
constexpr int64_t ASKER_NS = 1000000000LL;
Asker askers[ASKERS];

Asker* Free_Asker() {
  for (Asker& a : askers)
    if (a.fd < 0) return &a;
  return nullptr;
}

// Called only while an asker's place is free; more wait in the backlog.
void Accept_Control(int listener, int64_t now) {
  int c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (c < 0) return;
  Asker* a = Free_Asker();
  a->fd = c;
  a->since_ns = now;
  a->request.clear();
}

// Reads what the asker sent; with its whole line, applies it and replies.
void Serve_Control(Asker& a) {
  char buf[256];
  ssize_t n;
  while ((n = read(a.fd, buf, sizeof buf)) > 0 && a.request.size() < 4096)
    a.request.append(buf, static_cast<size_t>(n));
  size_t end = a.request.find('\n');
  bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  if (end == std::string::npos && !gone && a.request.size() < 4096) return;
  std::string reply = Apply_Control(a.request.substr(0, end)) + "\n";
  if (write(a.fd, reply.data(), reply.size()) < 0) {
    // the asker is gone; nothing to tell
  }
  close(a.fd);
  a.fd = -1;
}

int Open_Control() {
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strncpy(a.sun_path, CONTROL_PATH, sizeof a.sun_path - 1);
  unlink(CONTROL_PATH);
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || listen(s, 4) < 0)
    Die(CONTROL_PATH, strerror(errno));
  return s;
}

int Run(const char* path) {
  std::string error;
  if (!Sim_Scenario_Load(path, &scenario, &error)) Die("scenario", error);
  start_ns = Now_Ns();
  request_log = fopen(LOG_PATH, "w");
  if (!request_log) Die(LOG_PATH, strerror(errno));
  // Before the ports and the control socket appear: whoever sees them may
  // end the simulator at once, and it must still clean up after itself.
  struct sigaction sa{};
  sa.sa_handler = On_Signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  for (int l = 0; l < SIM_LINES; l++) Open_Line(l);
  int listener = Open_Control();
  printf("unitsim: ready\n");
  fflush(stdout);

  pollfd fds[SIM_LINES + 1 + ASKERS];
  while (!quit_flag) {
    int64_t now = Now_Ns();
    int64_t next = -1;
    for (int l = 0; l < SIM_LINES; l++) {
      uint32_t now_ms = static_cast<uint32_t>((now - start_ns) / 1000000);
      Queue_Answer(l, 0, Sim_Boot_Due(&scenario.units[l], now_ms), now);
      // A boot loader that sends unasked is looked at often.
      if (scenario.units[l].boot.mode != 0 || scenario.units[l].boot.xon_at != 0)
        if (next < 0 || next > now + 20000000) next = now + 20000000;
      int64_t t = Send_Due(l, now);
      if (t >= 0 && (next < 0 || t < next)) next = t;
    }
    for (int k = 0; k < ASKERS; k++) {
      Asker& a = askers[k];
      if (a.fd >= 0 && now - a.since_ns > ASKER_NS) {
        close(a.fd);
        a.fd = -1;
      }
      if (a.fd >= 0 && (next < 0 || next > a.since_ns + ASKER_NS)) next = a.since_ns + ASKER_NS;
      fds[SIM_LINES + 1 + k] = {a.fd, POLLIN, 0};
    }
    for (int l = 0; l < SIM_LINES; l++) fds[l] = {lines[l].master, POLLIN, 0};
    fds[SIM_LINES] = {Free_Asker() ? listener : -1, POLLIN, 0};
    timespec wait{1, 0};
    if (next >= 0) {
      int64_t d = next - Now_Ns();
      if (d < 0) d = 0;
      wait = {static_cast<time_t>(d / 1000000000LL), static_cast<long>(d % 1000000000LL)};
    }
    int n = ppoll(fds, SIM_LINES + 1 + ASKERS, &wait, nullptr);
    if (n < 0) continue;
    for (int l = 0; l < SIM_LINES; l++) {
      if (fds[l].revents & POLLIN) Read_Line(l);
    }
    for (int k = 0; k < ASKERS; k++)
      if (askers[k].fd >= 0 && fds[SIM_LINES + 1 + k].revents) Serve_Control(askers[k]);
    if (fds[SIM_LINES].revents & POLLIN) Accept_Control(listener, Now_Ns());
  }
  Remove_Links();
  return 0;
}

int Set(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: unitsim set UNIT SETTING [, SETTING ...]\n");
    return 2;
  }
  std::string request;
  for (int i = 2; i < argc; i++) request += std::string(argv[i]) + (i + 1 < argc ? " " : "\n");
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strncpy(a.sun_path, CONTROL_PATH, sizeof a.sun_path - 1);
  if (s < 0 || connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    fprintf(stderr, "unitsim: not running (%s)\n", strerror(errno));
    return 1;
  }
  if (write(s, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    fprintf(stderr, "unitsim: %s\n", strerror(errno));
    return 1;
  }
  char reply[512];
  ssize_t n = read(s, reply, sizeof reply - 1);
  close(s);
  if (n <= 0) {
    fprintf(stderr, "unitsim: no reply\n");
    return 1;
  }
  reply[n] = 0;
  if (strncmp(reply, "ok", 2) == 0) return 0;
  fprintf(stderr, "unitsim: %s", reply);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "set") == 0) return Set(argc, argv);
  if (argc != 2) {
    fprintf(stderr,
            "usage: unitsim SCENARIO\n"
            "       unitsim set UNIT SETTING [, SETTING ...]\n");
    return 2;
  }
  return Run(argv[1]);
}
