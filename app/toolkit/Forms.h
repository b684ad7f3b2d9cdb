#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;
class QResizeEvent;
class QScrollBar;
class QShowEvent;
class QTimer;
class QWheelEvent;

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
//
// Its controls are laid out for a text height of the form's font: the
// geometry in its Designer file is that of the designed 96 dots per inch.
// When the font measures taller or shorter (fonts in points grow with the
// logical DPI, and Qt's own high-DPI scaling keeps that at 96), every
// control's left, top, width and height are scaled by measured / designed
// text height. The client area keeps its designed size; scroll bars appear
// when the scaled controls no longer fit in it.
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
    // title bar. Centring reckons with it when the window manager does not
    // tell its own frame.
    static constexpr int StandardFrameWidth = 16;
    static constexpr int StandardFrameHeight = 39;
    static QMargins StandardFrame() { return {8, 31, 8, 8}; }

    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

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

    // The text height of the form's font now, and the one its controls are
    // laid out for: the same font's at 96 dots per inch, which stands for the
    // designed text height of the font the form was drawn with. The controls
    // are scaled by their ratio.
    int TextHeight() const;
    int DesignedTextHeight() const;

    // Where the form's controls are scrolled to: (0, 0) unless scroll bars
    // are shown.
    QPoint ScrollPosition() const { return scrolled_; }

    // The first show lays the controls out for the font and, for
    // poDesktopCenter, places the window before it is mapped.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct DesignedControl {
        QPointer<QWidget> Control;
        QRect Geometry;  // in the Designer file
    };

    void Load();
    void LayOut();
    void UpdateScrollBars();
    void PlaceControls();
    void ScrollIntoView(const QWidget* control);
    void PlaceOnDesktop();
    void CheckPlacement();
    QRect Scaled(const QRect& designed) const;

    TPosition position_ = poDesigned;
    TBorderIcons borderIcons_ = {biSystemMenu, biMinimize, biMaximize};
    bool loaded_ = false;
    bool shownBefore_ = false;
    std::vector<DesignedControl> designed_;
    int textHeight_ = 0;
    int designedTextHeight_ = 0;
    QPointer<QScrollBar> horzScrollBar_;
    QPointer<QScrollBar> vertScrollBar_;
    QPoint scrolled_;
    // To the application's focus changes, which go on while QWidget's
    // destructor hides the window, after this class's part is gone.
    QMetaObject::Connection focusChanges_;
    // Checks, when the frame had to be guessed, where the window manager
    // has put the window once it has framed it.
    QTimer* placementCheck_ = nullptr;
    int placementChecks_ = 0;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)

// Returns value * numerator / denominator rounded to the nearest whole
// number, halves away from zero, as the scaling of a form's geometry needs.
int ScaleLength(int value, int numerator, int denominator);

// Returns the top-left corner that centres a window of the given outer size on
// the desktop: (width - outer width) div 2 and (height - outer height) div 2
// from the desktop's origin, neither before it.
QPoint DesktopCenterPosition(const QRect& desktop, const QSize& outer);

// Returns where a window's client area goes so that its frame, of the given
// extents around a client area of the given size, is centred on the desktop
// as DesktopCenterPosition says.
QPoint DesktopCenterClientPosition(const QRect& desktop, const QSize& client,
                                   const QMargins& frame);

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
    // Sets the text and shows its start, as every write of a box does; a
    // text wider than the box then shows its first words, never its end.
    void SetText(std::string_view text);

    // Whether text, as the box is now sized, styled and fonted, fits between
    // its margins whole. A text that does not is shown whole in the box's
    // tooltip.
    bool Fits(const QString& text) const;

    // Binds a handler of the form the box is on (see above); set by the
    // Designer form, hence the toolkit's setter name.
    template <typename Form>
    void setOnKeyPress(void (Form::*handler)(TObject* Sender, char32_t Key)) {
        onKeyPress_ = forms_detail::BindToOwner(*this, handler);
    }
    // Any handler; an empty one lets every character through.
    void setOnKeyPress(TKeyPressEvent handler) { onKeyPress_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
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

// A static text. With AutoSize, as by default, it is as wide and as high as
// its text in its font, at the left and top it is given.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)

public:
    explicit TLabel(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view caption);

    // Hides QLabel::setText, so that the text a Designer form sets sizes the
    // label too.
    void setText(const QString& text);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);

    // Gives the label the size of its text, when AutoSize; the top-left
    // corner stays.
    void AdjustBounds();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool autoSize_ = true;
};
