// The front panel devices: opened once at start-up, inputs polled and outputs
// driven once per main-loop pass. LED, relay and buzzer are written only when
// their summary changes, so the last written state stays in force.
#include "daemon/monitor/panel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <sys/select.h>
#include <unistd.h>

#include "board/board.h"
#include "daemon/base/time_base.h"
#include "daemon/monitor/snmp_traps.h"
#include "daemon/units/panel_requests.h"

uint8_t led_mode;
uint8_t relay_state;
uint8_t buzzer_mode;
uint8_t panel_key;

namespace {

constexpr int LED_COLOUR_A = 0x100;
constexpr int LED_COLOUR_B = 0x200;
constexpr int LED_BOTH = 0x300;
constexpr uint32_t PERIOD_MS = 800;
constexpr uint32_t CYCLE_STEP_MS = 266;
constexpr uint8_t RELAY_ON = 4;
constexpr uint8_t RELAY_OFF = 0;
constexpr uint8_t PANEL_KEY_BIT = 0x08;

int alarm_fd = -1;
int buzzer_fd = -1;
int led_fd = -1;
int vcc_fd = -1;
// The key was read since the open.
bool key_read;

uint8_t last_undervoltage;
uint32_t period_stamp;
uint8_t last_led_mode;
uint8_t last_relay_state;
uint8_t last_buzzer_mode;
int cycle_colour;        // colour the mode-7 cycle shows now, 0 before its first step
uint8_t tone_borrowed;   // a beep left its tone and length in the buzzer

// LED settings of the steady modes; any other mode switches both colours off.
struct LedModeColour {
  uint8_t mode;
  int colour;
};
constexpr LedModeColour led_mode_colours[] = {{1, LED_COLOUR_B}, {2, LED_BOTH}, {3, LED_COLOUR_A}};

// Buzzer modes: tone, length and whether the driver repeats the sound. Mode 1
// sounds once at every period start instead.
struct BuzzerSetting {
  uint8_t mode;
  int tone;
  int length;
  bool repeat;
};
constexpr BuzzerSetting buzzer_settings[] = {{1, 2000, 80, false}, {2, 4000, 500, true}, {3, 4000, 100, true}};

void Open_Device(const char* path, int flags, const char* what, int* fd) {
  *fd = open(path, flags | O_CLOEXEC);
  if (*fd < 0) {
    perror(what);
    exit(1);
  }
}

// select() on one input for at most 500 us; the pass's only waits.
bool Input_Changed(int fd) {
  if (fd < 0 || fd >= FD_SETSIZE) {
    errno = EBADF;
    perror("select");
    exit(1);
  }
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval wait = {0, 500};
    int n = select(fd + 1, &readable, nullptr, nullptr, &wait);
    if (n >= 0) return n > 0;
    if (errno != EINTR) {
      perror("select");
      exit(1);
    }
  }
}

void Beep(int tone, int length) {
  Board_Buzzer_Tone(buzzer_fd, tone);
  Board_Buzzer_Length(buzzer_fd, length);
  Board_Buzzer_Once(buzzer_fd);
  tone_borrowed = 1;
}

void Set_Buzzer(const BuzzerSetting& s) {
  Board_Buzzer_Tone(buzzer_fd, s.tone);
  Board_Buzzer_Length(buzzer_fd, s.length);
  tone_borrowed = 0;
}

const BuzzerSetting* Buzzer_Setting(uint8_t mode) {
  for (const BuzzerSetting& s : buzzer_settings) {
    if (s.mode == mode) return &s;
  }
  return nullptr;
}

void Drive_Led(bool mode_changed) {
  if (mode_changed) {
    cycle_colour = 0;
    int colour = 0;
    for (const LedModeColour& m : led_mode_colours) {
      if (m.mode == led_mode) colour = m.colour;
    }
    if (colour) {
      Led_On(colour);
    } else {
      Led_Off(LED_BOTH);
    }
  }
  if (led_mode != 7) return;
  // Three steps per period; the last step also covers the period's end.
  uint32_t step = (now - period_stamp) / CYCLE_STEP_MS;
  int colour = step == 0 ? LED_COLOUR_B : step == 1 ? LED_BOTH : LED_COLOUR_A;
  if (colour == cycle_colour) return;
  cycle_colour = colour;
  Led_Off(LED_BOTH);
  Led_On(colour);
}

void Drive_Buzzer(bool period_start) {
  const BuzzerSetting* s = Buzzer_Setting(buzzer_mode);
  if (buzzer_mode != last_buzzer_mode) {
    last_buzzer_mode = buzzer_mode;
    if (!s) {
      Board_Buzzer_Off(buzzer_fd);
    } else {
      Set_Buzzer(*s);
      if (s->repeat) Board_Buzzer_Repeat(buzzer_fd);
    }
  }
  if (s && !s->repeat && period_start) {
    // A key or door beep in between left its own tone in the buzzer.
    if (tone_borrowed) Set_Buzzer(*s);
    Board_Buzzer_Once(buzzer_fd);
  }
}

}  // namespace

const char* Open_Panel_Devices() {
  key_read = false;
  Open_Device("/dev/alarm", O_RDWR, "openA", &alarm_fd);
  Open_Device("/dev/buzzer", O_RDWR, "openB", &buzzer_fd);
  Open_Device("/dev/dualled", O_RDWR, "openD", &led_fd);
  Open_Device("/dev/vcc24vlo", O_RDONLY, "openV", &vcc_fd);
  uint8_t vcc = 0;
  if (Board_Undervoltage_Read(vcc_fd, &vcc) < 0) {
    perror("read error");
    exit(1);
  }
  // Reported here; only a later change to undervoltage sends the traps.
  last_undervoltage = vcc == 1;
  printf("VCC status = %s\n\r", vcc ? "undervoltage" : "OK");
  return nullptr;
}

void Close_Panel_Devices() {
  for (int* fd : {&alarm_fd, &buzzer_fd, &led_fd, &vcc_fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void Poll_Panel_Inputs() {
  // The read takes the change that made the input readable: read only then
  // (and once after the open), so no change comes between an empty wait and
  // the read and is taken unheard; the beep after the read, so a change that
  // comes while it sounds is the next pass's.
  const bool changed = Input_Changed(alarm_fd);
  if (changed || !key_read) {
    uint8_t panel = 0;
    if (Board_Panel_Read(alarm_fd, &panel) < 0) {
      perror("readA");
      exit(1);
    }
    panel_key = (panel & PANEL_KEY_BIT) ? 1 : 0;
    key_read = true;
  }
  if (changed) Key_Beep();

  if (!Input_Changed(vcc_fd)) return;
  uint8_t vcc = 0;
  if (Board_Undervoltage_Read(vcc_fd, &vcc) < 0) {
    perror("read error");
    exit(1);
  }
  const uint8_t under = vcc == 1;
  if (under && !last_undervoltage) {
    for (uint8_t receiver = 0; receiver < 4; receiver++) Send_Link_Trap(0, receiver);
    printf("VCC undervoltage detected\n\r");
  }
  last_undervoltage = under;
}

void Drive_Panel_Led() {
  bool period_start = false;
  if (now - period_stamp > PERIOD_MS) {
    period_stamp = now;
    period_start = true;
  }

  const bool led_changed = led_mode != last_led_mode;
  last_led_mode = led_mode;
  Drive_Led(led_changed);

  if (relay_state != last_relay_state) {
    last_relay_state = relay_state;
    if (Board_Relay_Write(alarm_fd, relay_state ? RELAY_ON : RELAY_OFF) < 0) {
      perror("write2");
      exit(1);
    }
  }

  Drive_Buzzer(period_start);

  if (door_open_beep) {
    door_open_beep = 0;
    Beep(512, 1000);
  }
  if (code_beep) {
    code_beep = 0;
    Beep(512, 50);
  }
}

int Led_Off(int bits) {
  if (Board_Led_Bits_Off(led_fd, bits) < 0) {
    perror("ioctl LED off");
    return 1;
  }
  return 0;
}

int Led_On(int bits) {
  int failed = Led_Off(LED_BOTH);
  if (Board_Led_Bits_On(led_fd, bits) < 0) {
    perror("ioctl LED on");
    return 1;
  }
  return failed;
}

void Key_Beep() { Beep(512, 50); }
