#include "platform/gui/Forms.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QString>

#include <algorithm>
#include <limits>

#include "platform/gui/Application.h"
#include "platform/gui/Text.h"

namespace {

constexpr char32_t KeyBackspace = 8;
constexpr char32_t KeyEnter = 13;

}  // namespace

// TForm

TForm::TForm(QWidget* parent) : QWidget(parent) {}

std::string TForm::Caption() const {
    return windowTitle().toStdString();
}

void TForm::SetCaption(std::string_view caption) {
    setWindowTitle(FromUtf8(caption));
}

void TForm::Close() {
    close();
}

QSize TForm::OuterSize() const {
    return size() + QSize(StandardFrameWidth, StandardFrameHeight);
}

void TForm::setBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    // CustomizeWindowHint makes the window manager offer only the buttons
    // asked for; the frame stays sizeable either way.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.testFlag(biSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (icons.testFlag(biMinimize)) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (icons.testFlag(biMaximize)) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownBefore_ || event->spontaneous()) {
        return;
    }
    shownBefore_ = true;
    // The show event comes before the window is mapped, so the window opens in
    // its place instead of jumping there.
    if (position_ == poDesktopCenter) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(DesktopCenterPosition(screen->virtualGeometry(), OuterSize()));
        }
    }
    // The first control of the tab order has the focus when the window opens.
    if (focusWidget() == nullptr) {
        for (QWidget* widget = nextInFocusChain(); widget != this;
             widget = widget->nextInFocusChain()) {
            if (widget->isEnabled() && widget->isVisibleTo(this) &&
                (widget->focusPolicy() & Qt::TabFocus) != 0) {
                widget->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
    }
}

QPoint DesktopCenterPosition(const QRect& desktop, const QSize& outer) {
    // Integer division truncates toward zero; a window wider than the desktop
    // goes to its left edge (and likewise at the top).
    const int left = std::max(0, (desktop.width() - outer.width()) / 2);
    const int top = std::max(0, (desktop.height() - outer.height()) / 2);
    return desktop.topLeft() + QPoint(left, top);
}

// TEdit

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // The box takes text of any length, pasted text included.
    setMaxLength(std::numeric_limits<int>::max());
    // Amounts and Russian words need no text shaping; skipping it halves the
    // time of laying out a box's new text. Only the strategy is set, so the
    // family and size are still the form's.
    QFont noShaping;
    noShaping.setStyleStrategy(QFont::PreferNoShaping);
    setFont(noShaping);
}

std::string TEdit::Text() const {
    return text().toStdString();
}

void TEdit::SetText(std::string_view text) {
    setText(FromUtf8(text));
}

bool TEdit::KeyPressPasses(char32_t key) {
    if (!onKeyPress_) {
        return true;
    }
    return CallHandler([this, key] { onKeyPress_(this, key); });
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<std::u32string> typed = TypedCharacters(*event)) {
        for (const char32_t key : *typed) {
            if (!KeyPressPasses(key)) {
                // Consumed: the box never sees the key.
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text composed by an input method is typed too, though it arrives
    // without a key press; a commit with a cancelled character is dropped
    // whole, the composition still on display is kept.
    const QString commit = event->commitString();
    for (const char32_t key : commit.toUcs4()) {
        if (!KeyPressPasses(key)) {
            QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
            QLineEdit::inputMethodEvent(&withoutCommit);
            event->accept();
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

std::optional<std::u32string> TypedCharacters(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl with Alt is AltGr on some keyboards, which types characters.
    const bool command =
        modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
    if (command) {
        return std::nullopt;
    }
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return std::u32string(1, KeyEnter);
        case Qt::Key_Backspace:
            return std::u32string(1, KeyBackspace);
        case Qt::Key_Delete:
            return std::nullopt;
        default:
            break;
    }
    const QString text = event.text();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::u32string characters;
    for (const char32_t character : text.toUcs4()) {
        characters.push_back(character);
    }
    return characters;
}

// TButton

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    // Outside a dialog a push button takes Enter only when it is auto-default;
    // it never becomes the window's default button that way.
    setAutoDefault(true);
    // Qt's own signal comes for every way of pressing (mouse, Space, Enter,
    // accessibility); Click ends the handler's exception, so the emission
    // never sees one.
    connect(this, &QAbstractButton::clicked, this, &TButton::Click);
}

void TButton::Click() {
    if (onClick_) {
        CallHandler([this] { onClick_(this); });
    }
}

std::string TButton::Caption() const {
    return text().toStdString();
}

void TButton::SetCaption(std::string_view caption) {
    setText(FromUtf8(caption));
}

// TLabel

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

std::string TLabel::Caption() const {
    return text().toStdString();
}

void TLabel::SetCaption(std::string_view caption) {
    setText(FromUtf8(caption));
}
