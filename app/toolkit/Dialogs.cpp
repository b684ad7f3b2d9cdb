#include "app/toolkit/Dialogs.h"
#include "app/toolkit/Text.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QString>

#include <algorithm>
#include <utility>

namespace {

TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}

// QMessageBox works out its size only while it is being shown, after QDialog
// has placed it over its parent; the centring therefore happens here, once
// the size is final and before the window is mapped.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
};

// Room for the title bar's icon and buttons beside the title; generous, so
// that the title shows whole under openbox, xfwm4 and the other common window
// managers.
constexpr int TitleBarButtonsWidth = 120;

// The width a box needs for its title to show whole: the title's width in a
// bold title-bar font of at least the application's size, and the buttons.
// The window manager's own font is unknown to the program.
int TitleWidth(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    font.setPointSizeF(std::max(font.pointSizeF(), QApplication::font().pointSizeF()));
    return QFontMetrics(font).horizontalAdvance(title) + TitleBarButtonsWidth;
}

// Makes the box at least width wide. QMessageBox gives itself a fixed size
// from its layout's minimum when it is shown, so the minimum goes into the
// layout, as an empty row across it.
void SetMinimumWidth(QMessageBox& box, int width) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        box.setMinimumWidth(width);
        return;
    }
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void ShowMessageBox(const TMessageBoxRequest& request) {
    if (Hook()) {
        Hook()(request);
        return;
    }
    const QMessageBox::Icon icon =
        request.Kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information;
    // Owned by the active window so that the window manager keeps it above;
    // application-modal all the same.
    CentredMessageBox box(icon, FromUtf8(request.Title), FromUtf8(request.Text),
                          QMessageBox::NoButton, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // A message may quote user input, which must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    // A button of our own: the standard one takes its caption from the
    // desktop's platform theme, which may translate it.
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    SetMinimumWidth(box, TitleWidth(box.windowTitle()));
    box.exec();
}

void ShowMessageDialog(TMessageKind kind, std::string_view text) {
    ShowMessageBox(
        {kind, kind == TMessageKind::Error ? "Error" : "Information", std::string(text)});
}
