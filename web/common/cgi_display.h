// Sensor values as the pages show them.
#pragma once
#include <cstdint>

// value of the sensor in slot of unit, from cgi_image: temperatures (and
// every value of the supply units) in whole display degrees, others as they are.
int32_t Sensor_Value_To_Display(int32_t value, unsigned unit, unsigned slot);
