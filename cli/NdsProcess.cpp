#include <iostream>
#include <memory>

#include "cli/NdsCli.h"
#include "cli/platform/StandardInput.h"
#include "nds/nds.h"

namespace nds::cli {

int RunNdsProcess(int argc, const char* const* argv) {
    // The locale's separator is the default that --decimal-separator
    // overrides.
    const char localeSeparator = LocaleDecimalSeparator();
    // Unsynchronised streams buffer on their own instead of going through
    // stdio per call; the calculator writes in large chunks anyway. Standard
    // input is read from the system, not through a stream: a stream buffer
    // takes a file's reported size for its length.
    std::ios::sync_with_stdio(false);
    const std::unique_ptr<InputSource> in = OpenStandardInput();
    return RunNds(argc, argv, *in, std::cout, std::cerr, localeSeparator);
}

}  // namespace nds::cli
