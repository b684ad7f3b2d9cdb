#include <unistd.h>

#include <iostream>

#include "cli/LineReader.h"
#include "cli/NdsCli.h"
#include "nds/nds.h"

int main(int argc, char** argv) {
    // The locale's separator is the default that --decimal-separator
    // overrides.
    const char localeSeparator = nds::LocaleDecimalSeparator();
    // Unsynchronised streams buffer on their own instead of going through
    // stdio per call; the calculator writes in large chunks anyway. Standard
    // input is read from its descriptor, not through a stream: a stream
    // buffer takes a file's reported size for its length.
    std::ios::sync_with_stdio(false);
    nds::cli::FdSource in(STDIN_FILENO);
    return nds::cli::RunNds(argc, argv, in, std::cout, std::cerr, localeSeparator);
}
