// The entry point of nds on POSIX systems, whose arguments are bytes
// already: UTF-8 in any locale that nds's users have.

#include "cli/NdsCli.h"

int main(int argc, char** argv) {
    return nds::cli::RunNdsProcess(argc, argv);
}
