// boardsim: the board simulator. Tests and people press the panel key, set the
// undervoltage input and the supply units, and read the LED, relay, buzzer,
// RS-485 and supply outputs of the system's programs.
#include "sim/boardsim/boardsim.h"
#include "sim/boardsim/boardsim_modem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include "board/board_sim_iface.h"
#include "board/board_sim_state.h"

namespace {

const char usage[] =
    "usage: boardsim start | stop\n"
    "       boardsim key press|release\n"
    "       boardsim undervoltage 0|1\n"
    "       boardsim supply 1|2 [V1 V2 V3] [present|absent|valid|invalid|ack|noack|badsum|goodsum|badhead|goodhead|nowrite|write ...]\n"
    "       boardsim modem ring\n"
    "       boardsim iface ADDR MASK | gateway ADDR\n"
    "       boardsim read [led|front|lines|relay|buzzer|rs485|panel|undervoltage|supply 1|2|modem]\n";

// Every malformed command ends here; main returns its 2 as the exit status, after the whole usage
// text on stderr.
int Usage() {
  fputs(usage, stderr);
  return 2;
}

// Null when Sim_State finds no simulator state; main then exits with 1 without running the
// command.
SimState* State() {
  SimState* s = Sim_State();
  if (!s) fprintf(stderr, "boardsim: no simulator in this board (%s)\n", SIM_STATE_PATH);
  return s;
}

// An input changed: one byte on its event FIFO makes it readable for select().
void Signal_Change(SimDevice device) {
  // O_NONBLOCK makes the open fail instead of wait when the FIFO has no reader, so with no
  // simulator holding it the change is dropped silently.
  int fd = open(sim_devices[device].path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const char change = 1;
  // EAGAIN means the FIFO is full; the bytes already in it keep it readable, so the waiting
  // program still sees a change.
  if (write(fd, &change, 1) < 0 && errno != EAGAIN) perror(sim_devices[device].path);
  close(fd);
}

// Base 0 takes "0x1" and "010" as well as decimal; trailing text, an empty string and values above
// max are refused, and a leading '-' is refused because strtoul would turn it into a large value
// or, for "-0", into 0.
bool Parse_Uint(const char* text, unsigned long max, uint32_t* value) {
  char* end = nullptr;
  errno = 0;
  unsigned long v = strtoul(text, &end, 0);
  if (errno || end == text || *end || v > max || text[0] == '-') return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

int Cmd_Key(SimState* s, int argc, char** argv) {
  if (argc != 1) return Usage();
  // Bit 0x08 of the panel word is the key; only that bit changes.
  if (!strcmp(argv[0], "press")) {
    Sim_Or(&s->panel, 0x08);
  } else if (!strcmp(argv[0], "release")) {
    Sim_And(&s->panel, ~0x08u);
  } else {
    return Usage();
  }
  // The state is written before the signal, so a program woken by select() reads the new key
  // state.
  Signal_Change(SIM_ALARM);
  return 0;
}

int Cmd_Undervoltage(SimState* s, int argc, char** argv) {
  uint32_t v;
  if (argc != 1 || !Parse_Uint(argv[0], 1, &v)) return Usage();
  Sim_Put(&s->undervoltage, v);
  Signal_Change(SIM_VCC24VLO);
  return 0;
}

int Cmd_Supply(SimState* s, int argc, char** argv) {
  uint32_t n;
  // n is 1 or 2 (0 is refused), so the index is 0 or 1; at least one more argument is required.
  if (argc < 2 || !Parse_Uint(argv[0], 2, &n) || n == 0) return Usage();
  SimSupply& su = s->supply[n - 1];
  uint32_t volts[3];
  int first_word = 1;
  // Voltages are taken only when the first argument after the unit is a number and three follow:
  // "supply 1 12 24 5 valid" starts the words at argv[4], "supply 1 valid" at argv[1], and "supply
  // 1 12" reads 12 as a word and fails.
  if (argc >= 4 && Parse_Uint(argv[1], 255, &volts[0])) {
    if (!Parse_Uint(argv[2], 255, &volts[1]) || !Parse_Uint(argv[3], 255, &volts[2])) return Usage();
    first_word = 4;
  }
  // For flags the entries set or clear one bit; for plain fields "OR 1, AND NOT 0" gives 1 and "OR
  // 0, AND NOT 1" gives 0.
  static const struct {
    const char* word;
    uint32_t SimSupply::*field;
    uint32_t set_bits;    // OR (or the value for plain fields)
    uint32_t clear_bits;  // AND NOT
  } words[] = {
      {"present", &SimSupply::present, 1, 0}, {"absent", &SimSupply::present, 0, 1},
      {"valid", &SimSupply::flags, 0x08, 0},  {"invalid", &SimSupply::flags, 0, 0x08},
      {"ack", &SimSupply::flags, 0x40, 0},    {"noack", &SimSupply::flags, 0, 0x40},
      {"badsum", &SimSupply::bad_sum, 1, 0},  {"goodsum", &SimSupply::bad_sum, 0, 1},
      {"badhead", &SimSupply::bad_head, 1, 0}, {"goodhead", &SimSupply::bad_head, 0, 1},
      {"nowrite", &SimSupply::no_write, 1, 0}, {"write", &SimSupply::no_write, 0, 1},
  };
  // Words are applied in order, so in "valid invalid" the last one wins; words before an unknown
  // word have already been applied when Usage runs.
  for (int a = first_word; a < argc; a++) {
    bool known = false;
    for (const auto& w : words) {
      if (strcmp(argv[a], w.word) != 0) continue;
      Sim_Or(&(su.*w.field), w.set_bits);
      Sim_And(&(su.*w.field), ~w.clear_bits);
      known = true;
    }
    if (!known) return Usage();
  }
  // The voltages are written after all words were accepted.
  if (first_word == 4) {
    for (int i = 0; i < 3; i++) Sim_Put(&su.raw[i], volts[i]);
  }
  return 0;
}

void Print_Supply(const SimState* s, int u) {
  const SimSupply& su = s->supply[u];
  // Four byte-sized indicators, lowest byte first: 0x04030201 prints "1 2 3 4".
  uint32_t ind = Sim_Get(&su.indicators);
  printf("%s %u %u %u flags 0x%02X indicators %u %u %u %u polls %u writes %u refused %u\n",
         Sim_Get(&su.present) ? "present" : "absent", Sim_Get(&su.raw[0]), Sim_Get(&su.raw[1]),
         Sim_Get(&su.raw[2]), Sim_Get(&su.flags), ind & 0xFF, ind >> 8 & 0xFF, ind >> 16 & 0xFF, ind >> 24,
         Sim_Get(&su.polls), Sim_Get(&su.writes), Sim_Get(&su.refused));
}

void Print_Output(const SimState* s, const char* what) {
  static const char* const modes[] = {"off", "once", "repeat"};
  uint32_t leds = Sim_Get(&s->leds);
  if (!strcmp(what, "led")) {
    printf("0x%04X\n", leds);
  } else if (!strcmp(what, "front")) {
    // The front LEDs are bits 8 and 9, the line LEDs the low byte.
    printf("0x%03X\n", leds & 0x300);
  } else if (!strcmp(what, "lines")) {
    printf("0x%02X\n", leds & 0xFF);
  } else if (!strcmp(what, "relay")) {
    uint32_t r = Sim_Get(&s->relay);
    // Relay 0 prints "off", 4 prints "on", any other value is shown raw.
    if (r == 4 || r == 0) {
      printf("%s\n", r ? "on" : "off");
    } else {
      printf("%u\n", r);
    }
  } else if (!strcmp(what, "buzzer")) {
    uint32_t mode = Sim_Get(&s->buzzer_mode);
    // A mode above 2 prints "?" instead of indexing past the table.
    printf("tone %u length %u mode %s sounds %u\n", Sim_Get(&s->buzzer_tone), Sim_Get(&s->buzzer_length),
           mode < 3 ? modes[mode] : "?", Sim_Get(&s->buzzer_sounds));
  } else if (!strcmp(what, "rs485")) {
    printf("0x%04X\n", Sim_Get(&s->rs485));
  } else if (!strcmp(what, "panel")) {
    printf("0x%02X\n", Sim_Get(&s->panel));
  } else if (!strcmp(what, "undervoltage")) {
    printf("%u\n", Sim_Get(&s->undervoltage));
  }
}

int Cmd_Read(SimState* s, int argc, char** argv) {
  static const char* const outputs[] = {"led", "front", "lines", "relay", "buzzer", "rs485", "panel", "undervoltage"};
  // Without a name every output is printed, each after its name, then both supplies.
  if (argc == 0) {
    for (const char* o : outputs) {
      printf("%s ", o);
      Print_Output(s, o);
    }
    for (int u = 0; u < 2; u++) {
      printf("supply %d ", u + 1);
      Print_Supply(s, u);
    }
    return 0;
  }
  // "supply" is checked before the single-argument rule because it takes a unit number.
  if (!strcmp(argv[0], "supply")) {
    uint32_t n;
    if (argc != 2 || !Parse_Uint(argv[1], 2, &n) || n == 0) return Usage();
    Print_Supply(s, static_cast<int>(n - 1));
    return 0;
  }
  if (argc != 1) return Usage();
  // The modem log does not use the state, but main has already required it.
  if (!strcmp(argv[0], "modem")) return Modem_Print_Log();
  for (const char* o : outputs) {
    if (!strcmp(argv[0], o)) {
      Print_Output(s, o);
      return 0;
    }
  }
  return Usage();
}

// eth0 as ifconfig and route leave it: dotted quads only, "" clears.
bool Take_Address(const char* text, char* out) {
  unsigned char bytes[4];
  // An empty text passes and is stored as is, clearing the address; anything else must be a dotted
  // IPv4 quad for inet_pton.
  if (text[0] && inet_pton(AF_INET, text, bytes) != 1) return false;
  snprintf(out, SIM_ADDRESS_ROOM, "%s", text);
  return true;
}

int Cmd_Iface(SimState*, int argc, char** argv) {
  SimIface iface;
  // The current settings are read first, so only address and netmask change and the gateway is
  // kept; a failed write gives exit status 1.
  if (argc != 2 || Sim_Iface_Read(&iface) != 0) return Usage();
  if (!Take_Address(argv[0], iface.address) || !Take_Address(argv[1], iface.netmask)) return Usage();
  return Sim_Iface_Write(iface) == 0 ? 0 : 1;
}

int Cmd_Gateway(SimState*, int argc, char** argv) {
  SimIface iface;
  if (argc != 1 || Sim_Iface_Read(&iface) != 0 || !Take_Address(argv[0], iface.gateway)) return Usage();
  return Sim_Iface_Write(iface) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* cmd = argv[1];
  // start, stop and modem run before the state lookup: start creates the state, and the other two
  // work through files and the modem FIFO.
  if (!strcmp(cmd, "start")) return Sim_Start();
  if (!strcmp(cmd, "stop")) return Sim_Stop();
  if (!strcmp(cmd, "modem")) return Modem_Command(argc - 2, argv + 2);
  static const struct {
    const char* name;
    int (*run)(SimState*, int, char**);
  } commands[] = {
      {"key", Cmd_Key}, {"undervoltage", Cmd_Undervoltage}, {"supply", Cmd_Supply}, {"read", Cmd_Read},
      {"iface", Cmd_Iface}, {"gateway", Cmd_Gateway},
  };
  for (const auto& c : commands) {
    if (strcmp(cmd, c.name) != 0) continue;
    SimState* s = State();
    if (!s) return 1;
    return c.run(s, argc - 2, argv + 2);
  }
  return Usage();
}
