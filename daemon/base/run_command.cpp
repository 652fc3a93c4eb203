/*
 * Starts outside programs with fork and execv, never through a shell except in Run_Fixed_Command.
 * Queue_Program copies a program's words into a lane's ring of steps, and each lane runs one step
 * at a time. Reap_Children, called on later passes, collects exited children, ends the lane's
 * running step, calls its follow-up with the exit status and starts the next step.
 * Run_Program_Output instead waits for its own child, reading the child's standard output under a
 * time limit.
 */
#include "daemon/base/run_command.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int CHAIN_WORDS = 32;
constexpr size_t CHAIN_BYTES = 1024;
// Up to 32 words in 1024 bytes, NULs included, and up to 8 queued steps per lane.
constexpr uint8_t LANE_STEPS = 8;

struct ChainStep {
  char bytes[CHAIN_BYTES];  // the words, each NUL-ended, one after the other
  uint16_t offset[CHAIN_WORDS];
  uint8_t words;
  ChainFollowUp follow_up;
};

struct Lane {
  ChainStep step[LANE_STEPS];  // a ring: head is the running or next step
  uint8_t head;
  uint8_t count;
  pid_t running;  // 0 while no step runs
};

Lane lanes[LANE_COUNT];
// Children of Run_Program not yet collected; while none are, a pass makes no
// wait call. A child waited for elsewhere is found out by ECHILD.
uint32_t children_out;

void Pop_Step(Lane& lane) {
  explicit_bzero(&lane.step[lane.head], sizeof lane.step[lane.head]);
  // The slot is zeroed and the head moves on round the ring: head 7 becomes 0.
  lane.head = static_cast<uint8_t>((lane.head + 1) % LANE_STEPS);
  lane.count--;
  lane.running = 0;
}

// Starts the head step when nothing runs; a step that cannot start ends at
// once with status -1.
void Start_Head(Lane& lane) {
  // A step whose fork fails is popped with status -1 and the next one is tried, so the loop ends
  // with a step running or with the lane empty.
  while (lane.running == 0 && lane.count > 0) {
    ChainStep& step = lane.step[lane.head];
    const char* argv[CHAIN_WORDS + 1];
    for (uint8_t w = 0; w < step.words; w++) argv[w] = step.bytes + step.offset[w];
    argv[step.words] = nullptr;
    pid_t pid = Run_Program(argv);
    // The child has its own copy; a password among the words goes now.
    explicit_bzero(step.bytes, sizeof step.bytes);
    if (pid > 0) {
      lane.running = pid;
      return;
    }
    // The follow-up is copied out first because Pop_Step zeroes the slot.
    ChainFollowUp follow_up = step.follow_up;
    Pop_Step(lane);
    if (follow_up) follow_up(-1);
  }
}

void Step_Ended(Lane& lane, int status) {
  ChainFollowUp follow_up = lane.step[lane.head].follow_up;
  Pop_Step(lane);
  // The follow-up runs before the next start, so steps it queues join the ring behind those
  // already waiting.
  if (follow_up) follow_up(status);
  Start_Head(lane);
}

// A child ended by a signal reports -1, as a step that could not start does.
int Exit_Status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

bool Same_Words(const ChainStep& step, const char* const argv[]) {
  uint8_t w = 0;
  for (; argv[w]; w++)
    if (w >= step.words || strcmp(step.bytes + step.offset[w], argv[w]) != 0) return false;
  return w == step.words;
}

// Monotonic time, so a change of the wall clock does not move a deadline.
int64_t Now_Ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

pid_t Run_Program(const char* const argv[]) {
  pid_t pid = fork();
  if (pid < 0) {
    printf("fork %s: %s\n\r", argv[0], strerror(errno));
    return -1;
  }
  if (pid == 0) {
    // argv[0] must be a path, because execv does no PATH search; a failed exec ends the child with
    // 127.
    execv(argv[0], const_cast<char* const*>(argv));
    // Only async-signal-safe calls between fork and exit.
    static const char failed[] = "exec failed\n\r";
    ssize_t ignored = write(STDOUT_FILENO, failed, sizeof failed - 1);
    (void)ignored;
    _exit(127);
  }
  // Counted so that Reap_Children makes no wait call while no child is out.
  children_out++;
  return pid;
}

// system runs the text through the shell and waits for it itself; it is not counted in
// children_out.
int Run_Fixed_Command(const char* command) { return system(command); }

int Is_Dotted_Quad(const char* text) {
  struct in_addr addr;
  // inet_pton with AF_INET accepts only four dotted decimal parts, so no other text reaches the
  // script's arguments.
  return inet_pton(AF_INET, text, &addr) == 1;
}

int Run_Ping_Script(const char* address, ChainFollowUp follow_up) {
  if (!Is_Dotted_Quad(address)) {
    printf("ping.sh: '%.15s' is no IP address, skipped\n\r", address);
    return -1;
  }
  const char* const argv[] = {"./ping.sh", address, nullptr};
  return Queue_Program(LANE_MAINT, argv, follow_up);
}

ssize_t Run_Program_Output(const char* const argv[], char* out, size_t room, int timeout_ms) {
  if (room == 0) return -1;
  out[0] = '\0';
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    printf("pipe %s: %s\n", argv[0], strerror(errno));
    return -1;
  }
  pid_t pid = fork();
  if (pid < 0) {
    printf("fork %s: %s\n", argv[0], strerror(errno));
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    // dup2 does not carry O_CLOEXEC to the new descriptor 1, so the child keeps its output while
    // both pipe ends close at exec.
    dup2(fds[1], STDOUT_FILENO);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  // The parent closes its write end so that read sees end of file once the child closes its
  // output.
  close(fds[1]);
  const int64_t deadline = Now_Ms() + timeout_ms;
  size_t used = 0;
  for (;;) {
    const int64_t left = deadline - Now_Ms();
    if (left <= 0) break;
    struct pollfd p = {fds[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char discard[256];
    // Once out is full, further output is read into discard so the child never blocks on a full
    // pipe.
    char* into = used < room - 1 ? out + used : discard;
    size_t want = used < room - 1 ? room - 1 - used : sizeof discard;
    ssize_t n = read(fds[0], into, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (into == out + used) used += static_cast<size_t>(n);
  }
  close(fds[0]);
  out[used] = '\0';
  // Its output is complete; it gets the rest of the time to end.
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Now_Ms() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return static_cast<ssize_t>(used);
}

int Queue_Program(ChainLane lane_id, const char* const argv[], ChainFollowUp follow_up) {
  Lane& lane = lanes[lane_id];
  if (lane.count >= LANE_STEPS) {
    printf("%s: queue full, skipped\n", argv[0]);
    return -1;
  }
  // The next free slot follows the queued ones: with head 6 and 3 steps queued, it is slot 1.
  ChainStep& step = lane.step[(lane.head + lane.count) % LANE_STEPS];
  size_t used = 0;
  uint8_t w = 0;
  for (; argv[w]; w++) {
    const size_t len = strlen(argv[w]) + 1;
    // With too many words or bytes, the slot is zeroed and nothing is queued.
    if (w >= CHAIN_WORDS || used + len > sizeof step.bytes) {
      explicit_bzero(&step, sizeof step);
      printf("%s: argument list too long, skipped\n", argv[0]);
      return -1;
    }
    memcpy(step.bytes + used, argv[w], len);
    step.offset[w] = static_cast<uint16_t>(used);
    used += len;
  }
  step.words = w;
  step.follow_up = follow_up;
  lane.count++;
  // A lane with nothing running starts the new step at once.
  Start_Head(lane);
  return 0;
}

int Lane_Idle(ChainLane lane) { return lanes[lane].count == 0; }

int Lane_Waiting(ChainLane lane_id, const char* const argv[]) {
  const Lane& lane = lanes[lane_id];
  // A running step sits at the head and is skipped, so only steps still waiting are matched.
  for (uint8_t i = lane.running ? 1 : 0; i < lane.count; i++)
    if (Same_Words(lane.step[(lane.head + i) % LANE_STEPS], argv)) return 1;
  return 0;
}

void Reap_Children() {
  int status;
  pid_t pid;
  // waitpid returns 0 while no child has exited; ECHILD means none are left, so the count goes to
  // 0.
  while (children_out > 0 && (pid = waitpid(-1, &status, WNOHANG)) != 0) {
    if (pid < 0) {
      if (errno == ECHILD) children_out = 0;
      break;
    }
    children_out--;
    // A child from Run_Program that belongs to no lane is only counted off.
    for (Lane& lane : lanes)
      if (lane.running == pid) Step_Ended(lane, Exit_Status(status));
  }
}
