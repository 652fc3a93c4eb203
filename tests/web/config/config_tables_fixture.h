// In-process fixture of the access, combination and logic pages: a zeroed
// working image per case, a segment of its own for the language texts (text
// n reads "tN", so pages do not change with the language files) and the
// in-place bytes, the administrator's session, and posts through the query.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/shm.h"
#include "tests/web/printed.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_program.h"
#include "web/common/cgi_session.h"
#include "web/config/access_pages.h"
#include "web/config/config_parts.h"
#include "web/config/config_state.h"
#include "web/common/form_refusals.h"

class ConfigTablesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    segment_ = std::make_unique<SharedSegment>();
    memset(segment_.get(), 0, sizeof(SharedSegment));
    unsigned at = 0;
    for (int n = 0; n < TEXT_COUNT; n++) {
      int length = snprintf(segment_->text_pool + at, TEXT_POOL_SIZE - at, "t%d", n);
      segment_->text_offsets[n] = static_cast<uint16_t>(at);
      at += static_cast<unsigned>(length) + 1;
    }
    shared_segment = segment_.get();
    memset(&cgi_image, 0, sizeof cgi_image);
    cgi_image.general_settings.web_mode = 1;
    cgi_program = &CONFIG_PROGRAM;
    request_user_slot = 17;
    request_session = 1234567;
    page_printed = false;
    access_dirty = combinations_dirty = 0;
    current_item = NO_ITEM;
    // A new request: what an earlier case's post refused is forgotten.
    Clear_Refusals();
    post_refused = false;
    page_notice = nullptr;
  }
  void TearDown() override { shared_segment = nullptr; }

  // The form as the browser posts it (by GET: the reader takes the query).
  static void Form(const std::string& pairs) {
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", pairs.c_str(), 1);
  }

  std::unique_ptr<SharedSegment> segment_;
};

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}
