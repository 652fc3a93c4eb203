// Board build: the real driver requests.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <net/if.h>
#include <net/route.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board/board.h"
#include "board/board_requests.h"

// The build stops if the request number in board_requests.h differs from the kernel header's
// I2C_RDWR.
static_assert(I2C_REQ_RDWR == I2C_RDWR);

// The panel drivers take their int argument by value.
int Board_Led_Bits_On(int fd, int bits) { return ioctl(fd, LED_REQ_BITS_ON, bits); }
int Board_Led_Bits_Off(int fd, int bits) { return ioctl(fd, LED_REQ_BITS_OFF, bits); }
int Board_Buzzer_Tone(int fd, int tone) { return ioctl(fd, BUZZER_REQ_TONE, tone); }
int Board_Buzzer_Length(int fd, int length) { return ioctl(fd, BUZZER_REQ_LENGTH, length); }
int Board_Buzzer_Off(int fd) { return ioctl(fd, BUZZER_REQ_OFF); }
int Board_Buzzer_Once(int fd) { return ioctl(fd, BUZZER_REQ_ONCE); }
int Board_Buzzer_Repeat(int fd) { return ioctl(fd, BUZZER_REQ_REPEAT); }

// Each of these moves exactly one byte and returns the count from read or write: 1 on success.
ssize_t Board_Relay_Write(int fd, uint8_t value) { return write(fd, &value, 1); }
ssize_t Board_Panel_Read(int fd, uint8_t* value) { return read(fd, value, 1); }
ssize_t Board_Undervoltage_Read(int fd, uint8_t* value) { return read(fd, value, 1); }

int Board_I2c_Write_Read(int fd, uint16_t addr, const uint8_t* out, uint16_t out_len, uint8_t* in,
                         uint16_t in_len) {
  // The read message is always filled in, but the count of 1 below leaves it out when in_len is 0.
  // The const_cast is needed because i2c_msg's buffer is not const.
  struct i2c_msg msgs[2] = {
      {addr, 0, out_len, const_cast<uint8_t*>(out)},
      {addr, I2C_M_RD, in_len, in},
  };
  struct i2c_rdwr_ioctl_data data = {msgs, static_cast<uint32_t>(in_len > 0 ? 2 : 1)};
  // Any failure becomes -1 and keeps the ioctl's errno, and success is always 0.
  return ioctl(fd, I2C_REQ_RDWR, &data) < 0 ? -1 : 0;
}

// The switch word goes as two raw bytes in host byte order.
ssize_t Board_Rs485_Read(int fd, uint16_t* word) { return read(fd, word, sizeof *word); }
ssize_t Board_Rs485_Write(int fd, uint16_t word) { return write(fd, &word, sizeof word); }

namespace {

// One address request on eth0 into its dotted text; errno of the request.
int Interface_Request(int sock, unsigned long request, char* text) {
  // Zeroed so that the name stays terminated and unused fields are 0.
  struct ifreq ifr = {};
  snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "eth0");
  if (ioctl(sock, request, &ifr) < 0) return -1;
  // Both the address request and the netmask request leave an IPv4 address at this place in the
  // union.
  const auto* in = reinterpret_cast<const struct sockaddr_in*>(&ifr.ifr_addr);
  return inet_ntop(AF_INET, &in->sin_addr, text, INET_ADDRSTRLEN) ? 0 : -1;
}

// The default route's gateway on eth0 from the kernel's route table.
void Default_Gateway(char* text) {
  // The text stays empty when the file cannot be opened or no default route is found.
  text[0] = '\0';
  FILE* f = fopen("/proc/net/route", "r");
  if (!f) return;
  char line[256];
  while (fgets(line, sizeof line, f)) {
    char iface[IFNAMSIZ + 1];
    unsigned long destination, gateway, flags;
    // The heading line does not give four fields and is skipped, and %16s fits iface's IFNAMSIZ +
    // 1 bytes.
    if (sscanf(line, "%16s %lx %lx %lx", iface, &destination, &gateway, &flags) != 4) continue;
    // Only an eth0 route with destination 0 and the gateway flag is the default route, and the
    // first one found is used.
    if (strcmp(iface, "eth0") != 0 || destination != 0 || !(flags & RTF_GATEWAY)) continue;
    struct in_addr addr;
    // The hex value is the address in network byte order as stored in memory, so it goes into
    // s_addr unchanged.
    addr.s_addr = static_cast<in_addr_t>(gateway);
    inet_ntop(AF_INET, &addr, text, INET_ADDRSTRLEN);
    break;
  }
  fclose(f);
}

}  // namespace

int Board_Interface_Address(char* address, char* netmask, char* gateway) {
  int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return -1;
  int result = Interface_Request(sock, SIOCGIFADDR, address);
  // The netmask is asked for only when the address request succeeded.
  if (result == 0) result = Interface_Request(sock, SIOCGIFNETMASK, netmask);
  // errno is kept across close so the caller sees the errno of the request that failed.
  int saved = errno;
  close(sock);
  errno = saved;
  // Without a default route the gateway is "" and the result is still 0.
  if (result == 0) Default_Gateway(gateway);
  return result;
}
