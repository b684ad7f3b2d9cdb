#include "app/Unit1.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/gui/Dialogs.h"
#include "ui_Unit1.h"
#include "words/Words.h"

TForm1* Form1 = nullptr;

namespace {

constexpr char32_t KeyBackspace = 8;
constexpr char32_t KeyEnter = 13;

// The two texts an amount is shown with.
struct AmountTexts {
    std::string Number;
    std::string Words;
};

AmountTexts TextsOf(const MoneyAmount& amount) {
    return {FormatAmount(amount), AmountInWords(amount)};
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
    Ui::TForm1 ui;
    ui.setupUi(this);
    Edit1 = ui.Edit1;
    Button1 = ui.Button1;
    Edit2 = ui.Edit2;
    Edit3 = ui.Edit3;
    Edit4 = ui.Edit4;
    Button2 = ui.Button2;
    Label1 = ui.Label1;
    Label2 = ui.Label2;
    Edit5 = ui.Edit5;
    Edit6 = ui.Edit6;
    Label3 = ui.Label3;
    Button3 = ui.Button3;
}

void TForm1::KeyFilter(char32_t Key, TCalculation calculation, TObject* Sender) {
    const bool allowed = Key == KeyBackspace || Key == KeyEnter || Key == U',' || Key == U'.' ||
                         (Key >= U'0' && Key <= U'9');
    if (!allowed) {
        throw EAbort("Operation aborted");
    }
    if (Key == KeyEnter) {
        (this->*calculation)(Sender);
    }
}

std::optional<MoneyAmount> TForm1::ReadAmount(TEdit* box) {
    std::string normalised;
    double value = 0;
    try {
        value = ParseAmountText(box->Text(), normalised);
    } catch (const EConvertError&) {
        if (normalised.empty()) {
            ShowMessageDialog(TMessageKind::Information, "Введите число!");
        } else {
            ShowMessageDialog(TMessageKind::Error, "Неверный формат входных данных!");
        }
        return std::nullopt;
    }
    return SplitAmount(value);
}

void TForm1::Check(TObject* Sender, char32_t Key) {
    KeyFilter(Key, &TForm1::Button1Click, Sender);
}

void TForm1::Edit5KeyPress(TObject* Sender, char32_t Key) {
    KeyFilter(Key, &TForm1::Button3Click, Sender);
}

// Both calculations work out all six texts before they write the first box:
// an amount whose derived value is out of range raises on the way, and then
// every box keeps its old text.

void TForm1::Button1Click(TObject* /*Sender*/) {
    const std::optional<MoneyAmount> entered = ReadAmount(Edit1);
    if (!entered) {
        return;
    }
    const auto [vat, net] = CalculateFromGross(*entered);
    const AmountTexts grossTexts = TextsOf(*entered);
    const AmountTexts vatTexts = TextsOf(vat);
    const AmountTexts netTexts = TextsOf(net);

    Edit1->SetText(grossTexts.Number);
    Edit2->SetText(grossTexts.Words);
    Edit4->SetText(vatTexts.Words);
    Edit3->SetText(vatTexts.Number);
    Edit6->SetText(netTexts.Words);
    Edit5->SetText(netTexts.Number);
}

void TForm1::Button2Click(TObject* /*Sender*/) {
    Close();
}

void TForm1::Button3Click(TObject* /*Sender*/) {
    const std::optional<MoneyAmount> entered = ReadAmount(Edit5);
    if (!entered) {
        return;
    }
    const auto [gross, vat] = CalculateFromNet(*entered);
    const AmountTexts netTexts = TextsOf(*entered);
    const AmountTexts grossTexts = TextsOf(gross);
    const AmountTexts vatTexts = TextsOf(vat);

    Edit5->SetText(netTexts.Number);
    Edit6->SetText(netTexts.Words);
    Edit2->SetText(grossTexts.Words);
    Edit1->SetText(grossTexts.Number);
    Edit4->SetText(vatTexts.Words);
    Edit3->SetText(vatTexts.Number);
}
