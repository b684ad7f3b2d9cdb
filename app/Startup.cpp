#include "app/Startup.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/Unit1.h"
#include "app/WindowIcon.h"
#include "app/toolkit/Application.h"
#include "app/toolkit/FormatSettings.h"
#include "nds/nds.h"

void PrepareCalculatorWindow(const TWindowOptions& options) {
    // Read from the environment's locale, not from the process locale that the
    // toolkit has just set, so the order does not matter; done once, here.
    InitDecimalSeparator();
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.nds.Calculator"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NDS_VERSION));
    // Decoding the icon's six images was a good part of the start-up, so it
    // waits until the window is on the screen; the window manager shows the
    // icon as soon as it is set.
    SetWindowIconAfterFirstPaint(CalculatorIcon);

    Application->SetTitle("Подсчет НДС");
    Application->CreateForm(Form1);
    Form1->SetCalculation(options.Calculation.rate, options.Calculation.rounding);
    Form1->SetWords(options.Calculation.currency, options.Calculation.grammaticalCase,
                    options.Calculation.fraction);
}
