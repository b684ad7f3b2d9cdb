// Thousands of random user events on the calculator window: typed characters
// of every class, pasted text (huge numbers, words, separators, blanks, 1 MB
// of digits), Enter, Tab and clicks on both OK buttons, under either decimal
// separator. After every event no exception has escaped or passed through Qt
// code, no dialog is left open, and the six boxes either are exactly the six
// texts of one calculation or are as they were before, except for the box the
// user edited.
//
// The amounts come from nds::Calculate, the one calculation that every
// program calls; what is checked here is the window's part: which boxes it
// writes with which text, that a failure writes none, and which dialog shows
// which failure.

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtTest>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "GuiTestSupport.h"
#include "app/Unit1.h"
#include "nds/nds.h"

namespace {

constexpr int EventCount = 4000;
// The separator changes every so many events; the window reads it at each use.
constexpr int EventsPerSeparator = 500;

// What a calculation from one input text must leave in the six boxes, or,
// when it fails, the dialog it must ask for.
struct Outcome {
    QStringList Boxes;  // empty when the calculation fails
    QString Dialog;     // "kind | title | text" when it fails
};

QString Line(TMessageKind kind, const char* title, const std::string& text) {
    return MessageBoxRecorder::Line(kind, QString::fromUtf8(title), QString::fromStdString(text));
}

Outcome Expected(const QString& input, bool fromNet, char separator) {
    nds::Options options;
    options.direction = fromNet ? nds::Direction::FromNet : nds::Direction::FromGross;
    options.decimalSeparator = separator;
    const nds::Result result = nds::Calculate(input.toStdString(), options);
    switch (result.error) {
        case nds::Error::None: {
            QStringList boxes;
            // Box order: Edit1, Edit2 (gross), Edit3, Edit4 (VAT), Edit5, Edit6 (net).
            for (const nds::AmountTexts* amount : {&result.gross, &result.vat, &result.net}) {
                boxes << QString::fromStdString(amount->number)
                      << QString::fromStdString(amount->words);
            }
            return {boxes, {}};
        }
        case nds::Error::Empty:
            return {{}, Line(TMessageKind::Information, "Information", "Введите число!")};
        case nds::Error::BadFormat:
            return {{}, Line(TMessageKind::Error, "Error", "Неверный формат входных данных!")};
        case nds::Error::InvalidOp:
            return {{},
                    Line(TMessageKind::Error, "Подсчет НДС", "Invalid floating point operation.")};
        case nds::Error::Overflow:
            return {{}, Line(TMessageKind::Error, "Подсчет НДС", "Floating point overflow.")};
    }
    return {{}, QStringLiteral("no such error")};
}

}  // namespace

class StressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void random_events_never_leave_the_window_inconsistent();

private:
    QStringList Texts() const {
        QStringList texts;
        for (const TEdit* box : Boxes()) {
            texts << box->text();
        }
        return texts;
    }
    std::array<TEdit*, 6> Boxes() const {
        return {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit6};
    }

    QString RandomCharacter();
    QString RandomPaste();
    void Type(TEdit* box, const QString& character);

    std::mt19937 random{20261222};
    TForm1* form = nullptr;
};

QString StressTest::RandomCharacter() {
    static const QString classes[] = {
        "0123456789",
        ",.",
        "abcxyzEeABC",
        "абвгдеЁё",
        " -+_=*/\\'\"",
        QString::fromUtf8("\u00a0\u2009\u066b\u0660\uff15"),  // blanks, foreign digits
    };
    const int kind = static_cast<int>(random() % 8);
    if (kind == 6) {
        return QString(QChar(static_cast<char16_t>(random() % 32)));  // control characters
    }
    if (kind == 7) {
        return QStringLiteral("\b");
    }
    const QString& set = classes[kind];
    return QString(set[static_cast<int>(random() % static_cast<unsigned>(set.size()))]);
}

QString StressTest::RandomPaste() {
    // A megabyte takes the box a few milliseconds to lay out: rare enough to
    // keep the run short, frequent enough to meet it a dozen times.
    if (random() % 64 == 0) {
        return QString(1 << 20, QLatin1Char('7'));
    }
    static const QStringList words = {
        "1180",
        "1 180,50",
        "1.180,50",
        "12,345",
        "6,25",
        "-5,25",
        "1e3",
        "1e400",
        "1E",
        ".",
        ",",
        "+",
        "-",
        "NaN",
        "nan",
        "inf",
        "Infinity",
        "0x1p3",
        "1e-5000",
        "1e5000",
        "\t5",
        "5\t",
        "\u00a05",
        "9223372036854775808",
        "8000000000000000000",
        "9223372036854774784",
        "94754331747598,96",
        "",
    };
    switch (random() % 5) {
        case 0:
            return QString(static_cast<int>(random() % 40 + 1), QLatin1Char('9'));
        case 1: {
            QString text;
            for (int i = static_cast<int>(random() % 12); i >= 0; --i) {
                text += RandomCharacter();
            }
            return text;
        }
        default:
            return QString::fromUtf8(
                words[static_cast<int>(random() % static_cast<unsigned>(words.size()))].toUtf8());
    }
}

void StressTest::Type(TEdit* box, const QString& character) {
    const Qt::Key key = character == QStringLiteral("\b") ? Qt::Key_Backspace : Qt::Key_unknown;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}

void StressTest::random_events_never_leave_the_window_inconsistent() {
    MessageBoxRecorder recorder;
    TForm1 window;
    form = &window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    for (int event = 0; event < EventCount; ++event) {
        const char separator = event / EventsPerSeparator % 2 == 0 ? ',' : '.';
        const DecimalSeparatorGuard pinned(separator);
        const QStringList before = Texts();
        const qsizetype dialogsBefore = recorder.Summary().size();
        bool onNet = random() % 2 != 0;
        TEdit* input = onNet ? window.Edit5 : window.Edit1;
        const int kind = static_cast<int>(random() % 10);

        // Which box the event may change on its own, and whether it runs a
        // calculation from `input`.
        int edited = -1;
        bool calculates = false;
        QString what;
        try {
            if (kind <= 3) {  // a typed character, mostly into an input box
                const int target = kind == 3 ? static_cast<int>(random() % 6) : (onNet ? 4 : 0);
                const QString character = RandomCharacter();
                what = QStringLiteral("type U+%1 into Edit%2")
                           .arg(character[0].unicode(), 4, 16, QLatin1Char('0'))
                           .arg(target + 1);
                Type(Boxes()[static_cast<std::size_t>(target)], character);
                edited = target;
                // A typed carriage return is Enter: the input boxes calculate.
                if (character == QStringLiteral("\r") && (target == 0 || target == 4)) {
                    calculates = true;
                    onNet = target == 4;
                }
            } else if (kind <= 5) {  // paste over the whole input box
                const QString text = RandomPaste();
                what = QStringLiteral("paste %1 characters into Edit%2: %3")
                           .arg(text.size())
                           .arg(onNet ? 5 : 1)
                           .arg(text.left(40));
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
                QCOMPARE(input->text(), text);
                edited = onNet ? 4 : 0;
            } else if (kind == 6) {
                what = QStringLiteral("Enter in Edit%1").arg(onNet ? 5 : 1);
                calculates = true;
                QTest::keyClick(input, Qt::Key_Return);
            } else if (kind <= 8) {
                what = QStringLiteral("click on Button%1").arg(onNet ? 3 : 1);
                calculates = true;
                QTest::mouseClick(onNet ? window.Button3 : window.Button1, Qt::LeftButton);
            } else {
                what = QStringLiteral("Tab");
                QWidget* focused = QApplication::focusWidget();
                QTest::keyClick(focused != nullptr ? focused : &window, Qt::Key_Tab);
            }
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("event %1 (%2): an exception escaped: %3")
                                 .arg(event)
                                 .arg(what, QString::fromUtf8(e.what()))));
        }
        const QString context = QStringLiteral("event %1 (%2)").arg(event).arg(what);

        QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(context));
        const QStringList throughQt = TakeExceptionsThroughQt();
        QVERIFY2(throughQt.isEmpty(), qPrintable(context + ": " + throughQt.join("; ")));
        const QStringList after = Texts();
        const QStringList dialogs = recorder.Summary().mid(dialogsBefore);
        if (calculates) {
            const Outcome outcome = Expected(before[onNet ? 4 : 0], onNet, separator);
            if (outcome.Boxes.isEmpty()) {
                QVERIFY2(after == before, qPrintable(context + ": a failed calculation wrote"));
                QCOMPARE(dialogs, QStringList{outcome.Dialog});
            } else {
                QVERIFY2(after == outcome.Boxes,
                         qPrintable(context + ": boxes are not one calculation's: " +
                                    after.join(" | ").left(300)));
                QVERIFY2(dialogs.isEmpty(), qPrintable(context));
            }
        } else {
            QVERIFY2(dialogs.isEmpty(), qPrintable(context + ": " + dialogs.join("; ")));
            for (int box = 0; box < 6; ++box) {
                if (box != edited) {
                    QVERIFY2(after[box] == before[box],
                             qPrintable(context + QStringLiteral(": Edit%1 changed").arg(box + 1)));
                }
            }
        }
        // A 1 MB box that stays after a failed calculation would make every
        // later keystroke lay out a megabyte; the user clears it.
        for (TEdit* box : Boxes()) {
            if (box->text().size() > 4096) {
                box->clear();
            }
        }
    }
}

NDS_GUI_TEST_MAIN(StressTest)
#include "StressTest.moc"
