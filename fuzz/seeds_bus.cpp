// Seed inputs of the bus targets, made by the unit simulator's own answers:
// for every unit of every scenario file given, its answers to the requests
// unitbus sends. Writes OUT/bus_stream, OUT/std_answer and OUT/bus_status
// (the bus image the standard evaluator builds from those answers).
//
//   fuzz_seeds_bus OUT SCENARIO...
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "busd/bus_line.h"
#include "busd/std_protocol.h"
#include "fuzz/fuzz_bus.h"
#include "sim/unitsim/sim_frame.h"
#include "sim/unitsim/sim_scenario.h"
#include "sim/unitsim/sim_unit.h"

namespace {

const char* const REQUESTS[] = {"L", "V", "P", "I", "Q", "Q1", "R", "S1"};

bool Put(const std::string& folder, const std::string& name, const std::string& bytes) {
  mkdir(folder.c_str(), 0755);
  std::string path = folder + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok) fprintf(stderr, "fuzz_seeds_bus: cannot write %s\n", path.c_str());
  return ok;
}

// The standard evaluator's bus image after the answers (frames without STX and ETX).
std::string Bus_Image(uint8_t type, const std::string* bodies, int count) {
  Fuzz_Bus_Start();
  bus_work.bus_status[0].unit_type = type;
  for (int i = 0; i < count; i++) {
    const std::string& body = bodies[i];
    if (body.empty() || body.size() > RX_KEEP) continue;
    Fuzz_Answer_Is(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    Std_Evaluate_Answer(0);
  }
  bus_work.bus_status[0].unit_type = type;
  std::string out(1, '\x01');  // configured as the image reports it
  out.append(reinterpret_cast<const char*>(&bus_work.bus_status[0]), sizeof(BusStatus));
  out.append(reinterpret_cast<const char*>(&bus_work.unit_values[0]), sizeof(UnitValues));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: fuzz_seeds_bus OUT SCENARIO...\n");
    return 2;
  }
  const std::string out = argv[1];
  mkdir(out.c_str(), 0755);
  bool ok = true;
  for (int a = 2; a < argc; a++) {
    SimScenario scenario;
    std::string error;
    if (!Sim_Scenario_Load(argv[a], &scenario, &error)) {
      fprintf(stderr, "fuzz_seeds_bus: %s: %s\n", argv[a], error.c_str());
      return 1;
    }
    std::string base = argv[a];
    base = base.substr(base.find_last_of('/') + 1);
    base = base.substr(0, base.find('.'));
    for (int u = 0; u < SIM_LINES; u++) {
      SimUnit unit = scenario.units[u];
      if (!unit.present) continue;
      for (int& n : unit.fault_count) n = 0;
      const std::string name = base + "-" + std::to_string(u + 1);
      std::string stream;
      std::string bodies[sizeof REQUESTS / sizeof REQUESTS[0]];
      int k = 0;
      for (const char* request : REQUESTS) {
        std::string frame = Sim_Unit_Answer(&unit, request, 1000);
        stream += frame;
        if (frame.size() >= 2) {
          bodies[k] = frame.substr(1, frame.size() - 2);
          ok &= Put(out + "/std_answer", name + "-" + request, std::string(1, '\0') + bodies[k]);
        }
        k++;
      }
      const char type = static_cast<char>(unit.type);
      ok &= Put(out + "/bus_stream", name, std::string{type, '\0'} + stream);
      ok &= Put(out + "/bus_stream", name + "-engine", std::string{type, '\x48'} + stream);
      ok &= Put(out + "/bus_status", name, Bus_Image(unit.type, bodies, k));
    }
  }
  return ok ? 0 : 1;
}
