// nrv_main's debug mask, fixed when the daemon is built (0 as delivered).
// Bit 2: segment, copy-out and hardware diagnostics.
#pragma once
#include <cstdint>

inline constexpr uint8_t nrv_debug_mask = 0;
