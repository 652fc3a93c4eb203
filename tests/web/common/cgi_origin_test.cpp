// The origin rule of posted forms: scheme, host and port as the request's
// Host, and that Host one of the device's own.
#include <gtest/gtest.h>

#include "common/net_config.h"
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

// The device's own names: the loopback ones with any port, the configured
// address and the host name with the port the web server listens on.
TEST(CgiOrigin, HostMustBeTheDevicesOwn) {
  const OwnHost device = {"192.168.0.190", "hb2", 80};
  const OwnHost no_port = {"10.0.0.5", "hb2", 0};
  const OwnHost ssl = {"10.0.0.5", "", 8443};
  const struct {
    const char* host;
    bool https;
    const OwnHost& own;
    bool taken;
  } cases[] = {
      {"192.168.0.190", false, device, true},
      {"192.168.0.190:80", false, device, true},
      {"HB2", false, device, true},
      {"localhost:9000", false, device, true},  // a relay on the browser's machine
      {"LOCALHOST", true, device, true},
      {"127.0.0.1:8080", false, device, true},
      {"[::1]:8080", false, device, true},
      {"evil.example:8080", false, device, false},
      {"evil.example", false, device, false},
      {"hb2.evil.example", false, device, false},
      {"127.0.0.1.evil.example", false, device, false},
      {"192.168.0.19", false, device, false},
      {"[::2]", false, device, false},
      {"192.168.0.190:8080", false, device, false},  // not the port the server listens on
      {"hb2", true, device, false},                  // 443 under HTTPS
      {"hb2:", false, device, false},
      {"evil.example@hb2", false, device, false},
      {"", false, device, false},
      {"hb2", false, no_port, true},  // no port known: the scheme's default
      {"hb2", true, no_port, true},
      {"hb2:8080", false, no_port, false},
      {"10.0.0.5:8443", true, ssl, true},
      {"10.0.0.5", true, ssl, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Host_Is_Own(c.host, c.https, c.own), c.taken) << c.host << " " << c.https;
}

// The port of the web server's configuration: HTTPS with SSL on, else HTTP.
TEST(CgiOrigin, ListenPortFromTheNetworkRecord) {
  const struct {
    uint8_t ssl;
    int32_t http;
    int32_t https;
    int32_t port;
  } cases[] = {{0, 80, 443, 80}, {1, 80, 443, 443}, {0, 8080, 443, 8080}, {1, 8080, 8443, 8443},
               {0, 0, 443, 0},   {0, 70000, 443, 0}, {1, 80, -1, 0}};
  for (const auto& c : cases) {
    NetConfig net{};
    net.ssl = c.ssl;
    net.http_port = c.http;
    net.https_port = c.https;
    EXPECT_EQ(Web_Listen_Port(net), c.port) << int{c.ssl} << " " << c.http << " " << c.https;
  }
}

}  // namespace
