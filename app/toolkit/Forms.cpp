#include "app/toolkit/Forms.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QString>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/toolkit/Application.h"
#include "app/toolkit/Text.h"
#include "app/toolkit/WindowFrame.h"

namespace {

constexpr char32_t KeyBackspace = 8;
constexpr char32_t KeyEnter = 13;

}  // namespace

// TForm

namespace {

// A form's window is a window to assistive technologies, as a main window is,
// and not the filler that Qt makes of a plain QWidget.
QAccessibleInterface* FormAccessible(const QString& /*className*/, QObject* object) {
    auto* form = qobject_cast<TForm*>(object);
    if (form != nullptr && form->isWindow()) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    return nullptr;
}

// The direct child of form that holds widget, or null.
QWidget* ControlOf(const TForm* form, QWidget* widget) {
    while (widget != nullptr && widget->parentWidget() != form) {
        widget = widget->isWindow() ? nullptr : widget->parentWidget();
    }
    return widget;
}

// How often, and for how long, a window that was placed without knowing its
// frame checks where the window manager has put it.
constexpr int PlacementCheckInterval = 25;  // ms
constexpr int PlacementChecks = 40;

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent) {
    [[maybe_unused]] static const bool factoryInstalled = [] {
        QAccessible::installFactory(&FormAccessible);
        return true;
    }();
}

TForm::~TForm() {
    disconnect(focusChanges_);
}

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

int TForm::TextHeight() const {
    return QFontMetrics(QFont(font(), this)).height();
}

int TForm::DesignedTextHeight() const {
    const QFont current(font(), this);
    if (current.pointSizeF() <= 0) {
        return TextHeight();  // a size in pixels does not grow with the DPI
    }
    // The same font at the point size whose pixel size at this DPI is that of
    // the form's point size at 96 DPI: hinted as it would be there.
    QFont designed = current;
    designed.setPointSizeF(current.pointSizeF() * 96.0 / logicalDpiY());
    return QFontMetrics(designed, this).height();
}

void TForm::setVisible(bool visible) {
    if (visible && !loaded_) {
        Load();
        if (position_ == poDesktopCenter && isWindow()) {
            PlaceOnDesktop();
        }
    }
    QWidget::setVisible(visible);
}

void TForm::Load() {
    loaded_ = true;
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && !control->isWindow()) {
            designed_.push_back({control, control->geometry()});
        }
    }
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        focusChanges_ = connect(
            application, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { ScrollIntoView(ControlOf(this, now)); });
    }
    LayOut();
}

QRect TForm::Scaled(const QRect& designed) const {
    const int m = textHeight_;
    const int d = designedTextHeight_;
    return {ScaleLength(designed.x(), m, d), ScaleLength(designed.y(), m, d),
            ScaleLength(designed.width(), m, d), ScaleLength(designed.height(), m, d)};
}

void TForm::LayOut() {
    textHeight_ = TextHeight();
    designedTextHeight_ = DesignedTextHeight();
    PlaceControls();
    UpdateScrollBars();
}

void TForm::PlaceControls() {
    for (const DesignedControl& designed : designed_) {
        if (designed.Control.isNull()) {
            continue;
        }
        const QRect geometry = Scaled(designed.Geometry).translated(-scrolled_);
        auto* label = qobject_cast<TLabel*>(designed.Control.data());
        if (label != nullptr && label->AutoSize()) {
            label->move(geometry.topLeft());
            label->AdjustBounds();
        } else {
            designed.Control->setGeometry(geometry);
        }
    }
}

void TForm::UpdateScrollBars() {
    if (!loaded_) {
        return;
    }
    // What the controls take, unscrolled, from the client area's origin.
    QRect extent;
    for (const DesignedControl& designed : designed_) {
        if (!designed.Control.isNull()) {
            extent |= QRect(designed.Control->pos() + scrolled_, designed.Control->size());
        }
    }
    const int right = extent.isNull() ? 0 : extent.x() + extent.width();
    const int bottom = extent.isNull() ? 0 : extent.y() + extent.height();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool horizontal = right > width();
    bool vertical = bottom > height();
    // Each bar takes room from the other's direction.
    vertical = vertical || (horizontal && bottom > height() - bar);
    horizontal = horizontal || (vertical && right > width() - bar);
    const QSize viewport(width() - (vertical ? bar : 0), height() - (horizontal ? bar : 0));

    const auto setUp = [this](QPointer<QScrollBar>& scrollBar, Qt::Orientation orientation,
                              bool shown, const QRect& geometry, int range, int page) {
        if (!shown) {
            if (!scrollBar.isNull()) {
                scrollBar->hide();
                scrollBar->setValue(0);
            }
            return;
        }
        if (scrollBar.isNull()) {
            scrollBar = new QScrollBar(orientation, this);
            connect(scrollBar, &QScrollBar::valueChanged, this, [this] {
                scrolled_ = QPoint(horzScrollBar_.isNull() || horzScrollBar_->isHidden()
                                       ? 0
                                       : horzScrollBar_->value(),
                                   vertScrollBar_.isNull() || vertScrollBar_->isHidden()
                                       ? 0
                                       : vertScrollBar_->value());
                PlaceControls();
            });
        }
        scrollBar->setGeometry(geometry);
        scrollBar->setRange(0, range);
        scrollBar->setPageStep(page);
        scrollBar->setSingleStep(std::max(1, ScaleLength(8, textHeight_, designedTextHeight_)));
        scrollBar->show();
        scrollBar->raise();
    };
    setUp(horzScrollBar_, Qt::Horizontal, horizontal,
          QRect(0, height() - bar, viewport.width(), bar), right - viewport.width(),
          viewport.width());
    setUp(vertScrollBar_, Qt::Vertical, vertical, QRect(width() - bar, 0, bar, viewport.height()),
          bottom - viewport.height(), viewport.height());
    const QPoint scrolled(horizontal ? horzScrollBar_->value() : 0,
                          vertical ? vertScrollBar_->value() : 0);
    if (scrolled != scrolled_) {
        scrolled_ = scrolled;
        PlaceControls();
    }
}

void TForm::ScrollIntoView(const QWidget* control) {
    if (control == nullptr || control == horzScrollBar_ || control == vertScrollBar_) {
        return;
    }
    const QRect geometry = control->geometry();
    const auto scroll = [](QScrollBar* scrollBar, int start, int end, int viewport) {
        if (scrollBar == nullptr || scrollBar->isHidden()) {
            return;
        }
        // Its end into view, unless that takes its start out: a control
        // larger than the view shows from its start.
        int by = end > viewport ? end - viewport : 0;
        if (start - by < 0) {
            by = start;
        }
        scrollBar->setValue(scrollBar->value() + by);
    };
    const int viewportWidth = vertScrollBar_.isNull() || vertScrollBar_->isHidden()
                                  ? width()
                                  : width() - vertScrollBar_->width();
    const int viewportHeight = horzScrollBar_.isNull() || horzScrollBar_->isHidden()
                                   ? height()
                                   : height() - horzScrollBar_->height();
    scroll(horzScrollBar_, geometry.left(), geometry.left() + geometry.width(), viewportWidth);
    // The geometry may have moved with the horizontal scroll.
    const QRect moved = control->geometry();
    scroll(vertScrollBar_, moved.top(), moved.top() + moved.height(), viewportHeight);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateScrollBars();
}

void TForm::wheelEvent(QWheelEvent* event) {
    // Edit boxes and buttons leave the wheel to the form, which scrolls.
    QScrollBar* target = nullptr;
    if (!vertScrollBar_.isNull() && vertScrollBar_->isVisible()) {
        target = vertScrollBar_;
    } else if (!horzScrollBar_.isNull() && horzScrollBar_->isVisible()) {
        target = horzScrollBar_;
    }
    if (target != nullptr) {
        QCoreApplication::sendEvent(target, event);
    } else {
        QWidget::wheelEvent(event);
    }
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && loaded_) {
        LayOut();
    } else if (event->type() == QEvent::WindowStateChange && !borderIcons_.testFlag(biMaximize) &&
               windowState().testFlag(Qt::WindowMaximized)) {
        // Some window managers offer to maximise a sizeable window whatever
        // its hints say (openbox, and Qt's own title bar on Wayland); the
        // form then refuses, as one without the button cannot be maximised.
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); },
            Qt::QueuedConnection);
    }
}

void TForm::PlaceOnDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The native window exists from here on, unmapped, so that the window
    // manager can tell the frame it will get before anything is on screen.
    winId();
    const std::optional<QMargins> frame = FrameExtentsBeforeMapping(*this);
    const QMargins margins = frame.value_or(StandardFrame());
    const QRect desktop = screen->virtualGeometry();
    // The client area's position: Qt places a window that is not yet mapped
    // by its client area, and the window manager adds its frame around it.
    setGeometry(QRect(DesktopCenterClientPosition(desktop, size(), margins), size()));
    if (!frame && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Guessed: look where the frame is once the window manager has put
        // it around the window, and move it there if need be.
        placementCheck_ = new QTimer(this);
        placementCheck_->setInterval(PlacementCheckInterval);
        connect(placementCheck_, &QTimer::timeout, this, &TForm::CheckPlacement);
    }
}

void TForm::CheckPlacement() {
    const QRect frame = frameGeometry();
    const bool framed = frame != geometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (framed && screen != nullptr) {
        // Centred by the frame it really has.
        const QPoint off =
            DesktopCenterPosition(screen->virtualGeometry(), frame.size()) - frame.topLeft();
        if (off.manhattanLength() > 1) {
            setGeometry(geometry().translated(off));
        }
    }
    if (framed || ++placementChecks_ >= PlacementChecks) {
        placementCheck_->stop();
    }
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownBefore_ || event->spontaneous()) {
        return;
    }
    shownBefore_ = true;
    if (placementCheck_ != nullptr) {
        placementCheck_->start();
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

QPoint DesktopCenterClientPosition(const QRect& desktop, const QSize& client,
                                   const QMargins& frame) {
    return DesktopCenterPosition(desktop, client.grownBy(frame)) +
           QPoint(frame.left(), frame.top());
}

int ScaleLength(int value, int numerator, int denominator) {
    if (denominator == 0) {
        return value;
    }
    const long long product = static_cast<long long>(value) * numerator;
    const long long magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    return static_cast<int>((product < 0) != (denominator < 0) ? -magnitude : magnitude);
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
    // Qt leaves the cursor after the new text and scrolls the box to it, so
    // a line wider than the box would show its end: the first words visible
    // would then read as another amount.
    setCursorPosition(0);
}

bool TEdit::Fits(const QString& text) const {
    // Measured as QLineEdit lays its line out: the room between the style's
    // frame, the text margins and its own 2 px on either side, against the
    // line's natural width plus one.
    constexpr int LineEditHorizontalMargin = 2;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const int room = contents.width() - 2 * LineEditHorizontalMargin;
    const int used = qRound(QFontMetricsF(font()).horizontalAdvance(text)) + 1;
    return used <= room;
}

bool TEdit::event(QEvent* event) {
    // The whole text when it is wider than the box, decided when the tooltip
    // is asked for: it always follows the text, the size and the font of the
    // moment, and a write costs nothing for it. A tooltip set on purpose
    // wins.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString shown = displayText();
        if (shown.isEmpty() || Fits(shown)) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // A text that looks like markup is shown as it is, on one line.
        QString tip = text();
        if (Qt::mightBeRichText(tip)) {
            tip = QStringLiteral("<p style=\"white-space:pre\">") + tip.toHtmlEscaped() +
                  QStringLiteral("</p>");
        }
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QLineEdit::event(event);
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

void TLabel::setText(const QString& text) {
    QLabel::setText(text);
    AdjustBounds();
}

void TLabel::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (autoSize_) {
        // The size hint of a plain one-line label is its text's extent in
        // its font (with the label's margins, none here).
        resize(sizeHint());
    }
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        AdjustBounds();
    }
}
