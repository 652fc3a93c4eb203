// The board's modem on /dev/ttyS1: a pseudo-terminal whose master side the
// simulator holds. It answers "OK" to every AT command line, keeps each line
// it receives in /board/log/modem, and sends what `boardsim modem` asks for.
#pragma once

constexpr char MODEM_LINE[] = "/dev/ttyS1";
constexpr char MODEM_LOG[] = "/board/log/modem";

// Makes the pseudo-terminal and the /dev/ttyS1 link and serves the modem in a
// child process that ends with the calling process; 0 once it is ready, -1
// (reported on stderr) when it could not start.
int Modem_Start();

// Removes the /dev/ttyS1 link and the modem's request FIFO.
void Modem_Remove();

// `boardsim modem ring`: the modem sends RING on the line (0, else 2 after a
// usage line or 1 without a running modem).
int Modem_Command(int argc, char** argv);

// `boardsim read modem`: prints what the modem received so far (0).
int Modem_Print_Log();
