// Speed of one calculation in the real window: the handler reads its box,
// calculates, and writes the six boxes, on Qt's offscreen platform.
//
// Run by hand (not part of the test suite), from a Release build:
//   window_bench [--benchmark_repetitions=5 ...]
//   window_bench --words-fit   which words lines fit their box whole, in the
//                              form's font and in fontconfig's "Sans Serif"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/toolkit/Application.h"
#include "app/toolkit/Dialogs.h"
#include "app/toolkit/FormatSettings.h"
#include "bench/BenchSupport.h"

namespace {

// The typing before a handler is not timed: the clock runs around the
// handler alone (a paused benchmark timer would cost more than a box write).
using Clock = std::chrono::steady_clock;

// Every benchmark starts from the same shown window with empty boxes. Shown,
// as in use: a hidden box skips the repaint bookkeeping of each write.
TForm1& ShownForm() {
    SetDecimalSeparator(',');
    Form1->show();
    QElapsedTimer waited;
    waited.start();
    while (!(Form1->windowHandle() != nullptr && Form1->windowHandle()->isExposed()) &&
           waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    for (TEdit* box :
         {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit5, Form1->Edit6}) {
        box->clear();
    }
    QCoreApplication::processEvents();
    return *Form1;
}

// Skips the benchmark when the calculation did not write what it should, so
// that a broken window is never timed as a fast one.
bool Check(benchmark::State& state, const TEdit* box, const char* expected) {
    if (box->Text() != expected) {
        const std::string message =
            "expected \"" + std::string(expected) + "\", the box has \"" + box->Text() + "\"";
        state.SkipWithError(message.c_str());
        return false;
    }
    return true;
}

// Two amounts taken in turn, so that every calculation changes all six boxes:
// a box handed the text it already shows skips its text layout, which would
// time a repeated amount at a fraction of a real calculation.
struct Turn {
    const char* Typed;
    const char* Expected;  // in the box checked once before the loop
};

// The user's typing is the one box write before the handler and is not
// timed; the handler then reads its box and writes all six.
void BM_WindowFromGross(benchmark::State& state) {
    TForm1& form = ShownForm();
    const Turn turns[2] = {{"1180", "одна тысяча рублей 00 копеек"},
                           {"2360", "две тысячи рублей 00 копеек"}};
    for (const Turn& turn : turns) {
        form.Edit1->SetText(turn.Typed);
        form.Button1Click(form.Button1);
        if (!Check(state, form.Edit6, turn.Expected)) {
            return;
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        form.Edit1->SetText(turns[i].Typed);
        const auto start = Clock::now();
        form.Button1Click(form.Button1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        i ^= 1;
    }
}
BENCHMARK(BM_WindowFromGross)->UseManualTime();

void BM_WindowFromNet(benchmark::State& state) {
    TForm1& form = ShownForm();
    const Turn turns[2] = {{"1000", "одна тысяча сто восемьдесят рублей 00 копеек"},
                           {"2000", "две тысячи триста шестьдесят рублей 00 копеек"}};
    for (const Turn& turn : turns) {
        form.Edit5->SetText(turn.Typed);
        form.Button3Click(form.Button3);
        if (!Check(state, form.Edit2, turn.Expected)) {
            return;
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        form.Edit5->SetText(turns[i].Typed);
        const auto start = Clock::now();
        form.Button3Click(form.Button3);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        i ^= 1;
    }
}
BENCHMARK(BM_WindowFromNet)->UseManualTime();

// The same over the spread of amounts, whose words lines are up to a box long.
void BM_WindowFromGrossSpread(benchmark::State& state) {
    TForm1& form = ShownForm();
    const Amounts& amounts = TheAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        form.Edit1->SetText(amounts.Texts[i]);
        const auto start = Clock::now();
        form.Button1Click(form.Button1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_WindowFromGrossSpread)->UseManualTime();

// The floor of a calculation in the window: the six box writes of
// BM_WindowFromGross with their texts ready, and no calculation at all (the
// typing before them is not timed, as there).
void BM_WindowBoxWritesOnly(benchmark::State& state) {
    TForm1& form = ShownForm();
    std::string texts[2][7];
    for (std::size_t turn = 0; turn < 2; ++turn) {
        form.Edit1->SetText(turn == 0 ? "1180" : "2360");
        texts[turn][0] = form.Edit1->Text();
        form.Button1Click(form.Button1);
        TEdit* boxes[6] = {form.Edit1, form.Edit2, form.Edit4, form.Edit3, form.Edit6, form.Edit5};
        for (std::size_t box = 0; box < 6; ++box) {
            texts[turn][box + 1] = boxes[box]->Text();
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string* t = texts[i];
        form.Edit1->SetText(t[0]);
        const auto start = Clock::now();
        form.Edit1->SetText(t[1]);
        form.Edit2->SetText(t[2]);
        form.Edit4->SetText(t[3]);
        form.Edit3->SetText(t[4]);
        form.Edit6->SetText(t[5]);
        form.Edit5->SetText(t[6]);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        i ^= 1;
    }
}
BENCHMARK(BM_WindowBoxWritesOnly)->UseManualTime();

// Qt's own part of those writes: the same six texts, converted beforehand,
// handed to QLineEdit::setText, which lays each text out. What SetText adds
// is the conversion from UTF-8 and the move of the cursor to the text's
// start.
void BM_WindowQtSetTextOnly(benchmark::State& state) {
    TForm1& form = ShownForm();
    QString texts[2][7];
    TEdit* boxes[6] = {form.Edit1, form.Edit2, form.Edit4, form.Edit3, form.Edit6, form.Edit5};
    for (std::size_t turn = 0; turn < 2; ++turn) {
        form.Edit1->SetText(turn == 0 ? "1180" : "2360");
        texts[turn][0] = form.Edit1->text();
        form.Button1Click(form.Button1);
        for (std::size_t box = 0; box < 6; ++box) {
            texts[turn][box + 1] = boxes[box]->text();
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const QString* t = texts[i];
        form.Edit1->setText(t[0]);
        const auto start = Clock::now();
        for (std::size_t box = 0; box < 6; ++box) {
            static_cast<QLineEdit*>(boxes[box])->setText(t[box + 1]);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        i ^= 1;
    }
}
BENCHMARK(BM_WindowQtSetTextOnly)->UseManualTime();

// The same amount again: only Edit1 changes ("1180" to "1180,00"), the other
// boxes keep their text and skip their layout.
void BM_WindowSameAmountAgain(benchmark::State& state) {
    TForm1& form = ShownForm();
    for (auto _ : state) {
        form.Edit1->SetText("1180");
        form.Button1Click(form.Button1);
    }
}
BENCHMARK(BM_WindowSameAmountAgain);

// The calculation and the repaint of the boxes it changed, which the event
// loop does after the handler returns. Not part of the handler's goal: on the
// offscreen platform it measures Qt's raster painting.
void BM_WindowFromGrossAndPaint(benchmark::State& state) {
    TForm1& form = ShownForm();
    const char* typed[2] = {"1180", "2360"};
    std::size_t i = 0;
    for (auto _ : state) {
        form.Edit1->SetText(typed[i]);
        form.Button1Click(form.Button1);
        QCoreApplication::processEvents();
        i ^= 1;
    }
}
BENCHMARK(BM_WindowFromGrossAndPaint);

// Hostile input: 10 MB of digits pasted over Edit1 (Ctrl+A, Ctrl+V), then
// OK. The paste and the answer to OK are timed apart: the paste is the
// toolkit's work (it keeps an undo record per character and lays the whole
// text out), the answer is the calculator's. The answer is the error dialog,
// which a hook records instead of opening.
void PasteDigits(TForm1& form, const QString& digits) {
    form.Edit1->clear();
    QGuiApplication::clipboard()->setText(digits);
    QTest::keyClick(form.Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.Edit1, Qt::Key_V, Qt::ControlModifier);
}

const QString& TenMegabytesOfDigits() {
    static const QString digits(10 << 20, QLatin1Char('7'));
    return digits;
}

void BM_WindowPasteTenMegabytes(benchmark::State& state) {
    TForm1& form = ShownForm();
    for (auto _ : state) {
        const auto start = Clock::now();
        PasteDigits(form, TenMegabytesOfDigits());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (form.Edit1->text().size() != TenMegabytesOfDigits().size()) {
        state.SkipWithError("the paste did not arrive");
    }
    form.Edit1->clear();
}
BENCHMARK(BM_WindowPasteTenMegabytes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowOkOnTenMegabytes(benchmark::State& state) {
    TForm1& form = ShownForm();
    std::string answer;
    const TMessageBoxHook previous =
        SetMessageBoxHook([&answer](const TMessageBoxRequest& request) { answer = request.Text; });
    PasteDigits(form, TenMegabytesOfDigits());
    for (auto _ : state) {
        answer.clear();
        const auto start = Clock::now();
        form.Button1Click(form.Button1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (answer != "Неверный формат входных данных!") {
            state.SkipWithError("OK gave another answer");
            break;
        }
    }
    SetMessageBoxHook(previous);
    form.Edit1->clear();
}
BENCHMARK(BM_WindowOkOnTenMegabytes)->UseManualTime()->Unit(benchmark::kMillisecond);

void Summary(std::FILE* out, const RecordingReporter& times) {
    for (const char* name :
         {"BM_WindowFromGross", "BM_WindowFromNet", "BM_WindowFromGrossSpread"}) {
        const double ns = times.Nanoseconds(name);
        if (ns > 0) {
            const std::string what = std::string(name + 3) + ", handler and its six box writes";
            PrintGoal(out, what.c_str(), ns / 1000, "us", "< 20 us", ns < 20000);
        }
    }
    // What is left to the calculator's own code once the toolkit's box
    // writes are taken out.
    const double ok = times.Nanoseconds("BM_WindowOkOnTenMegabytes");
    if (ok > 0) {
        PrintGoal(out, "OK on 10 MB of digits, to the error answer", ok / 1e6, "ms", "< 100 ms",
                  ok < 1e8);
    }
    const double paste = times.Nanoseconds("BM_WindowPasteTenMegabytes");
    if (paste > 0) {
        std::fprintf(out, "  %-44s %8.0f ms (the toolkit's own work)\n",
                     "pasting the 10 MB beforehand", paste / 1e6);
    }
    const double whole = times.Nanoseconds("BM_WindowFromGross");
    const double writes = times.Nanoseconds("BM_WindowBoxWritesOnly");
    if (whole > 0 && writes > 0) {
        std::fprintf(out, "  %-44s %8.0f %%\n", "box writes' share of WindowFromGross",
                     100 * writes / whole);
    }
    const double qt = times.Nanoseconds("BM_WindowQtSetTextOnly");
    if (whole > 0 && qt > 0) {
        std::fprintf(out, "  %-44s %8.0f %%\n", "Qt's setText's share of WindowFromGross",
                     100 * qt / whole);
    }
}

// Which words lines of 1 ... 10^6 rubles fit the words box whole, with any
// kopecks: the kopeck word's three forms are all tried. Measured with the
// box itself (TEdit::Fits), in the form's font and in the one the form had
// before, fontconfig's "Sans Serif".
void WordsFit(TForm1& form) {
    constexpr std::int64_t Largest = 1'000'000;
    TEdit& box = *form.Edit2;
    const QFont formFont = box.font();
    for (const QString& family : {formFont.family(), QStringLiteral("Sans Serif")}) {
        QFont font = formFont;
        font.setFamily(family);
        box.setFont(font);
        std::int64_t fitting = 0;
        std::int64_t allFitUpTo = 0;
        bool allSoFar = true;
        double widest = 0;
        for (std::int64_t rubles = 1; rubles <= Largest; ++rubles) {
            bool fits = true;
            for (const std::int64_t kopecks : {0, 1, 2}) {  // копеек, копейка, копейки
                const QString line = QString::fromStdString(nds::AmountInWords({rubles, kopecks}));
                fits = fits && box.Fits(line);
            }
            fitting += fits ? 1 : 0;
            allSoFar = allSoFar && fits;
            allFitUpTo = allSoFar ? rubles : allFitUpTo;
        }
        for (const nds::MoneyAmount amount :
             {nds::MoneyAmount{99999, 99}, nds::MoneyAmount{84745, 75},
              nds::MoneyAmount{1234567, 89}}) {
            const QString line = QString::fromStdString(nds::AmountInWords(amount));
            widest = QFontMetricsF(box.font()).horizontalAdvance(line);
            std::printf("  %-16s %s,%02lld: %.0f px, %s\n", qPrintable(QFontInfo(font).family()),
                        std::to_string(amount.Rubles).c_str(),
                        static_cast<long long>(amount.Kopecks), widest,
                        box.Fits(line) ? "fits" : "does not fit");
        }
        std::printf(
            "%-18s every amount fits up to %lld rubles; of 1 ... %lld rubles, %.1f %% fit "
            "(%lld)\n",
            qPrintable(QFontInfo(font).family()), static_cast<long long>(allFitUpTo),
            static_cast<long long>(Largest), 100.0 * double(fitting) / double(Largest),
            static_cast<long long>(fitting));
    }
    box.setFont(formFont);
}

}  // namespace

int main(int argc, char** argv) {
    // No display needed; a caller's choice of platform wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool wordsFit = argc == 2 && std::strcmp(argv[1], "--words-fit") == 0;
    if (wordsFit) {
        argc = 1;
    }
    if (!InitBenchmarks(argc, argv)) {
        return 1;
    }
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle("Подсчет НДС");
    Application->CreateForm(Form1);
    if (wordsFit) {
        WordsFit(ShownForm());
        return 0;
    }
    RunBenchmarks(Summary);
    return 0;
}
