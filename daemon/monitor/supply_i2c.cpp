/*
 * Talks to the two supply units over I2C. Each request opens the device, does one write-and-read
 * through the board helper, and closes it again. A read sends one request byte and checks the
 * answer's last byte against the 8-bit sum of the five bytes before it. An indicator write builds
 * an eight-byte frame that ends in its own sum and retries until one transfer succeeds.
 */
#include "daemon/monitor/supply_i2c.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "board/board.h"

namespace {

constexpr uint16_t SUPPLY_ADDRESS[SUPPLY_COUNT] = {0x34, 0x35};
constexpr uint8_t READ_REQUEST = 'U';
constexpr uint8_t WRITE_REQUEST = 'S';
constexpr int WRITE_FRAME_SIZE = 8;

// Sum modulo 256: bytes 0xF0 and 0x20 add to 0x110, which is kept as 0x10.
uint8_t Sum(const uint8_t* bytes, int n) {
  unsigned sum = 0;
  for (int i = 0; i < n; i++) sum += bytes[i];
  return static_cast<uint8_t>(sum);
}

int Open_I2c() {
  int fd = open("/dev/i2c", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    perror("/dev/i2c open");
    printf("Open I2C?\n");
  }
  return fd;
}

}  // namespace

int Read_Supply_Frame(int u, uint8_t frame[SUPPLY_FRAME_SIZE]) {
  const int fd = Open_I2c();
  if (fd < 0) return -1;
  const uint8_t request = READ_REQUEST;
  const int done = Board_I2c_Write_Read(fd, SUPPLY_ADDRESS[u], &request, 1, frame, SUPPLY_FRAME_SIZE);
  close(fd);
  if (done != 0) return -1;
  return frame[SUPPLY_FRAME_SIZE - 1] == Sum(frame, SUPPLY_FRAME_SIZE - 1) ? 0 : -1;
}

int Write_Supply_Indicators(int u, const uint8_t indicators[SUPPLY_INDICATORS]) {
  uint8_t frame[WRITE_FRAME_SIZE] = {WRITE_REQUEST};
  for (int i = 0; i < SUPPLY_INDICATORS; i++) frame[1 + i] = indicators[i];
  frame[5] = 0;
  // The unit's address doubled: 0x34 becomes 0x68 and 0x35 becomes 0x6A.
  frame[6] = static_cast<uint8_t>(SUPPLY_ADDRESS[u] * 2);
  frame[7] = Sum(frame, WRITE_FRAME_SIZE - 1);
  const int fd = Open_I2c();
  if (fd < 0) return -1;
  int result = -1;
  // Stops at the first transfer that returns 0, and the same descriptor is reused for every
  // attempt.
  for (int attempt = 0; attempt < SUPPLY_WRITE_ATTEMPTS && result != 0; attempt++)
    result = Board_I2c_Write_Read(fd, SUPPLY_ADDRESS[u], frame, WRITE_FRAME_SIZE, nullptr, 0);
  close(fd);
  return result == 0 ? 0 : -1;
}
