"""The Python package nds, through its public names."""

import ast
import ctypes
import ctypes.util
import doctest
import inspect
import json
import os
import pathlib
import pickle
import pydoc
import sys
from decimal import Decimal

import pytest

import nds

with open(os.environ["NDS_SHARED_CASES"], encoding="utf-8") as cases_file:
    CASES = json.load(cases_file)["cases"]

MESSAGES = {
    "empty": "Введите число!",
    "bad_format": "Неверный формат входных данных!",
    "invalid_op": "Invalid floating point operation.",
    "overflow": "Floating point overflow.",
}


def options_of(case):
    return {key: case[key] for key in ("direction", "rate", "rounding", "style")}


def texts_of(result):
    return {key: [getattr(result, key).number, getattr(result, key).words]
            for key in ("gross", "net", "vat")}


def test_the_shared_table_is_loaded():
    assert len(CASES) >= 10


@pytest.mark.parametrize("case", CASES, ids=[case["name"] for case in CASES])
def test_shared_case_as_str_decimal_and_int(case):
    value = Decimal(case["input"])
    amounts = [case["input"], value]
    if value == value.to_integral_value():
        amounts.append(int(value))
    expected = {key: case[key] for key in ("gross", "net", "vat")}
    for amount in amounts:
        result = nds.calculate(amount, **options_of(case))
        assert texts_of(result) == expected, repr(amount)
        # The value in rubles and kopecks is the one in the figures, sign
        # included (-5,25 is -5 and -25).
        for key in expected:
            a = getattr(result, key)
            sign = "-" if a.rubles < 0 or a.kopecks < 0 else ""
            assert a.number == f"{sign}{abs(a.rubles)},{abs(a.kopecks):02d}"
            assert a.rubles * a.kopecks >= 0 and abs(a.kopecks) <= 99


def calculate_or_kind(amount, **options):
    try:
        return nds.calculate(amount, **options).gross.number
    except nds.AmountError as e:
        return e.kind


@pytest.mark.parametrize("rounding", ["calculator", "half-up"])
def test_a_decimal_is_read_by_its_exact_value(rounding):
    # As a double 0.00499999999999999999 is 0.005, which rounds up; the
    # calculator rounding reads every amount as a double, the text too.
    below_half = Decimal("0.00499999999999999999")
    assert calculate_or_kind(below_half, rounding=rounding) == calculate_or_kind(
        "0.00499999999999999999", rounding=rounding)
    if rounding == "half-up":
        assert calculate_or_kind(below_half, rounding=rounding) == "0,00"
        assert calculate_or_kind(Decimal("0.005"), rounding=rounding) == "0,01"
    for same in (Decimal("1.18E+3"), Decimal("11800E-1"), Decimal("1180.000")):
        assert calculate_or_kind(same, rounding=rounding) == "1180,00"
    # Exponents far beyond any positional text: a value below half a kopeck
    # is zero, a huge one fails as the digits of a huge number do.
    assert calculate_or_kind(Decimal("-1E-999999999"), rounding=rounding) == "0,00"
    assert calculate_or_kind(Decimal("1E+999999999"), rounding=rounding) == calculate_or_kind(
        "1" + "0" * 7000, rounding=rounding)
    for not_a_number in (Decimal("NaN"), Decimal("-Infinity"), Decimal("sNaN")):
        assert calculate_or_kind(not_a_number, rounding=rounding) == "bad_format"


@pytest.mark.parametrize("rounding", ["calculator", "half-up"])
def test_an_int_is_read_by_all_its_digits(rounding):
    # Each a different failure in the calculator rounding: past 2**63
    # rubles, past a double, past the extended format.
    for digits in (20, 400, 5000):
        huge = 7 * 10 ** (digits - 1)
        text = "7" + "0" * (digits - 1)
        assert calculate_or_kind(-huge, rounding=rounding) == calculate_or_kind(
            "-" + text, rounding=rounding)
    limit = sys.get_int_max_str_digits()
    sys.set_int_max_str_digits(640)
    try:
        # Python refuses str() of this int now; its digits still count.
        assert calculate_or_kind(10**700, rounding=rounding) == calculate_or_kind(
            "1" + "0" * 700, rounding=rounding)
    finally:
        sys.set_int_max_str_digits(limit)


@pytest.mark.parametrize("amount", [6.25, 1180.0, True, None, b"1180", ["1180"]],
                         ids=repr)
def test_other_amount_types_are_refused(amount):
    with pytest.raises(TypeError) as error:
        nds.calculate(amount)
    if isinstance(amount, float):
        assert "float" in str(error.value) and "Decimal" in str(error.value)


@pytest.mark.parametrize("amount,options,kind", [
    ("   ", {}, "empty"),
    ("", {"rounding": "half-up"}, "empty"),
    ("12,3,4", {}, "bad_format"),
    ("\ud800", {}, "bad_format"),
    ("9223372036854775808", {}, "invalid_op"),
    ("9223372036854775808", {"rounding": "half-up"}, "invalid_op"),
    # Entered below 2**63 rubles, but its gross is not.
    ("7900000000000000000", {"direction": "net"}, "invalid_op"),
    ("1e400", {}, "overflow"),
])
def test_amount_errors_carry_the_message_and_the_kind(amount, options, kind):
    with pytest.raises(nds.AmountError) as error:
        nds.calculate(amount, **options)
    assert isinstance(error.value, ValueError)
    assert str(error.value) == MESSAGES[kind]
    assert error.value.kind == kind
    copy = pickle.loads(pickle.dumps(error.value))
    assert (type(copy), str(copy), copy.kind) == (nds.AmountError, MESSAGES[kind], kind)


def test_the_gross_of_that_net_amount_is_in_range():
    assert nds.calculate("7900000000000000000").gross.number == "7900000000000000000,00"


@pytest.mark.parametrize("options,error,names", [
    ({"direction": "Gross"}, ValueError, ["direction: 'Gross' is not one of: gross, net"]),
    ({"direction": 1}, TypeError, ["direction"]),
    ({"rate": 101}, ValueError, ["rate: the rate must be a whole number from 0 to 100, not 101"]),
    ({"rate": -1}, ValueError, ["0 to 100"]),
    ({"rate": 2**70}, ValueError, ["0 to 100"]),
    ({"rate": True}, TypeError, ["rate"]),
    ({"rate": 18.0}, TypeError, ["rate"]),
    ({"rate": "18"}, TypeError, ["rate"]),
    ({"rounding": "Auto"}, ValueError,
     ["rounding: 'Auto' is not one of: auto, calculator, half-up (or None)"]),
    ({"rounding": "half_up"}, ValueError, ["auto, calculator, half-up"]),
    ({"rounding": ""}, ValueError, ["auto, calculator, half-up"]),
    ({"rounding": 0}, TypeError, ["rounding"]),
    ({"style": "Plain"}, ValueError, ["style: 'Plain' is not one of: plain, capital, contract"]),
    ({"separator": ""}, ValueError, ["separator"]),
    ({"separator": ",,"}, ValueError, ["separator"]),
    ({"separator": "5"}, ValueError, ["separator"]),
    ({"separator": "e"}, ValueError, ["separator"]),
    ({"separator": " "}, ValueError, ["separator"]),
    ({"separator": "€"}, ValueError, ["separator"]),
    ({"separator": 44}, TypeError, ["separator"]),
], ids=repr)
def test_bad_options_are_refused_before_the_amount(options, error, names):
    # The amount is bad too: the option is reported, and not as AmountError.
    with pytest.raises(error) as raised:
        nds.calculate("", **options)
    assert not isinstance(raised.value, nds.AmountError)
    for name in names:
        assert name in str(raised.value)


@pytest.mark.parametrize("amount,direction,rate,same_as", [
    # Amounts whose VAT differs between the two roundings at that rate.
    ("6.25", "net", 18, "calculator"),
    ("0.09", "gross", 20, "half-up"),
])
def test_auto_is_none_the_default_by_rate(amount, direction, rate, same_as):
    def vat(**rounding):
        return nds.calculate(amount, direction=direction, rate=rate, **rounding).vat.number
    other = {"calculator": "half-up", "half-up": "calculator"}[same_as]
    assert vat(rounding="auto") == vat() == vat(rounding=None) == vat(rounding=same_as)
    assert vat(rounding="auto") != vat(rounding=other)


def test_options_are_keywords_and_the_separator_is_used():
    with pytest.raises(TypeError):
        nds.calculate("1180", "net")
    result = nds.calculate("1 000,5", direction="net", rate=0, separator=".", style="contract")
    assert texts_of(result)["gross"] == ["1000.50", "1\xa0000.50 (Одна тысяча) рублей 50 копеек"]
    assert nds.calculate(amount="1180", rate=20).net.number == "983,33"


def test_results_print_compare_and_stay_as_calculated():
    result = nds.calculate("-5.25")
    assert repr(result.vat) == ("Amount(number='-0,80', words='минус ноль рублей 80 копеек', "
                                "rubles=0, kopecks=-80)")
    assert repr(result) == (f"Result(gross={result.gross!r}, net={result.net!r}, "
                            f"vat={result.vat!r})")
    assert result == nds.calculate("-5,25")
    assert result != nds.calculate("-5.26")
    assert result.net != result.gross
    with pytest.raises(AttributeError):
        result.gross = result.net
    with pytest.raises(AttributeError):
        result.gross.rubles = 0


@pytest.mark.parametrize("rubles,kopecks,options,words", [
    (1180, 0, {"style": "capital"}, "Одна тысяча сто восемьдесят рублей 00 копеек"),
    (1180, 5, {}, "одна тысяча сто восемьдесят рублей 05 копеек"),
    (21, 1, {}, "двадцать один рубль 01 копейка"),
    (-5, -25, {}, "минус пять рублей 25 копеек"),
    (0, -25, {}, "минус ноль рублей 25 копеек"),
    (1000, 0, {"style": "contract", "separator": "."}, "1\xa0000.00 (Одна тысяча) рублей 00 копеек"),
    (-2**63, -99, {}, nds.number_in_words(-2**63) + " рублей 99 копеек"),
])
def test_amount_in_words(rubles, kopecks, options, words):
    assert nds.amount_in_words(rubles, kopecks, **options) == words


@pytest.mark.parametrize("args,options,error", [
    ((5, -25), {}, ValueError),
    ((-5, 25), {}, ValueError),
    ((1, 100), {}, ValueError),
    ((0, -100), {}, ValueError),
    ((2**63, 0), {}, ValueError),
    ((True, 0), {}, TypeError),
    ((1.5, 0), {}, TypeError),
    ((1, 0), {"style": "upper"}, ValueError),
    ((1, 0), {"separator": "-"}, ValueError),
], ids=repr)
def test_amount_in_words_refuses(args, options, error):
    with pytest.raises(error):
        nds.amount_in_words(*args, **options)


@pytest.mark.parametrize("n,words", [
    (21000, "двадцать одна тысяча"),
    (0, "ноль"),
    (1, "один"),
    (-2, "минус два"),
    (2**63 - 1, "девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два "
                "триллиона тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона "
                "семьсот семьдесят пять тысяч восемьсот семь"),
])
def test_number_in_words(n, words):
    assert nds.number_in_words(n) == words


def test_number_in_words_refuses_what_is_not_an_int64():
    assert nds.number_in_words(-2**63).startswith("минус девять квинтиллионов")
    for n in (2**63, -2**63 - 1):
        with pytest.raises(ValueError):
            nds.number_in_words(n)
    for n in (True, 1.0, "1"):
        with pytest.raises(TypeError):
            nds.number_in_words(n)


def test_help_explains_every_name():
    text = pydoc.render_doc(nds, renderer=pydoc.plaintext)
    assert "calculate(amount, *, direction='gross', rate=18, rounding=None" in text
    for name in nds.__all__:
        obj = getattr(nds, name)
        assert obj.__module__ == "nds", name
        assert len(inspect.getdoc(obj) or "") > 40, name
        assert f"nds.{name}" in text or f"{name}(" in text, name
    # The examples of the package's own docstring give what they say.
    outcome = doctest.testmod(nds, raise_on_error=False, report=True)
    assert outcome.attempted >= 5 and outcome.failed == 0


def test_the_stub_matches_the_module():
    package = pathlib.Path(nds.__file__).parent
    assert (package / "py.typed").is_file()
    stub = ast.parse((package / "__init__.pyi").read_text(encoding="utf-8"))
    functions = {node.name: node for node in stub.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name: node for node in stub.body if isinstance(node, ast.ClassDef)}
    assert set(nds.__all__) == set(functions) | set(classes)
    for name, node in functions.items():
        runtime = inspect.signature(getattr(nds, name)).parameters
        args = node.args
        assert [a.arg for a in args.args] + [a.arg for a in args.kwonlyargs] == list(runtime)
        stub_defaults = [None] * (len(args.args) - len(args.defaults)) + args.defaults
        stub_defaults += args.kw_defaults
        for (parameter, default) in zip(runtime.values(), stub_defaults):
            expected = inspect.Parameter.empty if default is None else ast.literal_eval(default)
            assert parameter.default == expected, (name, parameter)
        kinds = [p.kind for p in runtime.values()]
        assert kinds.count(inspect.Parameter.KEYWORD_ONLY) == len(args.kwonlyargs), name
    for name, node in classes.items():
        members = {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
        members |= {n.target.id for n in node.body if isinstance(n, ast.AnnAssign)}
        members.discard("__init__")
        assert members, name
        instance = {"Amount": nds.calculate("1").gross, "Result": nds.calculate("1"),
                    "AmountError": nds.AmountError("m", "empty")}[name]
        for member in members:
            assert hasattr(instance, member), (name, member)


# --- The floating-point modes of the host ------------------------------------

# The x87 control word is the first 16 bits of glibc's fenv_t.
LIBM = ctypes.CDLL(ctypes.util.find_library("m"))
FE_UPWARD = 0x800


def x87_control_word():
    env = ctypes.create_string_buffer(64)
    assert LIBM.fegetenv(env) == 0
    return int.from_bytes(env.raw[:2], "little")


@pytest.fixture
def host_modes():
    saved = ctypes.create_string_buffer(64)
    assert LIBM.fegetenv(saved) == 0
    yield
    assert LIBM.fesetenv(saved) == 0


def lower_x87_precision():
    env = ctypes.create_string_buffer(64)
    assert LIBM.fegetenv(env) == 0
    word = (int.from_bytes(env.raw[:2], "little") & ~0x0300) | 0x0200  # 53-bit significand
    env.raw = word.to_bytes(2, "little") + env.raw[2:]
    assert LIBM.fesetenv(env) == 0
    assert x87_control_word() == word


def test_lowered_x87_precision_of_the_host_changes_no_kopeck(host_modes):
    lower_x87_precision()
    lowered = x87_control_word()
    # At 53-bit precision its gross comes out as 777752075539905,62.
    result = nds.calculate("659111928423648,78", direction="net", rounding="calculator")
    assert [result.gross.number, result.net.number, result.vat.number] == [
        "777752075539905,50", "659111928423648,75", "118640147116256,75"]
    assert x87_control_word() == lowered


def test_upward_rounding_of_the_host_changes_no_kopeck(host_modes):
    assert LIBM.fesetround(FE_UPWARD) == 0
    for case in CASES:
        assert texts_of(nds.calculate(case["input"], **options_of(case))) == {
            key: case[key] for key in ("gross", "net", "vat")}, case["name"]
    assert LIBM.fegetround() == FE_UPWARD
