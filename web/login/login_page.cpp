/*
 * Prints the login form by copying its template to stdout after the CGI header, filling each
 * line's placeholders, or prints a page that refreshes at once into the session's status page.
 */
#include "web/login/login_page.h"

#include <cstdio>
#include <cstring>

#include "common/text_table.h"
#include "web/common/cgi_pages.h"

namespace {

constexpr size_t LINE_ROOM = 512;

// Prints one template line with its placeholders filled.
void Put_Line(const char* line, const char* message) {
  for (const char* p = line; *p; ++p) {
    // Four digits guarantee p[3..6] are not NUL, so reading p[7] stays inside the string;
    // "$tx0123$" gives text 123.
    if (p[0] == '$' && strncmp(p + 1, "tx", 2) == 0 && strspn(p + 3, "0123456789") >= 4 && p[7] == '$') {
      int number = (p[3] - '0') * 1000 + (p[4] - '0') * 100 + (p[5] - '0') * 10 + (p[6] - '0');
      fputs(Get_Text(number), stdout);
      // Together with the loop's ++, skips all eight characters of the placeholder.
      p += 7;
    } else if (strncmp(p, "$0001$", 6) == 0) {
      fputs(message, stdout);
      p += 5;
    } else {
      putchar(*p);
    }
  }
}

}  // namespace

void Print_Login_Page(const char* message) {
  Print_Cgi_Header();
  FILE* f = fopen(LOGIN_TEMPLATE, "rb");
  if (!f) {
    printf("<html><head>\n<title>NRV-LX/HB2</title>\n</head><body>\n<p>Error 'file open' [%s]</body></html>\n",
           LOGIN_TEMPLATE);
    return;
  }
  char line[LINE_ROOM];
  while (fgets(line, sizeof line, f)) Put_Line(line, message);
  fclose(f);
}

void Print_Login_Redirect(unsigned slot, uint32_t number) {
  Print_Cgi_Header();
  // Slot padded to two digits and number to ten: slot 3 with number 42 gives 1000101030000000042.
  printf("<html>\r\n<head>\r\n<title>NRV-LX/HB2</title>\r\n"
         "<meta http-equiv=\"refresh\" content=\"0; URL=nrvstatus.cgi?1000101%.2u%.10u\">\r\n"
         "</head>\r\n<body>\r\n</body>\r\n</html>\r\n",
         slot, number);
}
