// The simulator's background process: it owns the state file and the devices,
// holds the event FIFOs open (so a program's open never waits and a change is
// never lost), and keeps what programs send to syslog in /board/log/syslog.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "sim/boardsim/boardsim.h"
#include "board/board_sim_state.h"
#include "sim/boardsim/boardsim_modem.h"

namespace {

int Fail(const char* what) {
  fprintf(stderr, "boardsim: %s: %s\n", what, strerror(errno));
  return -1;
}

int Make_State() {
  mkdir("/board", 0755);
  mkdir(SIM_DIR, 0755);
  mkdir("/board/log", 0755);
  int fd = open(SIM_STATE_PATH, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(SIM_STATE_PATH);
  if (ftruncate(fd, sizeof(SimState)) < 0) return Fail(SIM_STATE_PATH);
  void* map = mmap(nullptr, sizeof(SimState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return Fail(SIM_STATE_PATH);
  auto* s = static_cast<SimState*>(map);
  Sim_State_Fresh(s);
  for (int d = 0; d < SIM_DEVICE_COUNT; d++) {
    const char* path = sim_devices[d].path;
    unlink(path);
    if (sim_devices[d].event_fifo) {
      if (mkfifo(path, 0666) < 0) return Fail(path);
      // Held for the life of the board: the FIFO always has a reader and a writer.
      if (open(path, O_RDWR | O_NONBLOCK) < 0) return Fail(path);
    } else {
      int dfd = open(path, O_RDWR | O_CREAT | O_EXCL, 0666);
      if (dfd < 0) return Fail(path);
      close(dfd);
    }
    chmod(path, 0666);
    struct stat st;
    if (stat(path, &st) < 0) return Fail(path);
    s->device_dev[d] = st.st_dev;
    s->device_ino[d] = st.st_ino;
  }
  Sim_Put(&s->magic, SIM_MAGIC);
  return 0;
}

int Make_Log_Socket() {
  int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return Fail("socket");
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, SIM_LOG_SOCKET, sizeof addr.sun_path - 1);
  unlink(SIM_LOG_SOCKET);
  if (bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) return Fail(SIM_LOG_SOCKET);
  chmod(SIM_LOG_SOCKET, 0666);
  return sock;
}

// One line per message as received (priority, stamp, ident, text).
[[noreturn]] void Serve_Syslog(int sock, int out) {
  char buf[2048 + 1];
  for (;;) {
    ssize_t n = recv(sock, buf, sizeof buf - 1, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\0')) n--;
    buf[n++] = '\n';
    if (out >= 0 && write(out, buf, static_cast<size_t>(n)) < 0) _exit(1);
  }
}

// The pid of a running simulator of this board, else 0.
int Running_Pid() {
  FILE* f = fopen(SIM_PID_PATH, "r");
  if (!f) return 0;
  int pid = 0;
  if (fscanf(f, "%d", &pid) != 1) pid = 0;
  fclose(f);
  return pid > 1 && kill(pid, 0) == 0 ? pid : 0;
}

}  // namespace

int Sim_Start() {
  if (Running_Pid()) {
    fprintf(stderr, "boardsim: already running in this board\n");
    return 1;
  }
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) < 0) return Fail("pipe"), 1;
  pid_t pid = fork();
  if (pid < 0) return Fail("fork"), 1;
  if (pid > 0) {
    close(ready[1]);
    char ok = 0;
    ssize_t n = read(ready[0], &ok, 1);
    if (n == 1 && ok == 'y') return 0;
    waitpid(pid, nullptr, 0);
    return 1;
  }
  close(ready[0]);
  // Its own session: a ^C at the board's shell is not for the hardware.
  setsid();
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  if (Make_State() < 0) _exit(1);
  int sock = Make_Log_Socket();
  if (sock < 0) _exit(1);
  FILE* pid_file = fopen(SIM_PID_PATH, "w");
  if (!pid_file) {
    Fail(SIM_PID_PATH);
    _exit(1);
  }
  fprintf(pid_file, "%d\n", getpid());
  fclose(pid_file);
  int devnull = open("/dev/null", O_RDWR);
  int log = open("/board/log/boardsim.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(devnull, 0);
  dup2(log >= 0 ? log : devnull, 1);
  dup2(log >= 0 ? log : devnull, 2);
  if (Modem_Start() < 0) _exit(1);
  // The log file is there once start returns: a test empties it first thing.
  int syslog_out = open(SIM_SYSLOG_PATH, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (write(ready[1], "y", 1) != 1) _exit(1);
  close(ready[1]);
  Serve_Syslog(sock, syslog_out);
}

int Sim_Stop() {
  int pid = Running_Pid();
  if (!pid || kill(pid, SIGTERM) < 0) return 0;
  // Not our child (start returned long ago): wait until it is gone.
  for (int i = 0; i < 200 && kill(pid, 0) == 0; i++) {
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  // Without the simulator a program's open must fail, not wait for a writer
  // of an input FIFO that nobody holds any more.
  for (const SimDeviceInfo& d : sim_devices) unlink(d.path);
  unlink(SIM_LOG_SOCKET);
  Modem_Remove();
  unlink(SIM_PID_PATH);
  return 0;
}
