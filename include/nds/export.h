#pragma once

// The library is built with hidden visibility; only what is marked NDS_API is
// part of the shared library's interface. The same mark is harmless in the
// static archive and in the programs that include these headers.
#define NDS_API __attribute__((visibility("default")))
