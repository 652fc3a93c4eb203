// Upload sightings: a file that arrives over FTP is read only once it has
// stopped growing. Each check notes the file's size and modification time;
// the file counts as complete when two checks in a row saw the same ones.
#pragma once
#include <cstdint>

struct UploadSighting {
  uint8_t count;     // checks in a row that saw the file unchanged (0: not seen)
  int64_t size;      // what the last check saw
  int64_t mtime_s;
  int64_t mtime_ns;
};

// One check of path: 1 when the file is there and the previous check saw it
// with the same size and modification time, else 0. A missing file resets
// the sighting; a changed one counts as its first sighting again.
int Check_Upload_Sighting(UploadSighting* sighting, const char* path);

// Forgets the file (after it was taken or removed).
void Reset_Upload_Sighting(UploadSighting* sighting);
