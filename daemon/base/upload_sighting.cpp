/*
 * Decides whether an uploaded file is stable by comparing its size and nanosecond modification
 * time with the record kept in the caller's UploadSighting.
 */
#include "daemon/base/upload_sighting.h"

#include <sys/stat.h>

void Reset_Upload_Sighting(UploadSighting* sighting) { *sighting = UploadSighting{}; }

int Check_Upload_Sighting(UploadSighting* sighting, const char* path) {
  struct stat st;
  // A directory or other non-regular file counts as missing.
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    Reset_Upload_Sighting(sighting);
    return 0;
  }
  const int64_t size = st.st_size;
  const int64_t mtime_s = st.st_mtim.tv_sec;
  const int64_t mtime_ns = st.st_mtim.tv_nsec;
  const bool same = sighting->count > 0 && sighting->size == size &&
                    sighting->mtime_s == mtime_s && sighting->mtime_ns == mtime_ns;
  if (!same) {
    sighting->count = 1;
    sighting->size = size;
    sighting->mtime_s = mtime_s;
    sighting->mtime_ns = mtime_ns;
    return 0;
  }
  // Saturates at 255 instead of wrapping to 0, which would read as unseen.
  if (sighting->count < UINT8_MAX) sighting->count++;
  return 1;
}
