// A program of someone else's, built against an nds that it only knows as
// installed: the headers, the library and its CMake or pkg-config file.
// Exits 1 when a text of 1180 is wrong or the headers are not the version
// the build expects.
#include <nds/nds.h>

#include <cstdio>
#include <cstring>
#include <string>

#ifndef NDS_EXPECTED_VERSION
#error "build with -DNDS_EXPECTED_VERSION=\"<the version that was installed>\""
#endif

int main() {
    int failures = 0;
    if (std::strcmp(NDS_VERSION, NDS_EXPECTED_VERSION) != 0) {
        std::fprintf(stderr, "nds/version.h says %s, expected %s\n", NDS_VERSION,
                     NDS_EXPECTED_VERSION);
        ++failures;
    }

    nds::Options options;
    options.decimalSeparator = ',';
    const nds::Result result = nds::Calculate("1180", options);
    if (!result.ok()) {
        std::fprintf(stderr, "1180 failed: %s\n", result.message.c_str());
        return 1;
    }
    const struct {
        const char* what;
        const std::string& text;
        const char* expected;
    } checks[] = {
        {"gross", result.gross.number, "1180,00"},
        {"gross in words", result.gross.words, "одна тысяча сто восемьдесят рублей 00 копеек"},
        {"net", result.net.number, "1000,00"},
        {"net in words", result.net.words, "одна тысяча рублей 00 копеек"},
        {"VAT", result.vat.number, "180,00"},
        {"VAT in words", result.vat.words, "сто восемьдесят рублей 00 копеек"},
    };
    for (const auto& check : checks) {
        if (check.text != check.expected) {
            std::fprintf(stderr, "%s: \"%s\", expected \"%s\"\n", check.what, check.text.c_str(),
                         check.expected);
            ++failures;
        }
    }

    // The library's exception classes must be catchable by type here, which
    // takes their type information exported from the library.
    try {
        std::string normalised;
        (void)nds::ParseAmountText("abc", normalised, ',');
        std::fprintf(stderr, "ParseAmountText(\"abc\") did not throw\n");
        ++failures;
    } catch (const nds::EConvertError& error) {
        if (std::strstr(error.what(), "abc") == nullptr) {
            std::fprintf(stderr, "EConvertError without the text: %s\n", error.what());
            ++failures;
        }
    }

    if (failures == 0) {
        std::printf("%s\n%s\n", result.gross.number.c_str(), result.gross.words.c_str());
    }
    return failures == 0 ? 0 : 1;
}
