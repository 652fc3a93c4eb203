// Request numbers of the board's own drivers, as the drivers define them.
#pragma once
#include <cstdint>

// "/dev/dualled": _IOW('d', 0xCB, int) and _IOW('d', 0xCA, int).
constexpr unsigned long LED_REQ_BITS_OFF = 0x400464CBUL;
constexpr unsigned long LED_REQ_BITS_ON = 0x400464CAUL;

// "/dev/buzzer": _IOWR('b', 0, int), _IOW('b', 1, int), _IO('b', 3..5).
constexpr unsigned long BUZZER_REQ_TONE = 0xC0046200UL;
constexpr unsigned long BUZZER_REQ_LENGTH = 0x40046201UL;
constexpr unsigned long BUZZER_REQ_OFF = 0x6203UL;
constexpr unsigned long BUZZER_REQ_ONCE = 0x6204UL;
constexpr unsigned long BUZZER_REQ_REPEAT = 0x6205UL;

// "/dev/i2c": the kernel's combined transfer (I2C_RDWR).
constexpr unsigned long I2C_REQ_RDWR = 0x0707UL;
