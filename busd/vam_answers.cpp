// Answers a (status poll), D (request refused), k (name written), l
// (identification) and q (tag acknowledged) of the rack RFID controllers.
#include <cstdio>
#include <cstring>

#include "busd/bus_line.h"
#include "busd/download.h"
#include "busd/vam_tables.h"
#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_format.h"

namespace {

// Four hex characters as a 16-bit value, high byte first: "01F4" gives 500.
int Word_At(int l, int p) { return Vam_Hex(l, p) * 256 + Vam_Hex(l, p + 2); }

// Bus image of a tag position: sensor type 38 (or 1 when vacant) and the event code.
void Show_Tag(int l, int he, uint8_t type, uint8_t state) {
  BusStatus& s = bus_work.bus_status[l];
  s.sensor_type[he] = type;
  s.slot_byte_a[he] = state;
}

// Marks a height unit defect: bus image event 5, the defect marker as its UID and one rack unit.
void Mark_Defect(int l, int he) {
  VamUnitData& d = shared_segment->vam_unit_data[l];
  TAG_Lesestatus[l][he] = TAG_DEFECT;
  Show_Tag(l, he, SENSOR_TYPE_RFID_TAG, 5);
  memcpy(d.tag_uid[he], VAM_TAG_DEFECT, sizeof VAM_TAG_DEFECT);
  d.rack_units[he] = 1;
}

// Download progress reported to the daemon: finished 1, 2, 3 as 7, 8, 6.
void Report_Download(int l) {
  static const uint8_t PROGRESS[4] = {0, 7, 8, 6};
  uint8_t done = download_done[l];
  if (done < 1 || done > 3) return;
  Shm_Put_Byte(&shared_segment->client_slots[SLOT_BUS].download_progress[l], PROGRESS[done]);
  // Cleared once reported, so each finished download is reported once.
  download_done[l] = 0;
}

// The event of one entry of answer a at height unit he.
void Take_Event(int l, int he, uint8_t e, bool* seen) {
  // seen marks height units the answer still names, so the sweep in Befehl_A_auswerten does not
  // clear them.
  uint8_t& c = TAG_Lesestatus[l][he];
  BusStatus& s = bus_work.bus_status[l];
  switch (e) {
    case 1:
      seen[he] = true;
      // A tag already past TAG_DEFECT is not read again; the unit reports state 3 instead.
      if (c > TAG_DEFECT) s.unit_state = 3;
      else c = TAG_READ_UID;
      break;
    case 2:
      c = TAG_REMOVED;
      tag_held[l][he] = 1;
      Show_Tag(l, he, SENSOR_TYPE_RFID_TAG, 2);
      s.unit_state = 3;
      break;
    case 3:
      seen[he] = true;
      if (c == TAG_NONE || c == TAG_REMOVED) c = TAG_READ_UID;
      s.slot_byte_a[he] = 3;
      s.unit_state = 3;
      break;
    case 4:
      tag_held[l][he] = 1;
      if (c == TAG_NONE || c == TAG_REMOVED) c = TAG_READ_UID;
      else if (c > TAG_DEFECT) Show_Tag(l, he, SENSOR_TYPE_RFID_TAG, 4);
      break;
    case 5:
      tag_held[l][he] = 0;
      seen[he] = true;
      Mark_Defect(l, he);
      s.unit_state = 3;
      break;
    default: break;
  }
}

// Height units of a configured device, from its first and last hole.
uint8_t Configured_Rack_Units(const UnitConfig& c, int he) {
  // Three holes per height unit, clamped to 1..VAM_HE: holes 4..12 give 9 / 3 = 3. The 64-bit
  // difference cannot overflow.
  int64_t units = (static_cast<int64_t>(c.scale_high[he]) - c.scale_low[he] + 1) / 3;
  return static_cast<uint8_t>(units < 1 ? 1 : units > VAM_HE ? VAM_HE : units);
}

// Finds the first client request to acknowledge a tag; fills in what the
// daemon configured for removed tags that were never read on the way.
bool Find_Tag_Request(int l) {
  VamUnitData& d = shared_segment->vam_unit_data[l];
  const UnitConfig& c = shared_segment->unit_config[l];
  for (int he = 0; he < VAM_HE; he++) {
    if (d.rack_units[he] == 0 && TAG_Lesestatus[l][he] == TAG_REMOVED) {
      d.rack_units[he] = Configured_Rack_Units(c, he);
      // Copied up to one byte short of the field, so the NUL always fits.
      size_t n = strnlen(c.message_text[he], sizeof d.tag_name[he] - 1);
      memcpy(d.tag_name[he], c.message_text[he], n);
      d.tag_name[he][n] = '\0';
    }
    for (int slot = 0; slot < CLIENT_SLOT_COUNT; slot++)
      if (Shm_Get_Byte(&shared_segment->set_requests[l][slot].tag_requests[he]) & 1) return true;
  }
  return false;
}

}  // namespace

void Befehl_A_auswerten(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  VamUnitData& d = shared_segment->vam_unit_data[l];
  int n = Vam_Hex(l, 9);
  // 13 fixed characters plus 4 per listed entry, the count being at 9, so 2 entries need 21
  // characters; a wrong length repeats A in mode 1.
  if (b.rx_count != 4 * n + 13) {
    a_request_mode[l] = 1;
    b.next_letter = 'A';
    Vam_Wrong_Length(l, 'A', 4 * n + 13);
    return;
  }
  const char s1 = static_cast<char>(b.rx_buffer[5]), s2 = static_cast<char>(b.rx_buffer[6]);
  if (Vam_Debug(l)) {
    printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl A)]\n");
    printf("Empfangene Zeichen     : %s\n", Vam_Rx(l, 0));
    printf("Betriebsstundenzaehler : %i\n", Word_At(l, 1));
    printf("Statusinformation      : %.2s\n", Vam_Rx(l, 5));
    printf("# quittierte Geraete   : %.2s\n", Vam_Rx(l, 7));
    printf("# geaenderte Geraete   : %.2s\n", Vam_Rx(l, 9));
  }
  s.unit_state = 1;
  Report_Download(l);
  bool writing = n > 0;
  // The write hold is taken only when the answer lists entries.
  if (writing) Vam_Take_Write(l);
  d.operating_hours = static_cast<uint32_t>(Word_At(l, 1));
  bool seen[VAM_HE] = {};
  bool listed[VAM_MAX_HOLE + 1] = {};
  for (int k = 0; k < n; k++) {
    int he, offset, hole = Vam_Hex(l, 11 + 4 * k);
    uint8_t e = Vam_Hex(l, 13 + 4 * k);
    if (!Vam_Hole_To_He(hole, &he, &offset)) continue;  // names no height unit
    listed[hole] = true;
    d.tag_hole[he] = static_cast<uint8_t>(offset);
    tag_event_code[l][he] = e;
    Take_Event(l, he, e, seen);
  }
  UnitConfig& config = shared_segment->unit_config[l];
  for (int he = 0; he < VAM_HE; he++) {
    uint8_t& c = TAG_Lesestatus[l][he];
    // A position that is not held, not named in this answer and not past TAG_NEW becomes vacant.
    if (tag_held[l][he] != 1 && !seen[he] && c <= TAG_NEW) {
      c = TAG_NONE;
      Show_Tag(l, he, 1, 0);
      // In place and without the lock: the daemon merges only the bytes it changed.
      config.sensor_type[he] = 1;
    }
    // With first status character '2', every RFID-configured height unit whose hole the answer did
    // not list is taken as removed.
    if (s1 == '2' && config.sensor_type[he] == SENSOR_TYPE_RFID_TAG) {
      int hole = Vam_Hole_Of(l, he);
      if (hole < 1 || hole > VAM_MAX_HOLE || !listed[hole]) {
        c = TAG_REMOVED;
        tag_held[l][he] = 1;
        Show_Tag(l, he, SENSOR_TYPE_RFID_TAG, 2);
      }
    }
    if (c == TAG_REMOVED) s.unit_state = 3;
  }
  // Marks the bus as reading until the Vam_Release_Read below, across the request search and the
  // auto-acknowledge writes.
  Shm_Set_Word_Bits(&d.busy_word, VAM_FLAG_BUS_READING);
  if (writing) Vam_Release_Write(l);
  bool request = Find_Tag_Request(l);
  bool reading = false;
  for (int he = 0; he < VAM_HE; he++) {
    // A height unit whose sensor_state is 4 but that is no longer configured as an RFID tag gets
    // request value 2 in the bus daemon's own slot.
    if (bus_work.unit_status[l].sensor_state[he] == 4 &&
        bus_work.unit_config[l].sensor_type[he] != SENSOR_TYPE_RFID_TAG) {
      if (Vam_Debug(l)) printf("Auto-Quit-Tag HE: %d\n", he + 1);
      Shm_Put_Byte(&shared_segment->set_requests[l][SLOT_BUS].tag_requests[he], 2);
    }
    if (Vam_Reading(TAG_Lesestatus[l][he])) reading = true;
  }
  // Second status character '7' reports unit state 2, overriding any 3 set above.
  if (s2 == '7') s.unit_state = 2;
  // A tag request comes first (Q), then any height unit still being read (N), then L once when the
  // status goes from '7' to '1', otherwise A.
  if (request) b.next_letter = 'Q';
  else if (reading) b.next_letter = 'N';
  else if (last_status_char == '7' && s2 == '1') b.next_letter = 'L';
  else b.next_letter = 'A';
  Vam_Release_Read(l);
  Vam_Complete(l, BUS_STATUS_DATA_READY);
  last_status_char = static_cast<uint8_t>(s2);
  // After five answers, a first status character '1' makes the next A ask in mode 2 once; the
  // counter restarts at 1, so mode 2 comes again at the earliest on the fifth answer after that.
  if (s1 == '1' && a_answer_count[l] >= 5) {
    a_request_mode[l] = 2;
    a_answer_count[l] = 1;
  } else {
    a_answer_count[l]++;
    a_request_mode[l] = 1;
  }
}

void Befehl_D_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // Taken only with 3 or 5 characters; the modulo keeps both stored indices inside their arrays.
  if (b.rx_count != 5 && b.rx_count != 3) return;
  if (Vam_Debug(l)) {
    printf("Empfangene Zeichen     : %s\n", Vam_Rx(l, 0));
    printf("D = Datenpaket unvollstaendig oder fehlerhaft.\n\n");
  }
  Vam_Take_Write(l);
  uint8_t* request = &shared_segment->set_requests[l][Quit_Prozess_ID[l] % CLIENT_SLOT_COUNT]
                          .tag_requests[quit_he[l] % VAM_HE];
  if (Shm_Get_Byte(request) != 0) {
    if (Vam_Debug(l)) printf("Quit-Bit zurücksetzen... Naechster Befehl 'A'\n");
    Shm_Clear_Bits(request, 1);
  }
  Vam_Complete(l, BUS_STATUS_DATA_READY);
  b.next_letter = 'A';
  Vam_Release_Write(l);
}

void Befehl_K_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // Any other length is ignored, and next_letter stays as it was.
  if (b.rx_count != 3) return;
  if (Vam_Debug(l)) {
    printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl K)]\n");
    printf("Empfangene Zeichen : %s\n", Vam_Rx(l, 0));
    printf("\n");
  }
  Vam_Complete(l, BUS_STATUS_K_DONE);
  b.next_letter = 'L';
}

void Befehl_L_auswerten(int l) {
  BusLine& b = Unitbus[l];
  BusStatus& s = bus_work.bus_status[l];
  // Only a 32-character answer with letter H is taken.
  if (b.rx_buffer[1] != 'H' || b.rx_count != 32) return;
  memcpy(s.name, Vam_Rx(l, 6), 10);
  // The unit's own bytes: no control bytes into pages, exports and syslog.
  Blank_Control_Chars(s.name, 10);
  s.name[10] = '\0';
  s.serial = Word_At(l, 16);
  s.unit_state = Vam_Hex(l, 26);
  int holes = Vam_Hex(l, 28);
  // The daemon loops over 60-entry arrays by this count.
  s.value_count = static_cast<uint8_t>(holes > VAM_MAX_HOLE ? VAM_HE : holes / 3);
  VamUnitData& d = shared_segment->vam_unit_data[l];
  Vam_Take_Write(l);
  memcpy(d.production_date, Vam_Rx(l, 20), 6);
  d.production_date[6] = '\0';
  d.sw_controller = Word_At(l, 2);
  Vam_Release_Write(l);
  // A serial other than the configured one means another controller, so the line's tag states
  // start afresh.
  if (static_cast<int32_t>(bus_work.unit_config[l].serial) != s.serial) {
    memset(tag_held[l], 0, VAM_HE);
    memset(TAG_Lesestatus[l], 0, VAM_HE);
    memset(tag_owed[l], 0, VAM_HE);
  }
  if (Vam_Debug(l)) {
    printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl L)]");
    printf("Empfangene Zeichen : %s\n", Vam_Rx(l, 0));
    printf("Softwareversion    : %i\n", s.version);
    printf("Unit-Name          : %s\n", s.name);
    printf("Seriennummer       : %i\n", s.serial);
    printf("Fertigungsdatum    : %.6s\n", Vam_Rx(l, 20));
    printf("Unit-Status        : %i \n", s.unit_state);
    printf("Anzahl Loch-HE     : %i\n", holes);
    printf("\n");
  }
  // A controller with no height units stays unidentified, and next_letter is left unchanged.
  if (s.value_count != 0) {
    b.identified = 1;
    b.next_letter = 'V';
  }
}

void Befehl_Q_auswerten(int l) {
  BusLine& b = Unitbus[l];
  // Taken only with 15 characters. Status 1 at position 9 confirms the acknowledgement; a hole
  // that names no height unit changes no tag.
  if (b.rx_count != 15) return;
  int hole = Vam_Hex(l, 5), he = 0, offset;
  bool valid = Vam_Hole_To_He(hole, &he, &offset);
  if (Vam_Debug(l)) {
    printf("\n[Auswerten der Antwort vom RFID-Controller (Befehl Q)]\n");
    printf("Empfangene Zeichen     : %s\n", Vam_Rx(l, 0));
    printf("Seriennummer           : %.4s\n", Vam_Rx(l, 1));
    printf("Loch-Hoehen-Nummer     : %.2s\n", Vam_Rx(l, 5));
    printf("Quittierungskommando   : %.2s\n", Vam_Rx(l, 7));
    printf("Neue Statusinformation : %.2s\n", Vam_Rx(l, 9));
    printf("# quittierte Geraete   : %.2s\n", Vam_Rx(l, 11));
    printf("\n");
    printf("su: %i, Quit_Prozess_ID[%i]: %i, LHN: %i, HE: %i\n", l, l, Quit_Prozess_ID[l], hole, he);
  }
  Vam_Take_Write(l);
  if (valid && Vam_Hex(l, 9) == 1) {
    uint8_t& c = TAG_Lesestatus[l][he];
    if (c == TAG_DEFECT || c == TAG_REMOVED) {
      Vam_Clear_Tag(l, he);
    } else if (c == TAG_NEW) {
      c = TAG_PRESENT;
      tag_held[l][he] = 1;
      bus_work.bus_status[l].slot_byte_a[he] = 4;
      // The position, and the values the tag held out of range, go back into it.
      const uint8_t errors = tag_error_bits[l][he];
      tag_owed[l][he] = static_cast<uint8_t>(VAM_REQ_TAG_POSITION | (errors & TAG_ERR_RACK_UNITS ? VAM_REQ_RACK_UNITS : 0) |
                                             (errors & TAG_ERR_OFFSET ? VAM_REQ_TAG_OFFSET : 0));
      tag_error_bits[l][he] &= static_cast<uint8_t>(~(TAG_ERR_RACK_UNITS | TAG_ERR_OFFSET));
      Vam_Raise_Owed(l);
    }
  }
  // A hole that names no height unit: the request being answered is the stored one.
  int request_he = valid ? he : quit_he[l] % VAM_HE;
  // The client's request bit is cleared whether or not the controller confirmed.
  Shm_Clear_Bits(&shared_segment->set_requests[l][Quit_Prozess_ID[l] % CLIENT_SLOT_COUNT].tag_requests[request_he], 1);
  Vam_Release_Write(l);
  Vam_Complete(l, BUS_STATUS_DATA_READY);
  b.next_letter = 'A';
}

// Raises the owed bits of one height unit per call: the lowest one with bits, or, while tag field
// bits are pending, only the tag_index unit. Its callers hold the write take.
void Vam_Raise_Owed(int l) {
  VamRequest& r = shared_segment->vam_request[l];
  // tag_index belongs to the tag whose change is on its way until it is written.
  const bool other = (Shm_Get_Word(&r.flags) & VAM_REQ_TAG_FIELDS) != 0;
  for (int he = 0; he < VAM_HE; he++) {
    const uint8_t bits = tag_owed[l][he];
    if (!bits || (other && r.tag_index != he)) continue;
    // Values first, then the request bits that make them go out.
    r.tag_position = static_cast<uint8_t>(he);
    if (bits & VAM_REQ_RACK_UNITS) r.rack_units = 1;
    if (bits & VAM_REQ_TAG_OFFSET) r.tag_offset = 0;
    r.tag_index = static_cast<uint8_t>(he);
    Shm_Set_Word_Bits(&r.flags, bits);
    tag_owed[l][he] = 0;
    return;
  }
}

void Vam_Raise_Owed_Writes(int l) {
  bool owed = false;
  for (int he = 0; he < VAM_HE && !owed; he++) owed = tag_owed[l][he] != 0;
  // The write hold is taken only when bits are owed and no tag field request is pending.
  if (!owed || (Shm_Get_Word(&shared_segment->vam_request[l].flags) & VAM_REQ_TAG_FIELDS)) return;
  Vam_Take_Write(l);
  Vam_Raise_Owed(l);
  Vam_Release_Write(l);
}

// The record's tail is a run of arrays of VAM_HE entries each. For each entry size, entry he is
// zeroed and p then skips the whole array: size 17 at he 2 zeroes bytes 34..50 of that array.
void Vam_Clear_Tag(int l, int he) {
  TAG_Lesestatus[l][he] = TAG_NONE;
  tag_held[l][he] = 0;
  tag_owed[l][he] = 0;
  Show_Tag(l, he, 1, 0);
  // Every per-height-unit array of the record, from tag_spare to the end.
  static const size_t ENTRY_SIZES[] = {1, 1, 17, 1, 1, 1, 1, 21, 17, 17, 17, 17, 21, 21,
                                       65, 33, 201, 4, 4, 4, 41, 41, 21, 21, 9, 41};
  auto* p = reinterpret_cast<uint8_t*>(&shared_segment->vam_unit_data[l]) + offsetof(VamUnitData, tag_spare);
  for (size_t size : ENTRY_SIZES) {
    memset(p + size * static_cast<size_t>(he), 0, size);
    p += size * VAM_HE;
  }
}
// Holds only while the sizes above add up to the record's tail, so a field added to VamUnitData
// stops the build until the list changes with it.
static_assert(offsetof(VamUnitData, tag_spare) + VAM_HE * (2 + 17 + 4 + 21 + 4 * 17 + 2 * 21 + 65 + 33 + 201 + 12 +
                                                           2 * 41 + 2 * 21 + 9 + 41) ==
              sizeof(VamUnitData));
