// Prints whether the x87 unit is in extended precision when main starts, so
// the test can tell that the preloaded library really lowered it.
#include <cstdio>

#include "nds/float_mode.h"

int main() {
    std::puts(nds::FloatingPointModeIsExtended() ? "extended" : "lowered");
    return 0;
}
