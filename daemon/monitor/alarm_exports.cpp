// The exports of the alarm list and history: the RSS feed of the active
// alarms (RAM disk, UTF-8 as it declares), "alarm.csv" and "alarm.history"
// for download (Latin-1, like the other text exports).
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "common/latin1.h"
#include "common/output_file.h"
#include "common/xml_text.h"
#include "daemon/base/shared_copy.h"
#include "daemon/monitor/alarm_list.h"
#include "daemon/monitor/alarm_texts.h"

namespace {

// Room for every date and clock text the exports format. A strftime result that does not fit
// leaves an empty text (see Local_Time_Text).
constexpr size_t DATE_TEXT_SIZE = 64;
constexpr size_t NET_TEXT_SIZE = 48;

// Seconds of the wall clock, cut to 32 bits to match the uint32_t times the date helpers take.
uint32_t Wall_Time() { return static_cast<uint32_t>(time(nullptr)); }

// Formats t in the local time zone. strftime returns 0 when the result would not fit in room and
// leaves the buffer's content unspecified, so the text is reset to empty.
void Local_Time_Text(char* out, size_t room, uint32_t t, const char* format) {
  time_t when = t;
  struct tm local;
  localtime_r(&when, &local);
  if (strftime(out, room, format, &local) == 0) out[0] = '\0';
}

// Weekday, day, month name, year, clock and numeric zone offset: the date form the feed's pubDate
// fields use.
void Rss_Date(char* out, uint32_t t) { Local_Time_Text(out, DATE_TEXT_SIZE, t, "%a, %d %b %Y %H:%M:%S %z"); }

// One line of the feed: each "%s" of the format takes the next text, escaped.
void Xml_Line(FILE* f, const char* format, std::initializer_list<const char*> texts) {
  // Texts beyond the number of "%s" are ignored. A "%s" with no text left, or a '%' before any
  // other character, is written literally. For example, "<title>%s : %s</title>" with {a, b} puts
  // a and b, both escaped, in place of the two markers.
  auto next = texts.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && next != texts.end()) {
      Put_Xml(f, *next++);
      // Skips the 's' of the marker that was just replaced.
      ++p;
    } else {
      fputc(*p, f);
    }
  }
}

// A CSV field: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line end; else as it is.
void Put_Csv(FILE* f, const char* text) {
  // A text with none of these characters goes out unquoted.
  if (!strpbrk(text, ",\"\r\n")) {
    fputs(text, f);
    return;
  }
  fputc('"', f);
  for (const char* p = text; *p; ++p) {
    // Doubling each quote is the CSV escape inside a quoted field, so the text say "hi" becomes
    // "say ""hi""".
    if (*p == '"') fputc('"', f);
    fputc(*p, f);
  }
  fputc('"', f);
}

struct NetTexts {
  char ip[NET_TEXT_SIZE];
  char name[NET_TEXT_SIZE];
  char location[NET_TEXT_SIZE];
};

// Read once per export, so every line of one file shows the same address, name and location.
NetTexts Net_Texts() {
  const NetConfig& net = nrv_work.net_config;
  NetTexts t;
  Copy_Field(t.ip, sizeof t.ip, net.ip_address, sizeof net.ip_address);
  Copy_Field(t.name, sizeof t.name, net.unit_name, sizeof net.unit_name);
  Copy_Field(t.location, sizeof t.location, net.location, sizeof net.location);
  return t;
}

// The history slots newest first: from history_index - 1 backwards, wrapping
// from 0 to 149; empty slots skipped.
template <typename Visit>
void For_History_Newest_First(Visit visit) {
  const AlarmHistory& history = nrv_work.alarm_history;
  // An index beyond the history size counts as 0. Each slot is visited exactly once: index 5 gives
  // 4, 3, 2, 1, 0, then ALARM_HISTORY_SIZE - 1 down to 5; index 0 starts at the last slot.
  unsigned slot = history.history_index <= ALARM_HISTORY_SIZE ? history.history_index : 0;
  for (unsigned n = 0; n < ALARM_HISTORY_SIZE; ++n) {
    slot = slot == 0 ? ALARM_HISTORY_SIZE - 1u : slot - 1;
    const AlarmEntry& e = history.entries[slot];
    if (e.time != 0) visit(e);
  }
}

void Put_Rss_Item(FILE* f, const AlarmEntry& e, const NetTexts& net) {
  char when[DATE_TEXT_SIZE];
  char unit[NAME_TEXT_SIZE];
  char message[NAME_TEXT_SIZE];
  char number[16];
  Rss_Date(when, e.time);
  fputs("<item>\n", f);
  // Only a unit's messages and the supply voltages have unit and message names. Unit states and
  // the overall state fall to the text stored in the entry.
  if (e.source < UNIT_COUNT || e.source == ALARM_SOURCE_VOLTAGE) {
    Source_Unit_Name(unit, sizeof unit, e.source, e.index);
    // "%.2u" pads to two digits, so unit 3 shows as "03".
    snprintf(number, sizeof number, "%.2u", static_cast<unsigned>(Source_Unit_Number(e.source, e.index)));
    if (e.source == ALARM_SOURCE_VOLTAGE) {
      // The supply unit's own number, as in every other text of a voltage.
      char title[32];
      // Voltage index 4 gives supply number 4 / 3 + 5 = 6 and input 4 % 3 + 1 = 2, so the title is
      // "Voltage 6:2".
      snprintf(title, sizeof title, "Voltage %d:%d", Source_Unit_Number(e.source, e.index), e.index % 3 + 1);
      Xml_Line(f, "<title>%s : %s</title>\n", {title, Status_Text(e.source, e.status)});
    } else {
      Source_Message_Name(message, sizeof message, e.source, e.index);
      Xml_Line(f, "<title>%s : %s</title>\n", {message, Status_Text(e.source, e.status)});
    }
    Xml_Line(f, "<description>%s, %s[%s]</description>\n", {when, unit, number});
  } else {
    // Unit states have no title of their own; an item needs one.
    char text[ALARM_TEXT_SIZE];
    Copy_Field(text, sizeof text, e.text, sizeof e.text);
    Xml_Line(f, "<title>%s</title>\n", {text});
  }
  // Every item links to the device's own address from the net config.
  Xml_Line(f, "<link>http://%s</link>\n", {net.ip});
  Xml_Line(f, "<pubDate>%s</pubDate>\n", {when});
  Xml_Line(f, "<author>%s@%s</author>", {net.name, net.location});
  fputs("</item>\n", f);
}

}  // namespace

// The feed is rewritten whole on each call. When the file cannot be opened, the previous feed
// stays as it was.
void Write_Rss_Feed() {
  FILE* f = fopen(RSS_FEED_PATH, "w");
  if (!f) return;
  const AlarmList& list = nrv_work.alarm_list;
  const NetTexts net = Net_Texts();
  const uint32_t t = Wall_Time();
  char now_text[DATE_TEXT_SIZE];
  char year[8];
  char count[8];
  Rss_Date(now_text, t);
  Local_Time_Text(year, sizeof year, t, "%Y");
  // The count is clamped so a stray alarm_count never reads past the entries.
  unsigned listed = list.alarm_count <= ALARM_LIST_SIZE ? list.alarm_count : ALARM_LIST_SIZE;
  snprintf(count, sizeof count, "%.2u", listed);

  fputs("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n", f);
  fputs("<rss version=\"2.0\">\n", f);
  fputs("<channel>\n", f);
  Xml_Line(f, "<title>NRV HB - %s</title>\n", {net.ip});
  Xml_Line(f, "<link>http://%s</link>\n", {net.ip});
  Xml_Line(f, "<description>%s@%s, %s Warnings/Alarms</description>\n", {net.name, net.location, count});
  fputs("<language>de-de</language>\n", f);
  Xml_Line(f, "<copyright>Copyright %s the manufacturer</copyright>\n", {year});
  Xml_Line(f, "<pubDate>%s</pubDate>\n", {now_text});
  Xml_Line(f, "<lastBuildDate>%s</lastBuildDate>\n", {now_text});
  fputs("<ttl>1</ttl>\n", f);
  int printed = 0;
  for (unsigned i = 0; i < listed; ++i) {
    // Entries of severity 1 or less are not shown: only warnings (2) and alarms (3) become items.
    if (list.entries[i].severity <= 1) continue;
    Put_Rss_Item(f, list.entries[i], net);
    printed++;
  }
  // With nothing to show, a single placeholder item carries the current time, so a reader still
  // sees a fresh item.
  if (!printed) {
    fputs("<item>\n", f);
    fputs("<title>no active Alarm</title>\n", f);
    Xml_Line(f, "<description>%s</description>\n", {now_text});
    Xml_Line(f, "<link>http://%s</link>\n", {net.ip});
    Xml_Line(f, "<pubDate>%s</pubDate>\n", {now_text});
    Xml_Line(f, "<author>%s@%s</author>", {net.name, net.location});
    fputs("</item>\n", f);
  }
  fputs("</channel>\n", f);
  fputs("</rss>\n", f);
  fclose(f);
}

// The columns follow the header. The history is written newest first, and each text field goes
// through Put_Csv.
void Write_Alarm_Csv() {
  FILE* f = Open_Latin1_File(ALARM_CSV_PATH);
  if (!f) {
    printf("\n\ralarm.csv %s\n", "Missing");
    return;
  }
  const NetTexts net = Net_Texts();
  fputs("Date,Time,IP,Name,UnitName,UnitNr,MsgText,MsgIdx,StatusText,StatusValue,Severity\n", f);
  For_History_Newest_First([&](const AlarmEntry& e) {
    // Unit states and the overall state have no unit or message name for the columns, so they are
    // left out of the CSV.
    if (e.source >= UNIT_COUNT && e.source != ALARM_SOURCE_VOLTAGE) return;
    char date[DATE_TEXT_SIZE];
    char clock[DATE_TEXT_SIZE];
    char unit[NAME_TEXT_SIZE];
    char message[NAME_TEXT_SIZE];
    Local_Time_Text(date, sizeof date, e.time, "%d.%m.%Y");
    Local_Time_Text(clock, sizeof clock, e.time, "%H:%M:%S");
    Source_Unit_Name(unit, sizeof unit, e.source, e.index);
    Source_Message_Name(message, sizeof message, e.source, e.index);
    const char* texts[] = {date, clock, net.ip, net.name, unit};
    for (const char* text : texts) {
      Put_Csv(f, text);
      fputc(',', f);
    }
    // UnitNr is 1..4 for the units, and 5 or 6 for the two supplies.
    fprintf(f, "%d,", Source_Unit_Number(e.source, e.index));
    Put_Csv(f, message);
    // MsgIdx counts from 1, as in the message texts.
    fprintf(f, ",%d,", e.index + 1);
    Put_Csv(f, Status_Text(e.source, e.status));
    fprintf(f, ",%d,", e.status);
    // StatusValue is the raw state number, while Severity is given as text.
    Put_Csv(f, Severity_Text(e.severity));
    fputc('\n', f);
  });
  fclose(f);
}

// The text export uses CRLF line ends. Its entries come newest first and show stamp, severity and
// the stored history text.
void Write_Alarm_History_Text() {
  FILE* f = Open_Latin1_File(ALARM_HISTORY_TEXT_PATH);
  if (!f) {
    printf("\n\ralarm.history %s\n", "Missing");
  } else {
    const NetTexts net = Net_Texts();
    fputs("\r\n\t\tAlarm History:\r\n", f);
    fputs("\t\t--------------\r\n\r\n", f);
    fprintf(f, "Name      : %s\r\n", net.name);
    fprintf(f, "Location  : %s\r\n", net.location);
    fprintf(f, "IP-Address: %s\r\n\r\n", net.ip);
    For_History_Newest_First([&](const AlarmEntry& e) {
      char stamp[DATE_TEXT_SIZE];
      Local_Time_Text(stamp, sizeof stamp, e.time, "%d.%m.%Y, %H:%M:%S");
      // Precision with strnlen limits the read to HISTORY_TEXT_MAX characters, even when the
      // stored text has no terminator within that width.
      fprintf(f, "%s [%s] %.*s\r\n", stamp, Severity_Text(e.severity),
              static_cast<int>(strnlen(e.history.text, HISTORY_TEXT_MAX)), e.history.text);
    });
    fclose(f);
  }
  // Runs even when the text file failed to open, so every history change also refreshes alarm.csv.
  Write_Alarm_Csv();
}
