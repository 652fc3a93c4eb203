// The CGI's private working image of the segment and its way back: a request
// copies in the regions its page reads, once at the start; at the end only
// the bytes this request changed go back, so a daemon's or another request's
// change made meanwhile survives. A change mark or request byte is stored
// after the other bytes in the same hold of the lock, even when the image
// already held it (the daemon may have taken the earlier one in between).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/segment.h"

// The working image and what was read into it (segment-shaped; regions not
// copied in are never touched and cost no memory).
extern SharedSegment cgi_image;
extern SharedSegment cgi_shadow;

// A set of regions, one bit per RegionId.
using RegionSet = uint64_t;
static_assert(REGION_COUNT <= 64);
constexpr RegionSet Region_Bit(RegionId id) { return RegionSet{1} << id; }

// Bytes of the regions in set.
unsigned Region_Set_Bytes(RegionSet set);

// The regions the last Cgi_Read_Image copied in.
extern RegionSet cgi_image_read;

// One byte to store in place at the end: segment offset and value.
struct CgiMark {
  uint32_t offset;
  uint8_t value;
};

// Copies the regions into cgi_image under one lock. Their pages, in the image
// and in the segment, are mapped before the lock is taken: the daemons wait
// for the lock, and it is held for the copy alone, not for page faults.
void Cgi_Read_Image(RegionSet regions);

// A field of the image (n bytes) that the request's judgement of its post
// rests on: one its rules read, or one it writes whole (a text, a number).
// The write-back writes nothing unless the segment still holds each such
// field, and each byte it writes, as the snapshot read them: another post or
// the daemon changed it meanwhile, and the post is stale.
void Cgi_Judge_Field(const void* field, size_t n);
// Whether the last write-back wrote nothing because of that.
bool Cgi_Write_Back_Stale();

// Writes back, under one hold of the lock, the changed bytes of those regions
// that were also read (a page can only give back what it read; the session
// regions are left out: a session goes back only as its last-access time,
// while it is still in use with the request's number, when sessions_changed
// is set), then each mark: a change is in the segment with its marks, or
// not at all. held, when given, runs in that hold between the changed bytes
// and the marks (a field made again from what the segment holds then).
// False when it was not written (a lock failed, or no memory for the list of
// changed bytes: never split over two holds).
bool Cgi_Write_Back(RegionSet regions, const CgiMark* marks, int mark_count, void (*held)() = nullptr);

// Sets TZ (overwriting) to the zone text of the image's system state, bounded
// to its field, so every time printed later is local time of that zone.
void Cgi_Set_Time_Zone();

// Segment offset of a byte inside cgi_image (for a CgiMark).
inline uint32_t Cgi_Offset(const void* field) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&cgi_image));
}
