// The calculator window as a user meets it: its layout, the keyboard, the two
// calculations and the messages for bad input. Expected texts are written out
// by hand, never taken from the library. No exception of the window's
// handlers may pass through Qt code on its way to the layer's catch.

#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "GuiTestSupport.h"
#include "app/Unit1.h"
#include "app/toolkit/Exceptions.h"

namespace {

enum class Trigger {
    Enter,   // Enter in the input box
    Button,  // a click on the box's OK button
};

const QStringList Sentinels = {"e1", "e2", "e3", "e4", "e5", "e6"};

// The six boxes as they were before the action, with the input box holding
// what was typed and pasted into it.
QStringList Unchanged(int input, const QString& entered) {
    QStringList boxes = Sentinels;
    boxes[input - 1] = entered;
    return boxes;
}

QString Error(const char* text) {
    return MessageBoxRecorder::Line(TMessageKind::Error, "Error", QString::fromUtf8(text));
}

QString Information(const char* text) {
    return MessageBoxRecorder::Line(TMessageKind::Information, "Information",
                                    QString::fromUtf8(text));
}

QString ApplicationError(const char* text) {
    return MessageBoxRecorder::Line(TMessageKind::Error, "Подсчет НДС", QString::fromUtf8(text));
}

const QStringList Results1180 = {"1180,00", "одна тысяча сто восемьдесят рублей 00 копеек",
                                 "180,00",  "сто восемьдесят рублей 00 копеек",
                                 "1000,00", "одна тысяча рублей 00 копеек"};

}  // namespace

Q_DECLARE_METATYPE(Trigger)

class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controls_have_their_designed_place_size_and_caption_data();
    void controls_have_their_designed_place_size_and_caption();
    void labels_are_as_wide_as_their_text_data();
    void labels_are_as_wide_as_their_text();
    void window_has_its_caption_size_frame_and_fonts();
    void window_opens_centred_on_the_virtual_desktop();
    void window_refuses_to_be_maximised();
    void window_is_a_window_to_assistive_technologies();
    void every_box_and_button_has_a_spoken_name_data();
    void every_box_and_button_has_a_spoken_name();
    void tab_runs_through_the_gross_then_vat_then_net_section();
    void entering_a_box_with_the_keyboard_selects_its_text();

    void calculation_fills_all_six_boxes_data();
    void calculation_fills_all_six_boxes();
    void boxes_are_written_in_the_listed_order_data();
    void boxes_are_written_in_the_listed_order();
    void net_amount_whose_gross_overflows_changes_no_box();
    void every_box_shows_the_start_of_its_new_text_data();
    void every_box_shows_the_start_of_its_new_text();
    void a_line_wider_than_its_box_is_whole_in_its_tooltip();
    void window_at_another_rate_names_it_and_calculates_at_it_data();
    void window_at_another_rate_names_it_and_calculates_at_it();
    void words_in_another_currency_case_and_fraction();
    void empty_box_opens_the_real_information_dialog();

    void key_filter_lets_through_exactly_backspace_enter_separators_and_digits();
    void typing_is_filtered_in_the_input_boxes_only_data();
    void typing_is_filtered_in_the_input_boxes_only();
    void editing_shortcuts_work_in_the_input_boxes_data();
    void editing_shortcuts_work_in_the_input_boxes();
    void enter_or_space_presses_the_focused_button_only_data();
    void enter_or_space_presses_the_focused_button_only();
    void closing_the_window_ends_the_application_data();
    void closing_the_window_ends_the_application();

private:
    std::array<TEdit*, 6> Boxes() const {
        return {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit6};
    }
    QStringList Texts() const {
        QStringList texts;
        for (const TEdit* box : Boxes()) {
            texts << box->text();
        }
        return texts;
    }
    void SetTexts(const QStringList& texts) {
        for (int i = 0; i < 6; ++i) {
            Boxes()[static_cast<std::size_t>(i)]->setText(texts[i]);
        }
    }
    QWidget* Control(const QString& name) const {
        return form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    }

    std::optional<DecimalSeparatorGuard> pinnedSeparator;
    std::unique_ptr<MessageBoxRecorder> recorder;
    std::unique_ptr<TForm1> form;
};

void WindowTest::init() {
    pinnedSeparator.emplace(',');
    recorder = std::make_unique<MessageBoxRecorder>();
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void WindowTest::cleanup() {
    form.reset();
    recorder.reset();
    QGuiApplication::clipboard()->clear();
    pinnedSeparator.reset();
    // Every EAbort of the key filters and every error of the calculations
    // ended in the layer, with no Qt frame between the throw and the catch.
    const QStringList throughQt = TakeExceptionsThroughQt();
    QVERIFY2(throughQt.isEmpty(), qPrintable(throughQt.join("; ")));
}

void WindowTest::controls_have_their_designed_place_size_and_caption_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // The labels' size is their text's (labels_are_as_wide_as_their_text).
    QTest::newRow("Label1") << "TLabel" << QRect(24, 8, 0, 0) << "Сумма с НДС";
    QTest::newRow("Label2") << "TLabel" << QRect(24, 240, 0, 0) << "НДС составляет";
    QTest::newRow("Label3") << "TLabel" << QRect(24, 120, 0, 0) << "Сумма без НДС";
    QTest::newRow("Edit1") << "TEdit" << QRect(24, 32, 121, 21) << "";
    QTest::newRow("Button1") << "TButton" << QRect(168, 32, 75, 25) << "OK";
    QTest::newRow("Edit2") << "TEdit" << QRect(24, 72, 377, 21) << "";
    QTest::newRow("Edit3") << "TEdit" << QRect(24, 272, 121, 21) << "";
    QTest::newRow("Edit4") << "TEdit" << QRect(24, 312, 377, 21) << "";
    QTest::newRow("Button2") << "TButton" << QRect(168, 344, 75, 25) << "Close";
    QTest::newRow("Edit5") << "TEdit" << QRect(24, 152, 121, 21) << "";
    QTest::newRow("Edit6") << "TEdit" << QRect(24, 200, 377, 21) << "";
    QTest::newRow("Button3") << "TButton" << QRect(168, 152, 75, 25) << "OK";
}

void WindowTest::controls_have_their_designed_place_size_and_caption() {
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QWidget* control = Control(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control != nullptr);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    const auto place = [control, geometry] {
        return geometry.isEmpty() ? QRect(control->pos(), QSize(0, 0)) : control->geometry();
    };
    const QRect before = place();
    QCOMPARE(place(), geometry);
    if (auto* label = qobject_cast<TLabel*>(control)) {
        QCOMPARE(QString::fromStdString(label->Caption()), caption);
        QCOMPARE(label->font().family(), QStringLiteral("Arial"));
        QCOMPARE(label->font().pointSize(), 10);
    } else if (auto* button = qobject_cast<TButton*>(control)) {
        QCOMPARE(QString::fromStdString(button->Caption()), caption);
        QVERIFY2(!button->isDefault(), "no button is the window's default button");
    } else if (auto* edit = qobject_cast<TEdit*>(control)) {
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!edit->isReadOnly());
    }
    // Controls keep their place when the user resizes the window.
    form->resize(700, 600);
    QCOMPARE(place(), before);
}

void WindowTest::labels_are_as_wide_as_their_text_data() {
    QTest::addColumn<QString>("label");
    // In Liberation Sans 10 pt, Arial's widths, «НДС составляет» takes about
    // 99 px; its designed 97 px cut the last letter.
    QTest::addColumn<int>("widthInArial");  // 0: not known
    QTest::newRow("Label1") << "Label1" << 0;
    QTest::newRow("Label2") << "Label2" << 99;
    QTest::newRow("Label3") << "Label3" << 0;
}

void WindowTest::labels_are_as_wide_as_their_text() {
    QFETCH(QString, label);
    QFETCH(int, widthInArial);
    auto* control = qobject_cast<TLabel*>(Control(label));
    QVERIFY(control != nullptr);
    const QFontMetrics metrics(control->font());
    const int text = metrics.horizontalAdvance(control->text());
    // The whole text and no more, and its height: the last letter is never
    // cut, as it was at the designed width of «НДС составляет».
    QVERIFY2(
        control->width() >= text && control->width() <= text + 2,
        qPrintable(QStringLiteral("%1 px for a text of %2 px").arg(control->width()).arg(text)));
    QVERIFY(control->height() >= metrics.height());
    QCOMPARE(control->contentsRect().width(), control->width());
    if (widthInArial != 0 &&
        QFontInfo(control->font()).family() == QStringLiteral("Liberation Sans")) {
        QVERIFY2(std::abs(control->width() - widthInArial) <= 1,
                 qPrintable(QString::number(control->width())));
    }
}

void WindowTest::window_has_its_caption_size_frame_and_fonts() {
    QCOMPARE(QString::fromStdString(form->Caption()), QStringLiteral("НДС"));
    QCOMPARE(form->size(), QSize(424, 376));
    QCOMPARE(form->OuterSize(), QSize(440, 415));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // A sizeable frame: nothing pins the size.
    QCOMPARE(form->minimumSize(), QSize(0, 0));
    QCOMPARE(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The designed font is mapped to Liberation Sans, whose widths are
    // Arial's: narrower than the DejaVu Sans that "Sans Serif" would give.
    QCOMPARE(form->font().family(), QStringLiteral("Liberation Sans"));
    QVERIFY2(QFontInfo(form->Edit2->font()).family() == QStringLiteral("Liberation Sans"),
             "fonts-liberation2 is not installed");
    QCOMPARE(form->font().pointSize(), 8);
    QCOMPARE(form->Edit1->font().pointSize(), 8);
    // At 96 dots per inch the font is as high as the controls are laid out
    // for, so nothing is scaled.
    QCOMPARE(form->TextHeight(), form->DesignedTextHeight());
    QVERIFY(form->findChildren<QScrollBar*>().isEmpty());
}

void WindowTest::window_opens_centred_on_the_virtual_desktop() {
    // No window manager tells a frame here, so the designed one, 8 px around
    // and a 31 px title bar, is centred, and the client area is inside it.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QPoint frame(desktop.x() + std::max(0, (desktop.width() - 440) / 2),
                       desktop.y() + std::max(0, (desktop.height() - 415) / 2));
    QCOMPARE(form->geometry().topLeft(), frame + QPoint(8, 31));
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
}

void WindowTest::window_refuses_to_be_maximised() {
    // As a window manager does that offers maximising whatever the hints.
    form->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(!form->windowState().testFlag(Qt::WindowMaximized));
    QTRY_COMPARE(form->size(), QSize(424, 376));
    QVERIFY(form->isVisible());
}

void WindowTest::window_is_a_window_to_assistive_technologies() {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("НДС"));
    QCOMPARE(window->childCount(), 12);
}

void WindowTest::every_box_and_button_has_a_spoken_name_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Edit1") << "Сумма с НДС";
    QTest::newRow("Edit2") << "Сумма с НДС прописью";
    QTest::newRow("Edit3") << "НДС составляет";
    QTest::newRow("Edit4") << "НДС составляет прописью";
    QTest::newRow("Edit5") << "Сумма без НДС";
    QTest::newRow("Edit6") << "Сумма без НДС прописью";
    // A button's name begins with its caption, so that "click Close" finds
    // it, and goes on with what it does.
    QTest::newRow("Button1") << "OK, рассчитать от суммы с НДС";
    QTest::newRow("Button2") << "Close, закрыть окно";
    QTest::newRow("Button3") << "OK, рассчитать от суммы без НДС";
}

void WindowTest::every_box_and_button_has_a_spoken_name() {
    QFETCH(QString, name);
    QWidget* control = Control(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (auto* button = qobject_cast<TButton*>(control)) {
        QCOMPARE(accessible->role(), QAccessible::Button);
        QVERIFY(name.startsWith(QString::fromStdString(button->Caption()) + ","));
    }
}

void WindowTest::tab_runs_through_the_gross_then_vat_then_net_section() {
    const QList<QWidget*> order = {form->Edit1, form->Button1, form->Edit2,
                                   form->Edit3, form->Edit4,   form->Button2,
                                   form->Edit5, form->Edit6,   form->Button3};
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    for (qsizetype i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
    }
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    // Tab moved the focus and never reached a box as a character.
    QCOMPARE(Texts(), QStringList(6, QString()));
}

void WindowTest::entering_a_box_with_the_keyboard_selects_its_text() {
    form->Edit2->setText("одна тысяча");
    form->Edit1->setText("1000");
    form->Button1->setFocus();
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Edit2);
    QCOMPARE(form->Edit2->selectedText(), QStringLiteral("одна тысяча"));
    QTest::keyClick(form->Edit2, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(form->Button1, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    QCOMPARE(form->Edit1->selectedText(), QStringLiteral("1000"));
}

void WindowTest::calculation_fills_all_six_boxes_data() {
    QTest::addColumn<int>("input");  // 1: gross in Edit1, 5: net in Edit5
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QStringList>("boxes");  // Edit1 ... Edit6 afterwards
    QTest::addColumn<QStringList>("dialogs");

    const auto row = [](const char* name, int input, const QString& typed, const QString& pasted,
                        Trigger trigger, const QStringList& boxes, const QStringList& dialogs = {},
                        char separator = ',') {
        QTest::newRow(name) << input << separator << typed << pasted << trigger << boxes << dialogs;
    };
    using enum Trigger;

    row("gross 1180, Enter", 1, "1180", "", Enter, Results1180);
    row("gross 1180, OK", 1, "1180", "", Button, Results1180);
    row("net 1000, OK", 5, "1000", "", Button, Results1180);
    row("net 1000, Enter", 5, "1000", "", Enter, Results1180);
    row("gross 100", 1, "100", "", Enter,
        {"100,00", "сто рублей 00 копеек", "15,25", "пятнадцать рублей 25 копеек", "84,75",
         "восемьдесят четыре рубля 75 копеек"});
    row("gross 12,345 is rounded to 12,35", 1, "12,345", "", Enter,
        {"12,35", "двенадцать рублей 35 копеек", "1,88", "один рубль 88 копеек", "10,47",
         "десять рублей 47 копеек"});
    row("gross 5,999 is rewritten as 6,00", 1, "5,999", "", Enter,
        {"6,00", "шесть рублей 00 копеек", "0,92", "ноль рублей 92 копейки", "5,08",
         "пять рублей 08 копеек"});
    row("gross 6,53, VAT carried from 100 kopecks", 1, "6.53", "", Enter,
        {"6,53", "шесть рублей 53 копейки", "1,00", "один рубль 00 копеек", "5,53",
         "пять рублей 53 копейки"});
    row("gross 135,70, net carried from 100 kopecks", 1, "135,7", "", Button,
        {"135,70", "сто тридцать пять рублей 70 копеек", "20,70", "двадцать рублей 70 копеек",
         "115,00", "сто пятнадцать рублей 00 копеек"});
    row("gross 0,01", 1, "0,01", "", Enter,
        {"0,01", "ноль рублей 01 копейка", "0,00", "ноль рублей 00 копеек", "0,01",
         "ноль рублей 01 копейка"});
    row("gross a lone point is zero", 1, ".", "", Enter,
        {"0,00", "ноль рублей 00 копеек", "0,00", "ноль рублей 00 копеек", "0,00",
         "ноль рублей 00 копеек"});
    row("gross 1000000", 1, "1000000", "", Enter,
        {"1000000,00", "один миллион рублей 00 копеек", "152542,37",
         "сто пятьдесят две тысячи пятьсот сорок два рубля 37 копеек", "847457,63",
         "восемьсот сорок семь тысяч четыреста пятьдесят семь рублей 63 копейки"});
    row("net 84,75", 5, "84,75", "", Button,
        {"100,00", "сто рублей 00 копеек", "15,25", "пятнадцать рублей 25 копеек", "84,75",
         "восемьдесят четыре рубля 75 копеек"});
    row("net 15,25, gross carried from 100 kopecks", 5, "15,25", "", Enter,
        {"18,00", "восемнадцать рублей 00 копеек", "2,75", "два рубля 75 копеек", "15,25",
         "пятнадцать рублей 25 копеек"});
    row("net 6,25 does not add up", 5, "6,25", "", Enter,
        {"7,38", "семь рублей 38 копеек", "1,12", "один рубль 12 копеек", "6,25",
         "шесть рублей 25 копеек"});
    row("gross pasted 1e3", 1, "", "1e3", Enter,
        {"1000,00", "одна тысяча рублей 00 копеек", "152,54", "сто пятьдесят два рубля 54 копейки",
         "847,46", "восемьсот сорок семь рублей 46 копеек"});
    row("gross pasted with a space, 1 180,5", 1, "", "1 180,5", Button,
        {"1180,50", "одна тысяча сто восемьдесят рублей 50 копеек", "180,08",
         "сто восемьдесят рублей 08 копеек", "1000,42", "одна тысяча рублей 42 копейки"});
    // The grouping spaces of documents: no-break (ru-RU, spreadsheets, the
    // contract style's figures), narrow no-break and thin.
    row("gross pasted with a no-break space, 1 180,5", 1, "", "1\u00A0180,5", Enter,
        {"1180,50", "одна тысяча сто восемьдесят рублей 50 копеек", "180,08",
         "сто восемьдесят рублей 08 копеек", "1000,42", "одна тысяча рублей 42 копейки"});
    row("net pasted with a narrow no-break space, 1 000,42", 5, "", "1\u202F000,42", Button,
        {"1180,50", "одна тысяча сто восемьдесят рублей 50 копеек", "180,08",
         "сто восемьдесят рублей 08 копеек", "1000,42", "одна тысяча рублей 42 копейки"});
    row("gross pasted with thin spaces, 1 180 000", 1, "", "1\u2009180\u2009000", Enter,
        {"1180000,00", "один миллион сто восемьдесят тысяч рублей 00 копеек", "180000,00",
         "сто восемьдесят тысяч рублей 00 копеек", "1000000,00", "один миллион рублей 00 копеек"});
    row("gross pasted negative", 1, "", "-1180", Enter,
        {"-1180,00", "минус одна тысяча сто восемьдесят рублей 00 копеек", "-180,00",
         "минус сто восемьдесят рублей 00 копеек", "-1000,00",
         "минус одна тысяча рублей 00 копеек"});
    row("point separator, 12,5 typed", 1, "12,5", "", Enter,
        {"12.50", "двенадцать рублей 50 копеек", "1.91", "один рубль 91 копейка", "10.59",
         "десять рублей 59 копеек"},
        {}, '.');

    row("gross empty, OK", 1, "", "", Button, Unchanged(1, ""), {Information("Введите число!")});
    row("gross empty, Enter", 1, "", "", Enter, Unchanged(1, ""), {Information("Введите число!")});
    row("net empty, OK", 5, "", "", Button, Unchanged(5, ""), {Information("Введите число!")});
    row("net spaces only", 5, "", "   ", Enter, Unchanged(5, "   "),
        {Information("Введите число!")});
    row("gross 1.180,50 has two separators", 1, "1.180,50", "", Enter, Unchanged(1, "1.180,50"),
        {Error("Неверный формат входных данных!")});
    row("gross lone plus", 1, "", "+", Button, Unchanged(1, "+"),
        {Error("Неверный формат входных данных!")});
    row("net letters", 5, "", "сто", Enter, Unchanged(5, "сто"),
        {Error("Неверный формат входных данных!")});
    row("gross pasted with a figure space", 1, "", "1\u2007180", Enter, Unchanged(1, "1\u2007180"),
        {Error("Неверный формат входных данных!")});
    row("gross 2^63 rubles", 1, "9223372036854775808", "", Enter,
        Unchanged(1, "9223372036854775808"),
        {ApplicationError("Invalid floating point operation.")});
    row("net 2^63 rubles", 5, "9223372036854775808", "", Button,
        Unchanged(5, "9223372036854775808"),
        {ApplicationError("Invalid floating point operation.")});
    row("gross beyond a double", 1, "", "1e400", Enter, Unchanged(1, "1e400"),
        {ApplicationError("Floating point overflow.")});
    row("net beyond a double", 5, "", "1e400", Button, Unchanged(5, "1e400"),
        {ApplicationError("Floating point overflow.")});
}

void WindowTest::calculation_fills_all_six_boxes() {
    QFETCH(int, input);
    QFETCH(char, separator);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(Trigger, trigger);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, dialogs);
    const DecimalSeparatorGuard pinned(separator);
    QStringList before = Sentinels;
    before[input - 1] = QString();
    SetTexts(before);
    TEdit* box = input == 1 ? form->Edit1 : form->Edit5;
    TButton* ok = input == 1 ? form->Button1 : form->Button3;

    QTest::keyClicks(box, typed);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    if (trigger == Trigger::Enter) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    QCOMPARE(recorder->Summary(), dialogs);
    QCOMPARE(Texts(), boxes);
}

void WindowTest::boxes_are_written_in_the_listed_order_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("from the gross amount")
        << 1 << QStringList{"Edit1", "Edit2", "Edit4", "Edit3", "Edit6", "Edit5"};
    QTest::newRow("from the net amount")
        << 5 << QStringList{"Edit5", "Edit6", "Edit2", "Edit1", "Edit4", "Edit3"};
}

void WindowTest::boxes_are_written_in_the_listed_order() {
    QFETCH(int, input);
    QFETCH(QStringList, order);
    TEdit* box = input == 1 ? form->Edit1 : form->Edit5;
    box->setText("1000");
    QStringList written;
    for (TEdit* edit : Boxes()) {
        connect(edit, &QLineEdit::textChanged, this,
                [&written, edit] { written << edit->objectName(); });
    }
    QTest::mouseClick(input == 1 ? form->Button1 : form->Button3, Qt::LeftButton);
    QCOMPARE(written, order);
}

void WindowTest::net_amount_whose_gross_overflows_changes_no_box() {
    QTest::keyClicks(form->Edit1, "1180");
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QCOMPARE(Texts(), Results1180);

    // Below 2^63 itself, but its gross is not.
    QGuiApplication::clipboard()->setText("8000000000000000000");
    QTest::keyClick(form->Edit5, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->Edit5, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    QCOMPARE(recorder->Summary(),
             QStringList{ApplicationError("Invalid floating point operation.")});
    QStringList unchanged = Results1180;
    unchanged[4] = "8000000000000000000";
    QCOMPARE(Texts(), unchanged);

    // The window goes on working after the error.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(Texts(), Results1180);
}

void WindowTest::every_box_shows_the_start_of_its_new_text_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("netWords");  // Edit6 afterwards
    // The net amount reads «семьдесят четыре тысячи…» when the box shows
    // its end: another amount.
    QTest::newRow("gross 99999,99") << 1 << "99999,99"
                                    << "восемьдесят четыре тысячи семьсот сорок пять рублей 75 "
                                       "копеек";
    QTest::newRow("gross 1234567,89")
        << 1 << "1234567,89"
        << "один миллион сорок шесть тысяч двести сорок три рубля 97 копеек";
    QTest::newRow("net 987654321012,34")
        << 5 << "987654321012,34"
        << "девятьсот восемьдесят семь миллиардов шестьсот пятьдесят четыре миллиона триста "
           "двадцать одна тысяча двенадцать рублей 34 копейки";
}

void WindowTest::every_box_shows_the_start_of_its_new_text() {
    QFETCH(int, input);
    QFETCH(QString, typed);
    QFETCH(QString, netWords);
    // Each box had its cursor at the end of a long text before.
    for (TEdit* box : Boxes()) {
        box->setText(QString(200, QLatin1Char('9')));
    }
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->repaint();
    TEdit* entered = input == 1 ? form->Edit1 : form->Edit5;
    entered->setText(typed);
    QTest::mouseClick(input == 1 ? form->Button1 : form->Button3, Qt::LeftButton);
    QCOMPARE(form->Edit6->text(), netWords);

    for (TEdit* box : Boxes()) {
        const QByteArray name = box->objectName().toLatin1();
        QVERIFY2(box->cursorPosition() == 0, name.constData());
        // Painted, the text's first letter is at the box's left edge, where
        // the cursor at the start of the text stands: the box has not
        // scrolled to the end.
        box->repaint();
        const QRect start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY2(start.center().x() >= 0 && start.center().x() <= 12,
                 qPrintable(QStringLiteral("%1: the start of the text is at x = %2")
                                .arg(box->objectName())
                                .arg(start.center().x())));
        // Assistive technologies get the whole line.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible != nullptr && accessible->textInterface() != nullptr);
        QCOMPARE(
            accessible->textInterface()->text(0, accessible->textInterface()->characterCount()),
            box->text());
    }
}

void WindowTest::a_line_wider_than_its_box_is_whole_in_its_tooltip() {
    const auto tooltipOf = [](TEdit* box) {
        // A tooltip hides a moment after it is told to.
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    form->Edit1->setText("987654321012,34");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The words lines of 987 654 321 012,34 and its VAT and net amount are
    // wider than their boxes, the numbers are not.
    for (TEdit* box : {form->Edit2, form->Edit4, form->Edit6}) {
        QCOMPARE(tooltipOf(box), box->text());
    }
    for (TEdit* box : {form->Edit1, form->Edit3, form->Edit5}) {
        QCOMPARE(tooltipOf(box), QString());
    }
    // The tooltip follows the next write, and an edit, and the box's size.
    form->Edit1->setText("1180");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(tooltipOf(form->Edit2), QString());
    form->Edit2->setFocus();
    QTest::keyClick(form->Edit2, Qt::Key_End);
    QTest::keyClicks(form->Edit2, " and a good many more words that no longer fit in the box");
    QCOMPARE(tooltipOf(form->Edit2), form->Edit2->text());
    form->Edit2->resize(1000, form->Edit2->height());
    QCOMPARE(tooltipOf(form->Edit2), QString());
    QToolTip::hideText();
}

void WindowTest::window_at_another_rate_names_it_and_calculates_at_it_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("rounding");  // nds::Rounding
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("18 %") << 18 << int(nds::Rounding::Auto) << "НДС"
                          << "1180" << Results1180;
    QTest::newRow("22 %") << 22 << int(nds::Rounding::Auto) << "НДС 22\u00A0%"
                          << "1220"
                          << QStringList{"1220,00", "одна тысяча двести двадцать рублей 00 копеек",
                                         "220,00",  "двести двадцать рублей 00 копеек",
                                         "1000,00", "одна тысяча рублей 00 копеек"};
    // At 20 % the calculator's rounding leaves 0,09 as 0,07 + 0,01; half-up,
    // the default there, keeps the sum.
    QTest::newRow("20 %, default rounding")
        << 20 << int(nds::Rounding::Auto) << "НДС 20\u00A0%"
        << "0,09" << QStringList{"0,09", "ноль рублей 09 копеек", "0,02", "ноль рублей 02 копейки",
                                 "0,07", "ноль рублей 07 копеек"};
    QTest::newRow("20 %, calculator rounding")
        << 20 << int(nds::Rounding::Calculator) << "НДС 20\u00A0%"
        << "0,09" << QStringList{"0,09", "ноль рублей 09 копеек", "0,01", "ноль рублей 01 копейка",
                                 "0,07", "ноль рублей 07 копеек"};
    QTest::newRow("0 %") << 0 << int(nds::Rounding::Auto) << "НДС 0\u00A0%"
                         << "5" << QStringList{"5,00", "пять рублей 00 копеек",
                                               "0,00", "ноль рублей 00 копеек",
                                               "5,00", "пять рублей 00 копеек"};
}

void WindowTest::window_at_another_rate_names_it_and_calculates_at_it() {
    QFETCH(int, rate);
    QFETCH(int, rounding);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QStringList, boxes);
    form->SetCalculation(rate, static_cast<nds::Rounding>(rounding));
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->Rate(), rate);
    QTest::keyClicks(form->Edit1, typed);
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QCOMPARE(Texts(), boxes);
    QVERIFY(recorder->Summary().isEmpty());

    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, form->SetCalculation(101, nds::Rounding::Auto));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, form->SetCalculation(-1, nds::Rounding::Auto));
    QCOMPARE(form->Rate(), rate);
    QCOMPARE(form->windowTitle(), caption);
}

// The words options change the three words lines and nothing else: the
// figures, the caption and the rate stay.
void WindowTest::words_in_another_currency_case_and_fraction() {
    form->SetWords(nds::Currency::USD, nds::GrammaticalCase::Genitive, nds::Fraction::Words);
    QTest::keyClicks(form->Edit1, "1180,01");
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QCOMPARE(Texts(),
             (QStringList{"1180,01", "одной тысячи ста восьмидесяти долларов США одного цента",
                          "180,00", "ста восьмидесяти долларов США ноля центов", "1000,01",
                          "одной тысячи долларов США одного цента"}));
    QCOMPARE(form->windowTitle(), QStringLiteral("НДС"));
    QVERIFY(recorder->Summary().isEmpty());
}

void WindowTest::empty_box_opens_the_real_information_dialog() {
    recorder.reset();  // the real box this time
    ModalBoxCloser closer(Qt::Key_Return);
    form->Edit3->setText("kept");
    QTest::keyClick(form->Edit1, Qt::Key_Return);

    QVERIFY2(closer.Box().has_value(), "no modal message box appeared");
    QVERIFY2(!closer.ClosedByForce(), "Enter did not close the box");
    QCOMPARE(closer.Box()->Title, QStringLiteral("Information"));
    QCOMPARE(closer.Box()->Text, QStringLiteral("Введите число!"));
    QCOMPARE(closer.Box()->Icon, QMessageBox::Information);
    QCOMPARE(closer.Box()->Buttons, QStringList{"OK"});
    QCOMPARE(form->Edit3->text(), QStringLiteral("kept"));
}

void WindowTest::key_filter_lets_through_exactly_backspace_enter_separators_and_digits() {
    const auto allowed = [](char32_t key) {
        return key == 8 || key == 13 || key == U',' || key == U'.' || (key >= U'0' && key <= U'9');
    };
    std::vector<char32_t> keys;
    for (char32_t key = 0; key < 0x80; ++key) {
        keys.push_back(key);
    }
    // Digits and separators of other scripts, a no-break space, a Cyrillic letter.
    for (const char32_t key : {U'\u0660', U'\uFF10', U'\uFF0C', U'\u00A0', U'\u0451', U'\u066B'}) {
        keys.push_back(key);
    }

    for (const char32_t key : keys) {
        const QByteArray what = "key " + QByteArray::number(quint32(key));
        form->Edit1->setText("5");
        bool cancelled = false;
        try {
            form->KeyFilter(key, &TForm1::Button1Click, form->Edit1);
        } catch (const EAbort&) {
            cancelled = true;
        }
        QVERIFY2(cancelled == !allowed(key), what.constData());
        // Only Enter runs the calculation.
        QVERIFY2(form->Edit1->text() == (key == 13 ? "5,00" : "5"), what.constData());
    }
    QVERIFY(recorder->Summary().isEmpty());
}

void WindowTest::typing_is_filtered_in_the_input_boxes_only_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");

    QTestEventList blocked;
    blocked.addKeyClicks("1a 2-3+4eE/5");
    QTestEventList allowed;
    allowed.addKeyClicks("12,5.");
    allowed.addKeyClick(Qt::Key_Backspace);
    QTestEventList control;
    control.addKeyClicks("7");
    control.addKeyClick(Qt::Key_Escape);
    control.addKeyClick(Qt::Key_Tab);
    for (const char* input : {"Edit1", "Edit5"}) {
        QTest::addRow("%s letters, space, signs", input) << input << blocked << "12345";
        QTest::addRow("%s digits, separators, Backspace", input) << input << allowed << "12,5";
        QTest::addRow("%s control characters", input) << input << control << "7";
    }
    for (const char* other : {"Edit2", "Edit3", "Edit4", "Edit6"}) {
        QTest::addRow("%s takes everything", other) << other << blocked << "1a 2-3+4eE/5";
    }
}

void WindowTest::typing_is_filtered_in_the_input_boxes_only() {
    QFETCH(QString, box);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    QWidget* edit = Control(box);
    edit->setFocus();
    keys.simulate(edit);
    QCOMPARE(qobject_cast<TEdit*>(edit)->text(), text);
    QVERIFY(recorder->Summary().isEmpty());
}

void WindowTest::editing_shortcuts_work_in_the_input_boxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");

    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        QTestEventList events;
        for (const auto& [key, modifiers] : list) {
            events.addKeyClick(key, modifiers);
        }
        return events;
    };
    constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
    constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
    constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

    for (const char* box : {"Edit1", "Edit5"}) {
        QTest::addRow("%s Ctrl+A Ctrl+C", box)
            << box << "12,5"
            << "" << keys({{Qt::Key_A, Ctrl}, {Qt::Key_C, Ctrl}}) << "12,5"
            << "12,5";
        QTest::addRow("%s Ctrl+Insert", box)
            << box << "12,5"
            << "" << keys({{Qt::Key_A, Ctrl}, {Qt::Key_Insert, Ctrl}}) << "12,5"
            << "12,5";
        QTest::addRow("%s Ctrl+X", box) << box << "12,5"
                                        << "" << keys({{Qt::Key_A, Ctrl}, {Qt::Key_X, Ctrl}}) << ""
                                        << "12,5";
        QTest::addRow("%s Ctrl+V pastes unfiltered", box)
            << box << ""
            << "1 180,5 руб." << keys({{Qt::Key_V, Ctrl}}) << "1 180,5 руб."
            << "1 180,5 руб.";
        QTest::addRow("%s Shift+Insert pastes unfiltered", box)
            << box << ""
            << "-5" << keys({{Qt::Key_Insert, Shift}}) << "-5"
            << "-5";
        QTest::addRow("%s Ctrl+Z undoes a paste", box)
            << box << ""
            << "77" << keys({{Qt::Key_V, Ctrl}, {Qt::Key_Z, Ctrl}}) << ""
            << "77";
        QTest::addRow("%s moving and deleting", box) << box << "123"
                                                     << ""
                                                     << keys({{Qt::Key_Home, None},
                                                              {Qt::Key_Delete, None},
                                                              {Qt::Key_End, None},
                                                              {Qt::Key_Left, None},
                                                              {Qt::Key_Backspace, None}})
                                                     << "3"
                                                     << "";
    }
}

void WindowTest::editing_shortcuts_work_in_the_input_boxes() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, textAfter);
    QFETCH(QString, clipboardAfter);
    auto* edit = qobject_cast<TEdit*>(Control(box));
    edit->setText(text);
    edit->setFocus();
    QGuiApplication::clipboard()->setText(clipboard);

    keys.simulate(edit);
    QCOMPARE(edit->text(), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
}

void WindowTest::enter_or_space_presses_the_focused_button_only_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("vat");  // Edit3 afterwards
    // Edit1 holds 1180 and Edit5 100, so each calculation leaves its own VAT.
    QTest::newRow("Enter on Button1") << "Button1" << int(Qt::Key_Return) << "180,00";
    QTest::newRow("keypad Enter on Button1") << "Button1" << int(Qt::Key_Enter) << "180,00";
    QTest::newRow("Space on Button1") << "Button1" << int(Qt::Key_Space) << "180,00";
    QTest::newRow("Enter on Button3") << "Button3" << int(Qt::Key_Return) << "18,00";
    QTest::newRow("Space on Button3") << "Button3" << int(Qt::Key_Space) << "18,00";
    for (const char* box : {"Edit2", "Edit3", "Edit4", "Edit6"}) {
        QTest::addRow("Enter in %s starts nothing", box) << box << int(Qt::Key_Return) << "";
    }
}

void WindowTest::enter_or_space_presses_the_focused_button_only() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, vat);
    form->Edit1->setText("1180");
    form->Edit5->setText("100");
    QWidget* target = Control(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, static_cast<Qt::Key>(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(form->Edit3->text(), vat);
    QVERIFY(form->isVisible());
    QVERIFY(recorder->Summary().isEmpty());
}

void WindowTest::closing_the_window_ends_the_application_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("click on Close") << "click";
    QTest::newRow("Enter on Close") << "enter";
    QTest::newRow("close button of the title bar") << "title bar";
}

void WindowTest::closing_the_window_ends_the_application() {
    QFETCH(QString, how);
    form.reset();
    // The application's own main form, so that closing it ends Run().
    if (Application->MainForm() == nullptr) {
        Application->CreateForm(Form1);
    }
    QCOMPARE(Application->MainForm(), Form1);
    QApplication::setQuitOnLastWindowClosed(true);

    QTimer::singleShot(0, [how] {
        if (how == "click") {
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        } else if (how == "enter") {
            Form1->Button2->setFocus();
            QTest::keyClick(Form1->Button2, Qt::Key_Return);
        } else {
            Form1->windowHandle()->close();
        }
    });
    // A window that stays open fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    const int status = Application->Run();
    QApplication::setQuitOnLastWindowClosed(false);

    QCOMPARE(status, 0);
    QVERIFY(!Form1->isVisible());
}

NDS_GUI_TEST_MAIN(WindowTest)
#include "WindowTest.moc"
