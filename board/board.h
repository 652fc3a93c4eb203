// The board's drivers: one function per driver request and per device read or
// write the system uses. Callers open and close the device files by their own
// paths and print their own errors; results are those of the underlying call
// (-1 with errno on failure). The board build issues the real requests
// (board_linux.cpp); the host build talks to the board simulator
// (board_sim.cpp). Nothing else in the system knows which one it got.
#pragma once
#include <cstdint>
#include <sys/types.h>

// "/dev/dualled": one bit register; colour bits 0x100 and 0x200 (front LED),
// bits 0..7 (line LEDs of unitbus). Switches the given bits on or off.
int Board_Led_Bits_On(int fd, int bits);
int Board_Led_Bits_Off(int fd, int bits);

// "/dev/buzzer": tone and length values, then off, one sound or repeating.
int Board_Buzzer_Tone(int fd, int tone);
int Board_Buzzer_Length(int fd, int length);
int Board_Buzzer_Off(int fd);
int Board_Buzzer_Once(int fd);
int Board_Buzzer_Repeat(int fd);

// "/dev/alarm": relay byte written (4 on, 0 off); panel byte read (bit 3 the
// key). The read never waits: it gives the current state and takes the change
// that made the device readable for select().
ssize_t Board_Relay_Write(int fd, uint8_t value);
ssize_t Board_Panel_Read(int fd, uint8_t* value);

// "/dev/vcc24vlo": one byte, 1 = undervoltage; read like the panel byte.
ssize_t Board_Undervoltage_Read(int fd, uint8_t* value);

// "/dev/i2c": one combined transfer at addr: a write message of out_len bytes,
// then (when in_len > 0) a read message of in_len bytes. 0 when done.
int Board_I2c_Write_Read(int fd, uint16_t addr, const uint8_t* out, uint16_t out_len, uint8_t* in,
                         uint16_t in_len);

// "/dev/sw_rs485": the 16-bit switch word of the four lines (line bits in
// 0x0F00); a written word toggles the line bits set in it. Two bytes each way.
ssize_t Board_Rs485_Read(int fd, uint16_t* word);
ssize_t Board_Rs485_Write(int fd, uint16_t word);

// eth0 as the kernel has it: address, netmask and default gateway as dotted
// texts (16 bytes each; gateway "" without a default route). 0, or -1 with
// errno when eth0 has no address.
int Board_Interface_Address(char* address, char* netmask, char* gateway);
