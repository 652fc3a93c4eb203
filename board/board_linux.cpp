// Board build: the real driver requests. (Filled in with the drivers' request
// numbers; until then every request fails as a missing driver would.)
#include <cerrno>

#include "board/board.h"

static int No_Driver() {
  errno = ENODEV;
  return -1;
}

int Board_Led_Bits_On(int, int) { return No_Driver(); }
int Board_Led_Bits_Off(int, int) { return No_Driver(); }
int Board_Buzzer_Tone(int, int) { return No_Driver(); }
int Board_Buzzer_Length(int, int) { return No_Driver(); }
int Board_Buzzer_Off(int) { return No_Driver(); }
int Board_Buzzer_Once(int) { return No_Driver(); }
int Board_Buzzer_Repeat(int) { return No_Driver(); }
ssize_t Board_Relay_Write(int, uint8_t) { return No_Driver(); }
ssize_t Board_Panel_Read(int, uint8_t*) { return No_Driver(); }
ssize_t Board_Undervoltage_Read(int, uint8_t*) { return No_Driver(); }
int Board_I2c_Write_Read(int, uint16_t, const uint8_t*, uint16_t, uint8_t*, uint16_t) { return No_Driver(); }
ssize_t Board_Rs485_Read(int, uint16_t*) { return No_Driver(); }
ssize_t Board_Rs485_Write(int, uint16_t) { return No_Driver(); }
