// Alarm traps to a listening receiver (bench/snmp_traps.sh starts one):
// one trap (session, PDU, send, close) and a message change reported to all
// four receivers; median and worst of many rounds.
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "daemon/base/shared_copy.h"
#include "daemon/monitor/snmp_traps.h"

namespace {

void Report(const char* what, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  printf("%-40s median %8.1f us  worst %8.1f us  (%zu rounds)\n", what, us[us.size() / 2], us.back(), us.size());
}

template <typename F>
std::vector<double> Time_Rounds(int rounds, F round) {
  std::vector<double> us;
  us.reserve(static_cast<size_t>(rounds));
  for (int i = 0; i < rounds; i++) {
    const auto start = std::chrono::steady_clock::now();
    round();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  return us;
}

}  // namespace

int main() {
  Snmp_Init();
  NetConfig& net = nrv_work.net_config;
  strcpy(net.read_community, "pantle");
  strcpy(net.contact, "Ops desk");
  strcpy(net.unit_name, "Rack 7");
  strcpy(net.location, "Hall B");
  for (int k = 0; k < 4; k++) {
    net.trap_enabled[k] = 1;
    net.trap_address[k] = inet_addr("127.0.0.1");
  }
  strcpy(nrv_work.unit_config[0].message_text[0], "Temperature");
  nrv_work.unit_status[0].message_status[0] = 8;

  Time_Rounds(50, [] { Send_Alarm_Trap(1, 0, 1); });  // warm-up
  std::vector<double> one = Time_Rounds(2000, [] { Send_Alarm_Trap(1, 0, 1); });
  Report("one alarm trap", one);
  std::vector<double> four = Time_Rounds(500, [] {
    for (int k = 0; k < 4; k++) Send_Alarm_Trap(1, k, 1);
  });
  Report("message change, four receivers", four);
  return 0;
}
