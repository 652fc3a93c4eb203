#include "web/common/cgi_pages.h"

#include <cstdint>
#include <cstdio>

#include "common/shm.h"
#include "web/common/cgi_program.h"

void Print_Cgi_Header(bool framed_here) { fputs(framed_here ? CGI_HEADER_FRAMED_HERE : CGI_HEADER, stdout); }

void Print_Error_Page(const char* text, int code) {
  Print_Cgi_Header();
  printf("<html><head>\n");
  fputs(cgi_program->error_title, stdout);
  printf("</head><body>\n");
  printf("<p>Error '%s' [%d]\n", text, static_cast<uint8_t>(code));
  printf("</body></html>\n");
}

void Print_Wrong_User_Page(unsigned reason, unsigned login_page) {
  Sem_Lock(sem_set_id);
  ClientSlot& slot = shared_segment->client_slots[SLOT_CGI];
  if (slot.session_state == 0) slot.session_state = static_cast<uint8_t>(reason);
  Sem_Unlock(sem_set_id);
  Print_Cgi_Header();
  printf("<html><head><title>Wrong user</title>");
  printf("<script language=\"JavaScript\">");
  printf("function signOut()");
  printf(" {");
  printf(cgi_program->sign_out_format, login_page);
  printf(" }");
  printf("</script>");
  printf("</head>");
  printf("<body onLoad=\"javascript:signOut();return false;\">");
  printf("</body></html>");
}
