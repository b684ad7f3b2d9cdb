// A program of someone else's, built against an nds that it only knows as
// installed: the headers, the library and its CMake or pkg-config file.
// Exits 1 when a text of 1180 is wrong, bad input or bad options are not
// reported as the interface says, or the headers are not the version the
// build expects.
#include <nds/nds.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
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

    // Bad input comes back in the result, not as an exception: the error, its
    // message and no amounts.
    const struct {
        const char* text;
        nds::Error error;
        const char* message;
    } failing[] = {
        {"   ", nds::Error::Empty, "Введите число!"},
        {"abc", nds::Error::BadFormat, "Неверный формат входных данных!"},
        {"1e19", nds::Error::InvalidOp, "Invalid floating point operation."},
        {"1e400", nds::Error::Overflow, "Floating point overflow."},
    };
    for (const auto& c : failing) {
        const nds::Result failed = nds::Calculate(c.text, options);
        if (failed.ok() || failed.error != c.error || failed.message != c.message ||
            !failed.gross.number.empty() || !failed.vat.words.empty()) {
            std::fprintf(stderr, "\"%s\" gave \"%s\", expected \"%s\"\n", c.text,
                         failed.message.c_str(), c.message);
            ++failures;
        }
    }

    // An amount read alone and spelled in a document's style.
    nds::MoneyAmount amount;
    const nds::Error readError = nds::ReadAmount("1 234.5", options, amount);
    const std::string contract = nds::AmountInWords(amount, nds::Style::Contract, ',');
    const char* expectedContract =
        "1\u00A0234,50 (Одна тысяча двести тридцать четыре) рубля 50 копеек";
    if (readError != nds::Error::None || amount.Rubles != 1234 || amount.Kopecks != 50 ||
        contract != expectedContract) {
        std::fprintf(stderr, "ReadAmount(\"1 234.5\") and its words: %s\n", contract.c_str());
        ++failures;
    }

    // A caller's mistake in the options is std::invalid_argument thrown inside
    // the library; catching it here takes the library's unwind tables.
    try {
        nds::Options badRate = options;
        badRate.rate = 118;
        (void)nds::Calculate("1180", badRate);
        std::fprintf(stderr, "a rate of 118 was not refused\n");
        ++failures;
    } catch (const std::invalid_argument& error) {
        if (std::strstr(error.what(), "118") == nullptr) {
            std::fprintf(stderr, "the refusal of a rate of 118 does not name it: %s\n",
                         error.what());
            ++failures;
        }
    }

    if (failures == 0) {
        std::printf("%s\n%s\n", result.gross.number.c_str(), result.gross.words.c_str());
    }
    return failures == 0 ? 0 : 1;
}
