#include "app/WindowIcon.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QString>

#include <utility>

#include "app/toolkit/Application.h"

QIcon CalculatorIcon() {
    QIcon icon;
    // QIcon::addFile decodes the image there and then (Qt 6 keeps pixmaps,
    // not file names), and the first image read loads Qt's image format
    // plugins to recognise it: this is where the time goes.
    for (const char* name : {":/icons/16.png", ":/icons/24.png", ":/icons/32.png", ":/icons/48.png",
                             ":/icons/64.png", ":/icons/256.png"}) {
        const QString file = QString::fromLatin1(name);
        if (QFile::exists(file)) {
            icon.addFile(file);
        }
    }
    return icon;
}

namespace {

// An event filter on the application that waits for the first paint event
// of any widget. The icon is loaded in a queued call, not in the filter: the
// paint event comes before the window's contents are flushed to the screen,
// and a load right there would hold that flush up by just the time the
// icon was meant not to cost.
class TFirstPaintIcon : public QObject {
public:
    explicit TFirstPaintIcon(std::function<QIcon()> load)
        : QObject(QCoreApplication::instance()), load_(std::move(load)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !loading_) {
            // Removing the filter from within it is allowed; every later
            // event then passes without this call.
            loading_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    CallHandler([this] { QApplication::setWindowIcon(load_()); });
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QIcon()> load_;
    bool loading_ = false;
};

}  // namespace

void SetWindowIconAfterFirstPaint(std::function<QIcon()> load) {
    // Owned by the application object, which deletes it at the end of the
    // run if no paint ever came.
    QCoreApplication::instance()->installEventFilter(new TFirstPaintIcon(std::move(load)));
}
