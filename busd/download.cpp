#include "busd/download.h"

#include "busd/wl_config.h"

uint8_t download_done[4];
VamDownload vam_download[4];
WlDownload wl_download[4];

void Wl_Download_Init() { wl_config_countdown = 500; }
void Qel_Download_Init() {}
void Vam_Download_Init() {
  for (VamDownload& d : vam_download) {
    d.state = 0;
    d.file_kind = 0;
    d.countdown = 500;
  }
}

int Wl_Download(int) { return 0; }
int Qel_Download(int) { return 0; }
int Vam_Download(int) { return 0; }
