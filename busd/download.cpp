/*
 * Holds the download records of the four lines and returns them to idle, closing any file a record
 * still holds.
 */
#include "busd/download.h"

#include <cstring>

#include "busd/download_files.h"
#include "busd/wl_config.h"

uint8_t download_done[4];
VamDownload vam_download[4];
QelDownload qel_download[4];
WlDownload wl_download[4];

void Wl_Download_Init() {
  for (WlDownload& d : wl_download) {
    // Closed before the memset, which would otherwise drop the only handle.
    if (d.file) fclose(d.file);
    memset(&d, 0, sizeof d);
    d.timer = DOWNLOAD_WATCH_TICKS;
  }
  wl_config_countdown = 500;
}

void Qel_Download_Init() {
  for (QelDownload& d : qel_download) {
    if (d.file) fclose(d.file);
    memset(&d, 0, sizeof d);
    d.timer = DOWNLOAD_WATCH_TICKS;
  }
}

void Vam_Download_Init() {
  for (VamDownload& d : vam_download) {
    if (d.file) fclose(d.file);
    // Only these fields are reset; the frame, counters and completed bits keep their values.
    d.file = nullptr;
    d.state = 0;
    d.file_kind = 0;
    d.countdown = DOWNLOAD_WATCH_TICKS;
  }
}
