// The transfer files offered for download and the topology they carry.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "daemon/records/record_file.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/transfer_files.h"

// Set by unit detection, and cleared by Schedule_Quit_Import when the delayed import of
// "nrv_quit.cfg" runs.
uint8_t quit_import_armed;

namespace {

// The smaller of count and row. For example, a count of 12 against a row of 8 gives 8, so the
// loops never index past a row.
uint8_t Clamp(uint8_t count, int row) { return count > row ? static_cast<uint8_t>(row) : count; }

// Seconds since the epoch, stored in the header's Date_Code; the importer prints it as the export
// time.
uint32_t Export_Time() { return static_cast<uint32_t>(time(nullptr)); }

// The installation as the offered "nrv.cfg" describes it.
TransferTopology exported_topology;

}  // namespace

void Build_Transfer_Topology(TransferTopology* topology) {
  *topology = TransferTopology{};
  for (int u = 0; u < UNIT_COUNT; u++) {
    const UnitStatus& status = nrv_work.unit_status[u];
    topology->unit_type[u] = nrv_work.unit_config[u].unit_type;
    topology->sensor_count[u] = status.sensor_count;
    topology->output_count[u] = status.output_count;
    for (int j = 0; j < Clamp(status.sensor_count, UNIT_SENSORS); j++) {
      topology->sensor_type[u][j] = nrv_work.unit_config[u].sensor_type[j];
    }
    for (int j = 0; j < Clamp(status.output_count, UNIT_OUTPUTS); j++) {
      topology->output_type[u][j] = status.output_type[j];
    }
  }
  topology->voltage_inputs = nrv_work.general_settings.voltage_input_count;
}

TransferMismatch Compare_Transfer_Topology(const TransferTopology& file, const TransferTopology& running) {
  for (int u = 0; u < UNIT_COUNT; u++) {
    if (file.unit_type[u] != running.unit_type[u]) return MISMATCH_UNIT_TYPE;
    if (file.sensor_count[u] != running.sensor_count[u]) return MISMATCH_SENSOR_COUNT;
    if (file.output_count[u] != running.output_count[u]) return MISMATCH_OUTPUT_COUNT;
    // The counts already match at this point, so the running count bounds both rows; the first
    // field that differs decides the code returned.
    for (int j = 0; j < Clamp(running.sensor_count[u], UNIT_SENSORS); j++) {
      if (file.sensor_type[u][j] != running.sensor_type[u][j]) return MISMATCH_SENSOR_TYPE;
    }
    for (int j = 0; j < Clamp(running.output_count[u], UNIT_OUTPUTS); j++) {
      if (file.output_type[u][j] != running.output_type[u][j]) return MISMATCH_OUTPUT_TYPE;
    }
  }
  if (file.voltage_inputs != running.voltage_inputs) return MISMATCH_VOLTAGE_INPUTS;
  return MISMATCH_NONE;
}

void Export_Config_File() {
  // The topology is built straight into exported_topology, so Refresh_Config_Export compares
  // against the last export attempt.
  TransferTopology& topology = exported_topology;
  Build_Transfer_Topology(&topology);
  const RecordFileHeader header{Export_Time(), TRANSFER_FORMAT, CONFIG_TRANSFER_MAGIC, CONFIG_TRANSFER_RECORD_SIZE};
  const RecordBlock blocks[] = {
      {&topology, sizeof topology},
      {nrv_work.unit_config, sizeof nrv_work.unit_config},
      {&nrv_work.general_settings, sizeof nrv_work.general_settings},
      {nrv_work.combinations, sizeof nrv_work.combinations},
      {nrv_work.combination_logic, sizeof nrv_work.combination_logic},
      {nrv_work.shutdown_servers, sizeof nrv_work.shutdown_servers},
  };
  // Ties the file length to CONFIG_TRANSFER_SIZE, which the importer uses to refuse longer
  // uploads. After the topology, the blocks are in the order the importer reads them.
  static_assert(sizeof(RecordFileHeader) + sizeof topology + sizeof nrv_work.unit_config +
                    sizeof nrv_work.general_settings + sizeof nrv_work.combinations +
                    sizeof nrv_work.combination_logic + sizeof nrv_work.shutdown_servers ==
                CONFIG_TRANSFER_SIZE);
  Write_Record_File(CONFIG_TRANSFER_EXPORT, "nrv.cfg", header, blocks, sizeof blocks / sizeof blocks[0],
                    RECORD_MODE_SHARED);
}

void Refresh_Config_Export() {
  TransferTopology running;
  Build_Transfer_Topology(&running);
  // Only a change rewrites the file, for example when the units' first reports bring their output
  // counts and types.
  if (memcmp(&running, &exported_topology, sizeof running) != 0) Export_Config_File();
}

void Export_User_File() {
  const RecordFileHeader header{Export_Time(), TRANSFER_FORMAT, USER_TRANSFER_MAGIC, USER_TRANSFER_RECORD_SIZE};
  const RecordBlock block{&nrv_work.user_table, sizeof nrv_work.user_table};
  // The 16 header bytes plus the table make USER_TRANSFER_SIZE, so the table is 1552 bytes, the
  // size the header's record word states.
  static_assert(sizeof(RecordFileHeader) + sizeof nrv_work.user_table == USER_TRANSFER_SIZE);
  Write_Record_File(USER_TRANSFER_EXPORT, "nrv.user", header, &block, 1, RECORD_MODE_SHARED);
}
