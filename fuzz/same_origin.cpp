// The Origin or Referer header against the Host header, both from the
// browser, and the Host against the device's own names: any two texts end in
// a yes or no, and neither case in the host name nor its port matters to
// the device's names.
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_target.h"
#include "web/common/cgi_origin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  std::string url = text.substr(0, cut), host = cut == std::string::npos ? "" : text.substr(cut + 1);
  url = url.c_str();
  host = host.c_str();
  const bool https = size > 0 && (data[0] & 1);
  const bool same = Same_Origin(url.c_str(), host.c_str(), https);
  std::string upper = host;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  Fuzz_Require(Same_Origin(url.c_str(), upper.c_str(), https) == same, "host case does not matter");
  const OwnHost device = {"hb2", {"lan.example"}, {"192.168.0.190", "2001:db8::5"}};
  const bool own = Host_Is_Own(host.c_str(), device);
  Fuzz_Require(Host_Is_Own(upper.c_str(), device) == own, "host case does not matter to the device's names");
  // A host without a port of its own: a port added changes nothing.
  const size_t close = host.rfind(']');
  if (host.find(':', close == std::string::npos ? 0 : close) == std::string::npos)
    Fuzz_Require(Host_Is_Own((host + ":8080").c_str(), device) == own, "the port does not matter to the device");
  return 0;
}
