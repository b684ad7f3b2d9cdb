#pragma once

#include <cstddef>
#include <iosfwd>

#include "cli/LineReader.h"
#include "cli/OutputSink.h"

namespace nds::cli {

// Exit statuses of the command-line calculator.
inline constexpr int NdsExitSuccess = 0;       // every amount was calculated
inline constexpr int NdsExitAmountFailed = 1;  // at least one amount failed (or output failed)
inline constexpr int NdsExitUsage = 2;         // bad options; nothing was calculated
inline constexpr int NdsExitStopped = 3;       // had to stop: out of memory, input unreadable

// Runs the command-line calculator `nds` on the given arguments (argv[0] is
// the program name). Amounts come from the arguments or, when there are none,
// one per line from `in`; results (and the help) go to `out`, diagnostics to
// `err`. Returns the exit status.
//
// localeSeparator is the
// decimal separator to use when --decimal-separator is not given: the one the
// program read from the user's locale at start-up. maxLineBytes is the longest
// line of `in` that is calculated; only a test has reason to lower it.
int RunNds(int argc, const char* const* argv, InputSource& in, OutputSink& out, std::ostream& err,
           char localeSeparator, std::size_t maxLineBytes = MaxLineBytes);

// RunNds with the results written to a stream, which cannot take back the
// part of a row that a failing write let through.
int RunNds(int argc, const char* const* argv, InputSource& in, std::ostream& out, std::ostream& err,
           char localeSeparator, std::size_t maxLineBytes = MaxLineBytes);

// The process nds: RunNds on the process's standard streams, with the user's
// locale's decimal separator as the default. The entry point of each system
// (cli/platform/Main*.cpp) calls it with the arguments in UTF-8, once it has
// set the streams up for bytes.
int RunNdsProcess(int argc, const char* const* argv);

}  // namespace nds::cli
