// A program linked against libnds.so.2 before the words' options passes an
// Options of five fields to the names it was linked to. Here such a program
// is played by a call of those names with an object of exactly that size on
// the heap, so that a read past it is a fault that the sanitizer build
// reports, not a read of whatever lies beyond.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "lib/OptionsBefore.h"
#include "nds/nds.h"

#if defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI

namespace nds::detail {
// The names of libnds.so.2 before its names carried the string layout.
Result CalculateLinkedBefore(std::string_view text, const OptionsBefore& options) __asm__(
    "_ZN3nds9CalculateESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsE");
Error ReadAmountLinkedBefore(std::string_view text, const OptionsBefore& options, MoneyAmount& amount) __asm__(
    "_ZN3nds10ReadAmountESt17basic_string_viewIcSt11char_traitsIcEERKNS_7OptionsERNS_"
    "11MoneyAmountE");
}  // namespace nds::detail

namespace {

using namespace nds;

TEST(options_before, a_program_linked_before_reads_only_its_five_fields) {
    const auto before = std::make_unique<detail::OptionsBefore>(
        detail::OptionsBefore{Direction::FromGross, 18, ',', Rounding::Auto, Style::Contract});
    const Result result = detail::CalculateLinkedBefore("1180", *before);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.gross.words, "1\u00A0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек");
    MoneyAmount amount;
    EXPECT_EQ(detail::ReadAmountLinkedBefore("5,25", *before, amount), Error::None);
    EXPECT_EQ(amount, (MoneyAmount{5, 25}));
}

}  // namespace

#endif
