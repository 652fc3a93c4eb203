// Rack RFID controllers (unit type 15): the requests unitbus sends them and
// the evaluation of their answers into VamUnitData, the bus image and the
// tag requests. The private tables and the evaluators are in busd/vam_tables.h.
#pragma once
#include <cstdint>

// Builds and writes the controller's request for letter on line l: payload,
// poll interval, checksum, one write, the line armed for the answer. Returns
// the bytes written (0 when no frame went out: Q without a tag request).
int Vam_Send_Command(int l, uint8_t letter);
// Evaluates the controller's answer on line l (the reset by 123 first, then by
// letter); clears awaiting_answer at its end.
void Vam_Evaluate_Answer(int l);
