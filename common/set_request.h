// SetRequest: what one client slot asks of one unit (region set_requests,
// [unit][slot]): output values, a new name, door and tag requests. Writers set
// the values first and the request byte last; the daemon takes each request
// byte in place and clears it.
#pragma once
#include <cstddef>
#include <cstdint>

// Codes of SetRequest.output_request and UnitStatus.output_hold.
enum OutputRequestCode : uint8_t {
  OUTPUT_REQUEST_NONE = 0,
  OUTPUT_REQUEST_SWITCH_OFF = 1,     // switch to code - 1
  OUTPUT_REQUEST_SWITCH_ON = 2,
  OUTPUT_REQUEST_VALUE = 3,          // send values[j]
};

#pragma pack(push, 1)
struct SetRequest {
  int32_t values[50];                // requested value per output (the pages' set values)
  uint8_t output_request[40];        // OutputRequestCode per output (the pages' pending switch or send)
  uint8_t door_request[2];           // door control: 2 lock, 3 unlock, 4 open
  uint8_t unit_request;              // taken by the climate unit's evaluation (the pages' third door byte)
  char name[11];                     // requested unit name, NUL-terminated
  uint8_t name_changed;              // 1 = name holds a new name
  uint8_t name_request;              // non-zero = send name (and settings); the pages' send request
  uint8_t module_select;             // pages: module shown
  uint8_t device_select;             // pages: cooling device shown
  uint8_t page_bytes[60];            // pages; +259+3g set on output group g changes
  uint8_t r_request;                 // argument of command 7 ('R'): 1 + the item the pages remove
  uint8_t view_select;               // pages: rack-inventory view
  uint8_t tag_requests[60];          // per height unit of an RFID controller
  // In the daemon's own record (slot 0) only: per output 1 once a change
  // sent to the unit was given up (the unit page tells it); cleared by that
  // output's next change. Written by nrv_main in place.
  uint8_t not_taken[40];
};
#pragma pack(pop)

static_assert(sizeof(SetRequest) == 420);
static_assert(offsetof(SetRequest, values) == 0);
static_assert(offsetof(SetRequest, output_request) == 200);
static_assert(offsetof(SetRequest, door_request) == 240);
static_assert(offsetof(SetRequest, unit_request) == 242);
static_assert(offsetof(SetRequest, name) == 243);
static_assert(offsetof(SetRequest, name_changed) == 254);
static_assert(offsetof(SetRequest, name_request) == 255);
static_assert(offsetof(SetRequest, module_select) == 256);
static_assert(offsetof(SetRequest, device_select) == 257);
static_assert(offsetof(SetRequest, page_bytes) == 258);
static_assert(offsetof(SetRequest, r_request) == 318);
static_assert(offsetof(SetRequest, view_select) == 319);
static_assert(offsetof(SetRequest, tag_requests) == 320);
static_assert(offsetof(SetRequest, not_taken) == 380);

// Segment offset of the record of unit (0..3) and client slot (0..8). A
// writer stores the values first and the request byte last (a release
// store), since the daemon takes a request byte in place the moment it sees it.
constexpr uint32_t SET_REQUESTS_OFFSET = 262580;
constexpr uint32_t Set_Request_Offset(unsigned unit, unsigned slot) {
  return SET_REQUESTS_OFFSET + 3780u * unit + 420u * slot;
}
static_assert(Set_Request_Offset(1, 0) - Set_Request_Offset(0, 0) == 9 * sizeof(SetRequest));
