#include "web/common/cgi_origin.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <initializer_list>
#include <netinet/in.h>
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

// The host part names the address: text as it stands, an IPv6 address
// (in brackets) by its value.
bool Same_Address(const char* host, const char* address) {
  in6_addr a, b;
  if (host[0] != '[') return strcasecmp(host, address) == 0;
  char inner[HOST_ROOM];
  const size_t n = strlen(host);
  if (n < 3 || host[n - 1] != ']') return false;
  memcpy(inner, host + 1, n - 2);
  inner[n - 2] = '\0';
  return inet_pton(AF_INET6, inner, &a) == 1 && inet_pton(AF_INET6, address, &b) == 1 && memcmp(&a, &b, sizeof a) == 0;
}

// host is name.domain for one of the domains.
bool Is_Full_Name(const char* host, const char* name, const char* domain) {
  const size_t n = strlen(name);
  return n && strncasecmp(host, name, n) == 0 && host[n] == '.' && strcasecmp(host + n + 1, domain) == 0;
}

// What the system says of itself: names, domains, addresses. Kept for the
// one check a request makes.
char host_name[HOST_NAME_MAX + 1];
char kernel_domain[HOST_NAME_MAX + 1];
char resolver_text[4096];
char configured_address[sizeof(NetConfig::ip_address) + 1];
char interface_addresses[OWN_ADDRESSES][INET6_ADDRSTRLEN];

void Read_Resolver(char* text, size_t room) {
  text[0] = '\0';
  FILE* f = fopen("/etc/resolv.conf", "r");
  if (!f) return;
  const size_t n = fread(text, 1, room - 1, f);
  text[n] = '\0';
  fclose(f);
}

// The addresses of the device's interfaces, after the configured one.
void Add_Interface_Addresses(OwnHost* own, int used) {
  ifaddrs* list;
  if (getifaddrs(&list) != 0) return;
  for (const ifaddrs* i = list; i && used < OWN_ADDRESSES; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    const void* at = nullptr;
    if (family == AF_INET) at = &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
    if (family == AF_INET6) at = &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
    if (!at || !inet_ntop(family, at, interface_addresses[used], INET6_ADDRSTRLEN)) continue;
    own->addresses[used] = interface_addresses[used];
    used++;
  }
  freeifaddrs(list);
}

// The device's own names from the segment and the system.
bool Host_Is_Device(const char* host) {
  // A loopback name needs nothing of the segment: no lock taken for it.
  if (Host_Is_Own(host, OwnHost{})) return true;
  OwnHost own = {};
  int addresses = 0;
  if (shared_segment) {
    Sem_Lock(sem_set_id);
    memcpy(configured_address, shared_segment->net_config.ip_address, sizeof shared_segment->net_config.ip_address);
    Sem_Unlock(sem_set_id);
    own.addresses[addresses++] = configured_address;
  }
  Add_Interface_Addresses(&own, addresses);
  if (gethostname(host_name, sizeof host_name - 1) != 0) host_name[0] = '\0';
  own.host_name = host_name;
  int domains = 0;
  // The kernel's domain name, where one was set.
  if (getdomainname(kernel_domain, sizeof kernel_domain - 1) == 0 && strcmp(kernel_domain, "(none)") != 0)
    own.domains[domains++] = kernel_domain;
  Read_Resolver(resolver_text, sizeof resolver_text);
  Resolver_Domains(resolver_text, own.domains + domains, OWN_DOMAINS - domains);
  return Host_Is_Own(host, own);
}

}  // namespace

bool Host_Is_Own(const char* host, const OwnHost& own) {
  Origin named;
  if (!Parse_Authority(host, strlen(host), false, &named)) return false;
  // Only a relay or tunnel on the browser's own machine brings a loopback
  // name here, and only its own pages share that origin.
  for (const char* loopback : {"localhost", "127.0.0.1", "[::1]"})
    if (strcasecmp(named.host, loopback) == 0) return true;
  for (const char* address : own.addresses)
    if (address && *address && Same_Address(named.host, address)) return true;
  if (!own.host_name || !*own.host_name) return false;
  if (strcasecmp(named.host, own.host_name) == 0) return true;
  for (const char* domain : own.domains)
    if (domain && *domain && Is_Full_Name(named.host, own.host_name, domain)) return true;
  return false;
}

int Resolver_Domains(char* text, const char** domains, int room) {
  int n = 0;
  char* lines;
  for (char* line = strtok_r(text, "\n", &lines); line; line = strtok_r(nullptr, "\n", &lines)) {
    char* words;
    const char* key = strtok_r(line, " \t\r", &words);
    // Comment lines start with '#' or ';', and so are no key.
    if (!key || (strcmp(key, "domain") != 0 && strcmp(key, "search") != 0)) continue;
    for (char* word = strtok_r(nullptr, " \t\r", &words); word && n < room; word = strtok_r(nullptr, " \t\r", &words))
      domains[n++] = word;
  }
  return n;
}

bool Same_Origin(const char* url, const char* host, bool https) {
  Origin from;
  Origin own;
  if (!Parse_Url(url, &from) || !Parse_Authority(host, strlen(host), https, &own)) return false;
  return from.https == own.https && from.port == own.port && strcasecmp(from.host, own.host) == 0;
}

int Cgi_Post_Refusal() {
  const char* method = getenv("REQUEST_METHOD");
  if (!method || strcmp(method, "POST") != 0) return 0;
  const char* host = Header("HTTP_HOST");
  const char* from = Header("HTTP_ORIGIN");
  if (!from) from = Header("HTTP_REFERER");
  if (!host || !from || !Same_Origin(from, host, Request_Is_Https())) return TEXT_POST_FOREIGN;
  return Host_Is_Device(host) ? 0 : TEXT_POST_NOT_OWN_HOST;
}

bool Cgi_Refuse_Foreign_Post() {
  const int refusal = Cgi_Post_Refusal();
  if (!refusal) return false;
  Print_Error_Page(Get_Text(refusal), 0);
  return true;
}
