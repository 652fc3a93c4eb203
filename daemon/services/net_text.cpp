#include "daemon/services/net_text.h"
#include "daemon/services/system_password.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "common/text_format.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/services/net_items.h"
#include "daemon/base/shared_copy.h"
#include "daemon/base/file_ops.h"
#include "daemon/records/record_file.h"
#include "daemon/services/setting_checks.h"
#include "daemon/base/time_base.h"
#include "daemon/base/upload_sighting.h"
#include "daemon/records/event_log.h"

namespace {

constexpr size_t HASH_MAX = 100;
constexpr uint32_t IMPORT_INTERVAL_MS = 2999;
constexpr size_t PIECE = 100;           // a line is read in pieces of 99 characters
constexpr size_t STAMP_START = 25;      // after ";Network Configurations, "
constexpr size_t STAMP_MAX = 20;

const char* const section_titles[] = {
    "",
    ";1.IP-Address,Netmask,Gateway,DHCP[disabled=0/enabled=1],Ethernet[Auto=0,100/half=1,100/full=2,10/half=3,10/full=4\n",
    ";2.SNMP (Name,Location,Contact,Read Community,Write Community,Trap Community,AuthTraps[disabled=0,enabled=1],SNMP Version[v1=0,v3=1,disabled=2],SNMPv3 User,Passwd)\n",
    ";3.SNMP Trap (Trap Receiver IP(1..4),Trap Receiver[disabled=0,enabled=1])\n",
    ";4.SNMP Filter(1..12)\n",
    ";5.HTTP (HTTP-Port,HTTPs-Port,SSL[disabled=0/enabled=1])\n",
    ";6.Telnet/Terminal Timeout[min],Telnet[disabled=0/enabled=1],FTP[disabled=0/enabled=1],Password 'admin',Password 'nrv')\n",
    ";7.NTP [disabled=0/enabled=1],Offset,Update[min],IP1,IP2,DST Start,DST End)\n",
    ";8.PPP DialIn[disabled=0/enabled=1],IP NRV,IP Client,MSN,Callback Number,Username,Password)\n",
    ";9.PPP Modemtype[analog=0,ISDN=1,GSM=2],Baudrate[9600=0,19200=1,38400=2,57600=3,115200=4)\n",
    ";10.PPP DialOut[disabled=0/enabled=1],IP NRV,IP Client,DialOut Number,Username,Password)\n",
    ";11.SMTP (IP Server,Auth[disabled=0/enabled=1],Username,Password,Sender,ReplyTo,UnitMsg[0/1],Recipients)\n",
};
constexpr int SECTIONS = sizeof section_titles / sizeof section_titles[0] - 1;

UploadSighting upload_sighting;
uint32_t last_import_check;

// 604/605: only a hash the import would take back; anything else is left empty.
void Add_Hash_Item(TextBuffer* out, uint16_t number) {
  char hash[HASH_MAX + 1];
  if (Get_System_Password_Hash(number == 604 ? "nrv" : "admin", hash, sizeof hash) != 0 ||
      !Is_Md5_Crypt_Hash(hash))
    hash[0] = 0;
  Text_Append(out, "%.4d:%s\n", number, hash);
}

void Add_Item(TextBuffer* out, const NetConfig& net, const NetItem& item) {
  const uint8_t* field = reinterpret_cast<const uint8_t*>(&net) + item.offset;
  switch (item.kind) {
    case ITEM_HASH:
      Add_Hash_Item(out, item.number);
      return;
    case ITEM_QUAD: {
      char text[INET_ADDRSTRLEN];
      struct in_addr a;
      memcpy(&a.s_addr, field, sizeof a.s_addr);
      inet_ntop(AF_INET, &a, text, sizeof text);
      Text_Append(out, "%.4d:%s\n", item.number, text);
      return;
    }
    case ITEM_FLAG:
    case ITEM_RANGE:
    case ITEM_PORT:
    case ITEM_BYTE: {
      int32_t value = *field;
      if (item.width == 4) memcpy(&value, field, sizeof value);
      Text_Append(out, "%.4d:%d\n", item.number, static_cast<int>(value));
      return;
    }
    default: {
      char text[256];
      Copy_Field(text, sizeof text, reinterpret_cast<const char*>(field), item.width);
      // The pages write the record too: a value the import would refuse
      // never becomes a line of its own.
      if (!Net_Text_Allowed(item.kind, text)) {
        printf("net.cfg: item %d left out\n\r", item.number);
        return;
      }
      Text_Append(out, "%.4d:%s\n", item.number, text);
      return;
    }
  }
}

// The header's stamp: at most 20 characters from the 26th on, less the last
// (the line end of a full header); control characters dropped.
void Take_Stamp(const char* header, char* stamp, size_t size) {
  stamp[0] = 0;
  size_t length = strlen(header);
  if (length <= STAMP_START) return;
  size_t take = length - STAMP_START;
  if (take > STAMP_MAX) take = STAMP_MAX;
  take--;
  size_t n = 0;
  for (size_t i = 0; i < take && n + 1 < size; i++) {
    unsigned char c = static_cast<unsigned char>(header[STAMP_START + i]);
    if (c >= 0x20 && c != 0x7F) stamp[n++] = static_cast<char>(c);
  }
  stamp[n] = 0;
}

// One piece of a line, at most PIECE - 1 bytes up to and with its line end;
// its length counts a NUL inside it too. 0 at the end of the file.
size_t Read_Piece(FILE* file, char* piece) {
  size_t n = 0;
  int c;
  while (n + 1 < PIECE && (c = getc(file)) != EOF) {
    piece[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  piece[n] = 0;
  return n;
}

// An item line: its fifth character is ':' and its first no comment mark.
bool Is_Item_Line(const char* piece, size_t length) {
  return length >= 5 && piece[4] == ':' && piece[0] != '#' && piece[0] != ';';
}

// One piece of a line: the item's result, or 0 for a line without an item.
// A value holding a NUL, a control character or a byte beyond 7 bits is
// refused as it stands: cut or filtered it would be another value.
uint16_t Take_Item_Line(const char* piece, size_t length, bool* is_item) {
  *is_item = Is_Item_Line(piece, length);
  if (!*is_item) return 0;
  uint16_t number = 0;
  for (int i = 0; i < 4 && piece[i] >= '0' && piece[i] <= '9'; i++) number = static_cast<uint16_t>(number * 10 + (piece[i] - '0'));
  if (length > 5 && piece[length - 1] == '\n') length--;
  if (length > 5 && piece[length - 1] == '\r') length--;
  char value[PIECE];
  const size_t n = length - 5;
  memcpy(value, piece + 5, n);
  value[n] = 0;
  for (size_t i = 0; i < n; i++) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c >= 0x7F) {
      printf("net.cfg item %d refused: character %d\n\r", number, c);
      return Find_Net_Item(number) ? number : NET_ITEM_UNKNOWN;
    }
  }
  return Apply_Net_Item(number, value);
}

constexpr int REFUSED_NAMED = 5;

// The refused items of one upload: their count and the first five.
struct RefusedItems {
  int count;
  uint16_t first[REFUSED_NAMED];
};

void Note_Refused(RefusedItems* refused, uint16_t number) {
  if (refused->count < REFUSED_NAMED) refused->first[refused->count] = number;
  refused->count++;
}

// The event of an upload: taken (with its stamp, or without one the count of
// items taken), or taken with every refused item named (more than five:
// their count and the first five).
void Tell_Import(const RefusedItems& refused, const char* stamp, int items) {
  char text[EVENT_TEXT_SIZE + 1];
  char list[REFUSED_NAMED * 6 + 1] = "";
  const int named = refused.count < REFUSED_NAMED ? refused.count : REFUSED_NAMED;
  for (int i = 0; i < named; i++) {
    const size_t used = strlen(list);
    snprintf(list + used, sizeof list - used, "%s%d", i ? ", " : "", refused.first[i]);
  }
  if (refused.count == 0 && stamp[0]) {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_NET_TAKEN), "s", stamp);
  } else if (refused.count == 0) {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_NET_TAKEN_UNSTAMPED), "i", items);
  } else if (refused.count == 1) {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_NET_REFUSED), "i", static_cast<int>(refused.first[0]));
  } else if (refused.count <= REFUSED_NAMED) {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_NET_ITEMS_REFUSED), "s", list);
  } else {
    Format_Text(text, sizeof text, Get_Text(TEXT_EV_NET_MANY_REFUSED), "is", refused.count, list);
  }
  Add_Event(text, 1);
}

void Import_File(FILE* file) {
  char piece[PIECE];
  char stamp[STAMP_MAX + 1] = "";
  RefusedItems refused{};
  int items = 0;
  // The first line is the header with the stamp, unless it is an item: a
  // file of items alone has no header, and its first item counts too.
  size_t length = Read_Piece(file, piece);
  if (length && !Is_Item_Line(piece, length)) {
    Take_Stamp(piece, stamp, sizeof stamp);
    length = Read_Piece(file, piece);
  }
  for (; length; length = Read_Piece(file, piece)) {
    bool is_item;
    uint16_t result = Take_Item_Line(piece, length, &is_item);
    if (is_item) items++;
    if (result != 0) Note_Refused(&refused, result);
  }
  fclose(file);
  if (unlink(NET_TEXT_UPLOAD_PATH) != 0) perror("net.cfg");
  Reset_Upload_Sighting(&upload_sighting);
  if (items == 0) {
    Add_Event(Get_Text(TEXT_EV_NET_NO_ITEM), 1);
    return;
  }
  nrv_work.net_config.changed = 1;
  Save_Net = 1;
  Tell_Import(refused, stamp, items - refused.count);
}

}  // namespace

void Export_Net_Text() {
  static TextBuffer out;
  const NetConfig& net = nrv_work.net_config;
  const FileStamp stamp = File_Stamp();
  Text_Clear(&out);
  Text_Append(&out, ";Network Configurations, %s %s\n", stamp.date, stamp.time);
  Text_Append(&out, ";1.1\n");
  for (int section = 1; section <= SECTIONS; section++) {
    Text_Append(&out, "%s", section_titles[section]);
    for (int i = 0; i < net_item_count; i++)
      if (net_items[i].number / 100 == section) Add_Item(&out, net, net_items[i]);
  }
  Text_Append(&out, ";--eof--\n");
  // The text carries the passwords.
  const bool failed = Write_Text_Buffer(NET_TEXT_EXPORT_PATH, out, RECORD_MODE_PRIVATE) != 0;
  explicit_bzero(out.text, sizeof out.text);
  if (failed) {
    printf("'%s' %s\n\r", NET_TEXT_EXPORT_PATH, File_Status_Word(FS_WRITE_FAILED));
    fflush(stdout);
  }
}

void Import_Net_Text() {
  if (now - last_import_check <= IMPORT_INTERVAL_MS) return;
  last_import_check = now;
  if (!Check_Upload_Sighting(&upload_sighting, NET_TEXT_UPLOAD_PATH)) return;
  FILE* file = fopen(NET_TEXT_UPLOAD_PATH, "re");
  if (!file) {
    Reset_Upload_Sighting(&upload_sighting);
    return;
  }
  Import_File(file);
  fflush(stdout);
}

uint8_t Read_Password_Hash(const char* path, const char* user, char* hash, size_t size) {
  if (size) hash[0] = 0;
  FILE* file = fopen(path, "re");
  if (!file) return 255;
  uint8_t found = 255;
  int entry = 0;
  while (struct passwd* pw = fgetpwent(file)) {
    if (++entry <= SYSTEM_ENTRIES || strcmp(pw->pw_name, user) != 0) continue;
    found = 0;
    Copy_Field(hash, size, pw->pw_passwd, HASH_MAX);
  }
  fclose(file);
  return found;
}

uint8_t Get_System_Password_Hash(const char* user, char* hash, size_t size) {
  return Read_Password_Hash(SYSTEM_PASSWD_READ, user, hash, size);
}
