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

// The device's own names with any port (a port forward, a relay): the
// loopback ones, its addresses (IPv6 by value), its host name and that name
// in each configured domain. A name that merely resolves to the device
// (DNS rebinding) is none of them, whatever its port.
TEST(CgiOrigin, HostMustBeTheDevicesOwn) {
  const OwnHost device = {"hb2", {"lan.example", "corp.example"}, {"192.168.0.190", "2001:db8::5", "fe80::1"}};
  const OwnHost nameless = {"", {"lan.example"}, {"10.0.0.5"}};
  const struct {
    const char* host;
    const OwnHost& own;
    bool taken;
  } cases[] = {
      {"192.168.0.190", device, true},
      {"192.168.0.190:80", device, true},
      {"192.168.0.190:8080", device, true},  // a port forward
      {"HB2", device, true},
      {"hb2:8443", device, true},
      {"hb2.lan.example", device, true},
      {"HB2.Corp.Example:8080", device, true},
      {"[2001:db8::5]", device, true},
      {"[2001:DB8:0:0::5]:8080", device, true},
      {"[fe80::1]", device, true},
      {"localhost:9000", device, true},  // a relay on the browser's machine
      {"LOCALHOST", device, true},
      {"127.0.0.1:8080", device, true},
      {"[::1]:8080", device, true},
      {"evil.example:8080", device, false},
      {"evil.example", device, false},
      {"hb2.evil.example", device, false},
      {"evil.lan.example", device, false},
      {"hb2.lan.example.evil.example", device, false},
      {"hb2.", device, false},
      {"lan.example", device, false},
      {"127.0.0.1.evil.example", device, false},
      {"192.168.0.19", device, false},
      {"[::2]", device, false},
      {"[2001:db8::5", device, false},
      {"2001:db8::5", device, false},
      {"[fe80::1%25eth0]", device, false},
      {"hb2:", device, false},
      {"hb2:0", device, false},
      {"evil.example@hb2", device, false},
      {"", device, false},
      {"10.0.0.5:81", nameless, true},
      {".lan.example", nameless, false},
      {"hb2", nameless, false},
      {"anything", OwnHost{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Host_Is_Own(c.host, c.own), c.taken) << c.host;
}

// The domains of the resolver's configuration: its domain and search lines.
TEST(CgiOrigin, ResolverDomains) {
  char text[] =
      "# written by the DHCP client\nnameserver 192.168.0.1\r\ndomain lan.example\r\n"
      "search corp.example\tlab.example  \n; search comment.example\noptions ndots:2\nsearch\n";
  const char* domains[OWN_DOMAINS] = {};
  ASSERT_EQ(Resolver_Domains(text, domains, OWN_DOMAINS), 3);
  EXPECT_STREQ(domains[0], "lan.example");
  EXPECT_STREQ(domains[1], "corp.example");
  EXPECT_STREQ(domains[2], "lab.example");
  char many[] = "search a.example b.example c.example";
  EXPECT_EQ(Resolver_Domains(many, domains, 2), 2);
  char none[] = "";
  EXPECT_EQ(Resolver_Domains(none, domains, OWN_DOMAINS), 0);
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
