"""Russian VAT (НДС): the gross amount, the net amount and the VAT of a sale,
each in figures and in Russian words.

    >>> import nds
    >>> r = nds.calculate("1180")
    >>> r.net.number, r.vat.number
    ('1000,00', '180,00')
    >>> r.vat.words
    'сто восемьдесят рублей 00 копеек'
    >>> nds.calculate("1000", direction="net", rate=20, style="capital").gross.words
    'Одна тысяча двести рублей 00 копеек'
    >>> nds.amount_in_words(1180, 0, style="contract")
    '1\\xa0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек'
    >>> nds.number_in_words(21000)
    'двадцать одна тысяча'

An amount that is no amount raises AmountError, a ValueError, with the
calculator's message and a kind:

    >>> try:
    ...     nds.calculate("12,3,4")
    ... except nds.AmountError as e:
    ...     print(e, e.kind)
    Неверный формат входных данных! bad_format

Amounts are given as str, int or decimal.Decimal, never as float, which has
already lost its kopecks: Decimal("2.675") is two rubles 67.5 kopecks, while
the float 2.675 is 2.67499999999999982236431605997495353221893310546875.
At any rate but 18 % amounts round half up by default, exactly:

    >>> from decimal import Decimal
    >>> nds.calculate(Decimal("2.675"), rate=20).gross.number
    '2,68'
"""

from nds._nds import (
    Amount,
    AmountError,
    Result,
    __version__,
    amount_in_words,
    calculate,
    number_in_words,
)

__all__ = [
    "Amount",
    "AmountError",
    "Result",
    "amount_in_words",
    "calculate",
    "number_in_words",
]
