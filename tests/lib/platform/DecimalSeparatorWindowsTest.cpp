// The separator of the user's Windows locale: the "decimal symbol" of the
// regional settings, which a user may set to any text of up to three
// characters. The test sets it through SetLocaleInfoW, as the settings
// dialog does, and puts the user's own back afterwards.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "nds/nds.h"

namespace {

class UserDecimalSymbol {
public:
    UserDecimalSymbol() {
        wchar_t saved[4] = {};
        saved_ =
            GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, saved, 4) > 0 ? saved : L".";
    }
    ~UserDecimalSymbol() { Set(saved_.c_str()); }
    UserDecimalSymbol(const UserDecimalSymbol&) = delete;
    UserDecimalSymbol& operator=(const UserDecimalSymbol&) = delete;

    static bool Set(const wchar_t* symbol) {
        return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol) != 0;
    }

private:
    std::wstring saved_;
};

TEST(decimal_separator, the_users_decimal_symbol_unless_it_could_be_part_of_a_number) {
    struct Case {
        const wchar_t* Symbol;
        char Separator;
    };
    // Refused: a digit, signs and exponents, the Arabic decimal separator
    // (no ASCII byte), and more than one character.
    const Case cases[] = {
        {L",", ','}, {L".", '.'}, {L"/", '/'},      {L"5", '.'},  {L"e", '.'},
        {L"-", '.'}, {L" ", '.'}, {L"\x066B", '.'}, {L",,", '.'}, {L"a,b", '.'},
    };
    const UserDecimalSymbol restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.Symbol)));
        ASSERT_TRUE(UserDecimalSymbol::Set(c.Symbol));
        EXPECT_EQ(nds::LocaleDecimalSeparator(), c.Separator);
    }
}

}  // namespace
