// Host build: the drivers' side of the board simulator (sim/boardsim). The
// simulator makes the device files and the shared state; a request here checks
// that the descriptor is the simulator's device and changes the state, as the
// driver would change the hardware.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/board.h"
#include "board/board_sim_iface.h"
#include "board/board_sim_state.h"

namespace {

// The state when fd is the simulator's device; else null with errno as a
// driver would leave it (EBADF, ENOTTY for another file, ENODEV without it).
SimState* Device_State(int fd, SimDevice device) {
  struct stat st;
  if (fstat(fd, &st) < 0) return nullptr;
  SimState* s = Sim_State();
  if (!s) {
    errno = ENODEV;
    return nullptr;
  }
  if (st.st_ino != s->device_ino[device] || st.st_dev != s->device_dev[device]) {
    errno = ENOTTY;
    return nullptr;
  }
  return s;
}

// Takes the change bytes that made an event FIFO readable; never waits.
void Drain_Events(int fd) {
  int pending = 0;
  uint8_t buf[64];
  while (ioctl(fd, FIONREAD, &pending) == 0 && pending > 0) {
    size_t n = static_cast<size_t>(pending) < sizeof buf ? static_cast<size_t>(pending) : sizeof buf;
    if (read(fd, buf, n) <= 0) break;
  }
}

ssize_t Read_Input(int fd, SimDevice device, uint32_t SimState::*field, uint8_t* value) {
  SimState* s = Device_State(fd, device);
  if (!s) return -1;
  Drain_Events(fd);
  *value = static_cast<uint8_t>(Sim_Get(&(s->*field)));
  return 1;
}

int Buzzer(int fd, uint32_t SimState::*field, uint32_t value) {
  SimState* s = Device_State(fd, SIM_BUZZER);
  if (!s) return -1;
  Sim_Put(&(s->*field), value);
  return 0;
}

uint8_t Sum(const uint8_t* bytes, int n) {
  uint8_t sum = 0;
  for (int i = 0; i < n; i++) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

int Io_Error() {
  errno = EIO;
  return -1;
}

// One line of the supply log; a board without /board/log keeps none.
void Log_Supply(int u, const char* what, const uint8_t* bytes, int count, const char* notes) {
  static FILE* log = fopen(SIM_SUPPLY_LOG_PATH, "ae");
  if (!log) return;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  fprintf(log, "%lld.%06ld %d %s", static_cast<long long>(ts.tv_sec), ts.tv_nsec / 1000, u + 1, what);
  for (int i = 0; i < count; i++) fprintf(log, " %u", bytes[i]);
  fprintf(log, "%s\n", notes);
  // Flushed at once: a child of the program must not inherit the line.
  fflush(log);
}

}  // namespace

int Board_Led_Bits_On(int fd, int bits) {
  SimState* s = Device_State(fd, SIM_DUALLED);
  if (!s) return -1;
  Sim_Or(&s->leds, static_cast<uint32_t>(bits));
  Sim_Add(&s->led_requests, 1);
  return 0;
}

int Board_Led_Bits_Off(int fd, int bits) {
  SimState* s = Device_State(fd, SIM_DUALLED);
  if (!s) return -1;
  Sim_And(&s->leds, ~static_cast<uint32_t>(bits));
  Sim_Add(&s->led_requests, 1);
  return 0;
}

int Board_Buzzer_Tone(int fd, int tone) { return Buzzer(fd, &SimState::buzzer_tone, static_cast<uint32_t>(tone)); }
int Board_Buzzer_Length(int fd, int length) {
  return Buzzer(fd, &SimState::buzzer_length, static_cast<uint32_t>(length));
}
int Board_Buzzer_Off(int fd) { return Buzzer(fd, &SimState::buzzer_mode, SIM_BUZZER_OFF); }
int Board_Buzzer_Repeat(int fd) { return Buzzer(fd, &SimState::buzzer_mode, SIM_BUZZER_REPEAT); }

int Board_Buzzer_Once(int fd) {
  SimState* s = Device_State(fd, SIM_BUZZER);
  if (!s) return -1;
  Sim_Put(&s->buzzer_mode, SIM_BUZZER_ONCE);
  Sim_Add(&s->buzzer_sounds, 1);
  return 0;
}

ssize_t Board_Relay_Write(int fd, uint8_t value) {
  SimState* s = Device_State(fd, SIM_ALARM);
  if (!s) return -1;
  Sim_Put(&s->relay, value);
  Sim_Add(&s->relay_writes, 1);
  return 1;
}

ssize_t Board_Panel_Read(int fd, uint8_t* value) { return Read_Input(fd, SIM_ALARM, &SimState::panel, value); }

ssize_t Board_Undervoltage_Read(int fd, uint8_t* value) {
  return Read_Input(fd, SIM_VCC24VLO, &SimState::undervoltage, value);
}

// The supply units: "U" then a 6-byte read gives "A", three raw voltages,
// flags and the sum; an 8-byte "S" frame with address x 2 and a correct sum
// sets the four indicator bytes. Anything else is not acknowledged.
int Board_I2c_Write_Read(int fd, uint16_t addr, const uint8_t* out, uint16_t out_len, uint8_t* in,
                         uint16_t in_len) {
  SimState* s = Device_State(fd, SIM_I2C);
  if (!s) return -1;
  int u = addr == SIM_SUPPLY_ADDR[0] ? 0 : addr == SIM_SUPPLY_ADDR[1] ? 1 : -1;
  if (u < 0 || !Sim_Get(&s->supply[u].present)) {
    errno = ENXIO;
    return -1;
  }
  SimSupply& su = s->supply[u];
  if (out_len == 1 && out[0] == 'U' && in_len == 6) {
    in[0] = Sim_Get(&su.bad_head) ? 'E' : 'A';
    for (int i = 0; i < 3; i++) in[1 + i] = static_cast<uint8_t>(Sim_Get(&su.raw[i]));
    in[4] = static_cast<uint8_t>(Sim_Get(&su.flags));
    const bool bad_sum = Sim_Get(&su.bad_sum) != 0;
    in[5] = static_cast<uint8_t>(Sum(in, 5) + (bad_sum ? 1 : 0));
    Sim_Add(&su.polls, 1);
    char notes[24];
    snprintf(notes, sizeof notes, "%s%s", bad_sum ? " badsum" : "", in[0] == 'A' ? "" : " badhead");
    Log_Supply(u, "read", in + 1, 3, notes);
    return 0;
  }
  if (out_len == 8 && out[0] == 'S' && in_len == 0) {
    if (out[6] != static_cast<uint8_t>(addr * 2) || out[7] != Sum(out, 7)) return Io_Error();
    if (Sim_Get(&su.no_write)) {
      Sim_Add(&su.refused, 1);
      Log_Supply(u, "write", out + 1, 4, " refused");
      return Io_Error();
    }
    uint32_t word;
    memcpy(&word, out + 1, 4);
    Sim_Put(&su.indicators, word);
    Sim_Add(&su.writes, 1);
    Log_Supply(u, "write", out + 1, 4, "");
    return 0;
  }
  return Io_Error();
}

ssize_t Board_Rs485_Read(int fd, uint16_t* word) {
  SimState* s = Device_State(fd, SIM_RS485);
  if (!s) return -1;
  *word = static_cast<uint16_t>(Sim_Get(&s->rs485));
  return sizeof *word;
}

ssize_t Board_Rs485_Write(int fd, uint16_t word) {
  SimState* s = Device_State(fd, SIM_RS485);
  if (!s) return -1;
  Sim_Xor(&s->rs485, word & 0x0F00u);
  return sizeof word;
}

int Board_Interface_Address(char* address, char* netmask, char* gateway) {
  SimIface iface;
  if (Sim_Iface_Read(&iface) != 0) return -1;
  if (!iface.address[0]) {
    errno = EADDRNOTAVAIL;
    return -1;
  }
  memcpy(address, iface.address, SIM_ADDRESS_ROOM);
  memcpy(netmask, iface.netmask, SIM_ADDRESS_ROOM);
  memcpy(gateway, iface.gateway, SIM_ADDRESS_ROOM);
  return 0;
}
