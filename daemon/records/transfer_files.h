// Transfer files: users move settings between central units over FTP. The
// daemon offers "nrv.cfg" (unit records, general settings, combinations,
// with the topology of the installation that made it) and "nrv.user" in the
// download folder after every save, and takes "nrv.cfg", "nrv.user",
// "nrv.cmb", the language file "web_f.txt" and, after a unit set-up,
// "nrv_quit.cfg" from the upload folder. An upload is read only once two
// checks in a row saw it unchanged, and is deleted (or, a good language
// file, moved) whatever its outcome. Every record an upload brings is checked
// first (record_checks.h): one damaged record, or a file longer than its
// kind's length, refuses the whole file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/segment.h"
#include "common/unit_status.h"

constexpr char CONFIG_TRANSFER_EXPORT[] = "/home/nrv/download/nrv.cfg";
constexpr char USER_TRANSFER_EXPORT[] = "/home/nrv/download/nrv.user";
constexpr char UPLOAD_FOLDER_PATH[] = "/home/nrv/upload";
constexpr uint32_t TRANSFER_FORMAT = 1;
constexpr uint32_t CONFIG_TRANSFER_MAGIC = 0x07654321;
constexpr uint32_t CONFIG_TRANSFER_RECORD_SIZE = 14244;  // as the files have always said
constexpr uint32_t USER_TRANSFER_MAGIC = 0x12348765;
constexpr uint32_t USER_TRANSFER_RECORD_SIZE = 1552;
constexpr size_t CONFIG_TRANSFER_SIZE = 38560;
constexpr size_t USER_TRANSFER_SIZE = 1568;

// The installation that exported a "nrv.cfg": an import is refused unless
// the running one looks the same.
#pragma pack(push, 1)
struct TransferTopology {
  uint8_t unit_type[UNIT_COUNT];
  uint8_t sensor_count[UNIT_COUNT];
  uint8_t reserved_8[56];
  uint8_t output_count[UNIT_COUNT];
  uint8_t reserved_68[36];
  uint8_t sensor_type[UNIT_COUNT][UNIT_SENSORS];
  uint8_t output_type[UNIT_COUNT][UNIT_OUTPUTS];
  uint8_t voltage_inputs;  // named voltage inputs of the general settings
  uint8_t reserved_505[3];
};
#pragma pack(pop)
static_assert(sizeof(TransferTopology) == 508);
static_assert(offsetof(TransferTopology, sensor_count) == 4);
static_assert(offsetof(TransferTopology, output_count) == 64);
static_assert(offsetof(TransferTopology, sensor_type) == 104);
static_assert(offsetof(TransferTopology, output_type) == 344);
static_assert(offsetof(TransferTopology, voltage_inputs) == 504);

// Mismatch codes of a "nrv.cfg" import (language text 2540 + code names one).
enum TransferMismatch : uint8_t {
  MISMATCH_NONE = 0,
  MISMATCH_SHORT,
  MISMATCH_UNIT_TYPE,
  MISMATCH_SENSOR_COUNT,
  MISMATCH_OUTPUT_COUNT,
  MISMATCH_SENSOR_TYPE,
  MISMATCH_OUTPUT_TYPE,
  MISMATCH_VOLTAGE_INPUTS,
};

// Armed by unit detection after it set up a unit: the import of
// "nrv_quit.cfg" runs 5000 ms later.
extern uint8_t quit_import_armed;

// The running installation's topology (counts and sensor types clamped to
// their rows; a count past its row stays as it is, so it never matches).
void Build_Transfer_Topology(TransferTopology* topology);

// The first difference between an exported topology and the running one.
TransferMismatch Compare_Transfer_Topology(const TransferTopology& file, const TransferTopology& running);

// Writes "/home/nrv/download/nrv.cfg" (status line on a failure); after every
// save of "NRV.CFG" or "NRV.CMB" and at start-up.
void Export_Config_File();

// Writes "nrv.cfg" again when the running topology is no longer the one it
// carries: after a start the units' counts and output types come with their
// first reports, not with a save, and an export without them would be
// refused when it is put back.
void Refresh_Config_Export();

// Writes "/home/nrv/download/nrv.user"; after every save of "NRV.PWD" and at
// start-up.
void Export_User_File();

// The periodic check of "nrv.cfg" (delayed 0; it first refreshes the export)
// or the delayed one of "nrv_quit.cfg" (1); a complete matching file
// replaces the unit records, the general settings and the combinations,
// which are then saved.
void Import_Config_File(uint8_t delayed);

// At the start: every upload is sighted anew; "nrv.cfg", "nrv.user" and
// "web_f.txt" are checked on the first call, the others an interval later.
void Start_Transfer_Imports();

// At the start of every periodic import check: runs the delayed import more
// than 4999 ms after unit detection armed it.
void Schedule_Quit_Import();

// The periodic check of "nrv.user": a good file replaces the user table.
void Import_User_File();

// The periodic check of "nrv.cmb": a file of the current layout replaces the
// combinations, the logic entries and the shut-down servers.
void Import_Combination_File();

// The periodic check of "web_f.txt": a valid language file becomes the
// second language and the texts are loaded again.
void Import_Text_File();
