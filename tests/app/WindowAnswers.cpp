// nds-calc's answers for the test of the option words across the front ends
// (tests/words_across_front_ends.py): reads the command line with nds-calc's
// own parse, so a refused option ends with its message and status before any
// window; otherwise opens the window on Qt's offscreen platform at the rate
// and rounding asked for, types the amount into the box with VAT (gross) or
// without (net), presses Enter there and prints the six boxes.
//
//   nds_calc_answers gross|net AMOUNT [NDS-CALC OPTIONS ...]
//
// Prints the amount with VAT, its words, the amount without VAT, its words,
// the VAT and its words, one to a line. A message box, which a good amount
// never asks for, fails the run instead of waiting for a click.

#include <QApplication>
#include <QtTest>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "app/toolkit/Application.h"
#include "app/toolkit/Dialogs.h"
#include "app/toolkit/FormatSettings.h"

int main(int argc, char** argv) {
    const std::string_view direction = argc >= 3 ? argv[1] : "";
    if (direction != "gross" && direction != "net") {
        std::cerr << "usage: nds_calc_answers gross|net AMOUNT [NDS-CALC OPTIONS ...]\n";
        return 64;
    }
    std::vector<const char*> windowArguments{"nds-calc"};
    for (int i = 3; i < argc; ++i) {
        windowArguments.push_back(argv[i]);
    }
    TWindowOptions options;
    if (const std::optional<int> status =
            ParseWindowCommandLine(static_cast<int>(windowArguments.size()), windowArguments.data(),
                                   std::cout, std::cerr, options)) {
        return *status;
    }

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    TApplication application(toolkitArgc, toolkitArgv);
    application.Initialize();
    // The window's separator is the locale's; pinned, so that the figures
    // read "1180,50" on every machine, as the other front ends write them.
    SetDecimalSeparator(',');
    SetMessageBoxHook([](const TMessageBoxRequest& request) {
        std::cerr << "nds_calc_answers: the window asked for a message box: " << request.Text
                  << '\n';
        std::exit(1);
    });
    application.SetTitle("Подсчет НДС");
    application.CreateForm(Form1);
    Form1->SetCalculation(options.Calculation.rate, options.Calculation.rounding);
    Form1->SetWords(options.Calculation.currency, options.Calculation.grammaticalCase,
                    options.Calculation.fraction);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1)) {
        std::cerr << "nds_calc_answers: the window did not show\n";
        return 1;
    }

    TEdit* input = direction == "gross" ? Form1->Edit1 : Form1->Edit5;
    QTest::keyClicks(input, QString::fromUtf8(argv[2]));
    QTest::keyClick(input, Qt::Key_Return);
    // Edit1 and Edit2 hold the amount with VAT, Edit3 and Edit4 the VAT,
    // Edit5 and Edit6 the amount without.
    for (TEdit* box :
         {Form1->Edit1, Form1->Edit2, Form1->Edit5, Form1->Edit6, Form1->Edit3, Form1->Edit4}) {
        std::cout << box->Text() << '\n';
    }
    std::cout.flush();
    return std::cout.fail() ? 1 : 0;
}
