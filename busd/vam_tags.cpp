// Answers n (tag blocks read), s (LEDs set), u (rack description written),
// v (rack description read), w (tag field written) and x (versions) of the
// rack RFID controllers.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "busd/bus_line.h"
#include "busd/vam_fields.h"
#include "busd/vam_tables.h"
#include "common/shm.h"
#include "common/shm_field.h"

namespace {

// Eight characters as a signed decimal number: leading blanks and a sign,
// then digits up to the first other character.
int32_t Decimal_At(int l, int p) {
  // Scans at most eight characters. For example, "   -42xy" skips three blanks, takes the sign,
  // reads 42 and stops at 'x', giving -42. Eight blanks give 0, and eight digits cannot overflow
  // int32_t.
  const char* t = Vam_Rx(l, p);
  int i = 0;
  while (i < 8 && t[i] == ' ') i++;
  bool negative = false;
  if (i < 8 && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int32_t v = 0;
  for (; i < 8 && isdigit(static_cast<unsigned char>(t[i])); i++) v = v * 10 + (t[i] - '0');
  return negative ? -v : v;
}

// Address of height unit he's entry: data_offset plus he × entry_size. For example, he 2 of a
// 20-byte text lies 40 bytes into its array. This only means something for rows with a nonzero
// data_offset.
uint8_t* Entry(int l, const VamField& f, int he) {
  return reinterpret_cast<uint8_t*>(&shared_segment->vam_unit_data[l]) + f.data_offset +
         static_cast<size_t>(f.entry_size) * static_cast<size_t>(he);
}

// The fields of one read record (48, 50 or 59 blocks) into height unit he.
void Store_Record(int l, int count, int he) {
  // Only rows whose record equals the block count are decoded. The first inventory half has record
  // 0 and never matches, so the whole 200-character inventory arrives through the second half's
  // row in record 59.
  for (int i = 0; i < VAM_FIELD_COUNT; i++) {
    const VamField& f = VAM_FIELDS[i];
    if (f.record != count) continue;
    uint8_t* to = Entry(l, f, he);
    switch (f.kind) {
      // The hex byte in the low half of the field's block. It is 255 when the two characters are
      // not hex.
      case VAM_FIELD_BYTE: *to = Vam_Hex(l, f.position); break;
      case VAM_FIELD_INT: {
        int32_t v = Decimal_At(l, f.position);
        memcpy(to, &v, sizeof v);
        break;
      }
      // Copies the raw characters with no terminator added.
      case VAM_FIELD_TEXT: memcpy(to, Vam_Rx(l, f.position), f.data_width); break;
    }
  }
}

// Out-of-range values of the 50-block record are replaced and remembered,
// so that the acknowledgement writes the tag right.
void Check_Record_50(int l, int he) {
  VamUnitData& d = shared_segment->vam_unit_data[l];
  // A bad position takes the height unit's own number and sets no error bit.
  if (d.tag_position[he] == 0 || d.tag_position[he] > 59) d.tag_position[he] = static_cast<uint8_t>(he);
  // The rack units are repaired before the offset is checked, so the offset limit uses the
  // repaired value. For example, rack units 0 become 1, which allows offsets up to 3, so an offset
  // of 4 becomes 0 and TAG_ERR_OFFSET is set.
  if (d.rack_units[he] == 0 || d.rack_units[he] > bus_work.bus_status[l].value_count) {
    d.rack_units[he] = 1;
    tag_error_bits[l][he] |= TAG_ERR_RACK_UNITS;
  }
  if (d.tag_offset[he] > 3 * d.rack_units[he]) {
    d.tag_offset[he] = 0;
    tag_error_bits[l][he] |= TAG_ERR_OFFSET;
  }
}

// The state a completely read tag takes, by the event that started the read.
uint8_t Read_End_State(uint8_t event) {
  switch (event) {
    case 2:
    case 5: return TAG_REMOVED;
    case 3:
    case 4: return TAG_PRESENT;
    default: return TAG_NEW;
  }
}

// An answer whose hole names no height unit: nothing is stored, the command
// is done and the poll goes on.
void Bad_Hole(int l) {
  // Status is reported but no table changes, and the poll returns to A.
  Vam_Complete(l, BUS_STATUS_DATA_READY);
  Unitbus[l].next_letter = 'A';
}

void Dump(int l, char letter) {
  // Prints nothing unless the line's debug bit 0x01 is set.
  if (!Vam_Debug(l)) return;
  printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl %c)]\n", letter);
  printf("Empfangene Zeichen : %s\n", Vam_Rx(l, 0));
  printf("\n");
}

// Checks i against len first, so a number at the end of the text is not read past its terminator.
bool Is_Digit(const char* text, size_t len, size_t i) {
  return i < len && isdigit(static_cast<unsigned char>(text[i]));
}

void Print_Debug_Help() {
  printf("\nVAM-Debugausgabe 'vamdebug=x'\n");
  static const char* const LINES[] = {" x=1   --> n.a.\n",  " x=2   --> n.a.\n",  " x=4   --> n.a.\n",
                                      " x=8   --> n.a.\n",  " x=16  --> n.a.\n",  " x=32  --> n.a.\n",
                                      " x=64  --> n.a.\n",  " x=128 --> VAM Versionsnummern anzeigen\n",
                                      " x=all --> Alle Debugausgaben einschalten\n",
                                      " x=off --> Alle Debugausgaben ausschalten\n\n"};
  for (const char* line : LINES) fputs(line, stdout);
}

// "vamdebug=N" in a tag's inventory text switches the line's debug output.
void Scan_Debug(int l, const char* text, size_t len) {
  // "all" and "off" are tested before the numeric form, and each returns without printing.
  if (strstr(text, "vamdebug=all")) {
    vam_debug[l] = 0xFF;
    return;
  }
  if (strstr(text, "vamdebug=off")) {
    vam_debug[l] = 0;
    return;
  }
  const char* at = strstr(text, "vamdebug");
  if (!at) return;
  // p is the character just after "vamdebug", where '=' is expected; the digits are looked for at
  // p+1 to p+3.
  size_t p = static_cast<size_t>(at - text) + 8;
  if (Is_Digit(text, len, p + 1)) {
    int v = text[p + 1] - '0';
    if (Is_Digit(text, len, p + 2)) {
      int c9 = v;
      // With three digits, the value is taken modulo 256 only if the first digit is 0 to 2. For
      // example, "vamdebug=128" gives 1, then 12, then 128, while "vamdebug=300" gives 0.
      v = 10 * c9 + (text[p + 2] - '0');
      if (Is_Digit(text, len, p + 3)) v = c9 <= 2 ? (10 * v + (text[p + 3] - '0')) % 256 : 0;
    }
    vam_debug[l] = static_cast<uint8_t>(v);
  }
  // A missing '=' or a value of 0 clears the line's debug bits and prints the help. With no digits
  // after '=', the earlier value stays as it was.
  if (p < len && text[p] == '=' && vam_debug[l] != 0) {
    printf("\nVAM-Debug wird mit folgenden Optionen gestartet:\n");
    // Options 1 to 7 are printed without text; only bit 0x80 has a named option.
    for (int bit = 0; bit < 7; bit++)
      if (vam_debug[l] & (1u << bit)) printf("Option %d: \n", bit + 1);
    if (vam_debug[l] & 0x80) printf("Option 8: VAM Versionsnummern anzeigen\n");
  } else {
    vam_debug[l] = 0;
    Print_Debug_Help();
  }
}

// The text scans of a newly written inventory text.
void Scan_Inventory(int l, int he) {
  char text[201];
  // Copies exactly 200 characters and ends them with a terminator, so strstr and strlen stop at
  // 200 even when the text fills its entry.
  memcpy(text, shared_segment->vam_unit_data[l].inventory[he], 200);
  text[200] = '\0';
  size_t len = strlen(text);
  if (strstr(text, "VAM_Sammelquit")) {
    printf("Sammelquit gefunden\n");
    for (int i = 0; i < VAM_HE; i++) {
      uint8_t state = bus_work.unit_status[l].sensor_state[i];
      // Every height unit whose sensor_state is 2 or 3 gets tag request 3 in the bus slot.
      if (state == 2 || state == 3) Shm_Put_Byte(&shared_segment->set_requests[l][SLOT_BUS].tag_requests[i], 3);
    }
  }
  Scan_Debug(l, text, len);
}

// The field that the confirmed W wrote, copied from the request into the record.
void Take_Written(int l, int he) {
  VamRequest& r = shared_segment->vam_request[l];
  // w_field_code holds the start block of the last W, and that block picks the field being
  // confirmed.
  const VamField* f = Vam_Field_By_Block(w_field_code[l]);
  if (!f) {
    if (Vam_Debug(l)) printf("Auswertung Befehl W: Fehler (Default-Zweig)\n");
    return;
  }
  // The first inventory half copies nothing. It only raises the second-half bit, so that the
  // second half's confirmation copies the whole text.
  if (f->bit == VAM_REQ_INVENTORY_1) {
    // The second half follows; set before the first is cleared, so the word never reads 0 between.
    Shm_Set_Word_Bits(&r.flags, VAM_REQ_INVENTORY_2);
    Shm_Clear_Word_Bits(&r.flags, f->bit);
    return;
  }
  const uint8_t* from = reinterpret_cast<const uint8_t*>(&r) + f->request_offset;
  // For the second half, the copy starts at the beginning of inventory rather than at
  // request_offset (+100), so all 200 characters (its data_width) are copied.
  if (f->bit == VAM_REQ_INVENTORY_2) from = reinterpret_cast<const uint8_t*>(r.inventory);
  // A text copies data_width characters; a byte or an int copies one whole entry (1 or 4 bytes).
  size_t n = f->kind == VAM_FIELD_TEXT ? f->data_width : f->entry_size;
  memcpy(Entry(l, *f, he), from, n);
  Shm_Clear_Word_Bits(&r.flags, f->bit);
  // The scans see the text only after it has been stored in the record.
  if (f->bit == VAM_REQ_INVENTORY_2) Scan_Inventory(l, he);
}

}  // namespace

void Befehl_N_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // Layout: the hole as two hex digits at 1, the block count at 3, and four characters per block
  // from 5, so the full length is 4 × count + 7. For example, 48 blocks give 199 characters.
  int count = Vam_Hex(l, 3), hole = Vam_Hex(l, 1), he, offset;
  bool valid = Vam_Hole_To_He(hole, &he, &offset);
  if (b.rx_count != 4 * count + 7) {
    // The repeat counter is shared by all lines. Starting from 10, wrong lengths repeat N nine
    // times. The tenth resets the counter, goes back to A and clears a valid tag's read state, so
    // the read starts again.
    if (n_repeats_left < 2) {
      n_repeats_left = 10;
      b.next_letter = 'A';
      if (valid) TAG_Lesestatus[l][he] = TAG_NONE;
    } else {
      n_repeats_left--;
      b.next_letter = 'N';
    }
    Vam_Wrong_Length(l, 'N', 4 * count + 7);
    Vam_Complete(l, BUS_STATUS_DATA_READY);
    return;
  }
  // The hole is checked only after the length, so a short answer is still repeated.
  if (!valid) {
    Bad_Hole(l);
    return;
  }
  if (Vam_Debug(l)) {
    printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl N)]\n");
    printf("Loch-Hoehen-Nummer      : %i\n", hole);
    printf("Anzahl der Datenbloecke : %i\n", count);
    for (int k = 0; k < count; k++) printf("%.4s ", Vam_Rx(l, 5 + 4 * k));
    printf("\n");
  }
  VamUnitData& d = shared_segment->vam_unit_data[l];
  BusStatus& s = bus_work.bus_status[l];
  uint8_t& c = TAG_Lesestatus[l][he];
  bool other = false;
  // The busy word is held for writing while the records are stored, so a reader never sees a
  // half-stored record.
  Vam_Take_Write(l);
  // The block count selects the read step: identifier (4), then 50, then 59, then 48. Each step
  // sets the code whose next N reads the following record.
  switch (count) {
    case 48: {
      Store_Record(l, 48, he);
      uint8_t event = tag_event_code[l][he];
      s.sensor_type[he] = SENSOR_TYPE_RFID_TAG;
      s.slot_byte_a[he] = event;
      c = Read_End_State(event);
      // Events 1 to 3 set unit state 3.
      if (event >= 1 && event <= 3) s.unit_state = 3;
      break;
    }
    case 4:
      memcpy(d.tag_uid[he], Vam_Rx(l, 5), 16);
      // The identifier is 16 characters and the entry's 17th byte ends it.
      d.tag_uid[he][16] = '\0';
      c = TAG_READ_50;
      break;
    case 50:
      Store_Record(l, 50, he);
      Check_Record_50(l, he);
      c = TAG_READ_100;
      break;
    case 59:
      Store_Record(l, 59, he);
      c = TAG_READ_159;
      break;
    default:
      if (Vam_Debug(l))
        printf("Default-Zweig von 'Befehl_N_auswerten'! TAG_Lesestatus[su=%i][HE=%i] = %i\n", l + 1, he + 1, c);
      // For any other count the read state stays as it was, and the poll goes back to A.
      other = true;
      break;
  }
  Vam_Release_Write(l);
  // N follows after the 4-, 50- and 59-block steps, whose codes (31 to 33) are reading codes.
  // After 48 blocks the end state is 159 or higher, so the poll goes back to A.
  b.next_letter = Vam_Reading(c) && !other ? 'N' : 'A';
  Vam_Complete(l, BUS_STATUS_DATA_READY);
}

void Befehl_S_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // Any other length is dropped without completing the command.
  if (b.rx_count != 3) return;
  Dump(l, 'S');
  Vam_Take_Write(l);
  uint32_t* flags = &shared_segment->vam_request[l].flags;
  // If the word returned by the clear held either LED bit, the result is DATA_READY; otherwise it
  // is S_DONE.
  uint32_t was = Shm_Clear_Word_Bits(flags, VAM_REQ_LED_ON | VAM_REQ_LED_OFF);
  bus_work.bus_status[l].handshake_status =
      (was & (VAM_REQ_LED_ON | VAM_REQ_LED_OFF)) ? BUS_STATUS_DATA_READY : BUS_STATUS_S_DONE;
  Vam_Release_Write(l);
  Vam_Complete(l, bus_work.bus_status[l].handshake_status);
  // Keeps a pending A, L, N, Q, V or X. The zero test is needed because strchr finds the
  // terminator for a letter of 0.
  if (!strchr("ALNQVX", b.next_letter) || b.next_letter == 0) b.next_letter = 'A';
}

void Befehl_U_auswerten(int l) {
  if (Unitbus[l].rx_count != 3) return;
  Dump(l, 'U');
  Vam_Take_Write(l);
  // The controller took the rack texts: the record holds them from now on,
  // not only once V reads them back, so that a page printed in between
  // shows them and its form's stamp still holds.
  const VamRequest& r = shared_segment->vam_request[l];
  // The texts are copied only while the U request is still set.
  if (Shm_Get_Word(&r.flags) & VAM_REQ_U) {
    VamUnitData& d = shared_segment->vam_unit_data[l];
    memcpy(d.location, r.location, 32);
    memcpy(d.building, r.building, 32);
    memcpy(d.level, r.level, 32);
    memcpy(d.room, r.room, 32);
    memcpy(d.row, r.row, 16);
    memcpy(d.racknumber, r.racknumber, 8);
  }
  for (int i = 0; i < VAM_HE; i++)
    if (bus_work.unit_status[l].sensor_state[i] == 4)
      Shm_Set_Bits(&shared_segment->set_requests[l][SLOT_BUS].tag_requests[i], 1);
  Shm_Clear_Word_Bits(&shared_segment->vam_request[l].flags, VAM_REQ_U);
  Vam_Release_Write(l);
  Vam_Complete(l, BUS_STATUS_DATA_READY);
  Unitbus[l].next_letter = 'L';
}

void Befehl_V_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // A wrong length is reported without completing the command, and the next letter stays as it
  // was.
  if (b.rx_count != 157) {
    Vam_Wrong_Length(l, 'V', 157);
    return;
  }
  VamUnitData& d = shared_segment->vam_unit_data[l];
  Vam_Take_Write(l);
  // Consecutive fields: 1 + 32 = 33, 65, 97, 129 + 16 = 145, and 145 + 8 ends at 153.
  memcpy(d.location, Vam_Rx(l, 1), 32);
  memcpy(d.building, Vam_Rx(l, 33), 32);
  memcpy(d.level, Vam_Rx(l, 65), 32);
  memcpy(d.room, Vam_Rx(l, 97), 32);
  memcpy(d.row, Vam_Rx(l, 129), 16);
  memcpy(d.racknumber, Vam_Rx(l, 145), 8);
  Vam_Release_Write(l);
  if (Vam_Debug(l)) {
    printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl V)]\n");
    printf("Empfangene Zeichen : %s\n", Vam_Rx(l, 0));
    printf("Location           : %.32s\n", Vam_Rx(l, 1));
    printf("Building           : %.32s\n", Vam_Rx(l, 33));
    printf("Level              : %.32s\n", Vam_Rx(l, 65));
    printf("Room               : %.32s\n", Vam_Rx(l, 97));
    printf("Row                : %.16s\n", Vam_Rx(l, 129));
    printf("Racknumber         : %.8s\n", Vam_Rx(l, 145));
    // Behind the 154 characters: the checksum and the receive buffer's zero bytes.
    printf("Stundenzaehler     : %.4s\n", Vam_Rx(l, 153));
    printf("Unit-Status        : %.2s\n", Vam_Rx(l, 157));
    printf("\n");
  }
  BusStatus& s = bus_work.bus_status[l];
  // Sets the handshake status directly, without Vam_Complete, and moves on to X to read the
  // versions.
  s.received_parts = BUS_PART_IDENT | BUS_PART_VALUES | BUS_PART_OUTPUTS;
  s.unit_state = 1;
  b.next_letter = 'X';
  s.handshake_status = BUS_STATUS_DATA_READY;
}

void Befehl_W_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // A seven-character answer holds the hole at 1 and the result code at 3. Other lengths are
  // dropped.
  if (b.rx_count != 7) return;
  if (Vam_Debug(l)) {
    printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl W)]\n");
    printf("Empfangene Zeichen     : %s\n", Vam_Rx(l, 0));
    printf("Loch-Hoehen-Nummer     : %.2s\n", Vam_Rx(l, 1));
    printf("Fehlercode             : %.2s\n", Vam_Rx(l, 3));
    printf("\n");
  }
  int he, offset;
  if (!Vam_Hole_To_He(Vam_Hex(l, 1), &he, &offset)) {
    Bad_Hole(l);
    return;
  }
  uint8_t result = Vam_Hex(l, 3);
  Vam_Take_Write(l);
  // Result 2 marks the tag defect. Result 1 takes the written field into the record. Any other
  // result leaves the request flags untouched.
  if (result == 2) {
    // A defect tag: every pending request of the unit is dropped.
    Shm_Put_Word(&shared_segment->vam_request[l].flags, 0);
    VamUnitData& d = shared_segment->vam_unit_data[l];
    TAG_Lesestatus[l][he] = TAG_DEFECT;
    tag_owed[l][he] = 0;
    bus_work.bus_status[l].sensor_type[he] = SENSOR_TYPE_RFID_TAG;
    bus_work.bus_status[l].slot_byte_a[he] = 5;
    // sizeof includes the terminator, so 16 characters and '\0' are written.
    memcpy(d.tag_uid[he], VAM_TAG_DEFECT, sizeof VAM_TAG_DEFECT);
    d.rack_units[he] = 1;
  } else if (result == 1) {
    Take_Written(l, he);
  }
  Vam_Release_Write(l);
  Vam_Complete(l, BUS_STATUS_DATA_READY);
  // Bit 0x80 routes the poll through X to print the versions once.
  b.next_letter = (vam_debug[l] & 0x80) ? 'X' : 'A';
}

void Befehl_X_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // Set before the length check, so a wrong answer also returns to A mode 1 and the letter A.
  a_request_mode[l] = 1;
  b.next_letter = 'A';
  if (b.rx_count != 19) {
    Vam_Wrong_Length(l, 'X', 19);
    return;
  }
  VamUnitData& d = shared_segment->vam_unit_data[l];
  int32_t* const versions[4] = {&d.sw_controller, &d.sw_bootloader, &d.sw_base_firmware, &d.sw_antenna};
  static const char* const LABELS[4] = {"SW Controller               ", "SW Bootloader Controller    ",
                                        "SW Controller Grundfirmware ", "SW Antennenmodul            "};
  if (vam_debug[l] & 0x80) printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl X)]\n");
  for (int i = 0; i < 4; i++) {
    int p = 1 + 4 * i;
    // Two hex bytes form the version. For example, "03F2" gives 3 × 256 + 242 = 1010, which is
    // printed as V 1.10.
    int32_t v = Vam_Hex(l, p) * 256 + Vam_Hex(l, p + 2);
    Shm_Put_Int(versions[i], v);
    if (vam_debug[l] & 0x80) printf("%s: %.4s --> V %d.%d\n", LABELS[i], Vam_Rx(l, p), v / 1000, v % 1000);
  }
  // Clearing 0x80 makes the version printout happen only once.
  vam_debug[l] &= static_cast<uint8_t>(~0x80);
  Vam_Complete(l, BUS_STATUS_DATA_READY);
}
