// The two text listings in the download folder: the alarm combinations and
// the server shut-down groups, 80 columns wide, in the language of the unit.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/latin1.h"
#include "common/output_file.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "common/unit_type.h"
#include "daemon/records/combination_file.h"
#include "daemon/records/listing_line.h"
#include "daemon/base/shared_copy.h"

namespace {

// Combination i belongs to unit i / 40, slot i % 40: i = 85 is unit index 2 (the third unit), slot
// index 5.
constexpr int COMBINATIONS_PER_UNIT = 40;
constexpr uint8_t SCHEDULE_SOURCE = 10;  // condition on a weekly schedule
constexpr uint8_t STATE_NEGATED = 0x80;
constexpr int HEAD_VALUE_COLUMN = 20;

// Output line: what the action byte means depends on the output's type.
struct OutputWording {
  // Zero marks unused slots, so output type 0 never matches a list and falls through to
  // other_outputs.
  uint8_t types[5];      // output types, 0 ends the list
  uint16_t action_base;  // text of action 0
  uint16_t suffix;
};
constexpr OutputWording output_wordings[] = {
    {{7, 8}, TEXT_LST_SWITCH_ACTION, TEXT_LST_FAN},
    {{9, 11, 18, 23, 24}, TEXT_LST_SWITCH_ACTION, TEXT_LST_SWITCH},
};
constexpr OutputWording other_outputs = {{}, TEXT_LST_ACTION, TEXT_LST_OUTPUT};

// Lists are searched in order and the first that names the type wins; a type no list names gets
// the generic action and output texts.
const OutputWording& Wording_Of(uint8_t output_type) {
  for (const OutputWording& w : output_wordings)
    for (uint8_t t : w.types)
      if (t != 0 && t == output_type) return w;
  return other_outputs;
}

// Power modules name their combinations after the outputs they switch.
bool Named_By_Output(uint8_t unit_type) {
  return unit_type == UNIT_TYPE_QEL_8 || unit_type == UNIT_TYPE_QEL_S ||
         unit_type == UNIT_TYPE_QEL_6 || unit_type == UNIT_TYPE_QEL_SB;
}

void Print_Line(FILE* f, const ListingLine& line, const char* end = "\r\n") {
  fprintf(f, "%s%s", line.text, end);
}

// The title is centred on a line of dashes: a 16-byte title starts at column 40 - 8 = 32.
void Title_Line(FILE* f, const char* title) {
  ListingLine line;
  Line_Fill(&line, '-');
  Line_Center(&line, title);
  Print_Line(f, line);
}

// The value is bounded by its field size with strnlen, so a field that fills its room without a
// NUL is printed only up to its end.
void Head_Line(FILE* f, int text, const char* value, size_t size, const char* end) {
  ListingLine line;
  Line_Fill(&line, ' ');
  Line_Put(&line, 0, Get_Text(text));
  Line_Putf(&line, HEAD_VALUE_COLUMN, ": %.*s", static_cast<int>(strnlen(value, size)), value);
  Print_Line(f, line, end);
}

void Head_Block(FILE* f) {
  const NetConfig& net = nrv_work.net_config;
  fputs("\r\n", f);
  Head_Line(f, TEXT_LST_UNIT_NAME, net.unit_name, sizeof net.unit_name, "\r\n");
  Head_Line(f, TEXT_LST_LOCATION, net.location, sizeof net.location, "\r\n");
  Head_Line(f, TEXT_LST_IP_ADDRESS, net.ip_address, sizeof net.ip_address, "\r\n\r\n");
  // Stays empty if localtime_r fails, leaving just the colon on the line.
  char stamp[32] = "";
  // The clock task may have set a new TZ since the last listing.
  tzset();
  time_t t = time(nullptr);
  struct tm local;
  if (localtime_r(&t, &local)) strftime(stamp, sizeof stamp, "%d.%m.%Y, %H:%M:%S", &local);
  Head_Line(f, TEXT_LST_CREATED, stamp, sizeof stamp, "\r\n\r\n");
}

// One condition; operator < 0 for the first of a group.
void Condition_Line(FILE* f, const CombinationCondition& c, int op) {
  ListingLine line;
  Line_Fill(&line, ' ');
  // A first condition has no operator and gets the plain "if" text; otherwise op indexes the
  // operator texts from TEXT_LST_OPERATOR.
  if (op < 0) {
    Line_Put(&line, 2, Get_Text(TEXT_LST_IF));
  } else {
    Line_Put(&line, 2, Get_Text(TEXT_LST_OPERATOR + op));
    Line_Put(&line, 8, Get_Text(TEXT_LST_IF_AFTER_OPERATOR));
  }
  if (c.unit == 0) {
    Line_Put(&line, 20, Get_Text(TEXT_LST_NO_CONDITION));
  } else if (c.unit == SCHEDULE_SOURCE) {
    Line_Putf(&line, 20, "%s %u", Get_Text(TEXT_LST_SCHEDULE), c.number);
  } else if (c.unit <= UNIT_COUNT && c.number >= 1 && c.number <= CONFIG_MESSAGES) {
    const char* text = nrv_work.unit_config[c.unit - 1].message_text[c.number - 1];
    Line_Putf(&line, 20, "%u/%u: %.*s", c.unit, c.number,
              static_cast<int>(strnlen(text, CONFIG_TEXT_SIZE)), text);
  } else {
    // A unit or message the system does not have: its numbers are all we know.
    Line_Putf(&line, 20, "%u/%u", c.unit, c.number);
  }
  // Bit 7 of the state chooses the negated wording and the low seven bits pick the state text:
  // state 0x83 reads as "is not" with state text 3.
  Line_Put(&line, 50, Get_Text(c.state & STATE_NEGATED ? TEXT_LST_IS_NOT : TEXT_LST_IS));
  Line_Put(&line, LISTING_STATE_COLUMN, Get_Text(TEXT_LST_STATE + (c.state & 0x7F)));
  Print_Line(f, line);
}

// Conditions 1 and 2 form group 1 joined by operator_12, conditions 3 and 4 form group 2 joined by
// operator_34; the caller's result line then joins the two groups with operator_pairs.
void Condition_Groups(FILE* f, const Combination& c) {
  char group[LISTING_WIDTH + 1];
  To_Latin1(group, sizeof group, Get_Text(TEXT_LST_GROUP));
  fprintf(f, "\t\t\t\t %s 1 \r\n", group);
  Condition_Line(f, c.condition1, -1);
  Condition_Line(f, c.condition2, c.operator_12);
  fprintf(f, "\t\t\t\t %s 2 \r\n", group);
  Condition_Line(f, c.condition3, -1);
  Condition_Line(f, c.condition4, c.operator_34);
}

// A combination or group whose every condition is on unit 0 is left out of the listing.
bool Has_Condition(const Combination& c) {
  return c.condition1.unit || c.condition2.unit || c.condition3.unit || c.condition4.unit;
}

void Combination_Entry(FILE* f, int i) {
  const int unit = i / COMBINATIONS_PER_UNIT, index = i % COMBINATIONS_PER_UNIT;
  const Combination& c = nrv_work.combinations[i];
  const UnitConfig& config = nrv_work.unit_config[unit];
  const bool liquid = config.unit_type == UNIT_TYPE_LIQUID_COOLING;

  // Liquid cooling units use one fixed text, power modules the output name at this slot, and other
  // units the message text at the slot.
  const char* name = config.message_text[index];
  if (liquid) name = Get_Text(TEXT_LST_LIQUID_COOLING);
  else if (Named_By_Output(config.unit_type)) name = config.output_name[index];
  char title[LISTING_WIDTH + 1];
  snprintf(title, sizeof title, " %s %.1u/%u: %.*s ", Get_Text(TEXT_LST_COMBINATION), unit + 1,
           index + 1, static_cast<int>(strnlen(name, CONFIG_TEXT_SIZE)), name);
  Title_Line(f, title);

  Condition_Groups(f, c);

  ListingLine line;
  Line_Fill(&line, ' ');
  Line_Putf(&line, 2, "%s 1 ", Get_Text(TEXT_LST_RESULT));
  Line_Put(&line, 20, Get_Text(TEXT_LST_OPERATOR + c.operator_pairs));
  Line_Put(&line, 26, Get_Text(TEXT_LST_RESULT_2));
  if (liquid) {
    Line_Put(&line, 42, Get_Text(TEXT_LST_COOLING_OUTPUT));
  } else {
    // The wording comes from the output type the unit reports in unit_status, not from its
    // configuration.
    const OutputWording& w = Wording_Of(nrv_work.unit_status[unit].output_type[index]);
    Line_Put(&line, 42, Get_Text(w.action_base + c.output_action));
    Line_Put(&line, 56, Get_Text(w.suffix));
  }
  Print_Line(f, line, "\r\n\r\n");
}

// Each group prints its conditions, a result line, a column heading and then one line per enabled
// server among the group's SHUTDOWN_SERVERS_PER_GROUP slots.
void Shutdown_Group(FILE* f, int g) {
  const LogicEntry& logic = nrv_work.combination_logic[g];
  char title[LISTING_WIDTH + 1];
  snprintf(title, sizeof title, " %s %u ", Get_Text(TEXT_LST_SHUTDOWN_GROUP), g + 1);
  Title_Line(f, title);
  Condition_Groups(f, logic);

  ListingLine line;
  Line_Fill(&line, ' ');
  Line_Putf(&line, 2, "%s 1 %s %s %s", Get_Text(TEXT_LST_RESULT),
            Get_Text(TEXT_LST_OPERATOR + logic.operator_pairs), Get_Text(TEXT_LST_RESULT_2),
            Get_Text(TEXT_LST_SHUTDOWN));
  Print_Line(f, line);

  Line_Fill(&line, ' ');
  Line_Put(&line, 10, Get_Text(TEXT_LST_SERVER_NAME));
  Line_Put(&line, 34, Get_Text(TEXT_LST_IP_ADDRESS));
  Line_Put(&line, 52, Get_Text(TEXT_LST_PORT));
  Line_Put(&line, 60, Get_Text(TEXT_LST_DELAY));
  Print_Line(f, line);

  for (int n = 0; n < SHUTDOWN_SERVERS_PER_GROUP; n++) {
    const ShutdownServer& s = nrv_work.shutdown_servers[g][n];
    // Disabled servers are skipped, but the printed number keeps the server's slot, n + 1.
    if (!s.enabled) continue;
    Line_Fill(&line, ' ');
    Line_Putf(&line, 7, "%u", n + 1);
    // Name and address are passed with their field size as max, so an unterminated field stops at
    // its end.
    Line_Put(&line, 10, s.name, sizeof s.name);
    Line_Put(&line, 34, s.address, sizeof s.address);
    Line_Putf(&line, 52, "%u", s.port);
    Line_Putf(&line, 60, "%u s", s.delay);
    Print_Line(f, line);
  }
  fputs("\r\n", f);
}

FILE* Open_Listing(const char* path, const char* name) {
  FILE* f = Open_Output_Stream(path, "w");
  // On failure only a console line is printed and the caller gets null.
  if (!f) printf("\n\r%s %s\n", name, File_Status_Word(FS_MISSING));
  return f;
}

}  // namespace

void Write_Combination_Listing() {
  if (FILE* f = Open_Listing(COMBINATION_LISTING_PATH, "combination.log")) {
    Title_Line(f, " COMBINATIONS ");
    Head_Block(f);
    // All 40 slots of every unit are walked in index order.
    for (int i = 0; i < COMBINATIONS_PER_UNIT * UNIT_COUNT; i++)
      if (Has_Condition(nrv_work.combinations[i])) Combination_Entry(f, i);
    fclose(f);
  }
  // The download copy of the record file follows every listing, written or not.
  Copy_Combination_File();
}

void Write_Shutdown_Listing() {
  // Unlike the combination listing, a failed open returns here with no further step.
  FILE* f = Open_Listing(SHUTDOWN_LISTING_PATH, "sd_combination.log");
  if (!f) return;
  Title_Line(f, " SERVER-SHUTDOWN-COMBINATIONS ");
  Head_Block(f);
  for (int g = 0; g < SHUTDOWN_GROUPS; g++)
    if (Has_Condition(nrv_work.combination_logic[g])) Shutdown_Group(f, g);
  fclose(f);
}
