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

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/toolkit/Application.h"
#include "app/toolkit/Dialogs.h"
#include "app/toolkit/FormatSettings.h"

// Follows every exception of the test executable from its throw to the
// catch that ends it, and notes each one that unwound through code of a Qt
// library, which Qt does not promise to survive.
//
// The executable defines the C++ runtime's entry points for throw, rethrow
// and the start of a catch; the dynamic linker prefers them to the runtime's
// own (the libraries' catches included), and each notes the call stack before
// it hands on to the runtime's. The frames of the throw's stack that the
// catch's stack does not share are the thrower, everything unwound, and the
// catcher. This header is therefore included by one file of each executable,
// as NDS_GUI_TEST_MAIN is.
namespace exception_paths {

constexpr int MaxFrames = 256;
constexpr int MaxInFlight = 8;  // throws during the unwinding of another

struct Throw {
    const std::type_info* Type = nullptr;
    int Depth = 0;
    void* Frames[MaxFrames];
};

// Per thread, with no allocation: a throw of std::bad_alloc must get through.
struct InFlight {
    int Count = 0;
    Throw Throws[MaxInFlight];
};

inline thread_local InFlight inFlight;

struct Findings {
    std::mutex Mutex;
    std::vector<std::string> ThroughQt;
    long Followed = 0;
};

// Never destroyed: a catch during the teardown at exit still finds it.
inline Findings& TheFindings() {
    static auto* findings = new Findings;
    return *findings;
}

inline std::string Demangled(const char* name) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = status == 0 && demangled != nullptr ? demangled : name;
    std::free(demangled);
    return text;
}

inline void NoteThrow(const std::type_info* type) noexcept {
    InFlight& flight = inFlight;
    if (flight.Count == MaxInFlight) {
        // Nested this deep, the pairs of throw and catch are lost; said once
        // the next catch comes.
        flight.Count = MaxInFlight + 1;
        return;
    }
    if (flight.Count > MaxInFlight) {
        return;
    }
    Throw& thrown = flight.Throws[flight.Count++];
    thrown.Type = type;
    thrown.Depth = backtrace(thrown.Frames, MaxFrames);
}

inline void NoteCatch() noexcept {
    InFlight& flight = inFlight;
    if (flight.Count == 0) {
        return;  // thrown where nothing was noted, e.g. std::rethrow_exception
    }
    Findings& findings = TheFindings();
    if (flight.Count > MaxInFlight) {
        flight.Count = 0;
        const std::lock_guard lock(findings.Mutex);
        findings.ThroughQt.emplace_back("more exceptions in flight at once than can be followed");
        return;
    }
    const Throw& thrown = flight.Throws[--flight.Count];
    void* here[MaxFrames];
    const int depth = backtrace(here, MaxFrames);
    std::string through;
    if (thrown.Depth == MaxFrames || depth == MaxFrames) {
        through = "a stack too deep to follow";
    } else {
        // The outer frames that both stacks share are left when the catch
        // begins; the rest of the throw's stack, less this header's own
        // frame, is the exception's way.
        int outer = thrown.Depth;
        for (int catching = depth;
             outer > 0 && catching > 0 && thrown.Frames[outer - 1] == here[catching - 1];
             --outer, --catching) {
        }
        for (int frame = 1; frame < outer; ++frame) {
            Dl_info info{};
            if (dladdr(thrown.Frames[frame], &info) == 0 || info.dli_fname == nullptr ||
                std::strstr(info.dli_fname, "libQt6") == nullptr) {
                continue;
            }
            // Qt's internal functions (the emission of a signal among them)
            // have no exported name; their offset finds them.
            const char* slash = std::strrchr(info.dli_fname, '/');
            through += through.empty() ? "" : ", ";
            if (info.dli_sname != nullptr) {
                through += Demangled(info.dli_sname) + " in ";
            }
            through += slash != nullptr ? slash + 1 : info.dli_fname;
            if (info.dli_sname == nullptr) {
                char offset[32];
                std::snprintf(offset, sizeof offset, "+%#tx",
                              static_cast<const char*>(thrown.Frames[frame]) -
                                  static_cast<const char*>(info.dli_fbase));
                through += offset;
            }
        }
    }
    const std::lock_guard lock(findings.Mutex);
    ++findings.Followed;
    if (!through.empty()) {
        findings.ThroughQt.push_back(
            (thrown.Type != nullptr ? Demangled(thrown.Type->name()) : std::string("?")) +
            " unwound through " + through);
    }
}

template <typename Function>
Function Next(const char* name) {
    const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (next == nullptr) {
        std::abort();
    }
    return next;
}

}  // namespace exception_paths

// The runtime's own declarations, from <cxxabi.h>, defined here.
namespace __cxxabiv1 {
extern "C" {

void __cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*)) {
    using Function = void (*)(void*, std::type_info*, void (*)(void*));
    static const auto next = exception_paths::Next<Function>("__cxa_throw");
    exception_paths::NoteThrow(type);
    next(thrown, type, destroy);
    std::abort();
}

void __cxa_rethrow() {
    static const auto next = exception_paths::Next<void (*)()>("__cxa_rethrow");
    exception_paths::NoteThrow(abi::__cxa_current_exception_type());
    next();
    std::abort();
}

void* __cxa_begin_catch(void* exception) noexcept {
    static const auto next = exception_paths::Next<void* (*)(void*)>("__cxa_begin_catch");
    exception_paths::NoteCatch();
    return next(exception);
}

}  // extern "C"
}  // namespace __cxxabiv1

// Returns, and forgets, a line for each exception since the last call that
// unwound through code of a Qt library: its type and the Qt functions.
inline QStringList TakeExceptionsThroughQt() {
    exception_paths::Findings& findings = exception_paths::TheFindings();
    const std::lock_guard lock(findings.Mutex);
    QStringList lines;
    for (const std::string& line : findings.ThroughQt) {
        lines << QString::fromStdString(line);
    }
    findings.ThroughQt.clear();
    return lines;
}

// The number of exceptions followed to their catch so far.
inline long FollowedExceptionCount() {
    exception_paths::Findings& findings = exception_paths::TheFindings();
    const std::lock_guard lock(findings.Mutex);
    return findings.Followed;
}

// Pins the window's process-wide decimal separator for its lifetime and then
// restores the one before, so that no test leaves its choice to the next.
class DecimalSeparatorGuard {
public:
    explicit DecimalSeparatorGuard(char separator) : previous_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~DecimalSeparatorGuard() { SetDecimalSeparator(previous_); }
    DecimalSeparatorGuard(const DecimalSeparatorGuard&) = delete;
    DecimalSeparatorGuard& operator=(const DecimalSeparatorGuard&) = delete;

private:
    char previous_;
};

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
// tests of one class. Closing a test window must not end the run. An
// exception through Qt code that no test claimed fails the run at its end.
#define NDS_GUI_TEST_MAIN(TestClass)                                 \
    int main(int argc, char** argv) {                                \
        TApplication application(argc, argv);                        \
        application.Initialize();                                    \
        application.SetTitle("Подсчет НДС");                         \
        QApplication::setQuitOnLastWindowClosed(false);              \
        TestClass test;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                   \
        const int status = QTest::qExec(&test, argc, argv);          \
        const QStringList throughQt = TakeExceptionsThroughQt();     \
        for (const QString& line : throughQt) {                      \
            qCritical("FAIL: %s", qPrintable(line));                 \
        }                                                            \
        return status != 0 ? status : (throughQt.isEmpty() ? 0 : 1); \
    }
