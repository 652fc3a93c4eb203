// Power modules, power strips and power main units: module requests "J" and
// "B" and the module answers. (Still to come: for now each builder marks its
// request outstanding without sending and each evaluator drops the answer, so
// such a line behaves like a line with a silent unit.)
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
