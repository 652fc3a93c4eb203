/*
 * Linear name lookup over shm_regions; the first equal name wins.
 */
#include "common/segment.h"

#include <cstring>

RegionId Region_By_Name(const char* name) {
  for (int i = 0; i < REGION_COUNT; i++) {
    if (strcmp(shm_regions[i].name, name) == 0) return static_cast<RegionId>(i);
  }
  return REGION_COUNT;
}
