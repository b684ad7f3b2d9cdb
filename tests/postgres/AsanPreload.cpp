// Preloaded after libasan into the PostgreSQL server of an asan build's
// tests, so that the AddressSanitizer run-time can start inside it at all.
//
// The server is not instrumented, so the run-time starts lazily, at the first
// malloc. That malloc comes from a library's constructor (libgpg-error's)
// inside bindtextdomain, which holds gettext's lock. Starting, the run-time
// looks up the optional swift_demangle and calls dlerror() to clear the
// failure; dlerror() translates the message under the same lock, which then
// ends up released twice, and the next gettext call hangs forever. With the
// symbol defined here the lookup succeeds and dlerror() has nothing to
// translate.

#include <cstddef>
#include <cstdint>

extern "C" __attribute__((visibility("default"))) char* swift_demangle(const char*, std::size_t,
                                                                       char*, std::size_t*,
                                                                       std::uint32_t) {
    return nullptr;  // not a Swift name: the run-time prints it as it is
}
