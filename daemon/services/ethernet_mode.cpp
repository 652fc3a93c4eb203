// The Ethernet link mode: ethtool by the record's mode, told as an event.
#include <cstdint>

#include "daemon/services/net_services.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/event_log.h"

namespace {

struct EthernetMode {
  const char* speed;   // null: autonegotiation
  const char* duplex;
  const char* event;
};

// Index: the record's mode; any other mode is autonegotiation.
constexpr EthernetMode ethernet_modes[] = {
    {nullptr, nullptr, "Ethernet: Auto"},
    {"100", "half", "Ethernet: 100Mb,half duplex"},
    {"100", "full", "Ethernet: 100Mb,full duplex"},
    {"10", "half", "Ethernet: 10Mb,half duplex"},
    {"10", "full", "Ethernet: 10Mb,full duplex"},
};

}  // namespace

void Set_Ethernet_Mode(uint8_t quiet) {
  const uint8_t index = nrv_work.net_config.ethernet_mode;
  const EthernetMode& mode = ethernet_modes[index < sizeof ethernet_modes / sizeof ethernet_modes[0] ? index : 0];
  if (mode.speed) {
    const char* const argv[] = {"./ethtool", "-s", "eth0", "autoneg", "off", "speed", mode.speed,
                                "duplex", mode.duplex, nullptr};
    Run_Program(argv);
  } else {
    const char* const argv[] = {"./ethtool", "-s", "eth0", "autoneg", "on", nullptr};
    Run_Program(argv);
  }
  if (!quiet) Add_Event(mode.event, 1);
}
