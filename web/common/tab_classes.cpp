/*
 * Turns a message status into a tab's colour word and its full class attribute through one
 * status-to-word table shared by both readers, so statuses past the table get "info" in both.
 */
#include "web/common/tab_classes.h"

namespace {

enum TabWord : unsigned char { INFO, BLUE, BLACK, OK, ALARM, WARN, WORD_COUNT };

const char* const words[WORD_COUNT] = {"info", "blue", "black", "ok", "alarm", "warn"};

// Indexed by status, with one entry for each of the TAB_STATUS_COUNT statuses.
const TabWord by_status[TAB_STATUS_COUNT] = {
    INFO,  INFO, ALARM, ALARM, OK,    ALARM, WARN,  ALARM, ALARM, BLACK, BLUE, WARN,
    WARN,  OK,   BLUE,  BLUE,  BLUE,  BLUE,  BLUE,  ALARM, BLACK, BLACK, WARN,
};

// The attributes in full, so a caller prints one text: [prefix][word].
#define NRV_TAB_ROW(p)                                                                          \
  {"class=\"" p "info\"", "class=\"" p "blue\"", "class=\"" p "black\"", "class=\"" p "ok\"", \
   "class=\"" p "alarm\"", "class=\"" p "warn\""}
// Rows follow TabPrefix's values, so prefix & 3 picks the row; TAB_NACTIVE_BIG with status 4 (OK)
// gives class="nactive_big_ok".
const char* const classes[4][WORD_COUNT] = {NRV_TAB_ROW("active_"), NRV_TAB_ROW("nactive_"),
                                            NRV_TAB_ROW("active_big_"), NRV_TAB_ROW("nactive_big_")};
#undef NRV_TAB_ROW

TabWord Word_Of(unsigned status) { return status < TAB_STATUS_COUNT ? by_status[status] : INFO; }

}  // namespace

const char* Tab_Word(unsigned status) { return words[Word_Of(status)]; }

const char* Tab_Class(TabPrefix prefix, unsigned status) { return classes[prefix & 3][Word_Of(status)]; }
