// Records of the shared segment whose fields arrive with the modules that own
// them. Until then each is an opaque block of its exact size.
#pragma once
#include <cstdint>

#include "common/alarm_entry.h"
#include "common/status_change.h"
#include "common/access_table.h"
#include "common/active_input.h"
#include "common/bus_command.h"
#include "common/bus_status.h"
#include "common/combination.h"
#include "common/event_entry.h"
#include "common/ext_unit_data.h"
#include "common/general_settings.h"
#include "common/hardware_info.h"
#include "common/limit_sync.h"
#include "common/net_config.h"
#include "common/set_request.h"
#include "common/shutdown_server.h"
#include "common/unit_config.h"
#include "common/unit_status.h"
#include "common/user_table.h"
#include "common/vam_request.h"
#include "common/vam_unit_data.h"
#include "common/wireless_sensors.h"

// Each size is fixed by the segment layout: shm_regions in common/segment.h uses it as a record
// size and its region offsets follow from it, so a record that grows or shrinks fails to build
// here.
static_assert(sizeof(UnitStatus) == 3888);
static_assert(sizeof(UnitConfig) == 8100);
static_assert(sizeof(GeneralSettings) == 596);
static_assert(sizeof(HardwareInfo) == 64);
static_assert(sizeof(NetConfig) == 1200);
static_assert(sizeof(BusStatus) == 852);
static_assert(sizeof(BusCommand) == 420);
static_assert(sizeof(VamUnitData) == 38536);
static_assert(sizeof(VamRequest) == 788);
static_assert(sizeof(ExtUnitData) == 3460);
static_assert(sizeof(WirelessSensorTable) == 2564);
static_assert(sizeof(UnitValues) == 2112);
static_assert(sizeof(LimitSync) == 720);
static_assert(sizeof(SetRequest) == 420);
// 160 combinations × 20 = 3200 bytes, the combinations region.
static_assert(sizeof(Combination) == 20);
// LogicEntry fills combination_logic: 4 records of 20 bytes.
static_assert(sizeof(LogicEntry) == 20);
static_assert(sizeof(ShutdownServer) == 44);
// 160 inputs × 12 = 1920, the active_inputs region.
static_assert(sizeof(ActiveInput) == 12);
static_assert(sizeof(AccessTable) == 704);
static_assert(sizeof(AlarmEntry) == 212);
static_assert(sizeof(EventEntry) == 208);
static_assert(sizeof(UserTable) == 1552);
// A list is its entries plus a tail: 100 × 212 = 21200, plus 12.
static_assert(sizeof(AlarmList) == 21212);
// 150 × 212 = 31800, plus a 4-byte tail.
static_assert(sizeof(AlarmHistory) == 31804);
// 150 × 208 = 31200, plus 4.
static_assert(sizeof(EventLog) == 31204);
