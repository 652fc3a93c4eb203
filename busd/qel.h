// Power modules, power strips and power main units: up to four modules behind
// one line, each asked with "I0m". The builders write the module requests "J"
// (outputs and name) and "B" (limits); the evaluators take the module answers
// "i", "a" and "j" into the bus image, unit_values and limit_reports (the
// latter in place in the segment). A module number outside 1..4 stores nothing.
#pragma once
#include <cstdint>

// Power modules (types 8, 9, 12, 13, 22): build and write one request; bytes written.
int Qel_Module_Build_Command(int l, uint8_t letter);
// Power modules: evaluate one answer.
void Qel_Module_Evaluate_Answer(int l);
// Power strips (types 18, 19, 20).
int Qel_Strip_Build_Command(int l, uint8_t letter);
void Qel_Strip_Evaluate_Answer(int l);
// Power main units (types 10, 17, 23); also sends the boot loader's bare "B".
int Qel_Build_Command(int l, uint8_t letter);
void Qel_Evaluate_Answer(int l);
// Publishes value and output counts once a module cycle is complete; the
// poll engine calls it at the start of every send step.
void Qel_Finish_Cycle(int l);
