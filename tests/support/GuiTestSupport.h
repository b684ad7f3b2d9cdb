#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <optional>
#include <utility>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"

// Records the message boxes that handlers ask for instead of showing them, so
// that no test waits in a modal loop.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : previous_(SetMessageBoxHook(
              [this](const TMessageBoxRequest& request) { shown_.push_back(request); })) {}
    ~MessageBoxRecorder() { SetMessageBoxHook(std::move(previous_)); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // "Kind | Title | Text" of each box asked for, in order.
    QStringList Summary() const {
        QStringList lines;
        for (const TMessageBoxRequest& request : shown_) {
            lines << Line(request.Kind, QString::fromStdString(request.Title),
                          QString::fromStdString(request.Text));
        }
        return lines;
    }

    static QString Line(TMessageKind kind, const QString& title, const QString& text) {
        return QStringLiteral("%1 | %2 | %3")
            .arg(kind == TMessageKind::Error ? "error" : "information", title, text);
    }

private:
    std::vector<TMessageBoxRequest> shown_;
    TMessageBoxHook previous_;
};

// Waits for the real modal message box that an action opens, notes what it
// shows and presses a key in it. A box the key fails to close is closed by
// force after a while and reported, so a broken box fails the test rather
// than hanging the suite; a box that never opened leaves Seen empty.
class ModalBoxCloser {
public:
    struct Seen {
        QString Title;
        QString Text;
        QMessageBox::Icon Icon = QMessageBox::NoIcon;
        QStringList Buttons;    // captions without mnemonics
        QString DefaultButton;  // pressed by Enter
        QString EscapeButton;   // pressed by Esc
        QRect Frame;
    };

    explicit ModalBoxCloser(Qt::Key key) : key_(key) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    const std::optional<Seen>& Box() const { return seen_; }
    bool ClosedByForce() const { return forced_; }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        if (!seen_) {
            Seen seen;
            seen.Title = box->windowTitle();
            seen.Text = box->text();
            seen.Icon = box->icon();
            for (QAbstractButton* button : box->buttons()) {
                seen.Buttons << button->text().remove(QLatin1Char('&'));
            }
            if (box->defaultButton() != nullptr) {
                seen.DefaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
            }
            if (box->escapeButton() != nullptr) {
                seen.EscapeButton = box->escapeButton()->text().remove(QLatin1Char('&'));
            }
            seen.Frame = box->frameGeometry();
            seen_ = seen;
            QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
            QTest::keyClick(target, key_);
        } else if (++ticksAfterKey_ > 300) {
            forced_ = true;
            box->done(0);
        }
    }

    Qt::Key key_;
    QTimer timer_;
    std::optional<Seen> seen_;
    int ticksAfterKey_ = 0;
    bool forced_ = false;
};

// Starts the application object the way the calculator does and runs the
// tests of one class. Closing a test window must not end the run.
#define NDS_GUI_TEST_MAIN(TestClass)                    \
    int main(int argc, char** argv) {                   \
        TApplication application(argc, argv);           \
        application.Initialize();                       \
        application.SetTitle("Подсчет НДС");            \
        QApplication::setQuitOnLastWindowClosed(false); \
        TestClass test;                                 \
        QTEST_SET_MAIN_SOURCE_PATH                      \
        return QTest::qExec(&test, argc, argv);         \
    }
