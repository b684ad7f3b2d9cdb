# The calculator's arithmetic is defined on the x87 80-bit extended format.
# A target whose long double is a plain double (or a 128-bit quad) would give
# different kopecks, so such a build is refused here rather than miscompiled.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, "");
static_assert(std::numeric_limits<long double>::max_exponent == 16384, "");
int main() { return 0; }
]=] NDS_HAVE_X87_LONG_DOUBLE)
if(NOT NDS_HAVE_X87_LONG_DOUBLE)
    message(FATAL_ERROR
        "This target's long double is not the x87 80-bit extended format "
        "(64-bit significand). The VAT arithmetic needs it; build for x86-64 Linux.")
endif()
