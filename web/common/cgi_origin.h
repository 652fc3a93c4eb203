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

// The device's own names: its configured IP address and host name (either
// may be empty) and the port its web server listens on (0: not known, the
// scheme's default stands in).
struct OwnHost {
  const char* address;
  const char* name;
  unsigned port;
};

// True when host (the Host header under the request's scheme) names the
// device: localhost, 127.0.0.1 or [::1] with any port (a relay or tunnel on
// the browser's machine), or own's address or name with own's port. Names
// compare without regard to case; a malformed header is no own name.
bool Host_Is_Own(const char* host, bool https, const OwnHost& own);

// True when the request is a POST that did not come from a page of this
// server: its Origin, or without one its Referer, names another origin, or
// it carries neither, or the request has no Host or one that is not the
// device's (Host_Is_Own with the segment's network record and the system's
// host name).
bool Cgi_Post_Foreign();

// For a foreign post: prints the error page and returns true (the request
// then ends without touching anything). False for every other request.
bool Cgi_Refuse_Foreign_Post();
