// eth0 of the simulated board: its address, netmask and default gateway as
// the ifconfig and route stand-ins set them ("boardsim iface ADDR MASK",
// "boardsim gateway ADDR"). One small text file in the board, replaced whole
// on every change, so a reader sees the old state or the new one.
#pragma once
#include <cstddef>

constexpr char SIM_IFACE_PATH[] = "/board/boardsim/eth0";
constexpr size_t SIM_ADDRESS_ROOM = 16;

struct SimIface {
  char address[SIM_ADDRESS_ROOM];  // "" while eth0 has no address
  char netmask[SIM_ADDRESS_ROOM];
  char gateway[SIM_ADDRESS_ROOM];  // "" without a default route
};

// Reads the state; an absent file gives empty texts. 0, or -1 when unreadable.
int Sim_Iface_Read(SimIface* iface);

// Replaces the state. 0, or -1 (errno set).
int Sim_Iface_Write(const SimIface& iface);
