// One configuration request: the 18-digit query cut into its fields, the
// working copies taken under one lock, the page table that runs the page,
// and the way back: only the bytes this request changed, with the change
// marks and request bytes it set stored in place last.
#pragma once
#include <cstdint>

#include "web/common/cgi_image.h"

// Central unit's own pages: every unit field from 05 up is taken as 05.
constexpr uint8_t CENTRAL_UNIT = 4;

struct ConfigQuery {
  uint8_t page;
  uint8_t unit;       // unit field - 1 (field 00 gives 255)
  uint8_t sub;        // sub-index field - 1 (field 00 gives 255)
  uint8_t user_slot;
  uint32_t session;
};

// One request after the program attached and registered itself: checks the
// arguments, takes the snapshot, sets TZ, checks the session, runs the page
// and writes back. Returns the exit status: 1 for a wrong argument count
// (with the error page) or a query that is not 18 digits (without a word).
int Config_Serve(int argc, char** argv);

// Cuts the query (18 digits: page, unit, sub-index, user slot, session);
// false for any other length or a non-digit.
bool Config_Cut_Query(const char* text, ConfigQuery* query);

// Copies the regions that page reads into cgi_image (and its compare copy)
// under one lock; then clears the change marks and slot 3's request bytes
// in the image, so that the write-back sees which ones this request set.
void Config_Read_Snapshot(unsigned page);

// The regions a request for page reads from its images (its page table row).
RegionSet Config_Page_Reads(unsigned page);

// Runs the page of the table for the query's page number (the error page
// for a page or unit field the table does not take).
void Config_Dispatch(unsigned page, unsigned unit, unsigned sub);

// The record files (RECORD_OWED_* bits) that what this request changed is
// saved in.
uint32_t Config_Post_Records();

// True when this request has anything to write back.
bool Config_Write_Back_Needed();

// Writes back what this request changed in the regions its edit flags pick
// (set requests only for unit 0..3), then the marks in place: the change
// bytes and request bytes it set, access_changed and combinations_changed.
// False when nothing of it was written (Cgi_Write_Back).
bool Config_Write_Back(unsigned unit);
