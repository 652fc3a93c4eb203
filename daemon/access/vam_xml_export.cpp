// The rack inventory export: one US-ASCII XML file per rack controller,
// rebuilt on every pass with fresh data of the unit. The file lives on
// flash and the pass runs every second, so it is only written again when
// more than its time stamps changed.
#include <sys/stat.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/unit_counts.h"
#include "common/vam_unit_data.h"
#include "daemon/access/vam_xml.h"
#include "daemon/base/file_ops.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/time_base.h"

namespace {

constexpr const char* EXPORT_PATH = "/home/nrv/download/vam%d.xml";

// What was last written per unit: the document after its time stamps, and
// the file as it stood then (another writer or a removal makes it differ).
struct ExportWritten {
  std::string body;
  bool valid;
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime;
};
ExportWritten export_written[UNIT_COUNT];

bool Same_File(const ExportWritten& w, const struct stat& s) {
  return w.dev == s.st_dev && w.ino == s.st_ino && w.size == s.st_size && w.mtime.tv_sec == s.st_mtim.tv_sec &&
         w.mtime.tv_nsec == s.st_mtim.tv_nsec;
}

// The body of the unit's document (from its unit line on) is still the one
// in the file.
bool Export_Unchanged(uint8_t unit, const char* path, const std::string& body) {
  const ExportWritten& w = export_written[unit];
  struct stat s;
  return w.valid && w.body == body && stat(path, &s) == 0 && Same_File(w, s);
}

void Note_Export_Written(uint8_t unit, const char* path, std::string&& body) {
  ExportWritten& w = export_written[unit];
  struct stat s;
  w.valid = stat(path, &s) == 0;
  if (!w.valid) return;
  w.body = std::move(body);
  w.dev = s.st_dev;
  w.ino = s.st_ino;
  w.size = s.st_size;
  w.mtime = s.st_mtim;
}

void Append_Format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append_Format(std::string& out, const char* format, ...) {
  char piece[256];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n > 0) out.append(piece, static_cast<size_t>(n) < sizeof piece ? static_cast<size_t>(n) : sizeof piece - 1);
}

void Char_Reference(std::string& out, unsigned char c) { Append_Format(out, "&#%u;", static_cast<unsigned>(c)); }

// A text field (size bytes, NUL-terminated or not) as attribute text: the
// markup characters as entities, bytes from 0x80 as character references
// (the file is US-ASCII), control characters other than LF and CR blank.
void Put_Text(std::string& out, const char* field, size_t size) {
  const size_t n = strnlen(field, size);
  for (size_t i = 0; i < n; i++) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c >= 0x80) Char_Reference(out, c);
        else out += c < 0x20 && c != '\n' && c != '\r' ? ' ' : static_cast<char>(c);
    }
  }
}

template <size_t N>
void Put(std::string& out, const char (&field)[N]) { Put_Text(out, field, N); }

// A text field as a CDATA section: the section is closed around what it
// cannot hold ("]]>", bytes from 0x80 as references).
template <size_t N>
void Put_Cdata(std::string& out, const char (&field)[N]) {
  const size_t n = strnlen(field, N);
  out += "\t\t\t<![CDATA[";
  for (size_t i = 0; i < n; i++) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c >= 0x80) {
      out += "]]>";
      Char_Reference(out, c);
      out += "<![CDATA[";
    } else if (c == ']' && i + 2 < n && field[i + 1] == ']' && field[i + 2] == '>') {
      out += "]]]]><![CDATA[>";
      i += 2;
    } else {
      out += c < 0x20 && c != '\n' && c != '\r' ? ' ' : static_cast<char>(c);
    }
  }
  out += "]]>\n";
}

// Tenths of an ampere as "a.b", a negative value with one sign.
void Put_Current(std::string& out, int32_t tenths) {
  const int64_t v = tenths;
  const int64_t a = v < 0 ? -v : v;
  Append_Format(out, "%s%" PRId64 ".%" PRId64, v < 0 ? "-" : "", a / 10, a % 10);
}

void Put_Tag(std::string& out, uint8_t unit, int i) {
  const VamUnitData& vam = shared_segment->vam_unit_data[unit];
  const UnitConfig& cfg = nrv_work.unit_config[unit];
  out += "\t\t<tag uid=\"";
  Put(out, nrv_work.unit_status[unit].sensor_text[i]);
  Append_Format(out, "\" hu=\"%.2d.%d\" version=\"V1.0\">\n", i + 1, 3 - vam.tag_hole[i]);
  out += "\t\t\t<info name=\"";
  Put(out, cfg.message_text[i]);
  Append_Format(out, "\" rackUnits=\"%d\" tagOffset=\"%d\" top=\"%d\" bottom=\"%d\"/>\n", vam.rack_units[i],
                vam.tag_offset[i], static_cast<int>(cfg.scale_high[i]), static_cast<int>(cfg.scale_low[i]));
  out += "\t\t\t<device manufacturer=\"";
  Put(out, vam.manufacturer[i]);
  out += "\" type=\"";
  Put(out, vam.dev_type[i]);
  out += "\" serial=\"";
  Put(out, vam.serial[i]);
  out += "\" vendor=\"";
  Put(out, vam.vendor[i]);
  out += "\" serviceContact=\"";
  Put(out, vam.service_contact[i]);
  Append_Format(out, "\"/>\n\t\t\t<properties devClass=\"%.4d\" devName=\"", vam.dev_class[i]);
  Put(out, vam.dev_name[i]);
  out += "\" mac1=\"";
  Put(out, vam.mac1[i]);
  out += "\" mac2=\"";
  Put(out, vam.mac2[i]);
  Append_Format(out, "\" powerInWatt=\"%d\" currentInAmp=\"", static_cast<int>(vam.power_w[i]));
  Put_Current(out, vam.current_da[i]);
  Append_Format(out, "\" voltageInVolt=\"%d\"/>\n", static_cast<int>(vam.voltage_v[i]));
  out += "\t\t\t<firstStart>";
  Put(out, vam.first_start[i]);
  out += "</firstStart>\n\t\t\t<service last=\"";
  Put(out, vam.service_last[i]);
  out += "\" next=\"";
  Put(out, vam.service_next[i]);
  out += "\"/>\n\t\t\t<update last=\"";
  Put(out, vam.update_last[i]);
  out += "\" next=\"";
  Put(out, vam.update_next[i]);
  out += "\"/>\n\t\t\t<inventory>\n";
  Put_Cdata(out, vam.inventory[i]);
  out += "\t\t\t</inventory>\n\t\t\t<aux>\n";
  Put_Cdata(out, vam.aux[i]);
  out += "\t\t\t</aux>\n\t\t</tag>\n";
}

}  // namespace

void Export_Vam_Xml(uint8_t unit) {
  if (unit >= UNIT_COUNT) return;
  const int n = unit + 1;
  const VamUnitData& vam = shared_segment->vam_unit_data[unit];
  const UnitStatus& st = nrv_work.unit_status[unit];
  const UnitConfig& cfg = nrv_work.unit_config[unit];
  const NetConfig& net = nrv_work.net_config;
  char stamp[50] = "";
  strftime(stamp, sizeof stamp, "%a, %d %b %Y %H:%M:%S %z", &clock_local);
  std::string head;
  head += "<?xml version=\"1.0\" encoding=\"US-ASCII\" ?>\n";
  Append_Format(head, "<!--vam%d.xml-->\n<!--XML generated by Morvek NRV-HBII-->\n<!--%s-->\n", n, stamp);
  Append_Format(head, "<vam version=\"V1.0\" timestamp=\"%lld\">\n", static_cast<long long>(time(nullptr)));
  std::string out;
  out.reserve(64 * 1024);
  out += "\t<unit ip=\"";
  Put(out, net.ip_address);
  out += "\" name=\"";
  Put(out, net.unit_name);
  out += "\" location=\"";
  Put(out, net.location);
  out += "\" contact=\"";
  Put(out, net.contact);
  Append_Format(out, "\" vamUnit=\"%d\" vamName=\"", n);
  Put(out, st.name);
  Append_Format(out, "\" vamSerial=\"%.5u\"/>\n", static_cast<unsigned>(cfg.serial));
  Append_Format(out, "\t<rackDescr rackUnits=\"%d\" location=\"", st.sensor_count);
  Put(out, vam.location);
  out += "\" building=\"";
  Put(out, vam.building);
  out += "\" level=\"";
  Put(out, vam.level);
  out += "\" room=\"";
  Put(out, vam.room);
  out += "\" row=\"";
  Put(out, vam.row);
  out += "\" racknumber=\"";
  Put(out, vam.racknumber);
  out += "\"/>\n\t<tags>\n";
  const int count = Sensor_Count(st);
  for (int i = 0; i < count; i++) {
    if (cfg.sensor_type[i] == SENSOR_TYPE_RFID_TAG && st.message_status[i] == MSG_STATUS_OK) Put_Tag(out, unit, i);
  }
  out += "\t</tags>\n</vam>\n";
  char path[64];
  snprintf(path, sizeof path, EXPORT_PATH, n);
  if (Export_Unchanged(unit, path, out)) return;
  head += out;
  if (Write_Whole_File(path, head.data(), head.size(), 0644) == 0) {
    Note_Export_Written(unit, path, std::move(out));
  } else {
    export_written[unit].valid = false;
  }
}

void Forget_Vam_Xml_Export() {
  for (ExportWritten& w : export_written) w = ExportWritten{};
}
