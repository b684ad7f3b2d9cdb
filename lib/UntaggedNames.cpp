// The names that Calculate and ReadAmount had in libnds.so.2 before they
// carried the layout of std::string (NDS_STRING_ABI in nds/nds.h): programs
// linked then bind to these, and keep running. Each forwards to the function
// of the same signature under its tagged name. A program compiled now binds
// to the tagged names, and one compiled for the other layout to names that
// exist nowhere, so no new program reaches these.
//
// Their Options is the one of that time too, without the words' fields
// that came after it (OptionsBefore): read as today's, it would give the
// lines whatever currency and case lie beyond the caller's object.
//
// Only where the tag is cxx11: without it (another standard library) the
// functions' own names are these, and libnds.so.2 never had a program built
// for the other layout that worked.

#include <string_view>

#include "lib/OptionsBefore.h"
#include "nds/nds.h"

#if defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI

namespace nds::detail {

NDS_API Result UntaggedCalculate(std::string_view text, const OptionsBefore& options) __asm__(
    "_ZN3nds9CalculateESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsE");
NDS_API void
UntaggedCalculateInto(std::string_view text, const OptionsBefore& options, Result& result) __asm__(
    "_ZN3nds9CalculateESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsERNS_6ResultE");
NDS_API Error
UntaggedReadAmount(std::string_view text, const OptionsBefore& options, MoneyAmount& amount) __asm__(
    "_ZN3nds10ReadAmountESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsERNS_"
    "11MoneyAmountE");

Result UntaggedCalculate(std::string_view text, const OptionsBefore& options) {
    return Calculate(text, FromBefore(options));
}

void UntaggedCalculateInto(std::string_view text, const OptionsBefore& options, Result& result) {
    Calculate(text, FromBefore(options), result);
}

Error UntaggedReadAmount(std::string_view text, const OptionsBefore& options, MoneyAmount& amount) {
    return ReadAmount(text, FromBefore(options), amount);
}

}  // namespace nds::detail

#endif
