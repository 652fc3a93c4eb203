/*
 * Decodes BER-encoded SNMPv1 trap datagrams into a DecodedTrap, and provides a UDP socket on
 * loopback port 162 that the trap tests read them from. Reader walks tag-length-value elements
 * between two bounds. Decode_Trap reads the v1 fields in their fixed order, and to enter a nested
 * sequence it opens a fresh Reader over that element's body with Inside. Integer and Dotted turn
 * element contents into signed numbers and dotted identifiers. TrapListener binds in its
 * constructor and keeps the strerror text when socket or bind fails; Receive sets its timeout and
 * decodes one datagram per call.
 */
#include "tests/daemon/monitor/trap_decode.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// One element: tag, and the content's bounds within the datagram.
struct Element {
  uint8_t tag;
  const uint8_t* body;
  size_t size;
};

struct Reader {
  const uint8_t* at;
  const uint8_t* end;
  // A length byte below 0x80 is the length itself. Bytes 0x81 to 0x84 give how many big-endian
  // length bytes follow, so 0x82 0x01 0x00 means 256. It returns false with fewer than two bytes
  // left, on 0x80 or a count above 4, or when the body would run past end.
  bool Next(Element& e) {
    if (end - at < 2) return false;
    e.tag = *at++;
    size_t size = *at++;
    if (size & 0x80) {
      const size_t count = size & 0x7f;
      if (count == 0 || count > 4 || static_cast<size_t>(end - at) < count) return false;
      size = 0;
      for (size_t i = 0; i < count; i++) size = (size << 8) | *at++;
    }
    if (static_cast<size_t>(end - at) < size) return false;
    e.body = at;
    e.size = size;
    at += size;
    return true;
  }
  // The element is consumed even when its tag does not match, and the result is false then.
  bool Next(uint8_t tag, Element& e) { return Next(e) && e.tag == tag; }
};

long Integer(const Element& e) {
  long value = e.size > 0 && (e.body[0] & 0x80) ? -1 : 0;
  // The value starts at -1 when the first content byte has its top bit set, which sign-extends
  // two's complement. For example FF 38 gives -1, then -1, then -200. Shifting as unsigned keeps a
  // negative value from being shifted.
  for (size_t i = 0; i < e.size; i++) value = static_cast<long>(static_cast<unsigned long>(value) << 8) | e.body[i];
  return value;
}

// Subidentifiers are base 128, and a set top bit means more bytes follow. The first one packs two
// arcs as 40 * X + Y with X at most 2, so 0x2B (43) gives "1.3".
std::string Dotted(const Element& e) {
  std::string text;
  unsigned long id = 0;
  bool first = true;
  for (size_t i = 0; i < e.size; i++) {
    id = (id << 7) | (e.body[i] & 0x7f);
    if (e.body[i] & 0x80) continue;
    if (first) {
      const unsigned long top = id < 80 ? id / 40 : 2;
      text = std::to_string(top) + "." + std::to_string(id - top * 40);
      first = false;
    } else {
      text += "." + std::to_string(id);
    }
    id = 0;
  }
  return text;
}

Reader Inside(const Element& e) { return Reader{e.body, e.body + e.size}; }

}  // namespace

// The fields must come in v1 trap order: version, community, a 0xA4 PDU holding enterprise, agent,
// generic, specific, time and the binding list. The first mismatch returns false and leaves out
// partly filled.
bool Decode_Trap(const uint8_t* data, size_t size, DecodedTrap& out) {
  Reader top{data, data + size};
  Element message, field, pdu;
  if (!top.Next(0x30, message)) return false;
  Reader m = Inside(message);
  if (!m.Next(0x02, field)) return false;
  out.version = Integer(field);
  if (!m.Next(0x04, field)) return false;
  out.community.assign(reinterpret_cast<const char*>(field.body), field.size);
  if (!m.Next(0xA4, pdu)) return false;
  Reader p = Inside(pdu);
  if (!p.Next(0x06, field)) return false;
  out.enterprise = Dotted(field);
  // The agent address must be exactly four bytes, which are written out as a dotted quad.
  if (!p.Next(0x40, field) || field.size != 4) return false;
  out.agent = std::to_string(field.body[0]) + "." + std::to_string(field.body[1]) + "." +
              std::to_string(field.body[2]) + "." + std::to_string(field.body[3]);
  if (!p.Next(0x02, field)) return false;
  out.generic = Integer(field);
  if (!p.Next(0x02, field)) return false;
  out.specific = Integer(field);
  if (!p.Next(0x43, field)) return false;
  out.time = Integer(field);
  Element list, binding, name, value;
  if (!p.Next(0x30, list)) return false;
  Reader l = Inside(list);
  while (l.at < l.end) {
    if (!l.Next(0x30, binding)) return false;
    Reader b = Inside(binding);
    if (!b.Next(0x06, name) || !b.Next(value)) return false;
    DecodedBinding d{Dotted(name), '?', ""};
    // Only octet strings ('s') and integers ('i') get a value; any other tag keeps '?' and an
    // empty value.
    if (value.tag == 0x04) {
      d.type = 's';
      d.value.assign(reinterpret_cast<const char*>(value.body), value.size);
    } else if (value.tag == 0x02) {
      d.type = 'i';
      d.value = std::to_string(Integer(value));
    }
    out.bindings.push_back(d);
  }
  return true;
}

TrapListener::TrapListener() {
  fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    fault = strerror(errno);
    return;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(162);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fault = strerror(errno);
}

TrapListener::~TrapListener() {
  if (fd >= 0) close(fd);
}

bool TrapListener::Receive(DecodedTrap& trap, int wait_ms) {
  // Milliseconds are split into seconds and microseconds, so 2500 becomes {2, 500000}. The timeout
  // is set on every call because wait_ms can differ from call to call.
  timeval limit{wait_ms / 1000, (wait_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  uint8_t buffer[2048];
  const ssize_t size = recv(fd, buffer, sizeof buffer, 0);
  if (size <= 0) return false;
  // A datagram that does not decode fails the test but still returns true, so the caller knows
  // something arrived.
  EXPECT_TRUE(Decode_Trap(buffer, static_cast<size_t>(size), trap));
  return true;
}
