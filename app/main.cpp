#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>

#include <iostream>
#include <optional>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "app/toolkit/Application.h"
#include "app/toolkit/FormatSettings.h"
#include "nds/nds.h"

namespace {

// The images of the main icon, compiled into the executable as resources.
// An image that is not there is skipped, which leaves the icon empty rather
// than broken.
QIcon MainIcon() {
    QIcon icon;
    for (const char* name : {":/icons/16.png", ":/icons/24.png", ":/icons/32.png", ":/icons/48.png",
                             ":/icons/64.png", ":/icons/256.png"}) {
        const QString file = QString::fromLatin1(name);
        if (QFile::exists(file)) {
            icon.addFile(file);
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before the toolkit: --help, --version and a bad option need no display,
    // and a bad option opens no window.
    TWindowOptions options;
    if (const std::optional<int> status =
            ParseWindowCommandLine(argc, argv, std::cout, std::cerr, options)) {
        return *status;
    }

    TApplication application(argc, argv);
    Application->Initialize();
    // Read from the environment's locale, not from the process locale that the
    // toolkit has just set, so the order does not matter; done once, here.
    InitDecimalSeparator();
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.nds.Calculator"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NDS_VERSION));
    QGuiApplication::setWindowIcon(MainIcon());

    Application->SetTitle("Подсчет НДС");
    Application->CreateForm(Form1);
    Form1->SetCalculation(options.Rate, options.Rounding);
    return Application->Run();
}
