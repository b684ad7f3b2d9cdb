#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "nds/nds.h"

namespace nds::cli {

enum class OutputFormat { Text, Tsv, Json };

// What the command line of nds asks for.
struct Options {
    nds::Options calculation;
    OutputFormat format = OutputFormat::Text;
    std::vector<std::string> amounts;  // none: read standard input
};

// Reads the command line (argv[0] is the program name) into options, each
// value read once, straight into its field. localeSeparator is the decimal
// separator unless --decimal-separator gives one.
//
// Returns the exit status when the run ends here: after --help or --version,
// written to out, nds::cli::NdsExitSuccess; after a usage error, explained on err,
// nds::cli::NdsExitUsage. Returns nothing when the amounts are to be calculated.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, char localeSeparator,
                                    std::ostream& out, std::ostream& err, Options& options);

}  // namespace nds::cli
