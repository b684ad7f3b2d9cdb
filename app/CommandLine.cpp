#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace {

constexpr int ExitUsage = 2;

// "a|b|c" of one of the library's lists "a, b, c".
std::string Alternatives(std::string_view list) {
    std::string alternatives;
    for (const char c : list) {
        if (c == ',') {
            alternatives += '|';
        } else if (c != ' ') {
            alternatives += c;
        }
    }
    return alternatives;
}

// The words of --rounding and their meaning come from the library, which
// nds, Python and SQL read too.
std::string HelpText() {
    return R"(The «Подсчет НДС» window: a Russian VAT (НДС) calculator.
Type an amount with VAT (gross) or without VAT (net) and press OK or Enter:
the window shows the amount with VAT, without VAT and the VAT, each as a
number and in Russian words.
Usage: nds-calc [OPTIONS]

Options:
  -h,--help                   Print this help message and exit
  --rate PERCENT              VAT rate, a whole number from 0 to 100; default 18
  --rounding )" +
           Alternatives(nds::RoundingWords()) + R"(
                              Rounding; default auto: calculator at 18 %, else half-up
  --currency CODE             Currency of the words lines, its ISO 4217 code; default RUB
  --case CASE                 Grammatical case of the words lines; default nominative
  --fraction )" +
           Alternatives(nds::FractionWords()) +
           R"(     Kopecks in the words lines as digits (default) or words
  --version                   Display program version information and exit

Rounding:
)" + std::string(nds::RoundingHelp()) +
           R"(  The caption of the window names any rate other than 18 %: "НДС 22 %".

Words:
  CODE  )" +
           std::string(nds::CurrencyWords()) +
           R"(; RUR is RUB
  CASE  )" +
           std::string(nds::CaseWords()) +
           R"(,
        or the same in Russian (именительный ... предложный)
  The codes and words are matched ignoring case and the spaces around them.

The decimal separator is the locale's. Qt's own options (-style,
-stylesheet, -platform, -display, ...) are accepted too.

Exit status:
  0  the window was closed, or after --help and --version
  2  usage error; no window was opened
)";
}

// Qt's own options, which its application object takes from the command line
// when it starts: those of QGuiApplication, QApplication and the X11
// platform. Each with a value unless listed among the flags.
constexpr std::array<const char*, 17> ToolkitOptionsWithValue = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qmljsdebugger",   "geometry",
    "qwindowgeometry", "title",
    "qwindowtitle",    "icon",
    "qwindowicon",     "session",
    "style",           "stylesheet",
    "display",         "name",
    "visual",
};
constexpr std::array<const char*, 5> ToolkitFlags = {"reverse", "widgetcount", "testability",
                                                     "nograb", "dograb"};

int UsageError(std::ostream& err, const std::string& message) {
    err << "nds-calc: " << message << "\nRun with --help for more information.\n";
    err.flush();
    return ExitUsage;
}

}  // namespace

std::optional<int> ParseWindowCommandLine(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err, TWindowOptions& options) {
    options = TWindowOptions{};
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }

    QCommandLineParser parser;
    // Qt's options are words after a single dash: "-stylesheet" is one
    // option, not seven letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption rate(QStringLiteral("rate"), QString(), QStringLiteral("PERCENT"));
    const QCommandLineOption rounding(QStringLiteral("rounding"), QString(),
                                      QString::fromStdString(Alternatives(nds::RoundingWords())));
    const QCommandLineOption currency(QStringLiteral("currency"), QString(),
                                      QStringLiteral("CODE"));
    const QCommandLineOption grammaticalCase(QStringLiteral("case"), QString(),
                                             QStringLiteral("CASE"));
    const QCommandLineOption fraction(QStringLiteral("fraction"), QString(),
                                      QString::fromStdString(Alternatives(nds::FractionWords())));
    parser.addOptions({help, version, rate, rounding, currency, grammaticalCase, fraction});
    for (const char* name : ToolkitOptionsWithValue) {
        QCommandLineOption toolkit(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }
    for (const char* name : ToolkitFlags) {
        QCommandLineOption toolkit(QString::fromLatin1(name));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }

    if (!parser.parse(arguments)) {
        return UsageError(err, parser.errorText().toStdString());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return UsageError(err, "unexpected argument '" +
                                   parser.positionalArguments().constFirst().toStdString() +
                                   "'; nds-calc takes options only");
    }
    if (parser.isSet(help)) {
        out << HelpText();
        out.flush();
        return 0;
    }
    if (parser.isSet(version)) {
        out << "nds-calc " NDS_VERSION "\n";
        out.flush();
        return 0;
    }
    for (const QCommandLineOption* option :
         {&rate, &rounding, &currency, &grammaticalCase, &fraction}) {
        if (parser.values(*option).size() > 1) {
            return UsageError(err, "--" + option->names().constFirst().toStdString() +
                                       " is given more than once");
        }
    }
    if (parser.isSet(rate)) {
        const QString text = parser.value(rate);
        const std::optional<int> value = nds::ParseRate(text.toStdString());
        if (!value) {
            return UsageError(err, "--rate: " + std::string(nds::RateRule()) + ", not '" +
                                       text.toStdString() + "'");
        }
        options.Rate = *value;
    }
    // Read as nds reads them, by the library's words and with its lists.
    const auto readWord = [&](const QCommandLineOption& option, auto parse, std::string_view words,
                              auto& field) -> std::optional<int> {
        if (!parser.isSet(option)) {
            return std::nullopt;
        }
        const std::string text = parser.value(option).toStdString();
        const auto value = parse(text);
        if (!value) {
            return UsageError(err, "--" + option.names().constFirst().toStdString() + ": '" + text +
                                       "' is not one of: " + std::string(words));
        }
        field = *value;
        return std::nullopt;
    };
    if (const std::optional<int> status =
            readWord(rounding, &nds::ParseRounding, nds::RoundingWords(), options.Rounding)) {
        return status;
    }
    if (const std::optional<int> status =
            readWord(currency, &nds::ParseCurrency, nds::CurrencyWords(), options.Currency)) {
        return status;
    }
    if (const std::optional<int> status =
            readWord(grammaticalCase, &nds::ParseCase, nds::CaseWords(), options.Case)) {
        return status;
    }
    if (const std::optional<int> status =
            readWord(fraction, &nds::ParseFraction, nds::FractionWords(), options.Fraction)) {
        return status;
    }
    return std::nullopt;
}
