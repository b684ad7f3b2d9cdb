#include <iostream>
#include <optional>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/toolkit/Application.h"

int main(int argc, char* argv[]) {
    // Before the toolkit: --help, --version and a bad option need no display,
    // and a bad option opens no window.
    TWindowOptions options;
    if (const std::optional<int> status =
            ParseWindowCommandLine(argc, argv, std::cout, std::cerr, options)) {
        return *status;
    }

    TApplication application(argc, argv);
    Application->Initialize();
    PrepareCalculatorWindow(options);
    return Application->Run();
}
