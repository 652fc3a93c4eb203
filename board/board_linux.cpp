// Board build: the real driver requests.
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "board/board.h"
#include "board/board_requests.h"

static_assert(I2C_REQ_RDWR == I2C_RDWR);

// The panel drivers take their int argument by value.
int Board_Led_Bits_On(int fd, int bits) { return ioctl(fd, LED_REQ_BITS_ON, bits); }
int Board_Led_Bits_Off(int fd, int bits) { return ioctl(fd, LED_REQ_BITS_OFF, bits); }
int Board_Buzzer_Tone(int fd, int tone) { return ioctl(fd, BUZZER_REQ_TONE, tone); }
int Board_Buzzer_Length(int fd, int length) { return ioctl(fd, BUZZER_REQ_LENGTH, length); }
int Board_Buzzer_Off(int fd) { return ioctl(fd, BUZZER_REQ_OFF); }
int Board_Buzzer_Once(int fd) { return ioctl(fd, BUZZER_REQ_ONCE); }
int Board_Buzzer_Repeat(int fd) { return ioctl(fd, BUZZER_REQ_REPEAT); }

ssize_t Board_Relay_Write(int fd, uint8_t value) { return write(fd, &value, 1); }
ssize_t Board_Panel_Read(int fd, uint8_t* value) { return read(fd, value, 1); }
ssize_t Board_Undervoltage_Read(int fd, uint8_t* value) { return read(fd, value, 1); }

int Board_I2c_Write_Read(int fd, uint16_t addr, const uint8_t* out, uint16_t out_len, uint8_t* in,
                         uint16_t in_len) {
  struct i2c_msg msgs[2] = {
      {addr, 0, out_len, const_cast<uint8_t*>(out)},
      {addr, I2C_M_RD, in_len, in},
  };
  struct i2c_rdwr_ioctl_data data = {msgs, static_cast<uint32_t>(in_len > 0 ? 2 : 1)};
  return ioctl(fd, I2C_REQ_RDWR, &data) < 0 ? -1 : 0;
}

ssize_t Board_Rs485_Read(int fd, uint16_t* word) { return read(fd, word, sizeof *word); }
ssize_t Board_Rs485_Write(int fd, uint16_t word) { return write(fd, &word, sizeof word); }
