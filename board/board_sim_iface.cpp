/*
 * Keeps the simulated eth0 state as one line of three words in a text file. The writer puts "-"
 * for an empty text so that fscanf always finds three words, and the reader turns "-" back into an
 * empty text.
 */
#include "board/board_sim_iface.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A word of the file: at most room - 1 characters, "-" for empty.
void Take_Word(const char* word, char* out) {
  if (strcmp(word, "-") == 0) word = "";
  snprintf(out, SIM_ADDRESS_ROOM, "%s", word);
}

const char* Word_Of(const char* text) { return text[0] ? text : "-"; }

}  // namespace

int Sim_Iface_Read(SimIface* iface) {
  memset(iface, 0, sizeof *iface);
  FILE* f = fopen(SIM_IFACE_PATH, "r");
  // A missing file means no state yet, so the result is 0 with all three texts empty.
  if (!f) return errno == ENOENT ? 0 : -1;
  char words[3][SIM_ADDRESS_ROOM];
  // Each %15s leaves room for the NUL in a 16-byte word.
  int n = fscanf(f, "%15s %15s %15s", words[0], words[1], words[2]);
  fclose(f);
  if (n != 3) return -1;
  Take_Word(words[0], iface->address);
  Take_Word(words[1], iface->netmask);
  Take_Word(words[2], iface->gateway);
  return 0;
}

int Sim_Iface_Write(const SimIface& iface) {
  char temp[sizeof SIM_IFACE_PATH + 8];
  snprintf(temp, sizeof temp, "%s.tmp", SIM_IFACE_PATH);
  FILE* f = fopen(temp, "w");
  if (!f) return -1;
  fprintf(f, "%s %s %s\n", Word_Of(iface.address), Word_Of(iface.netmask), Word_Of(iface.gateway));
  // Writes a temporary file and renames it over the old one, and removes the temporary file on
  // failure.
  if (fclose(f) != 0 || rename(temp, SIM_IFACE_PATH) != 0) {
    unlink(temp);
    return -1;
  }
  return 0;
}
