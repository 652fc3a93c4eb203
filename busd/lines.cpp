/*
 * Opens each serial line non-blocking and switches it to raw mode. The settings found are kept, so
 * Lines_Close can put them back before closing.
 */
#include "busd/lines.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "busd/bus_line.h"

static struct termios saved_termios[LINE_COUNT];
static struct termios work_termios[LINE_COUNT];

int Line_Set_Raw(int l) {
  int fd = Unitbus[l].fd;
  tcgetattr(fd, &saved_termios[l]);
  struct termios& t = work_termios[l];
  memset(&t, 0, sizeof t);
  cfmakeraw(&t);
  t.c_iflag = IGNPAR;
  t.c_oflag = 0;
  t.c_cflag = B19200 | CS8 | CREAD | CLOCAL;
  cfsetispeed(&t, B19200);
  cfsetospeed(&t, B19200);
  // Because O_NONBLOCK is set at open, read returns at once when nothing waits, whatever VMIN
  // says.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcflush(fd, TCIFLUSH);
  tcflush(fd, TCOFLUSH);
  return tcsetattr(fd, TCSANOW, &t) == 0 ? 0 : -1;
}

int Line_Open(int l) {
  Unitbus[l].fd = -1;
  Bus_Line_Init(l);
  char path[32];
  snprintf(path, sizeof path, "/dev/ttyS%.1u", tty_port[l]);
  // No controlling terminal: a line that hangs up must not end the daemon.
  Unitbus[l].fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY);
  // A line whose open fails keeps fd -1, which Lines_Close skips. A line whose raw setup fails
  // stays open and is restored there.
  if (Unitbus[l].fd < 0) {
    printf("Error in 'open' [ttyS%.1u]\n", tty_port[l]);
    return 0;
  }
  if (Line_Set_Raw(l) != 0) {
    printf("Error in 'raw' [ttyS%.1u]\n", tty_port[l]);
    return 0;
  }
  return 1;
}

void Lines_Close() {
  for (int l = 0; l < LINE_COUNT; l++) {
    if (Unitbus[l].fd < 0) continue;
    tcsetattr(Unitbus[l].fd, TCSANOW, &saved_termios[l]);
    close(Unitbus[l].fd);
    Unitbus[l].fd = -1;
  }
}
