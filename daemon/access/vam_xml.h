// Rack inventory as XML: every pass with fresh data of a rack controller
// writes "/home/nrv/download/vam<n>.xml" (the rack and every present tag);
// an edited copy put into "/home/nrv/upload/vam<n>.xml" is taken back one
// step per pass (the document, the rack description, then one tag), each
// difference becoming a request to the controller through VamRequest, every
// step a line of "/home/nrv/download/VAM_XML_UPD_<n>.log" and the outcome an
// event. A step waits until the controller has taken the previous request.
#pragma once
#include <cstdint>
#include <cstdio>

#include "common/segment.h"

// Results of an import step.
constexpr int32_t VAM_XML_STEP_DONE = 0;
constexpr int32_t VAM_XML_COMPLETE = 255;
constexpr int32_t VAM_XML_BROKEN = -3;
constexpr int32_t VAM_XML_MISSING = -4;
constexpr int32_t VAM_XML_FOREIGN = -10;
constexpr int32_t VAM_XML_BAD_STATE = -12;

// Uploads above this size are refused as broken (a full export stays far below).
constexpr long VAM_XML_MAX_UPLOAD = 1024 * 1024;

// Import progress per unit: 0 the document next, 1 the rack description,
// 2 the tags; the position counts the tags already done.
extern int32_t vam_xml_state[UNIT_COUNT];
extern int32_t vam_xml_position[UNIT_COUNT];
extern int32_t vam_xml_changed_tags[UNIT_COUNT];
extern uint32_t vam_xml_first_seen[UNIT_COUNT];  // seconds since 1970; 0 = no upload
extern uint8_t vam_xml_log_full[UNIT_COUNT];

// Writes the unit's export (through a temporary file renamed over the old),
// unless only its time stamps would change.
void Export_Vam_Xml(uint8_t unit);

// Forgets what the exports last wrote: the next pass writes each file.
void Forget_Vam_Xml_Export();

// Watches the unit's upload: started log at first sight, the import once it
// has been there 6 s, one step per call while the controller has nothing
// pending; at the end the summary line, the event, the file removed.
void Check_Vam_Xml_Upload(uint8_t unit);

// One import step on the open upload; a VAM_XML_* result or 0.
int32_t Import_Vam_Xml(uint8_t unit, FILE* upload);

// The status word of an update log line: what went wrong, or OK.
enum VamLogWord : int {
  VAM_LOG_OK = 0,
  VAM_LOG_MISSING,  // an element or attribute is missing or empty
  VAM_LOG_REFUSED,  // the file belongs to another controller
  VAM_LOG_SKIPPED,  // one tag left out, the import goes on
  VAM_LOG_FAILED,   // the import ended: broken structure or an error
};

// Language texts of the update log's lines.
enum VamXmlText : int {
  VAM_TEXT_IMPORT_START = 2800,    // %d unit
  VAM_TEXT_MISSING = 2801,         // %s pattern or attribute
  VAM_TEXT_NO_ELEMENT = 2802,      // %s pattern
  VAM_TEXT_SERIAL_OK = 2803,
  VAM_TEXT_FOREIGN = 2804,         // %d unit
  VAM_TEXT_RACK_CHANGED = 2805,
  VAM_TEXT_RACK_SAME = 2806,
  VAM_TEXT_UID_DIFFERS = 2807,     // %d height unit
  VAM_TEXT_TAG_CHANGED = 2808,     // %d
  VAM_TEXT_TAG_SAME = 2809,        // %d
  VAM_TEXT_ALL_TAGS = 2810,
  VAM_TEXT_BROKEN = 2811,          // %d unit
  VAM_TEXT_COMPLETE = 2812,        // %d %d: unit, changed tags
  VAM_TEXT_FAILED = 2813,          // %d %d: unit, result
  VAM_TEXT_REMOVED = 2814,         // %d
  VAM_TEXT_GROUP_FAILED = 2815,    // %d %s
  VAM_TEXT_NOT_A_TAG_SLOT = 2816,  // %d
};

// mode 1 starts the unit's log with its captions; mode 0 appends a line with
// the date, the time, the status word and text.
void Write_Vam_Xml_Log(uint8_t unit, const char* text, int mode, VamLogWord word);

// Back to the process-start state (nrv_main's start and the tests).
void Reset_Vam_Xml();
