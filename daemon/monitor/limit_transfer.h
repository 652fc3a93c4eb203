// The limits of the power modules' and strips' current and outlet slots,
// between the configuration and the unit. An edit (a page's, a transfer
// file's, the defaults') goes to unitbus through limit_requests and is seen
// through: it stands until a limits report shows the unit holds it, goes
// out again while the unit answers without it, and is given up, told in the
// event log and noted for the pages, after three such answers or when the
// unit reports a change of its own. A limit the unit changed itself goes
// into the configuration and limit_requests together: it holds it already.
#pragma once
#include <cstdint>

// In the 1000 ms block, for sensor j of a power unit whose limits go to
// limit slot k: an edit goes out, or out again once its back-off has passed.
void Send_Unit_Limits(uint8_t unit, uint8_t j, int k);

// At each fetch of a power strip or power module: the limits it reported.
void Take_Limit_Reports(uint8_t unit);

// Forgets what was on its way to a unit (reset, new defaults, tests).
void Forget_Limit_Edits(uint8_t unit);
