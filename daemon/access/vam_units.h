// Rack RFID controllers (unit type 15) on the daemon's side: the tags that
// unitbus keeps in VamUnitData become sensor states, slot names, identifiers
// and hole ranges of the unit; overlapping or out-of-rack devices show as
// state 10; clients' per-tag requests (tag_requests bit 1) set a slot's type
// from the bus and, for a nameless tag, ask the controller to store a name.
// VamUnitData, VamRequest and the shared unit configuration are written in
// place, without the lock.
#pragma once
#include <cstdint>

// Message defaults of a new controller: one message per height unit.
void Set_Vam_Output_Defaults(uint8_t unit);

// After each data fetch of the unit: names, identifiers and states from the
// bus image, then the unit's tasks. A foreign serial in the bus image stops
// it with unit state 6.
void Process_Vam_Unit(uint8_t unit);

// The upload import step, the export, the hole ranges and the tag requests.
void Run_Vam_Unit_Tasks(uint8_t unit);

// Hole ranges of the present tags (thirds of a height unit), out-of-rack and
// overlapping devices as sensor state 10; a removed tag's range and texts
// are cleared once.
void Update_Vam_Tag_Positions(uint8_t unit);

// Every height unit whose tag_requests byte of some client slot holds bit 1
// without bit 0 is applied, and bit 1 cleared; one that must wait for the
// controller's request record keeps bit 1 for a later pass.
void Process_Vam_Tag_Requests(uint8_t unit);

// One height unit's tag request. False when it was not run: it needs to ask
// for a tag name while another writer holds the record or tag fields are
// still on their way to the controller.
bool Apply_Vam_Tag_Request(uint8_t unit, uint8_t slot);
