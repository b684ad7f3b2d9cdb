"""The floating-point state of the host process changes no result of nds.

The library's arithmetic is integer work: a host that unmasks the
floating-point exceptions (ctypes on libm's feenableexcept), rounds upward
and lowers the x87 unit to 53 bits gets the same kopecks, no SIGFPE, and
finds its flags as it left them. Each state is set in a child interpreter,
so that a trap fails the test instead of killing pytest; the child reports
its results and the state it saw, and puts its state back before it
prints them.
"""

import json
import os
import platform
import signal
import subprocess
import sys
from decimal import Decimal

import pytest

import nds

pytestmark = pytest.mark.skipif(
    platform.machine() not in ("x86_64", "AMD64"),
    reason="the x87 unit and MXCSR are x86-64's floating-point state")

# glibc's bits on x86-64.
FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT = 0x01, 0x04, 0x08, 0x10, 0x20
FE_ALL_EXCEPT = 0x3D
FE_TONEAREST, FE_UPWARD = 0x000, 0x800

# The child: reads its request on standard input, sets the state, calculates,
# reads the state again, lets the host do arithmetic of its own through
# libm, and restores the state whatever happened. Between setting the state
# and restoring it nothing but the library, ctypes and plain Python runs.
CHILD = r"""
import ctypes, ctypes.util, json, sys
from decimal import Decimal
import nds

FE_ALL_EXCEPT = 0x3D
request = json.load(sys.stdin)
libm = ctypes.CDLL(ctypes.util.find_library("m"))
libm.sqrt.restype = ctypes.c_double
libm.sqrt.argtypes = [ctypes.c_double]
libm.sqrtl.restype = ctypes.c_longdouble
libm.sqrtl.argtypes = [ctypes.c_longdouble]
amounts = {"str": str, "decimal": Decimal, "int": int}


def environment():
    env = ctypes.create_string_buffer(64)
    assert libm.fegetenv(env) == 0
    return env


def words():
    # glibc's fenv_t on x86-64: the x87 control word at byte 0, its status
    # word at byte 4, MXCSR at byte 28.
    raw = environment().raw
    return {"control": int.from_bytes(raw[0:2], "little"),
            "status": int.from_bytes(raw[4:6], "little"),
            "mxcsr": int.from_bytes(raw[28:32], "little")}


def calculate(amount, options):
    try:
        r = nds.calculate(amount, **options)
        return [r.gross.number, r.net.number, r.vat.number]
    except nds.AmountError as e:
        return e.kind


# Made before the state is set: CPython's own int() of a text does
# floating-point work (the width of a digit in its base).
calculations = [(amounts[kind](amount), options)
                for kind, amount, options in request["calculations"]]
saved = environment()
report = {}
try:
    assert libm.feclearexcept(FE_ALL_EXCEPT) == 0
    if request["precision53"]:
        env = environment()
        control = (int.from_bytes(env.raw[:2], "little") & ~0x0300) | 0x0200
        env.raw = control.to_bytes(2, "little") + env.raw[2:]
        assert libm.fesetenv(env) == 0
    assert libm.fesetround(request["rounding"]) == 0
    assert libm.feenableexcept(request["traps"]) != -1
    report["traps"] = libm.fegetexcept()
    report["rounding"] = libm.fegetround()
    report["before"] = words()
    report["results"] = [calculate(*c) for c in calculations]
    report["after"] = words()
    report["raised"] = libm.fetestexcept(FE_ALL_EXCEPT)
    host = []
    for name, argument in request["host"]:
        host.append(getattr(libm, name)(argument))
    report["host_results"] = host
    report["raised_by_host"] = libm.fetestexcept(FE_ALL_EXCEPT)
finally:
    assert libm.fesetenv(saved) == 0
report["restored_traps"] = libm.fegetexcept()
json.dump(report, sys.stdout)
"""


def run_child(traps, calculations, host, rounding=FE_TONEAREST, precision53=False):
    request = {"traps": traps, "rounding": rounding, "precision53": precision53,
               "calculations": calculations, "host": host}
    child = subprocess.run([sys.executable, "-X", "faulthandler", "-c", CHILD], input=json.dumps(request),
                           capture_output=True, text=True, timeout=300, env=os.environ)
    if child.returncode == -signal.SIGFPE:
        pytest.fail(f"the child was killed by SIGFPE\n{child.stderr}")
    assert child.returncode == 0, child.stderr
    report = json.loads(child.stdout)
    assert report["traps"] == traps
    assert report["rounding"] == rounding
    assert report["restored_traps"] == 0
    if precision53:
        assert report["before"]["control"] & 0x0300 == 0x0200
    return report


def expect_state_kept(report):
    # Nothing raised behind the host's back, in either unit, and no mode or
    # mask changed: the words read before and after the calls are the same.
    assert report["raised"] == 0
    assert report["after"]["status"] & 0x3F == 0
    assert report["after"]["mxcsr"] & 0x3F == 0
    assert report["after"] == report["before"]


def in_default_state(calculations):
    """What the same calculations give here, in the default state."""
    results = []
    for kind, amount, options in calculations:
        value = {"str": str, "decimal": Decimal, "int": int}[kind](amount)
        try:
            r = nds.calculate(value, **options)
            results.append([r.gross.number, r.net.number, r.vat.number])
        except nds.AmountError as e:
            results.append(e.kind)
    return results


# The reports of the issue: each died with SIGFPE under one unmasked
# exception, in the host's arithmetic after the calculation or in the
# calculation itself.
ISSUE = [
    pytest.param(FE_OVERFLOW, [("str", "1.2e4932", {})], "bad_format", ["sqrtl", 2.0],
                 id="overflow-1.2e4932"),
    pytest.param(FE_OVERFLOW, [("str", "1e400", {})], "overflow", ["sqrtl", 2.0],
                 id="overflow-1e400"),
    pytest.param(FE_UNDERFLOW, [("str", "1e-400", {})], ["0,00", "0,00", "0,00"], ["sqrtl", 2.0],
                 id="underflow-1e-400"),
    pytest.param(FE_INEXACT, [("str", "6,25", {"direction": "net"})], ["7,38", "6,25", "1,12"],
                 ["sqrtl", 4.0], id="inexact-6,25-net"),
    pytest.param(FE_INVALID, [("str", "9223372036854775808", {})], "invalid_op", ["sqrtl", 2.0],
                 id="invalid-2^63"),
]


@pytest.mark.parametrize("traps, calculations, expected, host", ISSUE)
def test_an_unmasked_exception_neither_traps_nor_is_left_pending(traps, calculations, expected,
                                                                 host):
    report = run_child(traps, calculations, [host])
    assert report["results"] == [expected]
    expect_state_kept(report)
    # The host's own x87 arithmetic afterwards finds no flag pending.
    assert report["host_results"][0] == pytest.approx(float(host[1]) ** 0.5)


def mix():
    """A deterministic mix of amounts: both directions, 18 % by the
    calculator, other rates half up, texts at the edges, bad texts, and a
    few amounts given as Decimal and int."""
    edges = ["0,25", "6,25", "659111928423648,78", "1.2e4932", "1e4933", "1e400", "1e-400",
             "-1e-400", "4.9e-324", "1.7976931348623157e308", "9223372036854775807",
             "9223372036854774784", "7.8e18", "7.82e18", "0,005", "0,015", "-0,125", "5,999",
             "1 180,004", "", "   ", "abc", "1,2,3", "--5", "inf", "nan", "1e", "1e5000"]
    amounts = [("str", text) for text in edges]
    state = 12345
    for _ in range(2000):
        state = (state * 6364136223846793005 + 1442695040888963407) % 2**64
        rubles = (state >> 20) % 10 ** ((state >> 8) % 16)
        kopecks = (state >> 4) % 1000
        amounts.append(("str", f"{'-' if state % 7 == 0 else ''}{rubles},{kopecks:03d}"))
    amounts += [("decimal", "6.25"), ("decimal", "0.005"), ("int", "1180"), ("int", "-99")]
    calculations = []
    for i, (kind, amount) in enumerate(amounts):
        direction = "net" if i % 2 else "gross"
        rate = 18 if i % 3 else (10, 20, 0, 100)[i % 4]
        calculations.append((kind, amount, {"direction": direction, "rate": rate}))
    with open(os.environ["NDS_SHARED_CASES"], encoding="utf-8") as cases_file:
        for case in json.load(cases_file)["cases"]:
            options = {key: case[key] for key in ("direction", "rate", "rounding", "style")}
            calculations.append(("str", case["input"], options))
    return calculations


# Where 53-bit x87 arithmetic used to give a gross of 0,30 and of
# 777752075539905,62, and the split's tie.
KNOWN = [
    (("str", "0,25", {"direction": "net"}), ["0,29", "0,25", "0,04"]),
    (("str", "659111928423648,78", {"direction": "net"}),
     ["777752075539905,50", "659111928423648,75", "118640147116256,75"]),
    (("str", "6,25", {"direction": "net"}), ["7,38", "6,25", "1,12"]),
]


def test_every_trap_upward_rounding_and_53_bits_change_no_result():
    calculations = [calculation for calculation, _ in KNOWN] + mix()
    # Exact operations only for the host afterwards: with the inexact
    # exception unmasked anything else would trap by itself.
    report = run_child(FE_ALL_EXCEPT, calculations, [["sqrtl", 4.0], ["sqrt", 2.25]],
                       rounding=FE_UPWARD, precision53=True)
    expected = in_default_state(calculations)
    for calculation, got, want in zip(calculations, report["results"], expected):
        assert got == want, calculation
    assert len(report["results"]) == len(expected)
    expect_state_kept(report)
    assert report["host_results"] == [2.0, 1.5]
    assert report["raised_by_host"] == 0
    assert report["results"][:len(KNOWN)] == [result for _, result in KNOWN]
