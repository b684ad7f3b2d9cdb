// A bare Qt window with the calculator window's controls: three labels, six
// edit boxes and three buttons with the same texts, fonts and geometry, and
// no logic. What it costs to start and to keep is the floor that the real
// window is measured against.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

namespace {

struct Control {
    enum Kind { Label, Edit, Button } kind;
    QRect geometry;
    const char* text;  // UTF-8
};

constexpr Control Controls[] = {
    {Control::Label, {24, 8, 83, 16}, "Сумма с НДС"},
    {Control::Label, {24, 240, 97, 16}, "НДС составляет"},
    {Control::Label, {24, 120, 96, 16}, "Сумма без НДС"},
    {Control::Edit, {24, 32, 121, 21}, ""},
    {Control::Button, {168, 32, 75, 25}, "OK"},
    {Control::Edit, {24, 72, 377, 21}, ""},
    {Control::Edit, {24, 272, 121, 21}, ""},
    {Control::Edit, {24, 312, 377, 21}, ""},
    {Control::Button, {168, 344, 75, 25}, "Close"},
    {Control::Edit, {24, 152, 121, 21}, ""},
    {Control::Edit, {24, 200, 377, 21}, ""},
    {Control::Button, {168, 152, 75, 25}, "OK"},
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("НДС floor"));
    window.setGeometry(338, 216, 424, 376);
    window.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    const QFont labelFont(QStringLiteral("Arial"), 10);
    for (const Control& control : Controls) {
        QWidget* widget = nullptr;
        const QString text = QString::fromUtf8(control.text);
        switch (control.kind) {
            case Control::Label: {
                auto* label = new QLabel(text, &window);
                label->setFont(labelFont);
                widget = label;
                break;
            }
            case Control::Edit:
                widget = new QLineEdit(&window);
                break;
            case Control::Button:
                widget = new QPushButton(text, &window);
                break;
        }
        widget->setGeometry(control.geometry);
    }
    window.show();
    return QApplication::exec();
}
