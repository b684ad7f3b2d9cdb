#include "app/Unit1.h"

#include <stdexcept>
#include <string>

#include "app/toolkit/Dialogs.h"
#include "app/toolkit/Exceptions.h"
#include "app/toolkit/FormatSettings.h"
#include "nds/nds.h"
#include "ui_Unit1.h"

TForm1* Form1 = nullptr;

namespace {

constexpr char32_t KeyBackspace = 8;
constexpr char32_t KeyEnter = 13;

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

void TForm1::SetCalculation(int rate, nds::Rounding rounding) {
    if (!nds::IsValidRate(rate)) {
        throw std::invalid_argument(std::string(nds::RateRule()) + ", not " + std::to_string(rate));
    }
    calculation_.rate = rate;
    calculation_.rounding = rounding;
    // A no-break space keeps the rate and its sign together.
    SetCaption(rate == nds::StandardVatRate ? std::string("НДС")
                                            : "НДС " + std::to_string(rate) + "\u00A0%");
}

void TForm1::SetWords(nds::Currency currency, nds::GrammaticalCase grammaticalCase,
                      nds::Fraction fraction) {
    calculation_.currency = currency;
    calculation_.grammaticalCase = grammaticalCase;
    calculation_.fraction = fraction;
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

std::optional<nds::Result> TForm1::ReadAmount(TEdit* box, nds::Direction direction) {
    nds::Options options = calculation_;
    options.direction = direction;
    // The process-wide separator, read at each use: the library keeps none.
    options.decimalSeparator = DecimalSeparator();
    nds::Result result = nds::Calculate(box->Text(), options);
    switch (result.error) {
        case nds::Error::None:
            return result;
        case nds::Error::Empty:
            ShowMessageDialog(TMessageKind::Information, result.message);
            return std::nullopt;
        case nds::Error::BadFormat:
            ShowMessageDialog(TMessageKind::Error, result.message);
            return std::nullopt;
        case nds::Error::InvalidOp:
            // Not handled here: the default error box shows it.
            throw EInvalidOp();
        case nds::Error::Overflow:
            throw EOverflow();
    }
    return std::nullopt;
}

void TForm1::Check(TObject* Sender, char32_t Key) {
    KeyFilter(Key, &TForm1::Button1Click, Sender);
}

void TForm1::Edit5KeyPress(TObject* Sender, char32_t Key) {
    KeyFilter(Key, &TForm1::Button3Click, Sender);
}

// The calculation has all six texts before the first box is written: an
// amount whose derived value is out of range fails it as a whole, and then
// every box keeps its old text.

void TForm1::Button1Click(TObject* /*Sender*/) {
    const std::optional<nds::Result> result = ReadAmount(Edit1, nds::Direction::FromGross);
    if (!result) {
        return;
    }
    Edit1->SetText(result->gross.number);
    Edit2->SetText(result->gross.words);
    Edit4->SetText(result->vat.words);
    Edit3->SetText(result->vat.number);
    Edit6->SetText(result->net.words);
    Edit5->SetText(result->net.number);
}

void TForm1::Button2Click(TObject* /*Sender*/) {
    Close();
}

void TForm1::Button3Click(TObject* /*Sender*/) {
    const std::optional<nds::Result> result = ReadAmount(Edit5, nds::Direction::FromNet);
    if (!result) {
        return;
    }
    Edit5->SetText(result->net.number);
    Edit6->SetText(result->net.words);
    Edit2->SetText(result->gross.words);
    Edit1->SetText(result->gross.number);
    Edit4->SetText(result->vat.words);
    Edit3->SetText(result->vat.number);
}
