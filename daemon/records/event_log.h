// The event ring of nrv_main (nrv_work.event_log), its text export and the
// event texts that other programs leave in their client slots.
#pragma once
#include <cstdint>

constexpr char EVENT_LOG_TEXT_PATH[] = "/home/nrv/download/event.log";

// Set by every event; the periodic save clears it.
extern uint8_t events_changed;

// The one sink of event texts: ring slot (at most 200 characters), the
// export, and syslog under "NRV_Event".
void Add_Event(const char* text, uint8_t flag);

// "event.log": header with the unit's name, location and address, then the
// events newest first.
void Write_Event_Log_Text();

// Empties the ring, records the clearing as its first event and saves it.
void Clear_Event_Log();

// Moves the client slots' event texts into the ring, in place in the segment.
void Flush_Client_Events();
