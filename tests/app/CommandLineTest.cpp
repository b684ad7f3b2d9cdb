// nds-calc's command line: the rate and the rounding of the window, help and
// version, and the usage errors, which end the run with status 2 and a
// message before the toolkit starts. Qt's own options pass through to Qt.

#include <QtTest>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/CommandLine.h"

Q_DECLARE_METATYPE(nds::Rounding)
Q_DECLARE_METATYPE(nds::Currency)
Q_DECLARE_METATYPE(nds::GrammaticalCase)
Q_DECLARE_METATYPE(nds::Fraction)

namespace {

// What ParseWindowCommandLine made of the arguments after "nds-calc".
struct Parsed {
    std::optional<int> Result;
    QString Out;
    QString Err;
};

Parsed Parse(const QStringList& arguments, TWindowOptions& options) {
    std::vector<std::string> strings{"nds-calc"};
    for (const QString& argument : arguments) {
        strings.push_back(argument.toStdString());
    }
    std::vector<const char*> argv;
    argv.reserve(strings.size());
    for (const std::string& string : strings) {
        argv.push_back(string.c_str());
    }
    std::ostringstream output;
    std::ostringstream errors;
    Parsed parsed;
    parsed.Result =
        ParseWindowCommandLine(static_cast<int>(argv.size()), argv.data(), output, errors, options);
    parsed.Out = QString::fromStdString(output.str());
    parsed.Err = QString::fromStdString(errors.str());
    return parsed;
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void command_line_data();
    void command_line();
    void words_options_data();
    void words_options();
};

void CommandLineTest::command_line_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");  // -1: the window opens
    QTest::addColumn<int>("rate");
    QTest::addColumn<nds::Rounding>("rounding");
    QTest::addColumn<QString>("out");  // what standard output begins with
    QTest::addColumn<QString>("err");  // standard error's first line

    using R = nds::Rounding;
    const auto opens = [](const char* name, const QStringList& arguments, int rate, R rounding) {
        QTest::newRow(name) << arguments << -1 << rate << rounding << QString() << QString();
    };
    const auto refused = [](const char* name, const QStringList& arguments, const char* message) {
        QTest::newRow(name) << arguments << 2 << 18 << R::Auto << QString()
                            << QStringLiteral("nds-calc: ") + QString::fromUtf8(message);
    };
    const char* badRate = "--rate: the rate must be a whole number from 0 to 100, not '%1'";

    opens("no options: the standard window", {}, 18, R::Auto);
    opens("--rate 22", {"--rate", "22"}, 22, R::Auto);
    opens("--rate=0", {"--rate=0"}, 0, R::Auto);
    opens("--rate 100", {"--rate", "100"}, 100, R::Auto);
    opens("--rate 010 is ten", {"--rate", "010"}, 10, R::Auto);
    opens("--rounding half-up", {"--rounding", "half-up"}, 18, R::HalfUp);
    opens("--rounding ' Half-Up' as typed", {"--rounding", " Half-Up"}, 18, R::HalfUp);
    opens("--rounding auto --rate 20", {"--rounding", "auto", "--rate", "20"}, 20, R::Auto);
    opens("--rounding calculator --rate 20", {"--rounding", "calculator", "--rate", "20"}, 20,
          R::Calculator);
    opens("Qt's options pass",
          {"-stylesheet", "e2e.qss", "-style=fusion", "-reverse", "--rate", "7"}, 7, R::Auto);
    opens("Qt's platform option", {"-platform", "offscreen"}, 18, R::Auto);

    for (const char* rate : {"101", "abc", "-1", "", " 5", "+5", "5.0", "1e1", "99999999999"}) {
        refused(qPrintable(QStringLiteral("--rate '%1'").arg(rate)), {"--rate", rate},
                qPrintable(QString::fromLatin1(badRate).arg(rate)));
    }
    refused("--rounding x", {"--rounding", "x"},
            "--rounding: 'x' is not one of: auto, calculator, half-up");
    refused("--rounding half_up", {"--rounding", "half_up"},
            "--rounding: 'half_up' is not one of: auto, calculator, half-up");
    refused("--rate without a value", {"--rate"}, "Missing value after '--rate'.");
    refused("--rate twice", {"--rate", "20", "--rate", "22"}, "--rate is given more than once");
    refused("unknown option", {"--style-of-words", "plain"}, "Unknown option 'style-of-words'.");
    refused("an argument", {"1180"}, "unexpected argument '1180'; nds-calc takes options only");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << 18 << R::Auto
                            << QStringLiteral("The «Подсчет НДС» window") << QString();
    // Help wins over the other options, bad or good.
    QTest::newRow("-h, with a bad rate after it")
        << QStringList{"-h", "--rate", "101"} << 0 << 18 << R::Auto
        << QStringLiteral("The «Подсчет НДС» window") << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << 18 << R::Auto
                               << QStringLiteral("nds-calc " NDS_VERSION "\n") << QString();
}

void CommandLineTest::command_line() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(int, rate);
    QFETCH(nds::Rounding, rounding);
    QFETCH(QString, out);
    QFETCH(QString, err);

    TWindowOptions options;
    options.Calculation.rate = 55;  // overwritten whatever happens
    const Parsed parsed = Parse(arguments, options);

    QCOMPARE(parsed.Result.value_or(-1), status);
    const QString printed = parsed.Out;
    const QString complained = parsed.Err;
    QVERIFY2(printed.startsWith(out) && printed.isEmpty() == out.isEmpty(), qPrintable(printed));
    QCOMPARE(complained.section(QLatin1Char('\n'), 0, 0), err);
    if (!err.isEmpty()) {
        QCOMPARE(complained.section(QLatin1Char('\n'), 1),
                 QStringLiteral("Run with --help for more information.\n"));
    }
    if (status == -1) {
        QCOMPARE(options.Calculation.rate, rate);
        QCOMPARE(options.Calculation.rounding, rounding);
    }
}

// The words options, by the library's words in any case and with spaces
// around them, as nds reads them.
void CommandLineTest::words_options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<nds::Currency>("currency");
    QTest::addColumn<nds::GrammaticalCase>("grammaticalCase");
    QTest::addColumn<nds::Fraction>("fraction");
    QTest::addColumn<QString>("err");  // standard error's first line; empty: the window opens

    using C = nds::Currency;
    using G = nds::GrammaticalCase;
    using F = nds::Fraction;
    const auto row = [](const char* name, const QStringList& arguments, C currency,
                        G grammaticalCase, F fraction, const char* err = "") {
        QTest::newRow(name) << arguments << currency << grammaticalCase << fraction
                            << QString::fromUtf8(err);
    };
    row("no options", {}, C::RUB, G::Nominative, F::Digits);
    row("--currency usd", {"--currency", "usd"}, C::USD, G::Nominative, F::Digits);
    row("--currency=RUR is the ruble", {"--currency=RUR"}, C::RUB, G::Nominative, F::Digits);
    row("all three", {"--case", " Genitive ", "--fraction", "words", "--currency", "UAH"}, C::UAH,
        G::Genitive, F::Words);
    row("a Russian case", {"--case", "Творительный"}, C::RUB, G::Instrumental, F::Digits);
    row("Qt's -style is not the words'", {"-style", "fusion", "--case", "dative"}, C::RUB,
        G::Dative, F::Digits);
    row("an unknown code", {"--currency", "XYZ"}, C::RUB, G::Nominative, F::Digits,
        "nds-calc: --currency: 'XYZ' is not one of: RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, "
        "TRY, INR, AMD, AED");
    row("an unknown case", {"--case", "ablative"}, C::RUB, G::Nominative, F::Digits,
        "nds-calc: --case: 'ablative' is not one of: nominative, genitive, dative, accusative, "
        "instrumental, prepositional");
    row("an unknown fraction", {"--fraction", "cents"}, C::RUB, G::Nominative, F::Digits,
        "nds-calc: --fraction: 'cents' is not one of: digits, words");
    row("--case twice", {"--case", "genitive", "--case", "dative"}, C::RUB, G::Nominative,
        F::Digits, "nds-calc: --case is given more than once");
}

void CommandLineTest::words_options() {
    QFETCH(QStringList, arguments);
    QFETCH(nds::Currency, currency);
    QFETCH(nds::GrammaticalCase, grammaticalCase);
    QFETCH(nds::Fraction, fraction);
    QFETCH(QString, err);

    TWindowOptions options;
    const Parsed parsed = Parse(arguments, options);
    QCOMPARE(parsed.Err.section(QLatin1Char('\n'), 0, 0), err);
    QCOMPARE(parsed.Result.value_or(-1), err.isEmpty() ? -1 : 2);
    if (err.isEmpty()) {
        QCOMPARE(options.Calculation.currency, currency);
        QCOMPARE(options.Calculation.grammaticalCase, grammaticalCase);
        QCOMPARE(options.Calculation.fraction, fraction);
    }
}

NDS_GUI_TEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
