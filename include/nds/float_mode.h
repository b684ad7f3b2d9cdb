#pragma once

#include "nds/export.h"

namespace nds {

// The x87 unit must round extended results to 64 bits of significand, to
// nearest with ties to even; some environments start a process with 53-bit
// precision, which silently changes kopecks. Start-up of every program calls
// this before any calculation. Exceptions stay masked: failures are found by
// explicit range checks, never by traps.
NDS_API void InitFloatingPointMode();

// Returns true when the x87 control word is in the mode InitFloatingPointMode
// sets.
NDS_API bool FloatingPointModeIsExtended();

}  // namespace nds
