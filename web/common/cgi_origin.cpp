#include "web/common/cgi_origin.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <unistd.h>

#include "common/net_config.h"
#include "common/shm.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_pages.h"

namespace {

constexpr size_t HOST_ROOM = 256;

struct Origin {
  bool https;
  char host[HOST_ROOM];
  unsigned port;
};

// "host", "host:port", "[v6]" or "[v6]:port" up to end; false when malformed.
bool Parse_Authority(const char* text, size_t length, bool https, Origin* out) {
  out->https = https;
  out->port = https ? 443 : 80;
  // User information has no place in an origin; it could hide the real host.
  if (length == 0 || memchr(text, '@', length)) return false;
  size_t host_end = length;
  if (text[0] == '[') {
    const char* close = static_cast<const char*>(memchr(text, ']', length));
    if (!close) return false;
    host_end = static_cast<size_t>(close - text) + 1;
    if (host_end < length && text[host_end] != ':') return false;
  } else {
    const char* colon = static_cast<const char*>(memchr(text, ':', length));
    if (colon) host_end = static_cast<size_t>(colon - text);
  }
  if (host_end == 0 || host_end >= HOST_ROOM) return false;
  memcpy(out->host, text, host_end);
  out->host[host_end] = '\0';
  if (host_end == length) return true;
  const char* digits = text + host_end + 1;
  size_t n = length - host_end - 1;
  if (n == 0 || n > 5) return false;
  unsigned port = 0;
  for (size_t i = 0; i < n; i++) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    port = port * 10 + static_cast<unsigned>(digits[i] - '0');
  }
  if (port == 0 || port > 65535) return false;
  out->port = port;
  return true;
}

bool Parse_Url(const char* url, Origin* out) {
  bool https;
  const char* rest;
  if (strncasecmp(url, "http://", 7) == 0) {
    https = false;
    rest = url + 7;
  } else if (strncasecmp(url, "https://", 8) == 0) {
    https = true;
    rest = url + 8;
  } else {
    return false;  // "null" and every other scheme
  }
  return Parse_Authority(rest, strcspn(rest, "/?#"), https, out);
}

// The scheme the browser used: Apache says it in REQUEST_SCHEME, servers
// after the common CGI custom in HTTPS.
bool Request_Is_Https() {
  const char* scheme = getenv("REQUEST_SCHEME");
  if (scheme && *scheme) return strcasecmp(scheme, "https") == 0;
  const char* https = getenv("HTTPS");
  return https && (strcasecmp(https, "on") == 0 || strcmp(https, "1") == 0);
}

const char* Header(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

// The device's own names from the segment and the system: the configured
// address, the host name and the port the web server listens on.
bool Host_Is_Device(const char* host, bool https) {
  // A loopback name needs nothing of the segment: no lock taken for it.
  if (Host_Is_Own(host, https, OwnHost{})) return true;
  char address[sizeof(NetConfig::ip_address) + 1] = {};
  unsigned port = 0;
  if (shared_segment) {
    Sem_Lock(sem_set_id);
    const NetConfig& net = shared_segment->net_config;
    memcpy(address, net.ip_address, sizeof net.ip_address);
    port = static_cast<unsigned>(Web_Listen_Port(net));
    Sem_Unlock(sem_set_id);
  }
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  return Host_Is_Own(host, https, {address, name, port});
}

}  // namespace

bool Host_Is_Own(const char* host, bool https, const OwnHost& own) {
  Origin named;
  if (!Parse_Authority(host, strlen(host), https, &named)) return false;
  // Only a relay or tunnel on the browser's own machine brings a loopback
  // name here, and only its own pages share that origin: any port will do.
  for (const char* loopback : {"localhost", "127.0.0.1", "[::1]"})
    if (strcasecmp(named.host, loopback) == 0) return true;
  const unsigned port = own.port ? own.port : (https ? 443u : 80u);
  if (named.port != port) return false;
  for (const char* name : {own.address, own.name})
    if (name && *name && strcasecmp(named.host, name) == 0) return true;
  return false;
}

bool Same_Origin(const char* url, const char* host, bool https) {
  Origin from;
  Origin own;
  if (!Parse_Url(url, &from) || !Parse_Authority(host, strlen(host), https, &own)) return false;
  return from.https == own.https && from.port == own.port && strcasecmp(from.host, own.host) == 0;
}

bool Cgi_Post_Foreign() {
  const char* method = getenv("REQUEST_METHOD");
  if (!method || strcmp(method, "POST") != 0) return false;
  const char* host = Header("HTTP_HOST");
  const char* from = Header("HTTP_ORIGIN");
  if (!from) from = Header("HTTP_REFERER");
  const bool https = Request_Is_Https();
  return !host || !from || !Same_Origin(from, host, https) || !Host_Is_Device(host, https);
}

bool Cgi_Refuse_Foreign_Post() {
  if (!Cgi_Post_Foreign()) return false;
  Print_Error_Page(Get_Text(TEXT_POST_FOREIGN), 0);
  return true;
}
