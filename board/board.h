// The board's drivers: one function per driver request and per device read or
// write the system uses. Callers open and close the device files by their own
// paths and print their own errors; results are those of the underlying call
// (-1 with errno on failure). The board build issues the real requests; the
// host build talks to the board simulator.
#pragma once
#include <cstdint>
#include <sys/types.h>

// "/dev/dualled": colour bits 0x100 and 0x200 (front LED), bits 0..7 (line LEDs).
int Board_Led_Bits_On(int fd, int bits);   // request 0x400464CA
int Board_Led_Bits_Off(int fd, int bits);  // request 0x400464CB

// "/dev/buzzer"
int Board_Buzzer_Tone(int fd, int tone);      // request 0xC0046200
int Board_Buzzer_Length(int fd, int length);  // request 0x40046201
int Board_Buzzer_Off(int fd);                 // request 0x6203
int Board_Buzzer_Once(int fd);                // request 0x6204
int Board_Buzzer_Repeat(int fd);              // request 0x6205

// "/dev/alarm": relay byte written (4 on, 0 off); panel byte read (bit 3 the key).
ssize_t Board_Relay_Write(int fd, uint8_t value);
ssize_t Board_Panel_Read(int fd, uint8_t* value);

// "/dev/vcc24vlo": one byte, 1 = undervoltage.
ssize_t Board_Undervoltage_Read(int fd, uint8_t* value);

// "/dev/i2c": one combined transfer (I2C_RDWR), a write then a read at addr.
int Board_I2c_Write_Read(int fd, uint16_t addr, const uint8_t* out, uint16_t out_len, uint8_t* in,
                         uint16_t in_len);

// "/dev/sw_rs485": the 16-bit switch word of the four lines.
ssize_t Board_Rs485_Read(int fd, uint16_t* word);
ssize_t Board_Rs485_Write(int fd, uint16_t word);
