// Formatting the status pages share: the page background, how a sensor slot
// reads (label, value, unit, class word, colour) and the supply units' alarm.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t STYLE_ROOM = 128;

// The body style by the background setting; image picks rmbck<image+1>.jpg.
void Background_Style(char* out, size_t room, unsigned image);

// True when one of the three alarm states of internal supply unit supply (0, 1) is 5 or 6.
bool Supply_Has_Alarm(unsigned supply);

struct SensorLook {
  const char* label;       // language text
  const char* value;       // points at number or a language text
  const char* unit_text;   // points at unit_room or a fixed text
  const char* class_word;  // "ok", "alarm", "tout", ...
  bool cooling_device;     // class prefix "wem_" instead of "sts_"
  uint8_t colour;          // index into the page colours
  char number[16];
  char unit_room[64];      // the analog unit text, escaped
};

// How slot of bus unit (0..3) reads; slot below UNIT_SENSORS.
void Sensor_Format(unsigned unit, unsigned slot, SensorLook* look);
