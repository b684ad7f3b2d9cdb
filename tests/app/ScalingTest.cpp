// The calculator window at the DPI this run is started with (QT_FONT_DPI on
// Qt's offscreen platform, which stands for Xft.dpi), with Qt's own high-DPI
// scaling on or off (QT_ENABLE_HIGHDPI_SCALING=0). With it on, Qt keeps
// device-independent pixels at 96 DPI and the window is its designed self;
// with it off, the fonts grow and the controls grow with them, inside the
// designed client area, with scroll bars when they no longer fit.

#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "app/Unit1.h"

namespace {

// The designed geometry of each control; a label's size is its text's.
struct Designed {
    const char* Name;
    QRect Geometry;
};
const Designed Controls[] = {
    {"Label1", {24, 8, 0, 0}},     {"Label2", {24, 240, 0, 0}},    {"Label3", {24, 120, 0, 0}},
    {"Edit1", {24, 32, 121, 21}},  {"Button1", {168, 32, 75, 25}}, {"Edit2", {24, 72, 377, 21}},
    {"Edit3", {24, 272, 121, 21}}, {"Edit4", {24, 312, 377, 21}},  {"Button2", {168, 344, 75, 25}},
    {"Edit5", {24, 152, 121, 21}}, {"Edit6", {24, 200, 377, 21}},  {"Button3", {168, 152, 75, 25}},
};

bool QtScalingOff() {
    return qEnvironmentVariable("QT_ENABLE_HIGHDPI_SCALING") == QStringLiteral("0");
}

int FontDpi() {
    return qEnvironmentVariableIsSet("QT_FONT_DPI") ? qEnvironmentVariableIntValue("QT_FONT_DPI")
                                                    : 96;
}

}  // namespace

class ScalingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void the_run_has_the_dpi_it_was_started_with();
    void controls_scale_with_the_text_height();
    void no_text_is_cut();
    void scroll_bars_reach_every_control();

private:
    QWidget* Control(const char* name) const {
        return form->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<MessageBoxRecorder> recorder;
    std::unique_ptr<TForm1> form;
};

void ScalingTest::init() {
    SetDecimalSeparator(',');
    recorder = std::make_unique<MessageBoxRecorder>();
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void ScalingTest::cleanup() {
    form.reset();
    recorder.reset();
}

void ScalingTest::the_run_has_the_dpi_it_was_started_with() {
    // Otherwise the tests below would test 96 DPI under another name.
    const QScreen* screen = form->screen();
    if (QtScalingOff()) {
        QCOMPARE(qRound(screen->logicalDotsPerInch()), FontDpi());
        QCOMPARE(form->devicePixelRatio(), 1.0);
    } else {
        QCOMPARE(qRound(screen->logicalDotsPerInch()), 96);
        QCOMPARE(form->devicePixelRatio(), FontDpi() / 96.0);
    }
}

void ScalingTest::controls_scale_with_the_text_height() {
    const int measured = form->TextHeight();
    const int designed = form->DesignedTextHeight();
    // The font grows with the DPI unless Qt scales the pixels instead.
    const double dpiRatio = QtScalingOff() ? FontDpi() / 96.0 : 1.0;
    QVERIFY2(std::abs(measured / double(designed) - dpiRatio) <= 0.1 * dpiRatio,
             qPrintable(QStringLiteral("text height %1 for %2").arg(measured).arg(designed)));
    if (!QtScalingOff() || FontDpi() == 96) {
        QCOMPARE(measured, designed);
    }
    const auto scaled = [measured, designed](int value) {
        return (value * measured + designed / 2) / designed;
    };
    for (const Designed& control : Controls) {
        QWidget* widget = Control(control.Name);
        QVERIFY2(widget != nullptr, control.Name);
        const QRect expected(scaled(control.Geometry.x()), scaled(control.Geometry.y()),
                             scaled(control.Geometry.width()), scaled(control.Geometry.height()));
        const QRect actual =
            control.Geometry.isEmpty() ? QRect(widget->pos(), QSize(0, 0)) : widget->geometry();
        QVERIFY2(actual == expected, control.Name);
    }
    // The client area stays as designed.
    QCOMPARE(form->size(), QSize(424, 376));
}

void ScalingTest::no_text_is_cut() {
    form->Edit1->setText("1180");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Edit6->text(), QStringLiteral("одна тысяча рублей 00 копеек"));
    for (const Designed& control : Controls) {
        QWidget* widget = Control(control.Name);
        const QFontMetrics metrics(widget->font());
        const QByteArray what = QByteArray(control.Name) + " at " +
                                QByteArray::number(widget->width()) + "x" +
                                QByteArray::number(widget->height());
        if (auto* label = qobject_cast<TLabel*>(widget)) {
            QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), what);
            QVERIFY2(label->height() >= metrics.height(), what);
        } else if (auto* button = qobject_cast<TButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QVERIFY2(contents.width() >= metrics.horizontalAdvance(button->text()), what);
            QVERIFY2(contents.height() >= metrics.height(), what);
        } else if (auto* box = qobject_cast<TEdit*>(widget)) {
            // The 1180 texts fit across each box, and the font's height
            // fits in it.
            QVERIFY2(box->Fits(box->text()), what);
            QStyleOptionFrame option;
            option.initFrom(box);
            option.lineWidth =
                box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            const QRect contents =
                box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
            QVERIFY2(contents.height() >= metrics.height(), what);
        }
    }
}

void ScalingTest::scroll_bars_reach_every_control() {
    QRect extent;
    for (const Designed& control : Controls) {
        extent |= Control(control.Name)->geometry();
    }
    const QList<QScrollBar*> bars = form->findChildren<QScrollBar*>();
    const bool fit = extent.right() < form->width() && extent.bottom() < form->height();
    qsizetype shown = 0;
    for (const QScrollBar* bar : bars) {
        shown += bar->isVisible() ? 1 : 0;
    }
    if (fit) {
        QCOMPARE(shown, 0);
        return;
    }
    QVERIFY(shown > 0);
    // Tab brings each control into view in turn: whole, or from its start
    // when it is larger than the view.
    QRect view = form->rect();
    for (const QScrollBar* bar : bars) {
        if (bar->isVisible()) {
            view = bar->orientation() == Qt::Horizontal ? view.adjusted(0, 0, 0, -bar->height())
                                                        : view.adjusted(0, 0, -bar->width(), 0);
        }
    }
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first != nullptr);
    for (int i = 0; i < 9; ++i) {
        QWidget* focused = QApplication::focusWidget();
        const QRect geometry = focused->geometry();
        const bool inView = view.contains(geometry.topLeft()) &&
                            (geometry.right() <= view.right() || geometry.left() == view.left()) &&
                            (geometry.bottom() <= view.bottom() || geometry.top() == view.top());
        QVERIFY2(inView, qPrintable(focused->objectName()));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), first);
    // The wheel scrolls the form too (a real wheel event over a control comes
    // on to the form, which a sent one does not).
    const QPoint before = form->ScrollPosition();
    QWheelEvent wheel(QPointF(10, 10), form->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, before.y() > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.get(), &wheel);
    QVERIFY(form->ScrollPosition() != before);
}

NDS_GUI_TEST_MAIN(ScalingTest)
#include "ScalingTest.moc"
