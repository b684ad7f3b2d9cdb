// nds-calc's start-up: the window icon, whose images are decoded only once
// the window has been painted, and which then reaches that window and every
// later one (on X11 as _NET_WM_ICON, which tests/desktop reads back).

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "GuiTestSupport.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "app/WindowIcon.h"

namespace {

// The sizes that packaging/ renders, from the menu's 16 px to the 256 px of
// a task switcher.
const QList<QSize> IconSizes = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {256, 256}};

QList<QSize> Sorted(QList<QSize> sizes) {
    std::sort(sizes.begin(), sizes.end(),
              [](QSize a, QSize b) { return a.width() * a.height() < b.width() * b.height(); });
    return sizes;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void calculator_icon_has_every_size();
    // Runs first of the window's tests: the icon must still be unset.
    void icon_is_set_only_after_the_first_paint();
    void a_window_made_later_has_the_icon_from_the_start();
    void the_icon_is_loaded_once_whatever_is_painted_later();
};

void StartupTest::calculator_icon_has_every_size() {
    const QIcon icon = CalculatorIcon();
    QCOMPARE(Sorted(icon.availableSizes()), IconSizes);
    for (const QSize& size : IconSizes) {
        QCOMPARE(icon.pixmap(size).size(), size);
    }
}

void StartupTest::icon_is_set_only_after_the_first_paint() {
    QVERIFY(QGuiApplication::windowIcon().isNull());
    PrepareCalculatorWindow(TWindowOptions{});
    QVERIFY(Form1 != nullptr);
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("ru.nds.Calculator"));
    // Neither making the form nor showing it decodes anything: the paint
    // comes on a later turn of the event loop, the icon on the one after.
    QVERIFY(QGuiApplication::windowIcon().isNull());
    Form1->show();
    QVERIFY(QGuiApplication::windowIcon().isNull());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
    QCOMPARE(Sorted(QGuiApplication::windowIcon().availableSizes()), IconSizes);
    // The window that was on the screen takes it over: what the platform
    // hands to the window manager is the native window's icon.
    QTRY_COMPARE(Sorted(Form1->windowHandle()->icon().availableSizes()), IconSizes);
}

void StartupTest::a_window_made_later_has_the_icon_from_the_start() {
    // As the Error and Information dialogs are made, after the main form.
    QWidget dialog;
    dialog.winId();
    QCOMPARE(Sorted(dialog.windowHandle()->icon().availableSizes()), IconSizes);
}

void StartupTest::the_icon_is_loaded_once_whatever_is_painted_later() {
    int loads = 0;
    SetWindowIconAfterFirstPaint([&loads] {
        ++loads;
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    });
    const auto window = std::make_unique<QWidget>();
    window->resize(100, 100);
    QCoreApplication::processEvents();
    QCOMPARE(loads, 0);  // nothing painted yet
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(loads, 1);
    QCOMPARE(QGuiApplication::windowIcon().availableSizes(), QList<QSize>{QSize(8, 8)});
    for (int i = 0; i < 3; ++i) {
        window->repaint();
        Form1->repaint();
        QCoreApplication::processEvents();
    }
    QCOMPARE(loads, 1);
}

NDS_GUI_TEST_MAIN(StartupTest)
#include "StartupTest.moc"
