"""The Python package nds, through its public names."""

import ast
import copy
import ctypes
import ctypes.util
import doctest
import inspect
import json
import multiprocessing
import os
import pathlib
import pickle
import pydoc
import subprocess
import sys
import textwrap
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
    # A grouped input has its plain decimal beside it for Decimal and int.
    value = Decimal(case.get("plain_input", case["input"]))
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


def outcome(amount, **options):
    """Everything a call gives: the six texts and the values, or the error."""
    try:
        result = nds.calculate(amount, **options)
    except nds.AmountError as e:
        return (e.kind, str(e))
    return repr(result)


# Decimals whose texts the two readings treat differently (exponents, zeros
# and values beyond both ranges, below half a kopeck or just at it), and the
# values that are no numbers at all.
DECIMAL_TEXTS = [
    "1180", "1.18E+3", "11800E-1", "1180.000", "-5.255", "0.00499999999999999999", "0.005",
    "-0", "0E-10", "-0E+400", "1E-5000", "-1E-999999999", "1e-4951", "1E+5000", "1E+999999999",
    "1E+400", "1e4932", "1.2e4932", "9223372036854775807.99", "9223372036854775808",
    "NaN", "-Infinity", "sNaN",
]


@pytest.mark.parametrize("rounding", ["calculator", "half-up"])
def test_a_decimal_answers_as_its_exact_text(rounding):
    for text in DECIMAL_TEXTS:
        value = Decimal(text)
        assert outcome(value, rounding=rounding) == outcome(str(value), rounding=rounding), text
    # The text of the Decimal is its exact value, not a double's: below half
    # a kopeck stays below it in the exact rounding.
    assert calculate_or_kind(Decimal("0.00499999999999999999"), rounding="half-up") == "0,00"
    assert calculate_or_kind(Decimal("0.005"), rounding="half-up") == "0,01"


def exact_text(n):
    # Through Decimal: str() of an int this long may be over the interpreter's limit.
    return str(Decimal(n))


# Past 2**63 rubles, past a double with its two roundings (to the extended
# format first), past the extended range (halfway from its largest value,
# (2**64 - 1) << 16320, to the next power of two), and on either side of the
# length from which an int is not written out.
EXTENDED_LIMIT = (2**65 - 1) << 16319
HUGE_INTS = [
    2**63 - 1, 2**63, 2**63 * 100, 10**300, 2**1024 - 2**970 - 2**958, 2**1024 - 2**970,
    2**1100 - 1, 2**1100, 2**1101, 10**4000, 2**16383, 10**4932, EXTENDED_LIMIT - 1,
    EXTENDED_LIMIT, 2**16384 - 1, 2**16384, 10**5000,
]


@pytest.mark.parametrize("rounding", ["calculator", "half-up"])
def test_an_int_answers_as_its_digits_would(rounding):
    kinds = set()
    for n in HUGE_INTS:
        for value in (n, -n):
            expected = outcome(exact_text(value), rounding=rounding)
            assert outcome(value, rounding=rounding) == expected, value
            kinds.add(expected[0])
    # The table reaches each way to fail.
    assert {"invalid_op", "bad_format"} <= kinds
    limit = sys.get_int_max_str_digits()
    sys.set_int_max_str_digits(640)
    try:
        # Python refuses str() of this int now; its digits still count.
        assert calculate_or_kind(10**700, rounding=rounding) == calculate_or_kind(
            "1" + "0" * 700, rounding=rounding)
    finally:
        sys.set_int_max_str_digits(limit)


def test_a_huge_int_is_refused_without_writing_its_digits():
    # Writing the three million digits of 2**10**7 in decimal would take
    # minutes, quadratic in the length. The child gets a CPU limit ten
    # thousand times what the answer takes: SIGXCPU ends it if the int was
    # written out, where without it the suite would hang.
    child = textwrap.dedent("""
        import resource, nds
        resource.setrlimit(resource.RLIMIT_CPU, (10, 10))
        for n in (1 << 10**7, -(1 << 10**7), (1 << 10**7) - 1):
            for rounding in ("calculator", "half-up"):
                try:
                    nds.calculate(n, rounding=rounding)
                except nds.AmountError as e:
                    print(e.kind)
    """)
    run = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True)
    assert run.returncode == 0, (run.returncode, run.stderr)
    # As the text "1" and three million zeros would.
    assert run.stdout.split() == ["bad_format"] * 6


@pytest.mark.parametrize("amount", [6.25, 1180.0, True, None, b"1180", ["1180"]],
                         ids=repr)
def test_other_amount_types_are_refused(amount):
    with pytest.raises(TypeError) as error:
        nds.calculate(amount)
    if isinstance(amount, float):
        assert "float" in str(error.value) and "Decimal" in str(error.value)


def test_numpy_bools_are_refused_where_an_int_is_taken():
    numpy = pytest.importorskip("numpy")
    # NumPy's own ints are taken, as any int with __index__ is.
    assert nds.calculate(numpy.int64(1180)).vat.number == "180,00"
    assert nds.calculate("1180", rate=numpy.int16(20)).vat.number == "196,67"
    for value in (numpy.bool_(True), numpy.bool_(False), numpy.array([True])[0]):
        calls = [lambda: nds.calculate(value), lambda: nds.calculate("1180", rate=value),
                 lambda: nds.amount_in_words(value), lambda: nds.number_in_words(value)]
        for call in calls:
            with pytest.raises(TypeError, match="bool"):
                call()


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
    ({"direction": "Gros"}, ValueError, ["direction: 'Gros' is not one of: gross, net"]),
    ({"direction": 1}, TypeError, ["direction"]),
    ({"rate": 101}, ValueError, ["rate: the rate must be a whole number from 0 to 100, not 101"]),
    ({"rate": -1}, ValueError, ["0 to 100"]),
    ({"rate": 2**70}, ValueError, ["0 to 100"]),
    ({"rate": True}, TypeError, ["rate"]),
    ({"rate": 18.0}, TypeError, ["rate"]),
    ({"rate": "18"}, TypeError, ["rate"]),
    ({"rounding": "Automatic"}, ValueError,
     ["rounding: 'Automatic' is not one of: auto, calculator, half-up (or None)"]),
    ({"rounding": "half_up"}, ValueError, ["auto, calculator, half-up"]),
    ({"rounding": ""}, ValueError, ["auto, calculator, half-up"]),
    ({"rounding": 0}, TypeError, ["rounding"]),
    ({"style": "Plane"}, ValueError, ["style: 'Plane' is not one of: plain, capital, contract"]),
    ({"separator": ""}, ValueError, ["separator"]),
    ({"separator": ",,"}, ValueError, ["separator"]),
    ({"separator": "5"}, ValueError, ["separator"]),
    ({"separator": "e"}, ValueError, ["separator"]),
    ({"separator": " "}, ValueError, ["separator: the decimal separator must be one printable "
                                      "ASCII character other than a digit, a space"]),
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


def test_results_copy_pickle_and_stay_equal():
    result = nds.calculate("1 000,5", direction="net", rate=20, style="contract")
    copies = [copy.copy(result), copy.deepcopy(result)]
    copies += [pickle.loads(pickle.dumps(result, protocol=p))
               for p in range(pickle.HIGHEST_PROTOCOL + 1)]
    for same in copies:
        assert type(same) is nds.Result and type(same.vat) is nds.Amount
        assert same == result and hash(same) == hash(result)
        assert repr(same) == repr(result)
    amount = result.gross
    assert pickle.loads(pickle.dumps(amount, protocol=0)) == amount
    assert {result, *copies} == {result}
    # Equal only to what has every field equal.
    other = nds.calculate("1 000,5", direction="net", rate=20)
    assert other != result and other.gross.number == result.gross.number
    assert other.gross != result.gross and other.gross != result.gross.number


def test_results_come_back_from_worker_processes():
    amounts = ["1180", "-5,25", "0.09", "7900000000000000000"]
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        assert pool.map(nds.calculate, amounts) == [nds.calculate(a) for a in amounts]
        # The failures too, with their kind.
        with pytest.raises(nds.AmountError) as error:
            pool.map(nds.calculate, ["1", "12,3,4"])
    assert error.value.kind == "bad_format"


@pytest.mark.parametrize("args,error", [
    (("1", "2", 3.0, 4), TypeError),
    (("1", "2", 3), TypeError),
    ((b"1", "2", 3, 4), TypeError),
    (("1", "2", 3, 2**63), OverflowError),
    (("1", "2", 3, 100), ValueError),
    (("1", "2", -3, 5), ValueError),
], ids=repr)
def test_amounts_are_built_only_from_their_fields(args, error):
    with pytest.raises(error):
        nds.Amount(*args)
    assert nds.Amount("-0,25", "минус ноль рублей 25 копеек", 0, -25).kopecks == -25
    amount = nds.calculate("1").gross
    with pytest.raises(TypeError):
        nds.Result(amount, amount, "1,00")
    assert nds.Result(amount, amount, amount).vat is amount


@pytest.mark.parametrize("rubles,kopecks,options,words", [
    (1180, 0, {"style": "capital"}, "Одна тысяча сто восемьдесят рублей 00 копеек"),
    (1180, 5, {}, "одна тысяча сто восемьдесят рублей 05 копеек"),
    (21, 1, {}, "двадцать один рубль 01 копейка"),
    (-5, -25, {}, "минус пять рублей 25 копеек"),
    (0, -25, {}, "минус ноль рублей 25 копеек"),
    (1000, 0, {"style": "contract", "separator": "."}, "1\xa0000.00 (Одна тысяча) рублей 00 копеек"),
    (-2**63, -99, {}, nds.number_in_words(-2**63) + " рублей 99 копеек"),
    # The currency, the case and the kopecks in words, matched in any case.
    (125801, 50, {"case": "genitive"}, "ста двадцати пяти тысяч восьмисот одного рубля 50 копеек"),
    (1180, 0, {"currency": "usd", "case": " Родительный ", "style": "contract"},
     "1\xa0180,00 (Одной тысячи ста восьмидесяти) долларов США 00 центов"),
    (21, 1, {"currency": "UAH", "fraction": "words"}, "двадцать одна гривна одна копейка"),
    (1180, 5, {"fraction": "Words", "style": " Contract"},
     "1\xa0180,05 (Одна тысяча сто восемьдесят) рублей пять копеек"),
    (1000000, 0, {"case": "dative", "currency": "RUR"}, "одному миллиону рублей 00 копеек"),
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


@pytest.mark.parametrize("call,says", [
    # The style by position: the message names it as a keyword.
    (lambda: nds.amount_in_words(1, 0, "plain"),
     "amount_in_words() takes at most 2 positional arguments but 3 were given; "
     "the options are keyword arguments"),
    (lambda: nds.amount_in_words(), "amount_in_words() missing required argument 'rubles'"),
    (lambda: nds.amount_in_words(1, rubles=2), "multiple values for argument 'rubles'"),
    (lambda: nds.amount_in_words(1, Style="plain"), "unexpected keyword argument 'Style'"),
    (lambda: nds.calculate("1", "net"),
     "calculate() takes 1 positional argument but 2 were given; the options are keyword"),
    (lambda: nds.calculate(rate=20), "calculate() missing required argument 'amount'"),
    (lambda: nds.number_in_words(1, 2), "number_in_words() takes 1 positional argument but 2"),
    (lambda: nds.number_in_words(1, "genitive"),
     "number_in_words() takes 1 positional argument but 2 were given; case and gender are "
     "keyword arguments"),
], ids=lambda v: v if isinstance(v, str) else "")
def test_arguments_that_do_not_fit_are_explained(call, says):
    with pytest.raises(TypeError) as error:
        call()
    assert says in str(error.value)
    assert "incompatible function arguments" not in str(error.value)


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


@pytest.mark.parametrize("n,options,words", [
    (10, {"case": "genitive"}, "десяти"),
    (21, {"case": "genitive", "gender": "feminine"}, "двадцати одной"),
    (1, {"gender": "Neuter"}, "одно"),
    (2, {"gender": "feminine", "case": "accusative"}, "две"),
    (800, {"case": "творительный"}, "восемьюстами"),
    (0, {"case": "prepositional"}, "ноле"),
])
def test_number_in_words_in_a_case_and_gender(n, options, words):
    assert nds.number_in_words(n, **options) == words


@pytest.mark.parametrize("call,says", [
    (lambda: nds.calculate("1", currency="XYZ"),
     "currency: 'XYZ' is not one of: RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, "
     "AMD, AED"),
    (lambda: nds.amount_in_words(1, case="ablative"),
     "case: 'ablative' is not one of: nominative, genitive, dative, accusative, instrumental, "
     "prepositional"),
    (lambda: nds.amount_in_words(1, fraction="cents"),
     "fraction: 'cents' is not one of: digits, words"),
    (lambda: nds.number_in_words(1, gender="neutral"),
     "gender: 'neutral' is not one of: masculine, feminine, neuter"),
])
def test_words_options_are_refused_with_their_words(call, says):
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value) == says


def test_calculate_takes_the_words_options_for_its_three_lines():
    result = nds.calculate("1180", currency="EUR", case="instrumental", fraction="words")
    assert result.gross.number == "1180,00"
    assert result.gross.words == "одной тысячей ста восемьюдесятью евро нолем евроцентов"
    assert result.vat.words == "ста восемьюдесятью евро нолем евроцентов"
    assert nds.calculate("1180").gross.words == "одна тысяча сто восемьдесят рублей 00 копеек"
    # The calculation's words too, as people type them.
    net = nds.calculate("1000", direction=" Net", rounding="HALF-UP", style="Capital")
    assert (net.gross.number, net.gross.words) == ("1180,00", "Одна тысяча сто восемьдесят рублей 00 копеек")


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
