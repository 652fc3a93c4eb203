// The few points in which the two CGI programs differ, as one constant record
// per program. Each main points cgi_program at its own record before it
// touches the form reader, the pages or the session check.
#pragma once
#include <cstdint>

struct CgiProgram {
  uint8_t form_value_capacity;  // characters kept of a form value
  const char* error_title;      // title line of Print_Error_Page
  const char* sign_out_format;  // script line of the sign-out page, takes the login page
  bool keep_line_breaks;        // Copy_Filtered_Text keeps CR and LF when asked
  bool automatic_pages_kept;    // the self-refreshing pages do not renew a session
};

extern const CgiProgram STATUS_PROGRAM;  // nrvstatus
extern const CgiProgram CONFIG_PROGRAM;  // nrvget

// The program's own record; set first thing in main.
extern const CgiProgram* cgi_program;
