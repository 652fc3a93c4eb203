// One step of a rack inventory import. The upload is parsed whole on every
// step (it is small and may have been replaced); the progress is the number
// of tags already done. Values are taken with their entities decoded, with no
// whitespace or line-end rewriting, then filtered to the allowed characters.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "common/allowed_chars.h"
#include "common/sensor_type.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"
#include "common/text_table.h"
#include "common/unit_counts.h"
#include "common/vam_request.h"
#include "common/vam_unit_data.h"
#include "daemon/access/vam_xml.h"
#include "daemon/access/vam_xml_steps.h"
#include "daemon/base/shared_copy.h"

namespace {

// An element holding only blanks keeps them (the controller pads its texts
// with blanks): else every blank firstStart would read as a change.
constexpr unsigned PARSE_OPTIONS = (pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single) &
                                   ~pugi::parse_eol & ~pugi::parse_wconv_attribute;

void Format_And_Log(uint8_t unit, VamLogWord word, const char* text) { Write_Vam_Xml_Log(unit, text, 0, word); }

// Next node in document order below root, skipping node's children when
// skip_children is set; null at the end.
pugi::xml_node Next_Node(pugi::xml_node node, pugi::xml_node root, bool skip_children) {
  if (!skip_children && node.first_child()) return node.first_child();
  while (node && node != root) {
    if (node.next_sibling()) return node.next_sibling();
    node = node.parent();
  }
  return pugi::xml_node();
}

bool Is_Tag(pugi::xml_node n) { return n.type() == pugi::node_element && strcmp(n.name(), "tag") == 0; }

// A tag element inside a tag element, anywhere; every node is seen at most
// twice and nothing recurses, so deep nesting costs no stack.
bool Has_Nested_Tag(pugi::xml_node root) {
  for (pugi::xml_node n = root.first_child(); n;) {
    if (!Is_Tag(n)) {
      n = Next_Node(n, root, false);
      continue;
    }
    for (pugi::xml_node m = n.first_child(); m; m = Next_Node(m, n, false))
      if (Is_Tag(m)) return true;
    n = Next_Node(n, root, true);
  }
  return false;
}

// Reads and parses the upload. False (with the step's log line) when the
// file is too large, holds a NUL, does not parse, has a DOCTYPE, a root other
// than vam, or a tag inside a tag.
bool Load(uint8_t unit, FILE* upload, pugi::xml_document& doc) {
  std::string data;
  char block[8192];
  size_t n;
  rewind(upload);
  while ((n = fread(block, 1, sizeof block, upload)) > 0) {
    data.append(block, n);
    if (data.size() > static_cast<size_t>(VAM_XML_MAX_UPLOAD)) break;
  }
  bool ok = data.size() <= static_cast<size_t>(VAM_XML_MAX_UPLOAD) && data.find('\0') == std::string::npos &&
            doc.load_buffer(data.data(), data.size(), PARSE_OPTIONS, pugi::encoding_utf8);
  if (ok) {
    for (pugi::xml_node c : doc.children()) ok = ok && c.type() != pugi::node_doctype;
    ok = ok && strcmp(doc.document_element().name(), "vam") == 0 && !Has_Nested_Tag(doc);
  }
  if (!ok) Vam_Xml_Log(unit, VAM_LOG_FAILED, VAM_TEXT_BROKEN, unit + 1);
  return ok;
}

int32_t Document_Step(uint8_t unit, pugi::xml_node vam) {
  const int n = unit + 1;
  Vam_Xml_Log(unit, VAM_LOG_OK, VAM_TEXT_IMPORT_START, n);
  pugi::xml_node u = vam.child("unit");
  if (!u) {
    Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_NO_ELEMENT, "<unit ");
    return VAM_XML_MISSING;
  }
  pugi::xml_attribute a = u.attribute("vamSerial");
  const std::string serial = a ? Vam_Xml_Filtered(a.value()) : std::string();
  if (serial.size() != 5) {
    Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_MISSING, "vamSerial");
    return VAM_XML_BROKEN;
  }
  if (static_cast<uint32_t>(Vam_Xml_Number(serial)) != nrv_work.unit_config[unit].serial) {
    Vam_Xml_Log(unit, VAM_LOG_REFUSED, VAM_TEXT_FOREIGN, n);
    return VAM_XML_FOREIGN;
  }
  Vam_Xml_Log(unit, VAM_LOG_OK, VAM_TEXT_SERIAL_OK);
  vam_xml_state[unit] = 1;
  return VAM_XML_STEP_DONE;
}

int32_t Rack_Step(uint8_t unit, pugi::xml_node vam) {
  pugi::xml_node r = vam.child("rackDescr");
  if (!r) {
    Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_NO_ELEMENT, "<rackDescr ");
    return VAM_XML_MISSING;
  }
  const VamUnitData& data = shared_segment->vam_unit_data[unit];
  VamRequest& req = shared_segment->vam_request[unit];
  struct RackField {
    const char* name;
    char* request;
    size_t size;
    const char* stored;
  };
  const RackField fields[] = {
      {"location", req.location, sizeof req.location, data.location},
      {"building", req.building, sizeof req.building, data.building},
      {"level", req.level, sizeof req.level, data.level},
      {"room", req.room, sizeof req.room, data.room},
      {"row", req.row, sizeof req.row, data.row},
      {"racknumber", req.racknumber, sizeof req.racknumber, data.racknumber},
  };
  bool changed = false;
  for (const RackField& f : fields) {
    pugi::xml_attribute a = r.attribute(f.name);
    if (!a) {
      Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_MISSING, f.name);
      return VAM_XML_MISSING;
    }
    const std::string v = Vam_Xml_Filtered(a.value());
    const size_t stored_len = strnlen(f.stored, f.size);
    const bool differs = v.compare(0, std::string::npos, f.stored, stored_len) != 0;
    // Unchanged fields go along with their current text: the request
    // carries the whole description.
    const char* text = differs ? v.c_str() : f.stored;
    const size_t len = differs ? v.size() : stored_len;
    memset(f.request, 0, f.size);
    memcpy(f.request, text, len < f.size - 1 ? len : f.size - 1);
    changed = changed || differs;
  }
  if (changed) {
    Vam_Xml_Log(unit, VAM_LOG_OK, VAM_TEXT_RACK_CHANGED);
    Shm_Set_Word_Bits(&req.flags, VAM_REQ_U);
  } else {
    Vam_Xml_Log(unit, VAM_LOG_OK, VAM_TEXT_RACK_SAME);
  }
  if (!vam.child("tags")) {
    Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_MISSING, "<tags>");
    return VAM_XML_MISSING;
  }
  vam_xml_state[unit] = 2;
  vam_xml_position[unit] = 0;
  return VAM_XML_STEP_DONE;
}

}  // namespace

void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number) {
  char text[100];
  Format_And_Log(unit, word, Format_Text(text, sizeof text, Get_Text(number), ""));
}

void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number, int value) {
  char text[100];
  Format_And_Log(unit, word, Format_Text(text, sizeof text, Get_Text(number), "i", value));
}

void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number, const char* s) {
  char text[100];
  Format_And_Log(unit, word, Format_Text(text, sizeof text, Get_Text(number), "s", s));
}

void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number, int value, const char* s) {
  char text[100];
  Format_And_Log(unit, word, Format_Text(text, sizeof text, Get_Text(number), "is", value, s));
}

std::string Vam_Xml_Filtered(const char* value) {
  std::string out;
  for (const char* p = value; *p && out.size() < VAM_XML_VALUE_CHARS; p++)
    if (Is_Allowed_Char(static_cast<unsigned char>(*p))) out += *p;
  return out;
}

int32_t Vam_Xml_Number(const std::string& v) {
  const long long n = strtoll(v.c_str(), nullptr, 10);
  return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

int32_t Import_Vam_Xml(uint8_t unit, FILE* upload) {
  if (unit >= UNIT_COUNT || !upload) return VAM_XML_BAD_STATE;
  int32_t r = VAM_XML_BAD_STATE;
  pugi::xml_document doc;
  if (vam_xml_state[unit] < 0 || vam_xml_state[unit] > 2) {
    r = VAM_XML_BAD_STATE;
  } else if (!Load(unit, upload, doc)) {
    r = VAM_XML_BROKEN;
  } else if (vam_xml_state[unit] == 0) {
    r = Document_Step(unit, doc.document_element());
  } else if (vam_xml_state[unit] == 1) {
    r = Rack_Step(unit, doc.document_element());
  } else {
    pugi::xml_node tags = doc.document_element().child("tags");
    pugi::xml_node tag = tags.child("tag");
    for (int32_t k = 0; tag && k < vam_xml_position[unit]; k++) tag = tag.next_sibling("tag");
    if (!tags) {
      Vam_Xml_Log(unit, VAM_LOG_MISSING, VAM_TEXT_MISSING, "<tags>");
      r = VAM_XML_MISSING;
    } else if (!tag) {
      Vam_Xml_Log(unit, VAM_LOG_OK, VAM_TEXT_ALL_TAGS);
      r = VAM_XML_COMPLETE;
    } else {
      Import_Vam_Tag(unit, tag);
      vam_xml_position[unit]++;
      r = VAM_XML_STEP_DONE;
    }
  }
  if (r < 0 || r == VAM_XML_COMPLETE) {
    vam_xml_state[unit] = 0;
    vam_xml_position[unit] = 0;
  }
  return r;
}
