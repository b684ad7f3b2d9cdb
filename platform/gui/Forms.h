#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

class QInputMethodEvent;
class QKeyEvent;
class QShowEvent;

// The controls a Designer form is made of. Texts cross this layer as
// UTF-8 std::string; handlers never see a QString.
//
// Events are Qt signals named after the event (OnClick, OnKeyPress) that a
// Designer form binds to the handlers of its form class by name. A control
// emits an event only inside CallHandler, so an exception from a handler stops
// at the control that raised the event, EAbort silently and any other in the
// application's error box. On its way there it unwinds through the signal's
// emission alone (which keeps its bookkeeping in scope guards), never through
// a widget's event handler or the event loop.

// The sender of an event.
using TObject = QObject;

// A window. The form class of a Designer form derives from it.
class TForm : public QWidget {
    Q_OBJECT

public:
    enum TPosition {
        poDesigned,       // where its geometry puts it
        poDesktopCenter,  // centred on the whole virtual desktop when first shown
    };
    Q_ENUM(TPosition)

    enum TBorderIcon {
        biSystemMenu = 0x1,  // the window menu and the close button
        biMinimize = 0x2,
        biMaximize = 0x4,
    };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    Q_FLAG(TBorderIcons)

    // The frame a sizeable window is designed with: 8 px borders and a 31 px
    // title bar. The window manager's own frame is unknown until the window is
    // first mapped, so centring reckons with this one.
    static constexpr int StandardFrameWidth = 16;
    static constexpr int StandardFrameHeight = 39;

    explicit TForm(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view caption);

    // Closes the window; closing the main form ends the application.
    void Close();

    // The size including the designed frame.
    QSize OuterSize() const;

    // Set by the Designer form, hence the toolkit's setter names.
    TPosition Position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void setBorderIcons(TBorderIcons icons);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TPosition position_ = poDesigned;
    TBorderIcons borderIcons_ = {biSystemMenu, biMinimize, biMaximize};
    bool shownBefore_ = false;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)

// Returns the top-left corner that centres a window of the given outer size on
// the desktop: (width - outer width) div 2 and (height - outer height) div 2
// from the desktop's origin, neither before it.
QPoint DesktopCenterPosition(const QRect& desktop, const QSize& outer);

// A single-line edit box. Typed characters pass through OnKeyPress before the
// box sees them; editing commands (copy, paste, undo, ...), keys that type
// nothing (arrows, Home, End, Delete) and pasted or dropped text do not.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);

    std::string Text() const;
    void SetText(std::string_view text);

Q_SIGNALS:
    // A character was typed into the box (Backspace is 8, Enter 13). A handler
    // cancels it by raising EAbort; the box then never receives it. A handler
    // may also run a whole action first, as the character is still on its way.
    void OnKeyPress(TObject* Sender, char32_t Key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool KeyPressPasses(char32_t key);
};

// Returns the characters a key press types, or nothing when the key is an
// editing command or types nothing. Ctrl and Ctrl+Shift combinations are
// commands (Ctrl+C, Ctrl+V, Ctrl+Backspace, ...); so are keys without text
// (Shift+Insert, Ctrl+Insert, arrows, Home, End) and Delete, whose X11 text is
// DEL. Enter and Backspace type 13 and 8 even where the event has no text.
std::optional<std::u32string> TypedCharacters(const QKeyEvent& event);

// A push button. Enter and Space press it when it has the focus; it is never
// a window's default button.
class TButton : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view caption);

Q_SIGNALS:
    // The button was pressed (click, Enter or Space).
    void OnClick(TObject* Sender);
};

// A static text.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view caption);
};
