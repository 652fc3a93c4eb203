// One status request: the working copies it takes, what it changed, and the
// way back into the segment; the clear-alarm requests to the daemon.
#pragma once
#include <cstdint>

// Change flags of the request, each false at the start.
extern bool users_dirty;        // the user table's layout mask changed
extern bool set_requests_dirty; // a set request of the CGI slot changed
extern bool unit_config_dirty;  // the request unit's configuration changed

// What a button of this request did, told under the page's heading; null for nothing.
extern const char* status_notice;

// View level 0..7 of the page being printed, read by the placeholders.
extern uint8_t rights_level;

// The tens digit of the query's unit field, kept for the wireless-32 placeholders.
extern uint8_t sub_selection;

// One request after the program attached and registered itself: checks the
// arguments, takes the snapshot its page reads, sets TZ, checks the session,
// runs the page and writes back. Returns the exit status: 1 for a wrong
// argument count (with the error page) or a query that is not 19 digits
// (without a word).
int Status_Serve(int argc, char** argv);

// A change to the record file of record (a RECORD_OWED_* bit) was made:
// while that file's last save failed, the page says it is not saved yet.
void Note_Record_Change(uint32_t record);

// The line for a post taken whole: "Saved.", or taken but not saved yet while
// the file of a record it changed waits for a save that failed.
const char* Status_Saved_Line();

// The start of a request: copies the regions that page reads into
// cgi_image under one lock; nothing read from the form or changed yet.
void Status_Read_Snapshot(unsigned page);

// The working copies of unit that a post changes (its configuration, status
// and set request) and the change flags, kept as they stand; put back, for
// a post refused whole after it applied its fields.
void Status_Keep_Unit(unsigned unit);
void Status_Put_Back_Unit(unsigned unit);

// Writes back what this request changed (only those bytes), with the change
// marks of the user table and of unit's configuration stored in place last.
// False when nothing of it was written (Cgi_Write_Back). A post may write
// back before its end (the rack form, ahead of its request to the
// controller): once one failed, a later one of the request writes nothing
// either and is false, and Status_Write_Back_Failed is true until the next
// snapshot.
bool Status_Write_Back(unsigned unit);
bool Status_Write_Back_Failed();

// True when a form was sent and read; it is read at the first call.
bool Form_Sent();
// True when a form was sent and holds a pair named button (e.g. "clear"),
// the whole name: "xclear" is no "clear".
bool Form_Has_Button(const char* button);

// Page 102: asks the daemon to clear the alarms the user may clear and shows
// the page; without full web access the information page with text 210.
void Request_Clear_Alarms(unsigned page, unsigned unit, unsigned index);

// The same without the page: true when the request was made, else prints
// the information page and returns false.
bool Request_Clear_Alarms_Quiet(unsigned page, unsigned unit, unsigned index);
