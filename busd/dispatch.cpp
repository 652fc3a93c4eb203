/*
 * Routes each line's requests and answers to a protocol family, a pair of build and evaluate
 * functions chosen by the unit type stored in bus_status. Bus_Send_Typed and Bus_Evaluate_Answer
 * look the family up on every call, so a changed unit type switches the protocol at the next
 * request. They wrap the call in debug output of the sent frame or the received buffer.
 */
#include "busd/dispatch.h"

#include <cstdio>
#include <cstring>

#include "busd/bus_line.h"
#include "busd/cooling.h"
#include "busd/frame.h"
#include "busd/qel.h"
#include "busd/std_protocol.h"
#include "busd/vam.h"
#include "busd/wireless.h"
#include "busd/zob.h"

// Adapts the three-argument wireless builder to the family signature, passing no extra argument.
static int Wl_Build(int l, uint8_t letter) { return Wl_Build_Command(l, letter, nullptr); }

static const BusFamily STANDARD = {Std_Build_Command, Std_Evaluate_Answer};
static const BusFamily COOLING = {Cooling_Build_Command, Cooling_Evaluate_Answer};
static const BusFamily LIQUID = {Zob_Build_Command, Zob_Evaluate_Answer};
static const BusFamily POWER_MODULES = {Qel_Module_Build_Command, Qel_Module_Evaluate_Answer};
static const BusFamily POWER_MAIN = {Qel_Build_Command, Qel_Evaluate_Answer};
static const BusFamily POWER_STRIPS = {Qel_Strip_Build_Command, Qel_Strip_Evaluate_Answer};
static const BusFamily WIRELESS_16 = {Wl_Build, Wl_Evaluate_Answer};
static const BusFamily WIRELESS_32 = {Wl_Build, Wl32_Evaluate_Answer};
static const BusFamily CONTROLLER = {Vam_Send_Command, Vam_Evaluate_Answer};

// Families of the types 0..23; every later code speaks the standard protocol.
static const BusFamily* const FAMILY_BY_TYPE[24] = {
    &STANDARD, &STANDARD, &STANDARD, &STANDARD, &STANDARD,            // 0..4
    &STANDARD, &COOLING, &LIQUID, &POWER_MODULES, &POWER_MODULES,     // 5..9
    &POWER_MAIN, &WIRELESS_16, &POWER_MODULES, &POWER_MODULES,        // 10..13
    &STANDARD, &CONTROLLER, &STANDARD, &POWER_MAIN, &POWER_STRIPS,    // 14..18
    &POWER_STRIPS, &POWER_STRIPS, &WIRELESS_32, &POWER_MODULES,       // 19..22
    &POWER_MAIN,                                                      // 23
};

const BusFamily& Bus_Family(uint8_t unit_type) {
  // Types from 24 up fall back to the standard protocol, so the table needs no entry for them.
  return unit_type < 24 ? *FAMILY_BY_TYPE[unit_type] : STANDARD;
}

int Bus_Send_Cyclic(int l, uint8_t letter) {
  uint8_t type = bus_work.bus_status[l].unit_type;
  // Controllers bypass the plain request path for every cyclic letter.
  if (type == UNIT_TYPE_VAM) return Vam_Send_Command(l, letter);
  if (type == UNIT_TYPE_WIRELESS_32 && letter == 'V') return Wl_Build_Command(l, letter, nullptr);
  return Bus_Send_Request(l, letter);
}

int Bus_Send_Typed(int l, uint8_t letter) {
  BusLine& b = Unitbus[l];
  int len = Bus_Family(bus_work.bus_status[l].unit_type).build(l, letter);
  if (Line_Debug(l, DBG_SENT)) {
    char text[TX_BUFFER_SIZE + 1];
    // A negative length prints an empty text, and one over the buffer size prints only the buffer.
    int n = len < 0 ? 0 : len > TX_BUFFER_SIZE ? TX_BUFFER_SIZE : len;
    memcpy(text, b.tx_buffer, static_cast<size_t>(n));
    // Terminated so %s stops at the frame's end.
    text[n] = '\0';
    printf("Befehl '%c' an ttyS%u: %s\n", letter, tty_port[l], text);
  }
  return len;
}

void Bus_Evaluate_Answer(int l) {
  BusLine& b = Unitbus[l];
  if (Line_Debug(l, DBG_RX_LONG)) {
    char text[RX_BUFFER_SIZE + 1];
    // rx_count is clamped so the copy never reads past the buffer.
    int n = b.rx_count > RX_BUFFER_SIZE ? RX_BUFFER_SIZE : b.rx_count;
    memcpy(text, b.rx_buffer, static_cast<size_t>(n));
    text[n] = '\0';
    printf("S:%.1u T:%.1u R:%.1u E:%.1u [%s]\n", b.awaiting_answer, b.timed_out, b.answer_complete, b.frame_ended,
           text);
  } else if (Line_Debug(l, DBG_RX_SHORT)) {
    printf("Antwort '%c' von %.1u empfangen...\n", b.Cmd, l + 1);
  }
  Bus_Family(bus_work.bus_status[l].unit_type).evaluate(l);
  // Runs after the evaluator, with the Cmd of the answer just evaluated.
  Stage_Answer_Evaluated(l, b.Cmd);
  if (debug_mask & DBG_SYSTEM) {
    printf("Unitbus/Bus: ");
    for (int i = 0; i < LINE_COUNT; i++) printf(" %d", Unitbus[i].Bus);
    printf("  QEL_Connect:");
    for (int i = 0; i < LINE_COUNT; i++) printf(" %d", Unitbus[i].QEL_Connect);
    printf("  WEM_Connect:");
    for (int i = 0; i < LINE_COUNT; i++) printf(" %d", Unitbus[i].WEM_Connect);
    printf("\n");
  }
}
