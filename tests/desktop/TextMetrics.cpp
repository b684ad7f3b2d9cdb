// Prints, for each text, the width and height in pixels that the toolkit
// gives it in a font on the current display: "WIDTH HEIGHT TEXT" per line.
// The window tests hold the window's labels against these, measured by a
// second program under the same display and settings (font DPI, scaling).
// Usage: nds_text_metrics FAMILY POINTS TEXT...
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    bool isNumber = false;
    const int points = arguments.size() >= 4 ? arguments.at(2).toInt(&isNumber) : 0;
    if (!isNumber || points <= 0) {
        std::fputs("usage: nds_text_metrics FAMILY POINTS TEXT...\n", stderr);
        return 2;
    }
    const QFontMetrics metrics(QFont(arguments.at(1), points));
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        std::printf("%d %d %s\n", metrics.horizontalAdvance(arguments.at(i)), metrics.height(),
                    arguments.at(i).toUtf8().constData());
    }
    return EXIT_SUCCESS;
}
