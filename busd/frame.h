// The frame layer: STX, letter, upper-case hex payload, XOR checksum as two
// hex digits, ETX. One bounded writer builds every request; the receiver
// assembles answers byte by byte from the non-blocking line.
#pragma once
#include <cstdint>

// Builds one frame into a buffer of fixed capacity; never writes past it.
struct FrameWriter {
  uint8_t* buf;
  int cap;
  int len;
  bool overflow;
};

// Starts a frame: STX and the letter.
void Frame_Begin(FrameWriter& w, uint8_t* buf, int cap, uint8_t letter);
// Appends one character.
void Frame_Put_Char(FrameWriter& w, uint8_t c);
// Appends n characters unchanged.
void Frame_Put_Bytes(FrameWriter& w, const void* text, int n);
// Appends value as digits upper-case hex digits, masked to what they can hold.
void Frame_Put_Hex(FrameWriter& w, uint32_t value, int digits);
// Appends the checksum and ETX; the frame's length, or -1 when it did not fit.
int Frame_End(FrameWriter& w);

// Writes a finished frame of line l with one write and prepares the line for
// the answer. A frame that did not fit is refused with a console line and not
// written; the line is prepared all the same, so the request times out.
// Returns the bytes written (0 when refused).
int Bus_Write_Frame(int l, FrameWriter& w);

// Marks a request outstanding: rx_count 0, request_time now, awaiting_answer 1,
// timed_out, answer_complete and frame_ended 0.
void Bus_Arm_Line(int l);

// Value of two upper-case hex digits; 255 when either is not 0-9 or A-F.
uint8_t Hex_To_Byte(const uint8_t* text);
// Lenient digit: below "0" 0, digits 0..9, ":".."@" 10, "A".."F" 10..15, above 15.
uint8_t Hex_Digit_Value(uint8_t c);

// Reads every waiting byte of line l and assembles frames.
void Bus_Receive(int l);

// Builds and writes a plain request; returns the frame length.
int Bus_Send_Request(int l, uint8_t letter);

// Prints the local time as "dd.mm.yyyy hh:mm:ss" without a line end.
void Print_Timestamp();
