#include "platform/gui/Dialogs.h"
#include "platform/gui/Text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>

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
    box.exec();
}

void ShowMessageDialog(TMessageKind kind, std::string_view text) {
    ShowMessageBox(
        {kind, kind == TMessageKind::Error ? "Error" : "Information", std::string(text)});
}
