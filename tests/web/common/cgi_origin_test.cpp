// The origin rule of posted forms: scheme, host and port as the request's Host.
#include <gtest/gtest.h>

#include <cstdlib>

#include "web/common/cgi_origin.h"

namespace {

TEST(CgiOrigin, SameSchemeHostAndPort) {
  const struct {
    const char* url;
    const char* host;
    bool https;
    bool same;
  } cases[] = {
      {"http://hb2", "hb2", false, true},
      {"http://HB2:80", "hb2", false, true},
      {"http://127.0.0.1:8080", "127.0.0.1:8080", false, true},
      {"http://127.0.0.1:8080/nrvstatus.cgi?1000101171234567890", "127.0.0.1:8080", false, true},
      {"https://hb2/x", "hb2:443", true, true},
      {"http://[fe80::1]:8080/", "[fe80::1]:8080", false, true},
      {"http://evil.example", "hb2", false, false},
      {"http://hb2.evil.example", "hb2", false, false},
      {"http://hb2:81", "hb2", false, false},
      {"https://hb2", "hb2", false, false},   // another scheme
      {"http://hb2", "hb2", true, false},
      {"http://127.0.0.1", "127.0.0.1:8080", false, false},
      {"http://hb2@evil.example", "hb2", false, false},
      {"http://evil.example@hb2", "hb2", false, false},  // user information hides hosts
      {"null", "hb2", false, false},
      {"ftp://hb2", "hb2", false, false},
      {"http://", "hb2", false, false},
      {"http://hb2:", "hb2", false, false},
      {"http://hb2:99999", "hb2", false, false},
      {"http://hb2:80x", "hb2", false, false},
      {"http://[fe80::1", "[fe80::1]", false, false},
      {"http://hb2", "", false, false},
      {"http://hb2", "hb2:0", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Same_Origin(c.url, c.host, c.https), c.same) << c.url << " / " << c.host;
}

// Origin first, Referer only without one; a GET is never refused.
TEST(CgiOrigin, PostsWithoutOurOriginAreForeign) {
  const struct {
    const char* method;
    const char* host;
    const char* origin;
    const char* referer;
    bool foreign;
  } cases[] = {
      {"POST", "hb2", "http://hb2", nullptr, false},
      {"POST", "hb2", nullptr, "http://hb2/nrvget.cgi?47010117", false},
      {"POST", "hb2", "", "http://hb2/", false},  // an empty Origin counts as none
      {"POST", "hb2", "http://evil.example", "http://hb2/", true},
      {"POST", "hb2", nullptr, "http://evil.example/", true},
      {"POST", "hb2", nullptr, nullptr, true},
      {"POST", nullptr, "http://hb2", nullptr, true},
      {"GET", "hb2", "http://evil.example", nullptr, false},
      {nullptr, nullptr, nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    set("REQUEST_METHOD", c.method);
    set("HTTP_HOST", c.host);
    set("HTTP_ORIGIN", c.origin);
    set("HTTP_REFERER", c.referer);
    unsetenv("REQUEST_SCHEME");
    unsetenv("HTTPS");
    EXPECT_EQ(Cgi_Post_Foreign(), c.foreign) << (c.origin ? c.origin : "-") << " " << (c.referer ? c.referer : "-");
  }
  setenv("REQUEST_METHOD", "POST", 1);
  setenv("HTTP_HOST", "hb2", 1);
  setenv("HTTP_ORIGIN", "https://hb2", 1);
  EXPECT_TRUE(Cgi_Post_Foreign());
  setenv("REQUEST_SCHEME", "https", 1);
  EXPECT_FALSE(Cgi_Post_Foreign());
  unsetenv("REQUEST_SCHEME");
  setenv("HTTPS", "on", 1);
  EXPECT_FALSE(Cgi_Post_Foreign());
  unsetenv("HTTPS");
}

}  // namespace
