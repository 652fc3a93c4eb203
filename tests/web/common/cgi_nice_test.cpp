// The nice level a page program takes: ten steps below the web server, at
// least one below the daemons, and never past the lowest level.
#include <gtest/gtest.h>

#include "web/common/cgi_attach.h"

namespace {

TEST(CgiNice, BelowServerAndDaemons) {
  const struct {
    int server;
    int daemons;
    int level;
  } cases[] = {
      {0, 0, 10},      // started as the daemons start the server
      {5, 0, 15},
      {-10, 0, 1},     // ten steps down would share the daemons' level
      {-11, 0, 1},     // ... or stand above them
      {-20, 0, 1},
      {-20, -5, -4},   // daemons raised: one step below them
      {-5, -5, 5},
      {3, 10, 13},     // server above lowered daemons: 10 steps decide
      {0, 12, 13},     // ... or the daemons when that is lower
      {9, 0, 19},
      {15, 0, 19},     // never past the lowest level
      {0, 19, 19},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cgi_Nice_Level(c.server, c.daemons), c.level) << "server " << c.server << ", daemons " << c.daemons;
  }
}

}  // namespace
