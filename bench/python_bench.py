#!/usr/bin/python3
"""Speed of the Python package nds against the same work in plain Python.

nds.calculate is timed per call against a plain-Python calculation of the
same amounts: the VAT with decimal.Decimal (18 %, quantized to kopecks
ROUND_HALF_UP, the net amount the difference) and the three words lines
with num2words(n, lang="ru") for the rubles and hand-made forms of рубль and
копейка. Both run in the same process, on the same amounts, and give the same
texts (checked before timing). Then the words of one number: nds against
num2words.

The plain version ends with its six texts in hand; so the comparison that
counts is nds.calculate together with reading the six texts of its result
(r.gross.number, r.gross.words, ... r.vat.words), as every caller does. The
call alone is shown beside it.

Run by hand, with Debian's python3 and python3-num2words, on a build folder:
    PYTHONPATH=build/<dir>/python /usr/bin/python3 bench/python_bench.py
The goal: nds.calculate with the reading of its six texts at least 10 times
faster than the plain version, in the same run.
"""

import random
import statistics
import sys
import timeit
from decimal import ROUND_HALF_UP, Decimal

from num2words import num2words

import nds

GOAL = 10.0
CENT = Decimal("0.01")
RUBLES = ("рубль", "рубля", "рублей")
KOPECKS = ("копейка", "копейки", "копеек")


def plural(count, forms):
    count = abs(count)
    if 11 <= count % 100 <= 19:
        return forms[2]
    if count % 10 == 1:
        return forms[0]
    if 2 <= count % 10 <= 4:
        return forms[1]
    return forms[2]


def words(amount):
    sign = "минус " if amount < 0 else ""
    amount = abs(amount)
    rubles = int(amount)
    kopecks = int((amount - rubles) * 100)
    return (f"{sign}{num2words(rubles, lang='ru')} {plural(rubles, RUBLES)} "
            f"{kopecks:02d} {plural(kopecks, KOPECKS)}")


def figures(amount):
    return f"{amount:.2f}".replace(".", ",")


def plain_calculate(text, rate=18):
    gross = Decimal(text.replace(" ", "").replace(",", ".")).quantize(CENT, ROUND_HALF_UP)
    vat = (gross * rate / (100 + rate)).quantize(CENT, ROUND_HALF_UP)
    net = gross - vat
    return [(figures(a), words(a)) for a in (gross, net, vat)]


def nds_texts(text, **options):
    result = nds.calculate(text, **options)
    return [(a.number, a.words) for a in (result.gross, result.net, result.vat)]


def nds_read(text):
    """nds.calculate and the six texts read, as plain_calculate gives them."""
    r = nds.calculate(text, rounding="half-up")
    gross, net, vat = r.gross, r.net, r.vat
    return gross.number, gross.words, net.number, net.words, vat.number, vat.words


def nds_read_default(text):
    r = nds.calculate(text)
    gross, net, vat = r.gross, r.net, r.vat
    return gross.number, gross.words, net.number, net.words, vat.number, vat.words


def amounts(count):
    rng = random.Random(20240601)
    out = []
    for _ in range(count):
        rubles = rng.choice([rng.randrange(1000), rng.randrange(10**6), rng.randrange(10**12)])
        out.append(f"{rubles},{rng.randrange(100):02d}")
    return out


def per_call(function, items, repeat=7):
    """Median over the repeats of the time of one call, in seconds."""
    def run():
        for item in items:
            function(item)
    times = timeit.repeat(run, number=1, repeat=repeat)
    return statistics.median(times) / len(items)


def line(name, seconds):
    print(f"  {name:<56} {seconds * 1e6:9.2f} µs")


def main():
    texts = amounts(2000)
    for text in texts:
        assert nds_texts(text, rounding="half-up") == plain_calculate(text), text
        assert list(nds_read(text)) == [t for pair in plain_calculate(text) for t in pair]

    print(f"Python {sys.version.split()[0]}, nds {nds.__version__}, {len(texts)} amounts, "
          "median of 7 runs, per call:")
    plain = per_call(plain_calculate, texts[:500])
    half_up = per_call(lambda t: nds.calculate(t, rounding="half-up"), texts)
    default = per_call(nds.calculate, texts)
    read = per_call(nds_read, texts)
    read_default = per_call(nds_read_default, texts)
    line("plain Python (Decimal + num2words), six texts", plain)
    line('nds.calculate(text, rounding="half-up"), six texts read', read)
    line("nds.calculate(text), six texts read", read_default)
    line('nds.calculate(text, rounding="half-up") alone', half_up)
    line("nds.calculate(text) alone  (calculator rounding)", default)
    bad = ["12,3,4", "", "abc", "1e400"] * 500

    def refused(text):
        try:
            nds.calculate(text)
        except nds.AmountError:
            pass
    line("nds.calculate of a bad amount (AmountError)", per_call(refused, bad))
    ratio = plain / read
    print(f"  ratio, the same work (the call and its six texts): {ratio:.1f}x "
          f"(goal >= {GOAL:.0f}x: {'met' if ratio >= GOAL else 'MISSED'}); "
          f"calculator rounding: {plain / read_default:.1f}x; "
          f"the call alone: {plain / half_up:.1f}x")

    number = 777752075539905
    print(f"One number, {number}:")
    n2w = per_call(lambda n: num2words(n, lang="ru"), [number] * 2000)
    numbers = per_call(nds.number_in_words, [number] * 20000)
    line('num2words(n, lang="ru")', n2w)
    line("nds.number_in_words(n)", numbers)
    in_words = per_call(lambda n: nds.amount_in_words(n, 50), [number] * 20000)
    line("nds.amount_in_words(n, 50)  (with рублей 50 копеек)", in_words)
    print(f"  ratio: {n2w / numbers:.1f}x (number_in_words), "
          f"{n2w / in_words:.1f}x (amount_in_words)")
    assert nds.number_in_words(number) == num2words(number, lang="ru")


if __name__ == "__main__":
    main()
