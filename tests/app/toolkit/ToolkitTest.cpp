// The window-toolkit layer on its own: where handler exceptions end up (and
// that none passes through Qt code on its way there), which key presses count
// as typed characters, the message boxes, and the centring.

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <stdexcept>

#include "GuiTestSupport.h"
#include "app/toolkit/Exceptions.h"
#include "app/toolkit/Forms.h"

namespace {

// What a handler in these tests does, as table data. Nothing is for the caller to act on: Throw
// cannot return, so it has to be filtered out before the call. Unknown means a thrown value that
// belongs to no exception class.
enum class Raise { Nothing, Abort, Overflow, InvalidOp, ConvertError, Standard, Unknown };

// Turns a table value into a real exception. All enumerators are listed and there is no default,
// so a compiler that warns about unhandled enumerators points here when one is added.
[[noreturn]] void Throw(Raise raise) {
    switch (raise) {
        case Raise::Abort:
            throw EAbort("Operation aborted");
        case Raise::Overflow:
            throw EOverflow();
        case Raise::InvalidOp:
            throw EInvalidOp();
        case Raise::ConvertError:
            throw EConvertError("'x' is not a valid floating point value");
        case Raise::Standard:
            throw std::runtime_error("Out of paper");
        case Raise::Nothing:
        case Raise::Unknown:
            break;
    }
    // The two cases that break end here. An int matches no catch for std::exception or the E
    // classes, only a catch-all, and the throw also keeps the promise of [[noreturn]] that the
    // function never runs off its end.
    throw 42;
}

// Expected entry for one error box under the application's title, built by the recorder's own Line
// so that it can be compared with Summary(). The text has to be given as the box shows it, with
// the closing full stop already added.
QString Error(const char* text) {
    return MessageBoxRecorder::Line(TMessageKind::Error, QStringLiteral("Подсчет НДС"),
                                    QString::fromUtf8(text));
}

// What a title bar needs for title to show whole beside its buttons, in the
// bold title fonts of openbox and xfwm4 (sans bold, 8 and 9 pt): 172 px cut
// "Information" under openbox.
int TitleBarWidth(const QString& title) {
    // Measured with the fonts of the running system instead of a fixed number, at 10 pt, which is
    // above both sizes named. The 100 px are the allowance for what stands beside the title. The
    // result is a lower bound for a frame's width.
    QFont font = QApplication::font();
    font.setPointSize(10);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 100;
}

// A form class with handlers of its own, as a Designer form has.
class HandlerForm : public TForm {
public:
    void ButtonClick(TObject* Sender) { Clicks << Sender; }
    // The key is recorded before the throw, so Keys also holds the characters that were cancelled.
    // That is how a test tells "seen and refused" from "never seen".
    void EditKeyPress(TObject* /*Sender*/, char32_t Key) {
        Keys += QString::fromUcs4(&Key, 1);
        if (Key == U'x') {
            throw EAbort("Operation aborted");
        }
    }

    QList<TObject*> Clicks;
    QString Keys;
};

// The ways a user raises a control's event, each through Qt's own event
// dispatch.
enum class Way { Click, SpaceOnButton, EnterOnButton, TypedKey, EnterInBox, InputMethodCommit };

}  // namespace

// A Qt signal of its own, to throw through its emission on purpose.
class SignalSource : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // Only declared: moc generates the body, which hands the call to QtCore. A slot's exception
    // therefore has to unwind through that library on its way to the emitter.
    void Fired();
};

// Lets table columns carry the type through QMetaType, from addColumn to QFETCH. The macro
// specialises a Qt template and so has to stand at global scope, after the anonymous namespace is
// closed.
Q_DECLARE_METATYPE(Raise)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(TMessageKind)

class ToolkitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    // Qt Test runs the private slots as test functions. A slot ending in _data is not a test
    // itself: it fills the table for the slot of the same name, which then runs once per row.
    void error_box_text_ends_in_a_full_stop_after_codes_above_it_data();
    void error_box_text_ends_in_a_full_stop_after_codes_above_it();
    void handler_exception_stops_at_the_button_data();
    void handler_exception_stops_at_the_button();
    void form_handlers_are_bound_on_the_form_that_holds_the_control();
    void no_handler_exception_passes_through_qt_code_data();
    void no_handler_exception_passes_through_qt_code();
    void an_exception_through_a_qt_signal_is_reported();
    void only_typed_characters_reach_the_key_handler_data();
    void only_typed_characters_reach_the_key_handler();
    void input_method_text_passes_the_key_handler();
    void delete_with_its_x11_text_types_nothing();
    void desktop_center_position_data();
    void desktop_center_position();
    void scale_length_rounds_halves_away_from_zero();
    void only_a_form_with_the_button_can_be_maximised_data();
    void only_a_form_with_the_button_can_be_maximised();
    void a_box_knows_whether_its_text_shows_whole();
    void label_is_as_large_as_its_text_while_auto_sized();
    void message_dialog_is_modal_with_one_ok_that_enter_and_esc_press_data();
    void message_dialog_is_modal_with_one_ok_that_enter_and_esc_press();
    void toolkit_texts_follow_the_language_and_the_dialogs_stay_english();
    void uncaught_exception_opens_the_application_error_box();
};

// Qt Test calls this after every test function and every data row. Taking the list also empties
// it, so a test that lets an exception through Qt on purpose must take its report itself, or it
// fails here.
void ToolkitTest::cleanup() {
    // Whatever a test threw, none of it went through Qt code.
    const QStringList throughQt = TakeExceptionsThroughQt();
    QVERIFY2(throughQt.isEmpty(), qPrintable(throughQt.join("; ")));
}

// The rows pin down one comparison: a full stop is added when the last character's code is above
// that of the full stop, 46. So "-" (45) and "!" (33) stay as they are, while "/" (47) and "7"
// (55) get one.
void ToolkitTest::error_box_text_ends_in_a_full_stop_after_codes_above_it_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Floating point overflow"
                            << "Floating point overflow.";
    QTest::newRow("full stop itself") << "Done."
                                      << "Done.";
    QTest::newRow("exclamation mark, below") << "Stop!"
                                             << "Stop!";
    QTest::newRow("minus, just below") << "a-"
                                       << "a-";
    QTest::newRow("slash, just above") << "a/"
                                       << "a/.";
    QTest::newRow("digit") << "Code 7"
                           << "Code 7.";
    // The text is passed as UTF-8, and its last letter ends in byte 0xB0. Compared as a signed
    // char, that byte would be negative, fall below the full stop and get none.
    QTest::newRow("cyrillic letter") << "Ошибка"
                                     << "Ошибка.";
    // There is no last character to compare, and an empty text must not turn into a lone full
    // stop.
    QTest::newRow("empty") << ""
                           << "";
}

void ToolkitTest::error_box_text_ends_in_a_full_stop_after_codes_above_it() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(ErrorBoxText(message.toStdString())), shown);
}

void ToolkitTest::handler_exception_stops_at_the_button_data() {
    QTest::addColumn<Raise>("raise");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("no exception") << Raise::Nothing << QStringList{};
    QTest::newRow("EAbort is silent") << Raise::Abort << QStringList{};
    QTest::newRow("EOverflow") << Raise::Overflow << QStringList{Error("Floating point overflow.")};
    QTest::newRow("EInvalidOp") << Raise::InvalidOp
                                << QStringList{Error("Invalid floating point operation.")};
    QTest::newRow("uncaught EConvertError")
        << Raise::ConvertError << QStringList{Error("'x' is not a valid floating point value.")};
    QTest::newRow("standard exception") << Raise::Standard << QStringList{Error("Out of paper.")};
    QTest::newRow("not an exception class")
        << Raise::Unknown << QStringList{Error("Unknown exception.")};
}

void ToolkitTest::handler_exception_stops_at_the_button() {
    QFETCH(Raise, raise);
    QFETCH(QStringList, boxes);
    MessageBoxRecorder recorder;
    TButton button;
    int calls = 0;
    button.setOnClick([&](TObject* sender) {
        // On failure QCOMPARE returns from this lambda only, not from the test. The counter below
        // it is then not raised, so the check of calls fails too.
        QCOMPARE(sender, &button);
        ++calls;
        if (raise != Raise::Nothing) {
            Throw(raise);
        }
    });
    button.show();

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(recorder.Summary(), boxes);
    // The button came through the exception: it still works.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(calls, 2);
    // The recorder collects over both clicks, and each click must add the same boxes. With
    // EOverflow that makes 2 entries, with EAbort or no exception still 0.
    QCOMPARE(recorder.Summary().size(), 2 * boxes.size());
}

void ToolkitTest::form_handlers_are_bound_on_the_form_that_holds_the_control() {
    // A container between the form and its controls, as a panel would be.
    HandlerForm form;
    // The panel makes the form a grandparent of the controls, so looking at the direct parent
    // alone would not find the handler's object. Qt's parent ownership deletes panel, button and
    // box together with the form.
    auto* panel = new QWidget(&form);
    auto* button = new TButton(panel);
    auto* edit = new TEdit(panel);
    edit->move(0, 40);
    button->setOnClick(&HandlerForm::ButtonClick);
    edit->setOnKeyPress(&HandlerForm::EditKeyPress);
    form.show();

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(edit, "1x2");
    QCOMPARE(form.Clicks, QList<TObject*>{button});
    QCOMPARE(form.Keys, QStringLiteral("1x2"));
    // EditKeyPress sees all three keys, but its EAbort at "x" cancels just that character. The "2"
    // typed afterwards still arrives, so Keys is "1x2" and the box holds "12".
    QCOMPARE(edit->text(), QStringLiteral("12"));

    // No form of the handler's class to call it on: refused at once rather
    // than at the first click.
    TForm otherForm;
    auto* stray = new TButton(&otherForm);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, stray->setOnClick(&HandlerForm::ButtonClick));
}

// Each row pairs a way of raising an event with one exception. Raise::Nothing must not be used
// here, because the handler calls Throw without a check and would throw the int instead.
void ToolkitTest::no_handler_exception_passes_through_qt_code_data() {
    QTest::addColumn<Way>("way");
    QTest::addColumn<Raise>("raise");
    QTest::newRow("click, EInvalidOp") << Way::Click << Raise::InvalidOp;
    QTest::newRow("Space on the button, EOverflow") << Way::SpaceOnButton << Raise::Overflow;
    QTest::newRow("Enter on the button, EAbort") << Way::EnterOnButton << Raise::Abort;
    QTest::newRow("typed key, EAbort") << Way::TypedKey << Raise::Abort;
    QTest::newRow("Enter in the box, EInvalidOp") << Way::EnterInBox << Raise::InvalidOp;
    QTest::newRow("input method commit, EAbort") << Way::InputMethodCommit << Raise::Abort;
}

void ToolkitTest::no_handler_exception_passes_through_qt_code() {
    QFETCH(Way, way);
    QFETCH(Raise, raise);
    MessageBoxRecorder recorder;
    TForm form;
    auto* button = new TButton(&form);
    auto* edit = new TEdit(&form);
    edit->move(0, 40);
    int calls = 0;
    const auto handler = [&calls, raise] {
        ++calls;
        Throw(raise);
    };
    button->setOnClick([&](TObject*) { handler(); });
    edit->setOnKeyPress([&](TObject*, char32_t) { handler(); });
    form.show();
    // setFocus takes effect only in an active window, so the input has to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Just the growth from here on is checked, so exceptions followed in earlier rows cannot
    // satisfy the test.
    const long followedBefore = FollowedExceptionCount();

    switch (way) {
        case Way::Click:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case Way::SpaceOnButton:
        case Way::EnterOnButton:
            button->setFocus();
            // keyClick sends the press and the release. Space needs both, since a Qt push button
            // acts on it when the key is released.
            QTest::keyClick(button, way == Way::SpaceOnButton ? Qt::Key_Space : Qt::Key_Return);
            break;
        case Way::TypedKey:
        case Way::EnterInBox:
            edit->setFocus();
            QTest::keyClick(edit, way == Way::TypedKey ? Qt::Key_X : Qt::Key_Return);
            break;
        // An input method delivers its text in an event of its own, without a key press, so it
        // reaches the box by another path than the typed keys.
        case Way::InputMethodCommit: {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("x"));
            QApplication::sendEvent(edit, &commit);
            break;
        }
    }

    // Proves that the input reached exactly one handler call. Without it, an event that went
    // astray would throw nothing and the check for exceptions in Qt code would pass for no reason.
    QCOMPARE(calls, 1);
    // Seen, so the empty list below is no blind spot.
    QVERIFY(FollowedExceptionCount() > followedBefore);
    const QStringList throughQt = TakeExceptionsThroughQt();
    QVERIFY2(throughQt.isEmpty(), qPrintable(throughQt.join("; ")));
    // EAbort ends a handler silently; the other exceptions in the table must each open one error
    // box.
    QCOMPARE(recorder.Summary().size(), raise == Raise::Abort ? 0 : 1);
    // Whichever exception the key handler throws, the key or the committed text that raised it
    // must not be entered.
    QCOMPARE(edit->text(), QString());
}

void ToolkitTest::an_exception_through_a_qt_signal_is_reported() {
    // What the check above looks for, done on purpose: a slot's exception
    // unwinds through the signal's emission in QtCore to the catch here.
    SignalSource source;
    // Connected without a receiver object, the lambda runs directly inside the emission and in the
    // same thread. A queued call would throw later, outside the try block.
    QObject::connect(&source, &SignalSource::Fired, [] { throw EAbort("Operation aborted"); });
    bool caught = false;
    try {
        Q_EMIT source.Fired();
    } catch (const EAbort&) {
        caught = true;
    }
    QVERIFY(caught);
    // Taking the report here leaves the list empty for cleanup(), which would otherwise fail this
    // test.
    const QStringList through = TakeExceptionsThroughQt();
    QCOMPARE(through.size(), 1);
    // Compares the beginning only, so the suffix of the library's file name stays open. The name
    // can appear only where Qt is linked as a shared library.
    QVERIFY2(through[0].startsWith("EAbort unwound through libQt6Core.so"), qPrintable(through[0]));
}

// handlerSaw lists the characters passed to the handler, cancelled ones included; text is what the
// box holds after the last key.
void ToolkitTest::only_typed_characters_reach_the_key_handler_data() {
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("handlerSaw");
    QTest::addColumn<QString>("text");

    // The handler cancels "x"; everything else it sees goes on to the box.
    QTestEventList letters;
    letters.addKeyClicks("axb1");
    QTest::newRow("cancelled character never reaches the box") << letters << "axb1"
                                                               << "ab1";

    // Both kinds of key pass the handler as control characters and then do their usual work.
    // Backspace shortens "ab" to "a", and the two Enter keys add nothing to the text.
    QTestEventList enterAndBackspace;
    enterAndBackspace.addKeyClicks("ab");
    enterAndBackspace.addKeyClick(Qt::Key_Backspace);
    enterAndBackspace.addKeyClick(Qt::Key_Return);
    enterAndBackspace.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
    QTest::newRow("Backspace is 8, both Enter keys 13") << enterAndBackspace << "ab\b\r\r"
                                                        << "a";

    // The keypad modifier must not make a key count as a command, as Ctrl does in the row further
    // down.
    QTestEventList keypad;
    keypad.addKeyClick(Qt::Key_5, Qt::KeypadModifier);
    keypad.addKeyClick(Qt::Key_Comma, Qt::KeypadModifier);
    QTest::newRow("keypad digits") << keypad << "5,"
                                   << "5,";

    // Both letters reach the handler despite Alt. It cancels the "x", so the box ends with "a"
    // alone.
    QTestEventList alt;
    alt.addKeyClick(Qt::Key_X, Qt::AltModifier);
    alt.addKeyClick(Qt::Key_A, Qt::AltModifier);
    QTest::newRow("Alt+letter types the letter") << alt << "xa"
                                                 << "a";

    QTestEventList escape;
    escape.addKeyClick(Qt::Key_Escape);
    QTest::newRow("Escape is a control character") << escape << "\x1b"
                                                   << "";

    // After "12" is typed, Ctrl+A selects it, two copies follow and Ctrl+X empties the box. The
    // two pastes make "1212", redo has nothing to repeat, and Ctrl+Backspace deletes the whole
    // word. The handler sees the typed "12" only, so pasted text does not pass it.
    QTestEventList commands;
    commands.addKeyClicks("12");
    commands.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    commands.addKeyClick(Qt::Key_C, Qt::ControlModifier);
    commands.addKeyClick(Qt::Key_Insert, Qt::ControlModifier);
    commands.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    commands.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    commands.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
    commands.addKeyClick(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    commands.addKeyClick(Qt::Key_Backspace, Qt::ControlModifier);
    QTest::newRow("editing commands are not typed") << commands << "12"
                                                    << "";

    // Home puts the cursor before the "1" and Delete removes it, which leaves "23". The keys after
    // that move, select or do nothing, and the handler must not hear of any of them.
    QTestEventList moving;
    moving.addKeyClicks("123");
    moving.addKeyClick(Qt::Key_Home);
    moving.addKeyClick(Qt::Key_Delete);
    moving.addKeyClick(Qt::Key_End);
    moving.addKeyClick(Qt::Key_Left);
    moving.addKeyClick(Qt::Key_Right);
    moving.addKeyClick(Qt::Key_Home, Qt::ShiftModifier);
    moving.addKeyClick(Qt::Key_F2);
    QTest::newRow("keys that type nothing") << moving << "123"
                                            << "23";
}

void ToolkitTest::only_typed_characters_reach_the_key_handler() {
    QFETCH(QTestEventList, keys);
    QFETCH(QString, handlerSaw);
    QFETCH(QString, text);
    TEdit edit;
    QString saw;
    edit.setOnKeyPress([&](TObject* sender, char32_t key) {
        QCOMPARE(sender, &edit);
        saw += QString::fromUcs4(&key, 1);
        // Cancels after recording, so saw keeps the "x" that never gets into the box.
        if (key == U'x') {
            throw EAbort("Operation aborted");
        }
    });
    edit.show();

    keys.simulate(&edit);
    QCOMPARE(saw, handlerSaw);
    QCOMPARE(edit.text(), text);
}

void ToolkitTest::input_method_text_passes_the_key_handler() {
    TEdit edit;
    edit.setOnKeyPress([](TObject*, char32_t key) {
        if (key == U'x') {
            throw EAbort("Operation aborted");
        }
    });
    edit.show();

    // A commit is accepted or refused as a whole: one cancelled character drops "1" and "2" as
    // well. Typed key by key, the same "1x2" would leave "12".
    QInputMethodEvent cancelled;
    cancelled.setCommitString(QStringLiteral("1x2"));
    QApplication::sendEvent(&edit, &cancelled);
    QCOMPARE(edit.text(), QString());

    QInputMethodEvent passed;
    passed.setCommitString(QStringLiteral("12"));
    QApplication::sendEvent(&edit, &passed);
    QCOMPARE(edit.text(), QStringLiteral("12"));
}

void ToolkitTest::delete_with_its_x11_text_types_nothing() {
    TEdit edit;
    int calls = 0;
    // Throws on every call, so a Delete wrongly taken for a character would show twice: in the
    // counter and in a text left at "123". The counter also covers setText below, which must not
    // raise the event.
    edit.setOnKeyPress([&calls](TObject*, char32_t) {
        ++calls;
        throw EAbort("Operation aborted");
    });
    edit.setText("123");
    // setText leaves the cursor at the end, where Delete would have nothing to remove.
    edit.setCursorPosition(0);
    edit.show();

    // On X11 the Delete key comes with the text DEL (127).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(&edit, &press);
    QCOMPARE(calls, 0);
    QCOMPARE(edit.text(), QStringLiteral("23"));
}

void ToolkitTest::desktop_center_position_data() {
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << QPoint(420, 304);
    // For the window of 440 x 415, (1025 - 440) / 2 is 292.5 and (768 - 415) / 2 is 176.5; both
    // halves are dropped.
    QTest::newRow("odd sizes round down") << QRect(0, 0, 1025, 768) << QPoint(292, 176);
    // Plain centring would give x = (400 - 440) / 2 = -20. The position is held at the desktop's
    // top left corner instead.
    QTest::newRow("smaller than the window") << QRect(0, 0, 400, 300) << QPoint(0, 0);
    QTest::newRow("two screens side by side") << QRect(0, 0, 2560, 1024) << QPoint(1060, 304);
    // A negative position is valid here: the limit is the desktop's own left edge, not 0. The
    // window ends up at x = -220.
    QTest::newRow("desktop left of the origin")
        << QRect(-1280, 0, 2560, 1024) << QPoint(-1280 + 1060, 304);
}

void ToolkitTest::desktop_center_position() {
    QFETCH(QRect, desktop);
    QFETCH(QPoint, topLeft);
    QCOMPARE(DesktopCenterPosition(desktop, QSize(440, 415)), topLeft);
    // The client area inside the designed frame, and inside openbox's
    // (1 px borders, a 20 px title bar, a 5 px handle), whose outer size is
    // 426 x 401.
    QCOMPARE(DesktopCenterClientPosition(desktop, QSize(424, 376), QMargins(8, 31, 8, 8)),
             topLeft + QPoint(8, 31));
    // The client area and margins add up to the outer size: 424 + 1 + 1 = 426 and 376 + 20 + 5 =
    // 401. On 1280 x 1024 the frame then goes to (427, 311) and the client area, inside its left
    // and top margins, to (428, 331).
    const QPoint openbox = DesktopCenterPosition(desktop, QSize(426, 401)) + QPoint(1, 20);
    QCOMPARE(DesktopCenterClientPosition(desktop, QSize(424, 376), QMargins(1, 20, 1, 5)), openbox);
}

void ToolkitTest::scale_length_rounds_halves_away_from_zero() {
    struct Case {
        int value, numerator, denominator, result;
    };
    // The halves are 6 / 4 = 1.5, the same below zero, and -7 / 2 = -3.5, which must give 2, -2
    // and -4. Adding half the divisor before an integer division is not enough for negative
    // values: (-6 + 2) / 4 gives -1.
    const Case cases[] = {
        {377, 12, 12, 377},
        {377, 23, 12, 723},
        {24, 17, 12, 34},
        {21, 17, 12, 30},
        {6, 1, 4, 2},
        {-6, 1, 4, -2},
        {5, 1, 4, 1},
        {-5, 1, 4, -1},
        {7, -1, 2, -4},
        {0, 23, 12, 0},
        // No overflow on the way: the product 6e9 does not fit an int.
        {2000000000, 3, 4, 1500000000},
    };
    for (const Case& c : cases) {
        // The cases share one test function without data rows, so the message has to name the one
        // that failed.
        QVERIFY2(
            ScaleLength(c.value, c.numerator, c.denominator) == c.result,
            qPrintable(
                QStringLiteral("%1 * %2 / %3").arg(c.value).arg(c.numerator).arg(c.denominator)));
    }
}

void ToolkitTest::only_a_form_with_the_button_can_be_maximised_data() {
    QTest::addColumn<bool>("withButton");
    QTest::newRow("system menu, minimise and maximise") << true;
    QTest::newRow("system menu and minimise") << false;
}

void ToolkitTest::only_a_form_with_the_button_can_be_maximised() {
    QFETCH(bool, withButton);
    TForm form;
    TForm::TBorderIcons icons = {TForm::biSystemMenu, TForm::biMinimize};
    if (withButton) {
        icons |= TForm::biMaximize;
    }
    form.setBorderIcons(icons);
    // The hint is a request to the window manager and does not stop a change of state, hence the
    // second check further down.
    QCOMPARE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint), withButton);
    form.resize(200, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // As a window manager does that offers maximising whatever the hints.
    form.setWindowState(Qt::WindowMaximized);
    // Runs the event loop, so that the form can react to the change before its state is read.
    QTest::qWait(50);
    QCOMPARE(form.windowState().testFlag(Qt::WindowMaximized), withButton);
    // Qt hides a window whose flags are changed, so refusing to be maximised must not cost the
    // form its visibility.
    QVERIFY(form.isVisible());
}

void ToolkitTest::a_box_knows_whether_its_text_shows_whole() {
    // The truth is what the box shows: a text that fits shows the same with
    // the cursor at its start and at its end; one that does not scrolls.
    QWidget window;
    window.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    auto* box = new TEdit(&window);
    box->setGeometry(24, 72, 377, 21);
    box->setFocusPolicy(Qt::NoFocus);  // no blinking cursor in the pictures
    window.resize(424, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString line = QStringLiteral(
        "девятьсот восемьдесят семь миллиардов шестьсот пятьдесят четыре миллиона "
        "триста двадцать одна тысяча двенадцать рублей 34 копейки");
    int whole = 0;
    int cut = 0;
    // Lengthens the text by one character at a time, so Fits is tested right where the text stops
    // fitting and not just on clearly short and long ones.
    for (qsizetype length = 30; length <= line.size(); ++length) {
        const QString text = line.left(length);
        box->setText(text);
        box->setCursorPosition(0);
        const QImage start = box->grab().toImage();
        box->setCursorPosition(static_cast<int>(length));
        const QImage end = box->grab().toImage();
        const bool shownWhole = start == end;
        QVERIFY2(box->Fits(text) == shownWhole, qPrintable(QStringLiteral("%1 characters: shown %2")
                                                               .arg(length)
                                                               .arg(shownWhole ? "whole" : "cut")));
        // Raises one of the two counters; the conditional yields the variable itself, not a copy.
        ++(shownWhole ? whole : cut);
    }
    // Both outcomes must have occurred, otherwise a Fits that always gives the same answer would
    // pass the loop.
    QVERIFY(whole > 0 && cut > 0);
}

void ToolkitTest::label_is_as_large_as_its_text_while_auto_sized() {
    QWidget window;
    auto* label = new TLabel(&window);
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    label->setGeometry(24, 240, 97, 16);
    // Reads font and text anew on each call, so it holds after either changes. The size may exceed
    // the text by no more than 2 px, which catches a label that only grows, and the top left
    // corner must not move.
    const auto fitsText = [label] {
        const QFontMetrics metrics(label->font());
        const int text = metrics.horizontalAdvance(label->text());
        return label->pos() == QPoint(24, 240) && label->width() >= text &&
               label->width() <= text + 2 && label->height() >= metrics.height() &&
               label->height() <= metrics.lineSpacing() + 2;
    };
    label->SetCaption("НДС составляет");
    QVERIFY(fitsText());
    const int wide = label->width();
    label->SetCaption("НДС");
    QVERIFY(fitsText());
    QVERIFY(label->width() < wide);
    // Changes nothing but the font: the label has to resize without a new caption.
    label->setFont(QFont(QStringLiteral("Arial"), 20));
    QVERIFY(fitsText());
    // Without AutoSize the label keeps the size it is given.
    label->setAutoSize(false);
    label->resize(50, 16);
    label->SetCaption("НДС составляет");
    QCOMPARE(label->size(), QSize(50, 16));
}

void ToolkitTest::message_dialog_is_modal_with_one_ok_that_enter_and_esc_press_data() {
    QTest::addColumn<TMessageKind>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("error, Enter") << TMessageKind::Error << int(Qt::Key_Return) << "Error"
                                  << int(QMessageBox::Critical);
    QTest::newRow("error, Esc") << TMessageKind::Error << int(Qt::Key_Escape) << "Error"
                                << int(QMessageBox::Critical);
    QTest::newRow("information, Enter") << TMessageKind::Information << int(Qt::Key_Return)
                                        << "Information" << int(QMessageBox::Information);
    QTest::newRow("information, Esc") << TMessageKind::Information << int(Qt::Key_Escape)
                                      << "Information" << int(QMessageBox::Information);
}

void ToolkitTest::message_dialog_is_modal_with_one_ok_that_enter_and_esc_press() {
    QFETCH(TMessageKind, kind);
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(int, icon);
    // An active window in a corner: a box placed over its owner would show
    // up there instead of in the middle of the screen.
    QWidget owner;
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    // Must exist before the dialog is opened. ShowMessageDialog returns only when its box is
    // closed, so the key press and the look at the box have to come from something already
    // waiting.
    ModalBoxCloser closer(static_cast<Qt::Key>(key));

    // A markup-looking text must come out as it is.
    ShowMessageDialog(kind, "<b>Неверный</b> формат");

    QVERIFY2(closer.Box().has_value(), "no modal message box appeared");
    QVERIFY2(!closer.ClosedByForce(), "the key did not close the box");
    const ModalBoxCloser::Seen& box = *closer.Box();
    QCOMPARE(box.Title, title);
    QCOMPARE(box.Text, QStringLiteral("<b>Неверный</b> формат"));
    QCOMPARE(int(box.Icon), icon);
    QCOMPARE(box.Buttons, QStringList{"OK"});
    // Enter presses the default button and Esc the escape button, so the single OK has to be both.
    QCOMPARE(box.DefaultButton, QStringLiteral("OK"));
    QCOMPARE(box.EscapeButton, QStringLiteral("OK"));
    const QPoint offCentre =
        box.Frame.center() - QGuiApplication::primaryScreen()->geometry().center();
    // Each centre is rounded to whole pixels, which can shift the difference by one on either
    // axis; the sum of both offsets may therefore reach 2.
    QVERIFY2(offCentre.manhattanLength() <= 2, "the box is not centred on the primary screen");
    QVERIFY2(box.Frame.width() >= TitleBarWidth(title),
             qPrintable(QString::number(box.Frame.width())));
}

void ToolkitTest::toolkit_texts_follow_the_language_and_the_dialogs_stay_english() {
    // Makes a new box and menu on every call, because the entries get their texts in the language
    // in force when the menu is created.
    const auto menuTexts = [] {
        TEdit edit;
        edit.setText(QStringLiteral("12,5"));
        // Qt hands the menu over to the caller, who has to delete it. Declared after the box, it
        // goes first.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // Keeps the bare name: "&Undo" followed by a tab and its shortcut becomes "Undo".
                texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            }
        }
        return texts;
    };
    const QStringList before = menuTexts();
    {
        // The translation lasts as long as this object, since QTranslator's destructor removes it
        // from the application. The inner scope thus ends it before the last comparison.
        const std::unique_ptr<QTranslator> russian =
            InstallToolkitTranslation(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY2(russian != nullptr,
                 "Qt has no Russian translation here (Debian package qt6-translations-l10n)");
        const QStringList translated = menuTexts();
        QCOMPARE(translated.size(), before.size());
        // Missing English words alone would also be true of empty texts, so the first entry must
        // contain a Cyrillic letter as well.
        QVERIFY2(!translated.contains(QStringLiteral("Undo")) &&
                     !translated.contains(QStringLiteral("Copy")) &&
                     translated.first().contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))),
                 qPrintable(translated.join(", ")));

        // The dialogs keep their English title and button.
        ModalBoxCloser closer(Qt::Key_Escape);
        ShowMessageDialog(TMessageKind::Information, "Введите число!");
        QVERIFY(closer.Box().has_value());
        QCOMPARE(closer.Box()->Title, QStringLiteral("Information"));
        QCOMPARE(closer.Box()->Buttons, QStringList{"OK"});
        // The short text leaves the title to set the width.
        QVERIFY2(closer.Box()->Frame.width() >= TitleBarWidth("Information"),
                 qPrintable(QString::number(closer.Box()->Frame.width())));
    }
    // Gone with its object.
    QCOMPARE(menuTexts(), before);
}

void ToolkitTest::uncaught_exception_opens_the_application_error_box() {
    ModalBoxCloser closer(Qt::Key_Return);
    // Returns false because the handler threw. By then the box has been opened and closed again,
    // so the checks below read what the closer noted down.
    const bool finished = CallHandler([] { throw EOverflow(); });

    QVERIFY(!finished);
    QVERIFY2(closer.Box().has_value(), "no modal message box appeared");
    QVERIFY(!closer.ClosedByForce());
    // The box for uncaught exceptions bears the application's title, where ShowMessageDialog
    // writes "Error".
    QCOMPARE(closer.Box()->Title, QStringLiteral("Подсчет НДС"));
    QCOMPARE(closer.Box()->Text, QStringLiteral("Floating point overflow."));
    QCOMPARE(closer.Box()->Icon, QMessageBox::Critical);
    QCOMPARE(closer.Box()->Buttons, QStringList{"OK"});
}

// The moc output included after this line defines the meta-objects of the Q_OBJECT classes in this
// source and the body of Fired. It needs the complete classes, so it has to stay below them.
NDS_GUI_TEST_MAIN(ToolkitTest)
#include "ToolkitTest.moc"
