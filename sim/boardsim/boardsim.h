// boardsim: the board simulator of a private board. `boardsim start` makes the
// panel, I2C and RS-485 devices and the syslog socket and stays in the
// background; the other subcommands work the inputs and read the outputs.
#pragma once

// Makes the state, the devices and /dev/log, then serves syslog in a
// background process; returns once the board is ready (0) or failed (1).
int Sim_Start();

// Ends the background process of Sim_Start and waits for it (0).
int Sim_Stop();
