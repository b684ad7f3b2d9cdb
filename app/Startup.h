#pragma once

#include "app/CommandLine.h"

// Sets up the calculator as nds-calc opens it, on the application object
// that has been initialized: the decimal separator of the user's locale, the
// desktop entry's name, the version, the title, the window icon (set once the
// window has been painted) and the main form Form1 at the rate and rounding
// of options. Application->Run() then shows it.
void PrepareCalculatorWindow(const TWindowOptions& options);
