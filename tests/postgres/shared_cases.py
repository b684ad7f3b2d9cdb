#!/usr/bin/env python3
"""The table that every front end answers alike (tests/data/cases.json),
through nds_calculate on a running server.

    shared_cases.py CASES_JSON PSQL [PSQL_ARGS...]

Each case becomes one call on the amount as a numeric (plain_input where
the input is grouped with spaces, which the numeric type does not read),
with rounding left out where the table's is null
so that the default is what is tested; the numerics are compared as the
table writes them, with ',' for the decimal point (and so two decimals).
"""

import json
import subprocess
import sys


def literal(text):
    return "'" + text.replace("'", "''") + "'"


def call_of(case):
    args = [
        literal(case.get("plain_input", case["input"])) + "::numeric",
        "rate => %d" % case["rate"],
        "direction => " + literal(case["direction"]),
        "style => " + literal(case["style"]),
    ]
    if case["rounding"] is not None:
        args.append("rounding => " + literal(case["rounding"]))
    return "nds_calculate(%s)" % ", ".join(args)


def main():
    cases_path, psql = sys.argv[1], sys.argv[2:]
    with open(cases_path, encoding="utf-8") as f:
        cases = json.load(f)["cases"]
    if len(cases) != 14:
        print("expected the 14 shared cases, found %d" % len(cases))
        return 1

    selects = [
        "SELECT %d, replace(c.gross::text, '.', ','), c.gross_words, "
        "replace(c.net::text, '.', ','), c.net_words, "
        "replace(c.vat::text, '.', ','), c.vat_words FROM %s AS c" % (i, call_of(case))
        for i, case in enumerate(cases)
    ]
    query = "CREATE EXTENSION IF NOT EXISTS nds;\n" + "\nUNION ALL\n".join(selects) + "\nORDER BY 1;\n"
    run = subprocess.run(
        psql + ["--no-align", "--tuples-only", "--quiet", "--field-separator=\t", "--file=-"],
        input=query, capture_output=True, text=True, encoding="utf-8")
    if run.returncode != 0:
        print(query)
        print(run.stderr)
        return 1

    rows = [line.split("\t") for line in run.stdout.splitlines() if line]
    if len(rows) != len(cases):
        print("expected %d rows, psql printed:\n%s" % (len(cases), run.stdout))
        return 1
    failures = 0
    for case, row in zip(cases, rows):
        expected = [case[k][n] for k in ("gross", "net", "vat") for n in (0, 1)]
        if row[1:] != expected:
            failures += 1
            print("FAIL %s: %s" % (case["name"], call_of(case)))
            for name, want, got in zip(
                    ("gross", "gross_words", "net", "net_words", "vat", "vat_words"),
                    expected, row[1:]):
                if want != got:
                    print("  %s: expected %r, got %r" % (name, want, got))
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
