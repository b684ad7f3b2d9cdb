#pragma once

#include <iosfwd>
#include <optional>

#include "nds/nds.h"

// What the command line of nds-calc asks of the window.
struct TWindowOptions {
    int Rate = nds::StandardVatRate;  // whole percent, 0 to 100
    nds::Rounding Rounding = nds::Rounding::Auto;
    // The words lines' currency, case and kopecks; the defaults give the
    // calculator's lines.
    nds::Currency Currency = nds::Currency::RUB;
    nds::GrammaticalCase Case = nds::GrammaticalCase::Nominative;
    nds::Fraction Fraction = nds::Fraction::Digits;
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
