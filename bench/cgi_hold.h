// The lock holds of one CGI request as the web server runs it: each round is
// a fresh process (so the request pays its first touches as a started CGI
// does), its semop calls wrapped (the program is linked with
// -Wl,--wrap=semop) to time each hold from the lock taken to the unlock.
// Each hold is set against a plain memcpy of the same bytes, also in a fresh
// process, at the same addresses, warm: its best of several runs. Linked
// statically, as the CGIs are.
#pragma once
#include <cstdint>
#include <functional>

#include "web/common/cgi_image.h"

struct HoldCase {
  const char* name;
  RegionSet snapshot;                // the regions the request's snapshot copies
  std::function<void()> set_up;      // the units of the case, once
  int (*serve)(int, char**);         // the program's request (Status_Serve, Config_Serve)
  const char* query;
  const char* form;                  // a posted form (sent as GET), or null
};

// Attaches, and signs the administrator in with full web access.
void Bench_Attach();

// Runs ROUNDS rounds of the case and prints, for the snapshot, for the
// write-back of changed bytes (when the request has one) and for all holds
// of the request, the median and 95th percentile of the hold and of the
// memcpy, and their ratio; the session time's hold alone.
void Bench_Holds(const HoldCase& c);
