from decimal import Decimal
from typing import Literal, final

__version__: str
__all__ = [
    "Amount",
    "AmountError",
    "Result",
    "amount_in_words",
    "calculate",
    "number_in_words",
]

_Kind = Literal["empty", "bad_format", "invalid_op", "overflow"]
_Direction = Literal["gross", "net"]
_Rounding = Literal["auto", "calculator", "half-up"]
_Style = Literal["plain", "capital", "contract"]
_Currency = Literal[
    "RUB", "RUR", "USD", "EUR", "CNY", "BYN", "KZT", "UAH", "GBP", "CHF", "TRY", "INR", "AMD", "AED"
]
_Case = Literal[
    "nominative",
    "genitive",
    "dative",
    "accusative",
    "instrumental",
    "prepositional",
    "именительный",
    "родительный",
    "дательный",
    "винительный",
    "творительный",
    "предложный",
]
_Fraction = Literal["digits", "words"]
_Gender = Literal["masculine", "feminine", "neuter"]

class AmountError(ValueError):
    kind: _Kind
    def __init__(self, message: str, kind: _Kind) -> None: ...

@final
class Amount:
    def __init__(self, number: str, words: str, rubles: int, kopecks: int) -> None: ...
    @property
    def number(self) -> str: ...
    @property
    def words(self) -> str: ...
    @property
    def rubles(self) -> int: ...
    @property
    def kopecks(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

@final
class Result:
    def __init__(self, gross: Amount, net: Amount, vat: Amount) -> None: ...
    @property
    def gross(self) -> Amount: ...
    @property
    def net(self) -> Amount: ...
    @property
    def vat(self) -> Amount: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def calculate(
    amount: str | int | Decimal,
    *,
    direction: _Direction = "gross",
    rate: int = 18,
    rounding: _Rounding | None = None,
    style: _Style = "plain",
    separator: str = ",",
    currency: _Currency = "RUB",
    case: _Case = "nominative",
    fraction: _Fraction = "digits",
) -> Result: ...
def amount_in_words(
    rubles: int,
    kopecks: int = 0,
    *,
    style: _Style = "plain",
    separator: str = ",",
    currency: _Currency = "RUB",
    case: _Case = "nominative",
    fraction: _Fraction = "digits",
) -> str: ...
def number_in_words(n: int, *, case: _Case = "nominative", gender: _Gender = "masculine") -> str: ...
