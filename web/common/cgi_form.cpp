#include "web/common/cgi_form.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_numbers.h"
#include "web/common/cgi_program.h"

char form_buffer[FORM_BUFFER_SIZE];
uint16_t form_cursor;
uint16_t form_length;
char form_name[FORM_NAME_CAPACITY + 1];
char form_value[FORM_VALUE_ROOM + 1];

namespace {

constexpr long LENGTH_TOO_LONG = -2;
// Bytes of the body taken, kept apart from form_length, which a GET read resets.
uint16_t body_length;
// The pair scanned last lost the end of its name or value.
bool name_cut, value_cut;

// CONTENT_LENGTH as a count: digits only, at most FORM_MAX; LENGTH_TOO_LONG
// past that, -1 for any other text.
long Content_Length(const char* text) {
  if (!*text) return -1;
  long n = 0;
  bool too_long = false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    if (!too_long) n = n * 10 + (*p - '0');
    too_long = too_long || n > static_cast<long>(FORM_MAX);
  }
  return too_long ? LENGTH_TOO_LONG : n;
}

bool Read_Query() {
  const char* query = getenv("QUERY_STRING");
  if (!query) return false;
  // The length is tested as size_t: a query of 65536 + n bytes must not pass as n.
  size_t n = strlen(query);
  if (n > FORM_MAX) return false;
  memcpy(form_buffer, query, n);
  form_buffer[n] = '\0';
  form_length = static_cast<uint16_t>(n);
  return true;
}

// A POST body is read once (standard input can give it only once); later
// reads of the same request serve what the first one took, or its refusal.
enum BodyState : uint8_t { BODY_UNREAD, BODY_TAKEN, BODY_REFUSED };
BodyState body_state;
int body_refusal;

// The body whole or not at all: exactly CONTENT_LENGTH bytes, no raw line
// break inside them (one line end at the very end is dropped) and no NUL. A
// body cut short, broken by a line or ended early by a NUL would lose the
// fields after the break while the page said what it did with the rest.
int Take_Body() {
  const char* length_text = getenv("CONTENT_LENGTH");
  // No length: the server passed a chunked body, whose end we cannot check.
  if (!length_text) return TEXT_FORM_UNREADABLE;
  const long limit = Content_Length(length_text);
  if (limit == LENGTH_TOO_LONG) return TEXT_FORM_TOO_LONG;
  if (limit < 0) return TEXT_FORM_UNREADABLE;
  const size_t n = fread(form_buffer, 1, static_cast<size_t>(limit), stdin);
  if (n != static_cast<size_t>(limit)) return TEXT_FORM_UNREADABLE;
  if (memchr(form_buffer, '\0', n)) return TEXT_FORM_UNREADABLE;
  size_t end = n;
  if (end > 0 && form_buffer[end - 1] == '\n') end--;
  if (end > 0 && end < n && form_buffer[end - 1] == '\r') end--;
  if (memchr(form_buffer, '\n', end) || memchr(form_buffer, '\r', end)) return TEXT_FORM_UNREADABLE;
  form_buffer[end] = '\0';
  form_length = static_cast<uint16_t>(end);
  return 0;
}

bool Read_Body() {
  if (body_state == BODY_UNREAD) {
    body_refusal = Take_Body();
    body_state = body_refusal ? BODY_REFUSED : BODY_TAKEN;
    if (body_refusal) {
      form_buffer[0] = '\0';
      form_length = 0;
    } else {
      body_length = form_length;
    }
  }
  form_length = body_state == BODY_TAKEN ? body_length : 0;
  return body_state == BODY_TAKEN;
}

}  // namespace

bool Cgi_Read_Request() {
  form_cursor = 0;
  const char* method = getenv("REQUEST_METHOD");
  // A POST's body stays in the buffer for the request's later reads.
  if (method && strcmp(method, "POST") == 0) return Read_Body();
  form_length = 0;
  form_buffer[0] = '\0';
  if (method && strcmp(method, "GET") == 0) return Read_Query();
  return false;
}

int Cgi_Form_Refusal() {
  const char* method = getenv("REQUEST_METHOD");
  if (!method) return 0;
  if (strcmp(method, "GET") == 0) {
    const char* query = getenv("QUERY_STRING");
    return query && strlen(query) > FORM_MAX ? TEXT_FORM_TOO_LONG : 0;
  }
  if (strcmp(method, "POST") != 0) return 0;
  Read_Body();
  return body_state == BODY_REFUSED ? body_refusal : 0;
}

void Cgi_Form_New_Request() {
  body_state = BODY_UNREAD;
  body_refusal = 0;
  body_length = 0;
  name_cut = false;
  value_cut = false;
  form_cursor = 0;
  form_length = 0;
  form_buffer[0] = '\0';
}

bool Cgi_Next_Pair() {
  memset(form_name, 0, sizeof form_name);
  memset(form_value, 0, sizeof form_value);
  char* field = form_name;
  size_t capacity = FORM_NAME_CAPACITY;
  size_t i = 0;
  name_cut = false;
  value_cut = false;
  while (form_cursor < form_length) {
    char c = form_buffer[form_cursor++];
    if (c == '&') return true;
    if (c == '=' && field == form_name) {
      field = form_value;
      capacity = cgi_program->form_value_capacity;
      i = 0;
      continue;
    }
    // A second "=" is part of the value.
    if (i < capacity) {
      field[i++] = c;
    } else {
      (field == form_name ? name_cut : value_cut) = true;
    }
  }
  return false;
}

void Cgi_Keep_Pair(CgiPairState* state) {
  state->cursor = form_cursor;
  memcpy(state->name, form_name, sizeof state->name);
  memcpy(state->value, form_value, sizeof state->value);
  state->name_cut = name_cut;
  state->value_cut = value_cut;
}

void Cgi_Put_Back_Pair(const CgiPairState* state) {
  form_cursor = state->cursor;
  memcpy(form_name, state->name, sizeof state->name);
  memcpy(form_value, state->value, sizeof state->value);
  name_cut = state->name_cut;
  value_cut = state->value_cut;
}

bool Cgi_Name_Cut(const char* text) { return text == form_name && name_cut; }

bool Cgi_Value_Cut(const char* text) { return text == form_value && value_cut; }

bool Cgi_Form_Has_Name(const char* name) {
  const size_t wanted = strlen(name);
  for (size_t at = 0; at < form_length;) {
    const size_t length = strcspn(form_buffer + at, "=&");
    // Longer than any name looked for: decoding it could not make it one.
    char decoded[32];
    if (length < sizeof decoded) {
      memcpy(decoded, form_buffer + at, length);
      decoded[length] = '\0';
      if (Url_Decode(decoded) && strlen(decoded) == wanted && memcmp(decoded, name, wanted) == 0) return true;
    }
    at += length;
    at += strcspn(form_buffer + at, "&");
    if (at < form_length) at++;
  }
  return false;
}

unsigned Cgi_Pair_Place(const char* name, uint16_t at) {
  unsigned place = 0;
  for (size_t i = 0; i < at && i < form_length;) {
    // The name as Cgi_Next_Pair keeps it: its first characters, up to "=" or "&".
    const size_t length = strcspn(form_buffer + i, "=&");
    char decoded[FORM_NAME_CAPACITY + 1] = {};
    memcpy(decoded, form_buffer + i, length < FORM_NAME_CAPACITY ? length : FORM_NAME_CAPACITY);
    if (Url_Decode(decoded) && strcmp(decoded, name) == 0) place++;
    i += length;
    i += strcspn(form_buffer + i, "&");
    if (i < form_length) i++;
  }
  return place;
}

int Hex_Pair_Value(const char* text) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  const int high = digit(text[0]);
  // The second character is not looked at after a NUL.
  const int low = high < 0 ? -1 : digit(text[1]);
  return low < 0 ? -1 : 16 * high + low;
}

bool Url_Decode(char* text) {
  bool whole = true;
  char* out = text;
  for (const char* p = text; *p; ++p) {
    const int byte = *p == '%' ? Hex_Pair_Value(p + 1) : -1;
    if (*p == '+') {
      *out++ = ' ';
    } else if (byte > 0) {
      *out++ = static_cast<char>(byte);
      p += 2;
    } else {
      if (byte == 0) whole = false;
      *out++ = *p;
    }
  }
  *out = '\0';
  return whole;
}
