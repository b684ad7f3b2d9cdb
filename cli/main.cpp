#include <iostream>

#include "cli/NdsCli.h"
#include "nds/nds.h"

int main(int argc, char** argv) {
    // Before any calculation: the x87 mode decides the kopecks, and the
    // locale's separator is the default that --decimal-separator overrides.
    nds::InitFloatingPointMode();
    const char localeSeparator = nds::LocaleDecimalSeparator();
    // Unsynchronised streams buffer on their own instead of going through
    // stdio per call; the calculator writes in large chunks anyway.
    std::ios::sync_with_stdio(false);
    return RunNds(argc, argv, std::cin, std::cout, std::cerr, localeSeparator);
}
