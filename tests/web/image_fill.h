// One CGI request in a child process, on the segment as it is now, with the
// request's images filled with a byte first: what a page reads from a region
// its snapshot left out is that byte, so two fills that print or write
// differently show a page reading more than its snapshot holds.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "common/shm.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"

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
