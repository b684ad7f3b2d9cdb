#include <iostream>
#include <memory>

#include "cli/NdsCli.h"
#include "cli/platform/StandardInput.h"
#include "cli/platform/StandardOutput.h"
#include "nds/nds.h"

namespace nds::cli {

int RunNdsProcess(int argc, const char* const* argv) {
    // The locale's separator is the default that --decimal-separator
    // overrides.
    const char localeSeparator = LocaleDecimalSeparator();
    // Unsynchronised streams buffer on their own instead of going through
    // stdio per call. Standard input is read from the system, not through a
    // stream: a stream buffer takes a file's reported size for its length.
    // Standard output is written to the system too: a stream does not say
    // how much of a failed write went through, which a row cut short by a
    // full disk needs to know.
    std::ios::sync_with_stdio(false);
    const std::unique_ptr<InputSource> in = OpenStandardInput();
    const std::unique_ptr<OutputSink> out = OpenStandardOutput();
    return RunNds(argc, argv, *in, *out, std::cerr, localeSeparator);
}

}  // namespace nds::cli
