// Posts from pages of other sites. The session number travels in our URLs,
// so a page elsewhere that learnt it could post a form into a signed-in
// browser: a form is taken only when the browser says it comes from a page
// of this server, under one of the device's own names. A page of a name
// that merely resolves to the device (DNS rebinding) has the same origin as
// its Host header, but that Host is none of the device's.
#pragma once

// True when url ("scheme://host[:port]..." as Origin and Referer carry it)
// names the same scheme, host and port as host (the Host header, "host" or
// "host:port") under the request's scheme (https true for HTTPS). Default
// ports count as given; host names compare without regard to case.
bool Same_Origin(const char* url, const char* host, bool https);

// The device's own names: its host name (may be empty), the domains the
// system is configured with (the host name in each of them names the device
// too) and its addresses (IPv6 without brackets). Unused entries are null.
constexpr int OWN_DOMAINS = 8;
constexpr int OWN_ADDRESSES = 16;
struct OwnHost {
  const char* host_name;
  const char* domains[OWN_DOMAINS];
  const char* addresses[OWN_ADDRESSES];
};

// True when host (the Host header) names the device with any port (a port
// forward or a relay changes it, and it is no defence against a name rebound
// to the device): localhost, 127.0.0.1 and [::1], or one of own's names or
// addresses. Names compare without regard to case, IPv6 addresses by value;
// a malformed header is no own name.
bool Host_Is_Own(const char* host, const OwnHost& own);

// The domains of the resolver's configuration text (the words of its
// "domain" and "search" lines), cut in place; at most room of them. Returns
// how many.
int Resolver_Domains(char* text, const char** domains, int room);

// 0 for a request that may go on. For a POST that did not come from a page
// of this server, the text of its refusal: TEXT_POST_FOREIGN when its
// Origin, or without one its Referer, names another origin, or it carries
// neither, or it has no Host; TEXT_POST_NOT_OWN_HOST when its page has the
// origin of its Host but that Host is not the device's (Host_Is_Own with the
// segment's network record, the system's host name, domains and addresses).
int Cgi_Post_Refusal();

// For a refused post: prints the error page and returns true (the request
// then ends without touching anything). False for every other request.
bool Cgi_Refuse_Foreign_Post();
