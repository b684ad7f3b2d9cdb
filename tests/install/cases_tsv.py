#!/usr/bin/env python3
"""The shared table of cases as lines of tab-separated fields, which the C
consumer (c/consumer.c) reads without a JSON parser: the options, then
number, words, rubles and kopecks of each amount, the last two taken from
the number's text. Prints the number of cases.

usage: cases_tsv.py CASES_JSON OUTPUT_TSV
"""
import json
import sys


def amount(texts):
    number, words = texts
    sign = -1 if number.startswith("-") else 1
    rubles, kopecks = number.lstrip("-").split(",")
    return [number, words, str(sign * int(rubles)), str(sign * int(kopecks))]


table = json.load(open(sys.argv[1], encoding="utf-8"))["cases"]
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for case in table:
        fields = [case["name"], case["input"], case["direction"], str(case["rate"]),
                  case["rounding"] or "auto", case["style"]]
        for key in ("gross", "net", "vat"):
            fields += amount(case[key])
        assert not any("\t" in field or "\n" in field for field in fields), case["name"]
        out.write("\t".join(fields) + "\n")
print(len(table))
