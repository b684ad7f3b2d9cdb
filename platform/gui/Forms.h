#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class QInputMethodEvent;
class QKeyEvent;
class QShowEvent;

// The controls a Designer form is made of. Texts cross this layer as
// UTF-8 std::string; handlers never see a QString.
//
// Events (OnClick, OnKeyPress) are properties of a control that hold its
// handler. A Designer form binds a handler of its form class by name, as an
// <enum> property whose text uic copies into the setter call:
//   <property name="OnClick"><enum>&amp;TForm1::Button1Click</enum></property>
// becomes Button1->setOnClick(&TForm1::Button1Click), which the compiler
// checks. A control calls its handler directly, inside CallHandler, so an
// exception from a handler stops at the control that raised the event (EAbort
// silently, any other in the application's error box) with nothing but the
// handler, std::function and this layer between the throw and the catch. Qt
// signals would put the signal's emission in between, and Qt does not promise
// to survive an exception there.

// The sender of an event.
using TObject = QObject;

namespace forms_detail {

// Returns the handler as a call on the nearest ancestor of control of the
// handler's class: the form whose Designer file binds it. uic creates every
// control with its form as parent before it sets the control's properties, so
// the form is there, and its constructor, which runs setupUi, has already made
// it an object of its own class. A control on no form of that class is a
// mistake in the form's file, refused at once with std::logic_error.
template <typename Form, typename... Arguments>
std::function<void(TObject*, Arguments...)> BindToOwner(const QWidget& control,
                                                        void (Form::*handler)(TObject*,
                                                                              Arguments...)) {
    for (QWidget* widget = control.parentWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (auto* form = dynamic_cast<Form*>(widget)) {
            return [form, handler](TObject* sender, Arguments... arguments) {
                (form->*handler)(sender, arguments...);
            };
        }
    }
    throw std::logic_error("no form of the handler's class holds the control");
}

}  // namespace forms_detail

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
    // A character was typed into the box (Backspace is 8, Enter 13). A handler
    // cancels it by raising EAbort; the box then never receives it. A handler
    // may also run a whole action first, as the character is still on its way.
    using TKeyPressEvent = std::function<void(TObject* Sender, char32_t Key)>;

    explicit TEdit(QWidget* parent = nullptr);

    std::string Text() const;
    void SetText(std::string_view text);

    // Binds a handler of the form the box is on (see above); set by the
    // Designer form, hence the toolkit's setter name.
    template <typename Form>
    void setOnKeyPress(void (Form::*handler)(TObject* Sender, char32_t Key)) {
        onKeyPress_ = forms_detail::BindToOwner(*this, handler);
    }
    // Any handler; an empty one lets every character through.
    void setOnKeyPress(TKeyPressEvent handler) { onKeyPress_ = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool KeyPressPasses(char32_t key);

    TKeyPressEvent onKeyPress_;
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
    // The button was pressed (click, Enter or Space).
    using TClickEvent = std::function<void(TObject* Sender)>;

    explicit TButton(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view caption);

    // Binds a handler of the form the button is on (see above); set by the
    // Designer form, hence the toolkit's setter name.
    template <typename Form>
    void setOnClick(void (Form::*handler)(TObject* Sender)) {
        onClick_ = forms_detail::BindToOwner(*this, handler);
    }
    // Any handler; an empty one makes a press do nothing.
    void setOnClick(TClickEvent handler) { onClick_ = std::move(handler); }

private:
    void Click();

    TClickEvent onClick_;
};

// A static text.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view caption);
};
