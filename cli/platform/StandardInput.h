#pragma once

#include <memory>

#include "cli/LineReader.h"

namespace nds::cli {

// The process's standard input as the line reader's source, read as bytes
// until the system reports its end: nothing is trusted about its size
// (files in /proc report less than they hold, pipes and terminals nothing),
// and no byte is translated. Each system has its own file:
// StandardInputPosix.cpp, StandardInputWindows.cpp. Called once.
std::unique_ptr<InputSource> OpenStandardInput();

}  // namespace nds::cli
