#include "busd/download.h"

uint8_t download_done[4];

void Wl_Download_Init() {}
void Qel_Download_Init() {}
void Vam_Download_Init() {}

int Wl_Download(int) { return 0; }
int Qel_Download(int) { return 0; }
int Vam_Download(int) { return 0; }
