// The two internal supply units on the board's I2C bus (0x34 and 0x35): one
// read frame ("U", answer of six bytes with its sum) and one indicator frame
// ("S", four indicator bytes, address and sum) per request. "/dev/i2c" is
// opened for each request; a failed open is a failed request.
#pragma once
#include <cstdint>

constexpr int SUPPLY_COUNT = 2;
constexpr int SUPPLY_FRAME_SIZE = 6;
constexpr int SUPPLY_INDICATORS = 4;
constexpr int SUPPLY_WRITE_ATTEMPTS = 30;

constexpr uint8_t SUPPLY_FRAME_HEAD = 'A';
constexpr uint8_t SUPPLY_FLAG_VALID = 0x08;
constexpr uint8_t SUPPLY_FLAG_ACK = 0x40;

// Reads supply unit u's answer into frame: 0 when six bytes came with a
// correct sum, -1 otherwise (frame then undefined).
int Read_Supply_Frame(int u, uint8_t frame[SUPPLY_FRAME_SIZE]);

// Sends the four indicator bytes to supply unit u, up to 30 attempts:
// 0 when one was taken, -1 when all failed.
int Write_Supply_Indicators(int u, const uint8_t indicators[SUPPLY_INDICATORS]);
