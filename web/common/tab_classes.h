// The classes of the tabs that name a sensor or a device: one colour word per
// message status, under four prefixes (the selected tab or another one, each
// normal or big). Both CGI programs colour a status the same way.
#pragma once

constexpr unsigned TAB_STATUS_COUNT = 23;  // message status 0..22

enum TabPrefix : unsigned {
  TAB_ACTIVE = 0,       // "active_"
  TAB_NACTIVE = 1,      // "nactive_"
  TAB_ACTIVE_BIG = 2,   // "active_big_"
  TAB_NACTIVE_BIG = 3,  // "nactive_big_"
};

// "info", "alarm", "ok", "warn", "black" or "blue" for a status; "info" past the map.
const char* Tab_Word(unsigned status);

// The whole attribute, e.g. "class=\"active_warn\"", for a status under a prefix.
const char* Tab_Class(TabPrefix prefix, unsigned status);
