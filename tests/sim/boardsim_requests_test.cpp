// The board build's driver request numbers are the ones the drivers encode.
#include <gtest/gtest.h>

#include <linux/i2c-dev.h>
#include <sys/ioctl.h>

#include "board/board_requests.h"

TEST(BoardRequests, NumbersMatchTheirEncoding) {
  const struct {
    const char* name;
    unsigned long number, encoded;
  } cases[] = {
      {"LED bits off", LED_REQ_BITS_OFF, _IOW('d', 0xCB, int)},
      {"LED bits on", LED_REQ_BITS_ON, _IOW('d', 0xCA, int)},
      {"buzzer tone", BUZZER_REQ_TONE, _IOWR('b', 0, int)},
      {"buzzer length", BUZZER_REQ_LENGTH, _IOW('b', 1, int)},
      {"buzzer off", BUZZER_REQ_OFF, _IO('b', 3)},
      {"buzzer once", BUZZER_REQ_ONCE, _IO('b', 4)},
      {"buzzer repeat", BUZZER_REQ_REPEAT, _IO('b', 5)},
      {"I2C combined transfer", I2C_REQ_RDWR, I2C_RDWR},
  };
  for (const auto& c : cases) EXPECT_EQ(c.number, c.encoded) << c.name;
  // And the values the drivers were built with.
  EXPECT_EQ(LED_REQ_BITS_OFF, 0x400464CBUL);
  EXPECT_EQ(LED_REQ_BITS_ON, 0x400464CAUL);
  EXPECT_EQ(BUZZER_REQ_TONE, 0xC0046200UL);
  EXPECT_EQ(BUZZER_REQ_LENGTH, 0x40046201UL);
}
