/*
 * Runs the bus daemon's frame. Unitbus_Main parses the debug switches, creates the semaphore,
 * starts a 20 ms SIGALRM timer and opens the lines, then sleeps in pause() and does one Run_Tick
 * per timer signal. Each tick copies the daemon's input regions from the shared segment into
 * bus_work. It then lets each line either go on with a download or poll its unit, and writes
 * bus_status and unit_values back. The signal handler only advances ms_counter and sets tick_flag,
 * and all other work runs in the main loop. A failed segment read or write leads to a re-attach
 * that republishes the client slot and images through Publish_Bus_Daemon.
 */
#include "busd/runtime.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "busd/bus_line.h"
#include "busd/download.h"
#include "busd/lines.h"
#include "busd/panel_io.h"
#include "busd/poll.h"
#include "busd/wl_config.h"
#include "common/shm.h"
#include "common/shm_copy.h"

const ProgramVersion unitbus_version = {"unitbus", "V2.93.01", 1331824779, SLOT_BUS, 1};

// Written by the SIGALRM handler and cleared by the main loop after each Run_Tick; volatile
// sig_atomic_t is the type a handler may write.
static volatile sig_atomic_t tick_flag;
// The tick loop runs while this is nonzero; it is set only once every line has opened.
static uint8_t running;
// Ticks left before the next Timetag line; reset to 2999 after each print, so there is one print
// per 3000 ticks, which is 60 s at 20 ms a tick.
static uint16_t timetag_countdown;

// strtol's long is truncated to its low 8 bits, so "300" gives 44 and text that is not a number
// gives 0.
static uint8_t Number_Byte(const char* text) { return static_cast<uint8_t>(strtol(text, nullptr, 10)); }

void Parse_Command_Line(int argc, char** argv) {
  // With no argument or too many, the defaults set by Unitbus_Main stay: debug off and every unit
  // selected.
  if (argc < 2 || argc > 4) return;
  debug_mask = Number_Byte(argv[1]);
  if (argc == 2) {
    printf("Debugausgabe mit 'unitbus xx u'\n");
    printf(" x=1  --> Datenanforderung\n");
    printf(" x=2  --> Daten senden\n");
    printf(" x=4  --> alle empf. Zeichen\n");
    printf(" x=8  --> Empfangsstring (lang)\n");
    printf(" x=16 --> Empfangsstring (kurz)\n");
    printf(" x=32 --> Systemmeldungen\n");
    printf(" x=64 --> Timeoutcounter\n");
    printf(" u=1...4  Unit\n");
    return;
  }
  long unit = strtol(argv[2], nullptr, 10);
  // Unit 3 sets 0x04; a unit outside 1..8 clears the mask, so no unit's debug output shows.
  unit_debug_mask = (unit >= 1 && unit <= 8) ? static_cast<uint8_t>(1u << (unit - 1)) : 0;
  // Only with a fourth argument and a unit inside 1..LINE_COUNT; strstr lets 'vamdebug' and
  // 'stages' both appear in one argument.
  if (argc == 4 && strstr(argv[3], "vamdebug") && unit >= 1 && unit <= LINE_COUNT) {
    printf("VAM-Debug eingeschaltet...\n");
    vam_debug[unit - 1] = 1;
  }
  if (argc == 4 && strstr(argv[3], "stages") && unit >= 1 && unit <= LINE_COUNT) stage_trace[unit - 1] = 1;
}

// Runs in signal context, so it only advances the millisecond clock by the timer period and raises
// the flag.
void On_Tick(int) {
  ms_counter = ms_counter + 20;
  tick_flag = 1;
}

void Start_Tick_Timer() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = On_Tick;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART lets system calls interrupted by the alarm resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGALRM, &sa, nullptr) != 0) exit(1);
  struct itimerval timer;
  timer.it_value.tv_sec = 0;
  timer.it_value.tv_usec = 20000;
  // The interval equals the first expiry, so alarms come every 20 ms from the start.
  timer.it_interval = timer.it_value;
  if (setitimer(ITIMER_REAL, &timer, nullptr) != 0) {
    perror("error calling setitimer()");
    exit(1);
  }
}

int Shm_Read_Config() {
  static const RegionId regions[] = {REGION_UNIT_STATUS, REGION_UNIT_CONFIG, REGION_SYSTEM_STATE, REGION_BUS_COMMAND,
                                     REGION_LIMIT_REQUESTS};
  // The count passed must match the five entries of regions.
  return Shm_Copy_In(&bus_work, nullptr, regions, 5);
}

int Shm_Write_Status() {
  // unitbus alone writes these two regions, so the whole write-back is safe.
  static const ShmCopy list[] = {{REGION_BUS_STATUS, COPY_WHOLE}, {REGION_UNIT_VALUES, COPY_WHOLE}};
  return Shm_Copy_Out(&bus_work, nullptr, list, 2);
}

namespace {

// Stores the daemon's pid and version in its client slot; called at start-up and, through
// Publish_Bus_Daemon, after a re-attach.
void Register_In_Slot() {
  shared_segment->client_slots[SLOT_BUS].pid = getpid();
  Publish_Version(unitbus_version);
}

}  // namespace

void Publish_Bus_Daemon() {
  Register_In_Slot();
  Shm_Write_Status();
}

void Timetag_Step() {
  if (debug_mask == 0) return;
  if (timetag_countdown != 0) {
    timetag_countdown--;
    return;
  }
  // The zone text is copied into a buffer one byte larger and terminated, so a text that fills the
  // whole field still ends in NUL; tzset then makes localtime_r use that zone.
  const char* tz = bus_work.system_state.tz_text;
  char text[sizeof bus_work.system_state.tz_text + 1];
  memcpy(text, tz, sizeof bus_work.system_state.tz_text);
  text[sizeof text - 1] = '\0';
  setenv("TZ", text, 1);
  tzset();
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  printf("\r\nTimetag: %.2d.%.2d.%.4d %.2d:%.2d:%.2d\n", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
         t.tm_min, t.tm_sec);
  timetag_countdown = 2999;
}

void Run_Tick() {
  // Cycles through 0..31.
  tick_count = (tick_count + 1) % 32;
  // nrv_main removes segment and semaphore when it ends, and a new one makes
  // new ones under the same keys: attach those, publish, read.
  if (Shm_Read_Config() < 0 && Shm_Reattach_If_Removed(Publish_Bus_Daemon)) Shm_Read_Config();
  for (int l = 0; l < LINE_COUNT; l++) {
    // A nonzero result from a running wireless, power-module or VAM download takes the line's
    // tick, and the unit is then not polled; only the low byte of Vam_Download's result counts.
    if (Wl_Download(l) != 0) continue;
    if (Qel_Download(l) != 0) continue;
    if ((Vam_Download(l) & 0xFF) != 0) continue;
    Bus_Poll_Unit(l);
  }
  Rs485_Switch_Update(0);
  Wl_Config_Tick();
  Timetag_Step();
  // Dropped when the segment went meanwhile: the new one gets whole images.
  if (Shm_Write_Status() < 0) Shm_Reattach_If_Removed(Publish_Bus_Daemon);
  Stage_Images_Written();
  Leds_Update();
  // Pushes out debug text of the tick that does not end in a newline.
  fflush(stdout);
}

int Unitbus_Main(int argc, char** argv) {
  // Line buffering makes debug lines appear as they are printed, also when stdout is a pipe.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  Panel_Io_Init();
  debug_mask = 0;
  unit_debug_mask = 255;
  running = 0;
  tick_flag = 0;
  Parse_Command_Line(argc, argv);
  char date[32];
  Print_Version(unitbus_version, date, sizeof date);
  shm_lock_report = 1;
  Sem_Create();
  sm_serv1();
  Start_Tick_Timer();
  unsigned opened = 0;
  // Bit l of opened comes from Line_Open(l); 0xF needs the first four lines open, and 0xB means
  // line index 2 failed.
  for (int l = 0; l < LINE_COUNT; l++) opened |= static_cast<unsigned>(Line_Open(l)) << l;
  if (opened != 0xF) {
    printf("opening 'tty' failed [%u]\n", opened);
    Lines_Close();
    // A supervisor must see that the daemon could not start.
    return 1;
  }
  running = 1;
  Register_In_Slot();
  Wl_Download_Init();
  Qel_Download_Init();
  Vam_Download_Init();
  Rs485_Switch_Update(1);
  while (running) {
    // pause() returns after any caught signal; tick_flag tells a timer tick from other signals.
    pause();
    if (!tick_flag) continue;
    Run_Tick();
    // Cleared only after the tick's work, so a tick that arrives during Run_Tick does not cause a
    // second run.
    tick_flag = 0;
  }
  Lines_Close();
  return 0;
}
