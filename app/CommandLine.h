#pragma once

#include <iosfwd>
#include <optional>

#include "nds/nds.h"

// What the command line of nds-calc asks of the window.
struct TWindowOptions {
    // The rate, the rounding and the words lines' currency, case and kopecks;
    // the defaults give the calculator. The other fields are the window's
    // own: its direction is a choice on it, its separator the locale's.
    nds::Options Calculation;
};

// Reads the command line of nds-calc (argv[0] is the program name) into
// options, before the toolkit starts: neither --help nor a usage error needs
// a display. The toolkit's own options (-style, -stylesheet, -platform,
// -display, ...) are let through; Qt takes them when it starts.
//
// Returns the exit status when the run ends here: 0 after --help or
// --version, written to out; 2 after a usage error, explained on err, with
// no window. Returns nothing when the window is to open.
std::optional<int> ParseWindowCommandLine(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err, TWindowOptions& options);
