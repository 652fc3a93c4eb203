// The form stamp as a browser reads it from a page and posts it back, for the
// stamp's tests and its fuzz target.
#pragma once
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

// The stamp field's value in page, its entities read back; "" without one.
inline std::string Stamp_Text_Of(const std::string& page) {
  const std::string key = "name=\"p999\" value=\"";
  const size_t at = page.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  std::string stamp = page.substr(from, page.find('"', from) - from);
  for (const auto& [entity, c] : {std::pair<std::string, char>{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'},
                                  {"&#39;", '\''}, {"&amp;", '&'}}) {
    for (size_t k = 0; (k = stamp.find(entity, k)) != std::string::npos; k++) stamp.replace(k, entity.size(), 1, c);
  }
  return stamp;
}

// A value as a browser posts it: letters, digits and "*-._" as they are, a
// blank as "+", every other byte encoded.
inline std::string Browser_Encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char hex[4];
    snprintf(hex, sizeof hex, "%%%02X", c);
    const bool plain = isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_';
    out += plain ? std::string(1, static_cast<char>(c)) : c == ' ' ? std::string("+") : std::string(hex);
  }
  return out;
}
