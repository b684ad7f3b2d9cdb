#!/usr/bin/env python3
"""A cross-built nds must answer exactly as the host's: one corpus of amount
texts goes to both under several option sets, and the TSV, the messages on
standard error and the exit status must be the same, byte for byte.

usage: matches_host.py [--count N] [--seed S] HOST_NDS -- TARGET_COMMAND...

TARGET_COMMAND starts the cross-built nds, with its emulator in front. The
corpus is generated afresh from a fixed seed, so a failure names texts that
the same run reproduces; --count and --seed change it.
"""

import argparse
import os
import subprocess
import sys
import tempfile

# Every value of every option that changes the arithmetic or the texts, and
# the calculator's rounding at every rate and from both sides: it is the
# binary arithmetic, where two machines can part.
OPTION_SETS = [
    ["--from", "gross", "--rate", "18", "--rounding", "calculator", "--style", "plain",
     "--decimal-separator", ","],
    ["--from", "net", "--rate", "18", "--rounding", "calculator", "--style", "contract",
     "--decimal-separator", "."],
    ["--from", "gross", "--rate", "22", "--rounding", "calculator", "--style", "contract",
     "--decimal-separator", ","],
    ["--from", "net", "--rate", "22", "--rounding", "calculator", "--style", "plain",
     "--decimal-separator", "."],
    ["--from", "net", "--rate", "0", "--rounding", "calculator", "--style", "plain",
     "--decimal-separator", ","],
    ["--from", "gross", "--rate", "100", "--rounding", "calculator", "--style", "plain",
     "--decimal-separator", "."],
    ["--from", "gross", "--rate", "22", "--rounding", "half-up", "--style", "plain",
     "--decimal-separator", ","],
    ["--from", "net", "--rate", "100", "--rounding", "half-up", "--style", "contract",
     "--decimal-separator", ","],
    ["--from", "net", "--rate", "18", "--rounding", "half-up", "--style", "plain",
     "--decimal-separator", "."],
    ["--from", "gross", "--rate", "0", "--rounding", "half-up", "--style", "contract",
     "--decimal-separator", "."],
]

# Texts at the edges: the window's own examples, exact halves, the ends of
# 2^63 rubles, of the double and of the 80-bit extended range, and texts that
# must be refused.
NOTABLE = [
    "1180", "1000", "6,25", "6.25", "0.005", "0,005", "0,125", "0,375", "5,999", "0,09",
    "-5,25", "659111928423648,78", "1000000000000000", "4503599627370495,5",
    "9223372036854775807", "9223372036854775808", "9223372036854775807,99",
    "-9223372036854775808", "-9223372036854775809", "18446744073709551616",
    "1e18", "4.5e15", "1.7976931348623157e308", "1.7976931348623159e308", "1e308", "1e309",
    "-1e309", "4.9e-324", "2.4703282292062327e-324", "1e-30", "1e20", "1e4000", "-1e4000",
    "1e-4950", "1e-4951", "3.6451995318824746025e-4951", "1e4932",
    "1.18973149535723176502e4932", "1.18973149535723176508e4932", "1e4933",
    "0", "-0", "0,00", "00000000000000000000000001180", ".5", ",5", "5.", "5,", "-.5",
    " 1 180,50 ", "1 180.50", "1e+5", "1E5", "1e-5", "+5", "--5", "-", "+", ".", ",",
    "e5", "1e", "1e+", "1.2.3", "1,2,3", "1,234.56", "1.234,56", "abc", "nan", "inf",
    "0x10", "1\t2", "١٢٣", "１２３", "1 e5", "1e 5", "", " ",
]

EXPONENTS = [-4952, -4951, -4950, -4949, -4940, -4000, -330, -324, -323, -308, -30, -2, -1, 0,
             1, 2, 4, 15, 16, 18, 19, 20, 300, 307, 308, 309, 4000, 4931, 4932, 4933]


class SplitMix64:
    """A generator fixed here rather than Python's, so that a seed names the
    same corpus on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]


def digits(rng, count):
    return "".join(chr(ord("0") + rng.below(10)) for _ in range(count))


def separator(rng):
    return rng.pick([",", "."])


def plain_amount(rng):
    # Mostly amounts of everyday size, some up to 20 digits of rubles; up to
    # six decimals, so kopecks, halves of a kopeck and what rounds away.
    ruble_digits = rng.pick([1, 1, 2, 3, 3, 4, 4, 5, 6, 7, 9, 12, 15, 16, 17, 18, 19, 20])
    text = digits(rng, ruble_digits).lstrip("0") or "0"
    decimals = rng.pick([0, 0, 1, 2, 2, 2, 3, 3, 4, 6])
    if decimals:
        text += separator(rng) + digits(rng, decimals)
    return text


def long_digits(rng):
    count = 20 + rng.below(21)
    text = digits(rng, count)
    if rng.below(3):
        at = rng.below(count + 1)
        text = text[:at] + separator(rng) + text[at:]
    return text


def with_exponent(rng):
    mantissa = plain_amount(rng) if rng.below(2) else digits(rng, 1 + rng.below(3))
    if rng.below(4):
        exponent = rng.pick(EXPONENTS)
    else:
        exponent = rng.below(10001) - 5000
    sign = "-" if exponent < 0 else rng.pick(["", "+"])
    return mantissa + rng.pick(["e", "E"]) + sign + str(abs(exponent))


def with_spaces(rng, text):
    for _ in range(1 + rng.below(3)):
        at = rng.below(len(text) + 1)
        text = text[:at] + " " * (1 + rng.below(2)) + text[at:]
    return text


def junk(rng):
    alphabet = "0123456789,.eE+- xab\t"
    return "".join(rng.pick(alphabet) for _ in range(1 + rng.below(12)))


def corpus_line(rng, index):
    if index % 20 == 0:
        text = NOTABLE[(index // 20) % len(NOTABLE)]
    else:
        kind = rng.below(100)
        if kind < 35:
            text = plain_amount(rng)
        elif kind < 50:
            text = long_digits(rng)
        elif kind < 72:
            text = with_exponent(rng)
        elif kind < 84:
            text = with_spaces(rng, rng.pick([plain_amount, long_digits, with_exponent])(rng))
        elif kind < 96:
            text = junk(rng)
        else:
            text = ""
    if text and text[0] not in "-+" and rng.below(8) == 0:
        text = "-" + text
    return text


def corpus(count, seed):
    rng = SplitMix64(seed)
    return "".join(corpus_line(rng, i) + "\n" for i in range(count)).encode("utf-8")


def run(command, corpus_path, out_path, err_path):
    with open(corpus_path, "rb") as stdin, open(out_path, "wb") as stdout, \
            open(err_path, "wb") as stderr:
        return subprocess.Popen(command, stdin=stdin, stdout=stdout, stderr=stderr,
                                env=dict(os.environ, LC_ALL="C.UTF-8"))


def first_difference(lines, host_rows, target_rows):
    """Describes the first row that differs: row 0 is the header, row n the
    answer to input line n."""
    for row, (host, target) in enumerate(zip(host_rows, target_rows)):
        if host != target:
            text = lines[row - 1] if 0 < row <= len(lines) else b"(header)"
            return (f"first at input line {row}, {text!r}:\n"
                    f"  host:   {host!r}\n  target: {target!r}")
    return (f"the host wrote {len(host_rows)} rows, the target {len(target_rows)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--seed", type=lambda s: int(s, 0), default=0x4E445320)
    parser.add_argument("host")
    parser.add_argument("target", nargs="+")
    args = parser.parse_args()
    if not os.access(args.host, os.X_OK):
        print(f"no host nds at {args.host}: build it first with "
              "`cmake --preset default && cmake --build --preset default --target nds`, "
              "or configure with -DNDS_HOST_NDS=...", file=sys.stderr)
        return 1

    data = corpus(args.count, args.seed)
    lines = data.split(b"\n")
    failures = 0
    with tempfile.TemporaryDirectory(prefix="nds-matches-host-") as tmp:
        corpus_path = os.path.join(tmp, "corpus.txt")
        with open(corpus_path, "wb") as f:
            f.write(data)
        for options in OPTION_SETS:
            command = ["--format", "tsv"] + options
            paths = {side: [os.path.join(tmp, f"{side}.{stream}") for stream in ("out", "err")]
                     for side in ("host", "target")}
            host = run([args.host] + command, corpus_path, *paths["host"])
            target = run(args.target + command, corpus_path, *paths["target"])
            statuses = {"host": host.wait(), "target": target.wait()}
            outputs = {}
            for side, (out_path, err_path) in paths.items():
                with open(out_path, "rb") as out, open(err_path, "rb") as err:
                    outputs[side] = (out.read(), err.read())

            name = " ".join(options)
            problems = []
            if statuses["host"] != statuses["target"]:
                problems.append(f"exit status: host {statuses['host']}, "
                                f"target {statuses['target']}")
            host_out, host_err = outputs["host"]
            target_out, target_err = outputs["target"]
            if host_out != target_out:
                host_rows = host_out.split(b"\n")
                target_rows = target_out.split(b"\n")
                differing = sum(1 for h, t in zip(host_rows, target_rows) if h != t)
                problems.append(f"{differing} rows differ, "
                                + first_difference(lines, host_rows, target_rows))
            if host_err != target_err:
                problems.append(f"standard error: host {host_err[:200]!r}, "
                                f"target {target_err[:200]!r}")
            # Two programs that both fail on everything would agree too.
            written = host_out.count(b"\n")
            calculated = host_out.count(b"\t\n")  # rows with an empty error field
            if written != args.count + 1 or calculated < args.count // 4:
                problems.append(f"the host wrote {written} lines for {args.count} texts, "
                                f"{calculated} of them calculated")
            if problems:
                failures += 1
                print(f"FAIL {name}", file=sys.stderr)
                for problem in problems:
                    print(f"  {problem}", file=sys.stderr)
            else:
                print(f"same {name}: {len(host_out)} bytes, exit status {statuses['host']}")
    if failures:
        print(f"{failures} of {len(OPTION_SETS)} option sets differ "
              f"(corpus: --count {args.count} --seed {args.seed:#x})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
