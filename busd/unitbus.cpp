// unitbus: the bus daemon that polls the sensor units on the four serial lines.
#include "busd/runtime.h"

int main(int argc, char** argv) { return Unitbus_Main(argc, argv); }
