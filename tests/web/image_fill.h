// One CGI request in a child process, on the segment as it is now, with the
// request's images filled with a byte first: what a page reads from a region
// its snapshot left out is that byte, so two fills that print or write
// differently show a page reading more than its snapshot holds. And the
// segment those requests are served from.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "common/shm.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"

// Every language text n reads "#n".
inline void Fill_Texts() {
  uint32_t at = 1;
  for (int n = 0; n < TEXT_COUNT; n++) {
    shared_segment->text_offsets[n] = static_cast<uint16_t>(at);
    at += static_cast<uint32_t>(snprintf(shared_segment->text_pool + at, 8, "#%d", n)) + 1;
  }
}

// Unit u of type in the segment: eight sensors of mixed kinds, values and
// states, four outputs, modules 1 and 3.
inline void Fill_Unit(unsigned u, uint8_t type) {
  UnitConfig& c = shared_segment->unit_config[u];
  UnitStatus& s = shared_segment->unit_status[u];
  c.unit_type = type;
  c.serial = 1000 + u;
  c.module_mask = 0x05;
  snprintf(s.name, sizeof s.name, "Unit-%u", u + 1);
  s.unit_state = UNIT_STATE_OK;
  s.summary = static_cast<uint8_t>(1 + u % 3);
  s.sensor_count = 8;
  s.output_count = 4;
  const uint8_t kinds[] = {10, 12, 4, 16, 30, 38, 100, 108};
  for (unsigned i = 0; i < 8; i++) {
    c.sensor_type[i] = kinds[(i + u) % 8];
    snprintf(c.sensor_name[i], sizeof c.sensor_name[i], "S%u.%u", u + 1, i + 1);
    s.sensor_value[i] = static_cast<int32_t>(80 + 11 * i);
    s.message_status[i] = static_cast<uint8_t>(4 + i % 5);
    s.output_type[i] = static_cast<uint8_t>(i % 2 ? 9 : 7);
  }
}

// A zero segment with the language texts, the administrator signed in, full
// web access, four lines and a time zone; the regions in unread filled, so
// that a copy of them would show.
inline void Fill_Request_Segment(RegionSet unread) {
  memset(shared_segment, 0, sizeof *shared_segment);
  Fill_Texts();
  SharedSegment& s = *shared_segment;
  s.admin_session = {1, {}, -1, 10, "admin", 0};
  s.general_settings.web_mode = 1;
  s.system_state.hw_generation = 1;
  strcpy(s.system_state.tz_text, "CET-1CEST");
  for (int id = 0; id < REGION_COUNT; id++) {
    if (unread & Region_Bit(static_cast<RegionId>(id))) memset(Region_Ptr(&s, static_cast<RegionId>(id)), 0x3C, shm_regions[id].size);
  }
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
}

struct FilledRequest {
  std::string page;   // what the request printed
  RegionSet changed;  // image regions that no longer hold the fill throughout
  int status;         // the child's exit status
};

template <typename Fn>
FilledRequest Serve_With_Fill(uint8_t fill, Fn serve) {
  fflush(stdout);
  FILE* out = tmpfile();
  FILE* regions = tmpfile();
  pid_t pid = fork();
  if (pid == 0) {
    memset(&cgi_image, fill, sizeof cgi_image);
    memset(&cgi_shadow, fill, sizeof cgi_shadow);
    std::string page = Printed(serve);
    RegionSet changed = 0;
    const uint8_t* image = reinterpret_cast<const uint8_t*>(&cgi_image);
    for (int id = 0; id < REGION_COUNT; id++) {
      const RegionInfo& r = shm_regions[id];
      for (uint32_t i = r.offset; i < r.offset + r.size; i++) {
        if (image[i] != fill) {
          changed |= Region_Bit(static_cast<RegionId>(id));
          break;
        }
      }
    }
    fwrite(page.data(), 1, page.size(), out);
    fwrite(&changed, sizeof changed, 1, regions);
    fflush(out);
    fflush(regions);
    _exit(0);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  FilledRequest result{{}, 0, WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1};
  rewind(out);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, out)) > 0) result.page.append(buf, n);
  rewind(regions);
  if (fread(&result.changed, sizeof result.changed, 1, regions) != 1) result.status = -1;
  fclose(out);
  fclose(regions);
  return result;
}

// Serves the request twice from the same segment, the images filled with 0x00
// and with 0xA5: the page and the segment after it must be the same (the
// sessions' last-access times aside), and no image region outside reads may
// have changed (what a page changes there would never go back; the CGI slot's
// marks go in place). Returns the image regions the request filled or changed.
template <typename Fn>
RegionSet Expect_Snapshot_Holds_What_Page_Reads(RegionSet reads, Fn serve, const std::string& what) {
  SCOPED_TRACE(what);
  auto before = std::make_unique<SharedSegment>(*shared_segment);
  FilledRequest zero = Serve_With_Fill(0x00, serve);
  auto after_zero = std::make_unique<SharedSegment>(*shared_segment);
  *shared_segment = *before;
  FilledRequest poison = Serve_With_Fill(0xA5, serve);
  auto after_poison = std::make_unique<SharedSegment>(*shared_segment);
  EXPECT_EQ(zero.status, 0);
  EXPECT_EQ(poison.status, 0);
  EXPECT_EQ(zero.page, poison.page);
  for (SharedSegment* s : {after_zero.get(), after_poison.get()}) {
    s->admin_session.last_access = 0;
    for (Session& session : s->sessions) session.last_access = 0;
  }
  EXPECT_EQ(memcmp(after_zero.get(), after_poison.get(), sizeof(SharedSegment)), 0);
  const RegionSet outside = poison.changed & ~reads & ~Region_Bit(REGION_CLIENT_SLOTS);
  EXPECT_EQ(outside, 0u) << std::hex << outside;
  return poison.changed;
}

// The request for query (with form as a GET form, or none) through
// serve(argc, argv), checked as above against reads.
template <typename Serve>
RegionSet Check_Request(RegionSet reads, Serve serve, const char* query, const char* form) {
  if (form) {
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", form, 1);
  }
  RegionSet changed = Expect_Snapshot_Holds_What_Page_Reads(
      reads,
      [&] {
        char name[] = "page.cgi";
        char q[32];
        snprintf(q, sizeof q, "%s", query);
        char* argv[] = {name, q, nullptr};
        serve(2, argv);
      },
      std::string("query ") + query + " " + (form ? form : ""));
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
  return changed;
}
