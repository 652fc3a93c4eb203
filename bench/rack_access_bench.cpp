// The rack controller and door work of nrv_main: Process_Vam_Unit with its
// tasks for a 60-tag rack (the bytes its export writes per hour at one fetch
// a second, with the tags unchanged and with one tag renamed every minute),
// the export alone, one import step of a 60-tag upload, and Run_Door_Control
// for four access units. Runs in the board (its folders).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/unit_type.h"
#include "common/vam_request.h"
#include "common/vam_unit_data.h"
#include "daemon/access/access_codes.h"
#include "daemon/access/door_control.h"
#include "daemon/access/vam_units.h"
#include "daemon/access/vam_xml.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

namespace {

std::unique_ptr<SharedSegment> image(new SharedSegment);

void Fresh_Segment() {
  memset(&nrv_work, 0, sizeof nrv_work);
  memset(image.get(), 0, sizeof *image);
  shared_segment = image.get();
}

template <size_t N>
void Fill(char (&text)[N], const char* what, int i) {
  snprintf(text, N, "%s %d", what, i);
}

// Unit 1: a rack controller with a full tag in each of its 60 height units,
// every text filled, as the bus image hands them over.
void Full_Rack() {
  Fresh_Segment();
  Reset_Vam_Xml();
  for (UnitConfig* c : {&nrv_work.unit_config[0], &shared_segment->unit_config[0]}) {
    c->unit_type = UNIT_TYPE_VAM;
    c->serial = 12345;
  }
  BusStatus& bus = nrv_work.bus_status[0];
  bus.unit_type = UNIT_TYPE_VAM;
  bus.serial = 12345;
  bus.unit_state = UNIT_STATE_OK;
  bus.value_count = 60;
  UnitStatus& st = nrv_work.unit_status[0];
  strcpy(st.name, "Rack 1");
  st.sensor_count = 60;
  VamUnitData& v = shared_segment->vam_unit_data[0];
  strcpy(v.location, "Hall");
  strcpy(v.racknumber, "07");
  for (int i = 0; i < 60; i++) {
    nrv_work.unit_config[0].sensor_type[i] = SENSOR_TYPE_RFID_TAG;
    st.sensor_bus_state[i] = 1;
    st.message_status[i] = MSG_STATUS_OK;
    snprintf(v.tag_uid[i], sizeof v.tag_uid[i], "E0040000%08d", i);
    Fill(v.tag_name[i], "Server", i);
    v.tag_hole[i] = 1;
    v.rack_units[i] = 1;
    Fill(v.manufacturer[i], "Maker", i);
    Fill(v.dev_type[i], "Type", i);
    Fill(v.serial[i], "SN", i);
    Fill(v.vendor[i], "Vendor", i);
    Fill(v.service_contact[i], "service@example.test", i);
    Fill(v.dev_name[i], "Device", i);
    Fill(v.mac1[i], "00:11:22:33:44", i);
    v.dev_class[i] = 3;
    v.power_w[i] = 250;
    v.current_da[i] = 11;
    v.voltage_v[i] = 230;
    memset(v.inventory[i], 'i', 200);
    v.inventory[i][200] = 0;
    memset(v.aux[i], 'a', 40);
    v.aux[i][40] = 0;
  }
}

constexpr const char* EXPORT = "/home/nrv/download/vam1.xml";

struct FileId {
  long size;
  ino_t ino;
  long mtime_ns;
};

FileId File_Id(const char* path) {
  struct stat s;
  if (stat(path, &s) != 0) return {0, 0, 0};
  return {static_cast<long>(s.st_size), s.st_ino, static_cast<long>(s.st_mtim.tv_nsec)};
}

// Passes of a fetch a second; every change_every-th pass (0: never) renames a
// tag first. The bytes the export writes are scaled to an hour.
void Vam_Unit_Passes(benchmark::State& state, int64_t change_every) {
  Full_Rack();
  Process_Vam_Unit(0);  // names and states taken once, as after the first fetch
  FileId last = File_Id(EXPORT);
  int64_t passes = 0;
  double written = 0;
  for (auto _ : state) {
    if (change_every && ++passes % change_every == 0)
      shared_segment->vam_unit_data[0].tag_name[0][7] = static_cast<char>('a' + passes / change_every % 26);
    Process_Vam_Unit(0);
    const FileId id = File_Id(EXPORT);
    if (id.ino != last.ino || id.mtime_ns != last.mtime_ns) written += static_cast<double>(id.size);
    last = id;
  }
  state.counters["export_bytes"] = static_cast<double>(last.size);
  state.counters["bytes_per_hour_1_fetch_per_s"] =
      state.iterations() ? written * 3600 / static_cast<double>(state.iterations()) : 0;
}

void BM_Process_Vam_Unit_60_Tags(benchmark::State& state) { Vam_Unit_Passes(state, 0); }
BENCHMARK(BM_Process_Vam_Unit_60_Tags)->Unit(benchmark::kMicrosecond);

void BM_Process_Vam_Unit_60_Tags_Rename_Each_Minute(benchmark::State& state) { Vam_Unit_Passes(state, 60); }
BENCHMARK(BM_Process_Vam_Unit_60_Tags_Rename_Each_Minute)->Unit(benchmark::kMicrosecond);

void BM_Export_Vam_Xml_60_Tags(benchmark::State& state) {
  Full_Rack();
  Process_Vam_Unit(0);
  for (auto _ : state) Export_Vam_Xml(0);
  state.counters["export_bytes"] = static_cast<double>(File_Id(EXPORT).size);
}
BENCHMARK(BM_Export_Vam_Xml_60_Tags)->Unit(benchmark::kMicrosecond);

// One tag step of an upload of the rack's own export with every tag renamed:
// the file parsed whole, one tag compared and its requests raised.
void BM_Import_Step_60_Tags(benchmark::State& state) {
  Full_Rack();
  Process_Vam_Unit(0);
  std::string xml;
  {
    FILE* f = fopen(EXPORT, "rb");
    char block[8192];
    size_t n;
    while (f && (n = fread(block, 1, sizeof block, f)) > 0) xml.append(block, n);
    if (f) fclose(f);
  }
  for (size_t at = 0; (at = xml.find("name=\"Server ", at)) != std::string::npos; at += 6) xml[at + 6] = 's';
  FILE* upload = fopen("/home/nrv/upload/vam1.xml", "w+b");
  if (!upload) {
    state.SkipWithError("no /home/nrv/upload: run in the board");
    return;
  }
  fwrite(xml.data(), 1, xml.size(), upload);
  fflush(upload);
  int32_t position = 0;
  for (auto _ : state) {
    vam_xml_state[0] = 2;
    vam_xml_position[0] = position;
    shared_segment->vam_request[0].flags = 0;
    benchmark::DoNotOptimize(Import_Vam_Xml(0, upload));
    position = (position + 1) % 60;
  }
  fclose(upload);
  remove("/home/nrv/upload/vam1.xml");
  state.counters["upload_bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_Import_Step_60_Tags)->Unit(benchmark::kMicrosecond);

// Four access units, each door with a contact, lock feedback, open button
// and a code reader, its lock on an output; closed and locked.
void BM_Run_Door_Control_4_Units(benchmark::State& state) {
  Fresh_Segment();
  now = 100000;
  Reset_Door_Control();
  Reset_Access_State();
  for (int u = 0; u < 4; u++) {
    UnitConfig& c = nrv_work.unit_config[u];
    UnitStatus& s = nrv_work.unit_status[u];
    c.unit_type = UNIT_TYPE_ACCESS;
    const uint8_t types[8] = {4, 15, 14, 4, 15, 14, 20, 20};
    memcpy(c.sensor_type, types, sizeof types);
    c.output_switch[0] = c.output_switch[3] = 1;
    c.output_time[0] = c.output_time[3] = 5;
    s.sensor_count = 8;
    s.output_count = 4;
    s.output_type[0] = s.output_type[3] = 4;
    s.output_state[0] = s.output_state[3] = 8;
    memset(s.message_status, 1, sizeof s.message_status);
    s.sensor_state[0] = s.sensor_state[1] = s.sensor_state[3] = s.sensor_state[4] = 4;
  }
  for (auto _ : state) {
    now += 1000;
    Run_Door_Control();
  }
}
BENCHMARK(BM_Run_Door_Control_4_Units);

}  // namespace

BENCHMARK_MAIN();
