#pragma once

#include <optional>

#include "app/toolkit/Forms.h"
#include "nds/nds.h"

// The calculator window. Its controls, geometry, captions, tab order and the
// binding of each handler to its event are in Unit1.ui.
class TForm1 : public TForm {
    Q_OBJECT

public:
    // The controls, created from Unit1.ui.
    TEdit* Edit1 = nullptr;  // amount including VAT
    TButton* Button1 = nullptr;
    TEdit* Edit2 = nullptr;
    TEdit* Edit3 = nullptr;  // VAT
    TEdit* Edit4 = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit5 = nullptr;  // amount without VAT
    TEdit* Edit6 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* Button3 = nullptr;

    explicit TForm1(QWidget* parent = nullptr);

    // The VAT rate (whole percent, 0 to 100) and the rounding of the
    // calculations; 18 % and nds::Rounding::Auto unless set. The caption is
    // "НДС" at 18 % and names any other rate: "НДС 22 %". A rate outside
    // 0 ... 100 is std::invalid_argument.
    void SetCalculation(int rate, nds::Rounding rounding);
    int Rate() const { return calculation_.rate; }

    // The currency, grammatical case and kopecks of the three words lines;
    // rubles, the nominative and the kopecks as digits unless set.
    void SetWords(nds::Currency currency, nds::GrammaticalCase grammaticalCase,
                  nds::Fraction fraction);
    nds::Rounding Rounding() const { return calculation_.rounding; }

    // A calculation that Enter starts, run with the edit box as sender.
    using TCalculation = void (TForm1::*)(TObject* Sender);

    // Lets Backspace, Enter, ",", "." and the digits through and cancels any
    // other typed character with EAbort; for Enter it first runs calculation
    // with Sender.
    void KeyFilter(char32_t Key, TCalculation calculation, TObject* Sender);

    // Reads the amount in box and calculates the sale from it, taking it as
    // the amount with VAT or without, at the form's rate and rounding. When the text is no number
    // it shows "Введите число!" (the text is empty once normalised) or "Неверный формат входных
    // данных!" and returns nothing. When an amount, entered or derived, is of 2^63 rubles or more
    // it raises EInvalidOp, beyond the range of a double EOverflow; neither is caught here.
    std::optional<nds::Result> ReadAmount(TEdit* box, nds::Direction direction);

    // The handlers, bound to their events in Unit1.ui.

    // Key filter of Edit1; Enter calculates from the gross amount.
    void Check(TObject* Sender, char32_t Key);
    // The calculation from the gross amount in Edit1.
    void Button1Click(TObject* Sender);
    // Closes the window, which ends the application.
    void Button2Click(TObject* Sender);
    // The calculation from the net amount in Edit5.
    void Button3Click(TObject* Sender);
    // Key filter of Edit5; Enter calculates from the net amount.
    void Edit5KeyPress(TObject* Sender, char32_t Key);

private:
    // The rate and the rounding; the direction and the separator are set at
    // each calculation.
    nds::Options calculation_;
};

// The calculator window of the running application.
extern TForm1* Form1;
