#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ExitUsage = 2;

// The words options that the window takes, by the library's names; the
// direction is a choice on the window, and the style's name is Qt's.
constexpr std::array<std::string_view, 4> WindowWordOptions = {"rounding", "currency", "case",
                                                               "fraction"};

// One option of the help, laid out as nds lays out its own: the help from
// column 30, or on a line of its own when the option is wider.
std::string OptionLine(std::string_view option, std::string_view help) {
    std::string line = "  ";
    line += option;
    line += line.size() < 30 ? std::string(30 - line.size(), ' ') : "\n" + std::string(30, ' ');
    line += help;
    line += '\n';
    return line;
}

// The words options' names, values and help come from the library, which
// nds, Python and SQL read too.
std::string HelpText() {
    std::string options =
        OptionLine("-h,--help", "Print this help message and exit") +
        OptionLine("--rate PERCENT", "VAT rate, a whole number from 0 to 100; default 18");
    for (const std::string_view name : WindowWordOptions) {
        const nds::WordOption& option = *nds::FindWordOption(name);
        options += OptionLine("--" + std::string(name) + " " + std::string(option.alternatives),
                              option.help);
    }
    options += OptionLine("--version", "Display program version information and exit");
    return R"(The «Подсчет НДС» window: a Russian VAT (НДС) calculator.
Type an amount with VAT (gross) or without VAT (net) and press OK or Enter:
the window shows the amount with VAT, without VAT and the VAT, each as a
number and in Russian words.
Usage: nds-calc [OPTIONS]

Options:
)" + options +
           R"(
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
  The words of every option are matched ignoring case and the spaces around
  them.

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
    std::vector<QCommandLineOption> words;
    for (const std::string_view name : WindowWordOptions) {
        const nds::WordOption& option = *nds::FindWordOption(name);
        words.emplace_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                           QString(),
                           QString::fromUtf8(option.alternatives.data(),
                                             static_cast<qsizetype>(option.alternatives.size())));
    }
    parser.addOptions({help, version, rate});
    for (const QCommandLineOption& option : words) {
        parser.addOption(option);
    }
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
    std::vector<const QCommandLineOption*> valued{&rate};
    for (const QCommandLineOption& option : words) {
        valued.push_back(&option);
    }
    for (const QCommandLineOption* option : valued) {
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
        options.Calculation.rate = *value;
    }
    // Read as nds reads them, by the library's table, which words the
    // refusal too.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!parser.isSet(words[i])) {
            continue;
        }
        const nds::WordOption& option = *nds::FindWordOption(WindowWordOptions[i]);
        const std::string text = parser.value(words[i]).toStdString();
        if (!option.read(text, options.Calculation)) {
            return UsageError(
                err, "--" + std::string(option.name) + ": " + nds::WordRefusal(option, text));
        }
    }
    return std::nullopt;
}
