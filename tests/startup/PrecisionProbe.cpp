// Prints whether the x87 unit is in extended precision when main starts, so
// the test can tell that the preloaded library really lowered it.
#include <cstdio>

#include "platform/FloatMode.h"

int main() {
    std::puts(FloatingPointModeIsExtended() ? "extended" : "lowered");
    return 0;
}
