/*
 * Each saver replaces its named file in the current working folder with one fixed line, or prints
 * a console line when it cannot create it; the defaults do nothing, and Clear_Alarm_History zeroes
 * the working copy's history.
 */
#include "daemon/core/request_stubs.h"

#include <cstdio>
#include <cstring>

#include "daemon/core/shared_copy.h"

namespace {

// Rewrites the file, so a test sees each save by the file's appearance.
void Write_Stand_In(const char* path) {
  FILE* f = fopen(path, "wb");
  if (!f) {
    printf("'%s' %s\n\r", path, "creation failed");
    return;
  }
  fputs("stand-in\n", f);
  fclose(f);
}

}  // namespace

void Set_Config_Defaults() {}
void Save_Config() { Write_Stand_In("NRV.CFG"); }

void Set_Access_Defaults() {}
void Save_Access_Codes() { Write_Stand_In("NRV.ACC"); }
void Save_Users() { Write_Stand_In("NRV.PWD"); }

void Set_Combination_Defaults(uint8_t) {}
void Save_Combinations() { Write_Stand_In("NRV.CMB"); }

void Clear_Alarm_History() { memset(&nrv_work.alarm_history, 0, sizeof nrv_work.alarm_history); }
