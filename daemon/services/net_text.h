// net.cfg: the network settings record as a text of numbered items. The
// daemon writes it to the download folder after every save and takes an
// uploaded one from the upload folder once the upload has ended.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr char NET_TEXT_EXPORT_PATH[] = "/home/nrv/download/net.cfg";
constexpr char NET_TEXT_UPLOAD_PATH[] = "/home/nrv/upload/net.cfg";

// Writes NET_TEXT_EXPORT_PATH from the working copy (console line on a failure).
void Export_Net_Text();

// One check of the slow-task rotation, at most every 3 s: an upload seen
// twice in a row unchanged is applied item by item, removed, marked for the
// save and the SNMP configuration, and told as an event (2556 with its
// stamp, 2558 with the count taken when it has none, or the refused items).
// The first line is the header unless it is an item.
void Import_Net_Text();

// The password field of a system user from the password database: 0 and the
// hash (at most 100 characters, cut to size), or 255 when the user is not
// found. Only entries after the seventh are compared; the last match wins.
uint8_t Get_System_Password_Hash(const char* user, char* hash, size_t size);
// The same from a password file of that form.
uint8_t Read_Password_Hash(const char* path, const char* user, char* hash, size_t size);
