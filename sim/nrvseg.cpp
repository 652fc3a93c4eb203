// nrvseg: looks into the shared segment of a board. Prints or sets a region,
// a record or a field by region name, record index and byte offset.
//
//   nrvseg create                    create segment and semaphore as a program does at start
//   nrvseg regions                   the region table
//   nrvseg dump ADDR [LENGTH]        hex and text, from ADDR to the end of its record
//   nrvseg get ADDR TYPE             one field
//   nrvseg set ADDR TYPE VALUE       write one field under the lock
//   nrvseg wait ADDR TYPE VALUE [S [MS]]  wait up to S seconds (default 10) until the field
//                                    holds VALUE, looking every MS milliseconds (default 20)
//   nrvseg fixture FILE              create the segment if needed and fill it from FILE
//   nrvseg loaded PID                mark the record files loaded by process PID (its pid
//                                    and start time), as nrv_main does; 0 clears the mark
//
// ADDR is REGION[INDEX][+OFFSET], e.g. client_slots[3]+86 or system_state+4.
// TYPE is u8, u16, u32, i8, i16, i32, textN (N bytes, NUL-ended) or hexN.
//
// A fixture file holds one setting a line, "ADDR TYPE VALUE" (the value is
// the rest of the line), or "texts PATH" to load a compiled language file
// as nrv_main does; empty lines and lines beginning with "#" are skipped.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

#include "common/loaded_mark.h"
#include "common/segment.h"
#include "common/shm.h"
#include "common/text_table.h"

namespace {

struct Address {
  RegionId region;
  uint32_t offset;  // from the segment start
  uint32_t end;     // end of the addressed record (or region)
};

struct FieldType {
  char kind;  // 'u', 'i', 't' (text), 'h' (hex)
  uint32_t width;
};

[[noreturn]] void Usage() {
  fprintf(stderr,
          "usage: nrvseg create | regions | dump ADDR [LENGTH] | get ADDR TYPE |\n"
          "       set ADDR TYPE VALUE | wait ADDR TYPE VALUE [SECONDS [MS]] | fixture FILE |\n"
          "       loaded PID\n"
          "ADDR: REGION[INDEX][+OFFSET]   TYPE: u8 u16 u32 i8 i16 i32 textN hexN\n");
  exit(2);
}

// "FILE:LINE: " while a fixture line is read.
std::string fail_where;

[[noreturn]] void Fail(const char* what, const char* detail) {
  fprintf(stderr, "nrvseg: %s%s: %s\n", fail_where.c_str(), what, detail);
  exit(1);
}

uint32_t Parse_Number(const char* text, const char* what) {
  char* end;
  errno = 0;
  unsigned long v = strtoul(text, &end, 0);
  if (errno || end == text || *end) Fail(what, text);
  return static_cast<uint32_t>(v);
}

Address Parse_Address(const char* text) {
  std::string s(text);
  size_t name_end = s.find_first_of("[+");
  std::string name = s.substr(0, name_end);
  RegionId id = Region_By_Name(name.c_str());
  if (id == REGION_COUNT) Fail("no such region", name.c_str());
  const RegionInfo& r = shm_regions[id];
  uint32_t offset = r.offset;
  uint32_t end = r.offset + r.size;
  size_t pos = name_end;
  if (pos != std::string::npos && s[pos] == '[') {
    size_t close = s.find(']', pos);
    if (close == std::string::npos) Fail("bad address", text);
    uint32_t index = Parse_Number(s.substr(pos + 1, close - pos - 1).c_str(), "bad index");
    if (index >= r.records) Fail("index out of range", text);
    offset += index * r.record_size;
    end = offset + r.record_size;
    pos = close + 1;
  }
  if (pos != std::string::npos && pos < s.size()) {
    if (s[pos] != '+') Fail("bad address", text);
    offset += Parse_Number(s.substr(pos + 1).c_str(), "bad offset");
  }
  if (offset >= end) Fail("offset beyond the record", text);
  return {id, offset, end};
}

FieldType Parse_Type(const char* text) {
  FieldType t{};
  if (strncmp(text, "text", 4) == 0) {
    t = {'t', Parse_Number(text + 4, "bad type")};
  } else if (strncmp(text, "hex", 3) == 0) {
    t = {'h', Parse_Number(text + 3, "bad type")};
  } else if ((text[0] == 'u' || text[0] == 'i') &&
             (!strcmp(text + 1, "8") || !strcmp(text + 1, "16") || !strcmp(text + 1, "32"))) {
    t = {text[0], Parse_Number(text + 1, "bad type") / 8};
  } else {
    Fail("bad type", text);
  }
  if (t.width == 0) Fail("bad type", text);
  return t;
}

void Attach_Existing() {
  int seg = shmget(SHM_KEY, 0, 0);
  if (seg < 0) Fail("no segment", strerror(errno));
  struct shmid_ds ds;
  if (shmctl(seg, IPC_STAT, &ds) < 0) Fail("shmctl", strerror(errno));
  if (ds.shm_segsz != SHM_SIZE) Fail("segment", "has another size");
  int sem = semget(SEM_KEY, 1, 0);
  if (sem < 0) Fail("no semaphore", strerror(errno));
  void* base = shmat(seg, nullptr, 0);
  if (base == reinterpret_cast<void*>(-1)) Fail("shmat", strerror(errno));
  sem_set_id = sem;
  shm_seg_id = seg;
  shm_attach_base = base;
  shared_segment = static_cast<SharedSegment*>(base);
}

uint8_t* Segment_Bytes() { return reinterpret_cast<uint8_t*>(shared_segment); }

// One copy to or from the segment under the lock; nrvseg never attaches again.
void Copy_Locked(void* to, const void* from, uint32_t len) {
  if (Shm_Lock() < 0) Fail("segment", Shm_Removed() ? "was removed" : strerror(errno));
  memcpy(to, from, len);
  if (Shm_Unlock() < 0) Fail("segment", Shm_Removed() ? "was removed" : strerror(errno));
}

// Copies len bytes at offset out of the segment under the lock.
void Read_Locked(uint32_t offset, void* out, uint32_t len) { Copy_Locked(out, Segment_Bytes() + offset, len); }

void Check_Fits(const Address& a, const FieldType& t) {
  if (a.offset + t.width > a.end) Fail("field", "runs past its record");
}

std::string Format_Field(const Address& a, const FieldType& t) {
  static uint8_t buf[SHM_SIZE];
  Read_Locked(a.offset, buf, t.width);
  char out[16];
  if (t.kind == 't') return std::string(reinterpret_cast<char*>(buf), strnlen(reinterpret_cast<char*>(buf), t.width));
  if (t.kind == 'h') {
    std::string s;
    for (uint32_t i = 0; i < t.width; i++) {
      snprintf(out, sizeof out, "%s%02x", i ? " " : "", buf[i]);
      s += out;
    }
    return s;
  }
  uint32_t u = 0;
  memcpy(&u, buf, t.width);  // the segment is little-endian, like both targets
  if (t.kind == 'u') return std::to_string(u);
  int64_t v = t.width == 1 ? static_cast<int8_t>(u) : t.width == 2 ? static_cast<int16_t>(u) : static_cast<int32_t>(u);
  return std::to_string(v);
}

void Set_Field(const Address& a, const FieldType& t, const char* value) {
  static uint8_t buf[SHM_SIZE];
  memset(buf, 0, t.width);
  if (t.kind == 't') {
    size_t len = strlen(value);
    if (len >= t.width) Fail("text too long for", "the field");
    memcpy(buf, value, len);
  } else if (t.kind == 'h') {
    const char* p = value;
    for (uint32_t i = 0; i < t.width; i++) {
      while (*p == ' ') p++;
      unsigned byte;
      if (sscanf(p, "%2x", &byte) != 1) Fail("bad hex", value);
      buf[i] = static_cast<uint8_t>(byte);
      p += 2;
    }
  } else {
    char* end;
    long long v = strtoll(value, &end, 0);
    if (*end || end == value) Fail("bad value", value);
    uint32_t u = static_cast<uint32_t>(v);
    memcpy(buf, &u, t.width);
  }
  Copy_Locked(Segment_Bytes() + a.offset, buf, t.width);
}

void Dump(const Address& a, uint32_t len) {
  static uint8_t buf[SHM_SIZE];
  Read_Locked(a.offset, buf, len);
  uint32_t base = a.offset - shm_regions[a.region].offset;
  for (uint32_t row = 0; row < len; row += 16) {
    printf("%6u ", base + row);
    for (uint32_t i = row; i < row + 16; i++) {
      if (i < len) printf(" %02x", buf[i]); else printf("   ");
    }
    printf("  |");
    for (uint32_t i = row; i < row + 16 && i < len; i++) putchar(buf[i] >= 32 && buf[i] < 127 ? buf[i] : '.');
    printf("|\n");
  }
}

void List_Regions() {
  printf("%-20s %8s %8s %8s %6s\n", "region", "offset", "size", "record", "count");
  for (const RegionInfo& r : shm_regions) {
    printf("%-20s %8u %8u %8u %6u\n", r.name, r.offset, r.size, r.record_size, r.records);
  }
  printf("%-20s %8u\n", "end", SHM_SIZE);
}

// A language file into the text regions, checked as nrv_main checks it.
void Load_Texts(const char* path) {
  static uint8_t image[TEXT_FILE_SIZE + 1];
  FILE* f = fopen(path, "rb");
  if (!f) Fail("cannot open", path);
  size_t size = fread(image, 1, sizeof image, f);
  fclose(f);
  int bad_number;
  TextFileFault fault = Check_Text_File(image, static_cast<uint32_t>(size), &bad_number);
  if (fault != TEXT_FILE_OK) Fail("language file refused", Text_File_Fault_Name(fault));
  Sem_Lock(sem_set_id);
  memcpy(Region_Ptr(shared_segment, REGION_TEXT_MARKER), image, TEXT_FILE_SIZE);
  Sem_Unlock(sem_set_id);
}

void Load_Fixture(const char* path) {
  FILE* f = fopen(path, "r");
  if (!f) Fail("cannot open", path);
  char line[1024];
  int number = 0;
  while (fgets(line, sizeof line, f)) {
    number++;
    fail_where = std::string(path) + ":" + std::to_string(number) + ": ";
    line[strcspn(line, "\r\n")] = '\0';
    char* p = line + strspn(line, " \t");
    if (*p == '\0' || *p == '#') continue;
    char* words[2];
    for (char*& w : words) {
      w = p;
      p += strcspn(p, " \t");
      if (*p != '\0') *p++ = '\0';
      p += strspn(p, " \t");
    }
    if (!strcmp(words[0], "texts")) {
      if (*words[1] == '\0' || *p != '\0') Fail("want texts PATH", words[0]);
      Load_Texts(words[1]);
      continue;
    }
    if (*words[1] == '\0') Fail("want ADDR TYPE VALUE or texts PATH", words[0]);
    Address a = Parse_Address(words[0]);
    FieldType t = Parse_Type(words[1]);
    Check_Fits(a, t);
    Set_Field(a, t, p);
  }
  fclose(f);
  fail_where.clear();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Usage();
  const char* cmd = argv[1];
  if (!strcmp(cmd, "regions")) {
    List_Regions();
    return 0;
  }
  if (!strcmp(cmd, "create")) {
    Sem_Create();
    sm_serv1();
    return 0;
  }
  if (argc < 3) Usage();
  if (!strcmp(cmd, "fixture")) {
    Sem_Create();
    sm_serv1();
    Load_Fixture(argv[2]);
    return 0;
  }
  Attach_Existing();
  if (!strcmp(cmd, "loaded")) {
    const pid_t pid = static_cast<pid_t>(Parse_Number(argv[2], "bad pid"));
    if (pid == 0) {
      Clear_Loaded_Mark();
    } else {
      Put_Loaded_Mark(pid);
    }
    return 0;
  }
  Address a = Parse_Address(argv[2]);
  if (!strcmp(cmd, "dump")) {
    uint32_t len = a.end - a.offset;
    if (argc > 3) len = Parse_Number(argv[3], "bad length");
    if (a.offset + len > SHM_SIZE) Fail("length", "runs past the segment");
    Dump(a, len);
    return 0;
  }
  if (argc < 4) Usage();
  FieldType t = Parse_Type(argv[3]);
  Check_Fits(a, t);
  if (!strcmp(cmd, "get")) {
    printf("%s\n", Format_Field(a, t).c_str());
    return 0;
  }
  if (argc < 5) Usage();
  if (!strcmp(cmd, "set")) {
    Set_Field(a, t, argv[4]);
    return 0;
  }
  if (!strcmp(cmd, "wait")) {
    uint32_t seconds = argc > 5 ? Parse_Number(argv[5], "bad seconds") : 10;
    uint32_t pause_ms = argc > 6 ? Parse_Number(argv[6], "bad milliseconds") : 20;
    time_t limit = time(nullptr) + seconds;
    do {
      if (Format_Field(a, t) == argv[4]) return 0;
      usleep(pause_ms * 1000);
    } while (time(nullptr) <= limit);
    fprintf(stderr, "nrvseg: %s is %s, not %s\n", argv[2], Format_Field(a, t).c_str(), argv[4]);
    return 1;
  }
  Usage();
}
