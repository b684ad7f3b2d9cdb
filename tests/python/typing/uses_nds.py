"""A caller of nds as a strictly typed program writes it; mypy --strict finds
nothing to say about it."""

from decimal import Decimal

from nds import *


def vat_line(amount: str | int | Decimal) -> str:
    result: Result = calculate(amount, direction="net", rate=20, rounding="half-up",
                               style="contract", separator=".")
    vat: Amount = result.vat
    return f"{vat.number} {vat.words} ({vat.rubles} {vat.kopecks})"


def kind_of(text: str) -> str | None:
    try:
        calculate(text, rounding=None)
    except AmountError as error:
        return error.kind
    return None


lines = [vat_line("1000"), vat_line(1000), vat_line(Decimal("1000.5"))]
words: str = amount_in_words(1180, 0, style="capital") + number_in_words(21000)
same: bool = calculate("1").gross == calculate(1).gross and hash(calculate("1")) != 0
