#pragma once

#include <memory>

#include "cli/OutputSink.h"

namespace nds::cli {

// The process's standard output as the results' sink, written as bytes with
// the system's own calls, no buffer between: the driver gathers the rows.
// Where standard output is a regular file, a row cut short by a failing
// write is cut off the file again. Each system has its own file:
// StandardOutputPosix.cpp, StandardOutputWindows.cpp. Called once.
std::unique_ptr<OutputSink> OpenStandardOutput();

}  // namespace nds::cli
