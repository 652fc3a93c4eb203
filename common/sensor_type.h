// SensorTypeCode: the one-byte kind of a sensor slot as unitbus translates it
// from the unit's own code (BusStatus +22+i) and as the configuration keeps it
// (UnitConfig +10+i). Only the codes that code refers to by name are listed.
#pragma once
#include <cstdint>

enum SensorTypeCode : uint8_t {
  SENSOR_TYPE_UNKNOWN = 0,
  SENSOR_TYPE_NONE = 1,                 // slot missing
  SENSOR_TYPE_DOOR = 4,                 // door contact of an access unit
  SENSOR_TYPE_IMPULSE = 5,
  SENSOR_TYPE_DELAYED = 8,              // default delay 10 s
  SENSOR_TYPE_TEMPERATURE = 10,         // quarter degrees Celsius
  SENSOR_TYPE_ANALOG = 11,
  SENSOR_TYPE_HUMIDITY = 12,
  SENSOR_TYPE_LOCK = 15,                // door lock of an access unit
  SENSOR_TYPE_VOLTAGE = 18,
  SENSOR_TYPE_CODE_READER = 20,
  SENSOR_TYPE_CURRENT = 30,
  SENSOR_TYPE_CURRENT_STATE = 31,
  SENSOR_TYPE_SWITCH = 32,              // a power module's switch position, 1 = on
  SENSOR_TYPE_PERCENT = 34,
  SENSOR_TYPE_RFID_TAG = 38,
  SENSOR_TYPE_OUTLET = 82,
  SENSOR_TYPE_WL_TEMPERATURE_D = 100,
  SENSOR_TYPE_WL_TEMPERATURE_E = 101,
  SENSOR_TYPE_WL_HUMIDITY = 102,
  SENSOR_TYPE_WL_ANALOG = 106,
  SENSOR_TYPE_WL_COOLING_DEVICE = 108,
};
