// Posts from pages of other sites. The session number travels in our URLs,
// so a page elsewhere that learnt it could post a form into a signed-in
// browser: a form is taken only when the browser says it comes from a page
// of this server.
#pragma once

// True when url ("scheme://host[:port]..." as Origin and Referer carry it)
// names the same scheme, host and port as host (the Host header, "host" or
// "host:port") under the request's scheme (https true for HTTPS). Default
// ports count as given; host names compare without regard to case.
bool Same_Origin(const char* url, const char* host, bool https);

// True when the request is a POST that did not come from a page of this
// server: its Origin, or without one its Referer, names another origin, or
// it carries neither, or the request has no Host.
bool Cgi_Post_Foreign();

// For a foreign post: prints the error page and returns true (the request
// then ends without touching anything). False for every other request.
bool Cgi_Refuse_Foreign_Post();
