#!/usr/bin/env python3
"""One table of the option words, through every front end: nds, nds-calc,
the Python module and SQL, for the calculation's options and the words'
currency, case and fraction.

Each word of each option must give the same amounts in every front end that
has the option, and each wrong word must be refused by every one of them
with the same list of the allowed words; a rate out of range with the same
rule.

    words_across_front_ends.py --nds NDS
        [--nds-calc NDS_CALC --nds-calc-answers NDS_CALC_ANSWERS]
        [--python-path DIR [--python-env VAR=VALUE ...]]
        [--psql PSQL [PSQL_ARGS ...]]

NDS_CALC is the real window program, whose refusals come before any window;
NDS_CALC_ANSWERS (tests/app/WindowAnswers.cpp) reads the same command line
and types the amount into the window. DIR holds the built package nds; the
VAR=VALUE pairs go to the environment of the interpreter that imports it
(the sanitizers' run-time, say). PSQL and its arguments reach a server with
the extension installed (words_across_front_ends.sh starts one); it takes
the rest of the command line. A front end left out is not tested, but at
least one besides nds must be given.
"""

import json
import os
import re
import subprocess
import sys

# The words of the options, in the order that every front end lists them.
WORDS = {
    "direction": ["gross", "net"],
    "rounding": ["auto", "calculator", "half-up"],
    "style": ["plain", "capital", "contract"],
    "currency": ["RUB", "USD", "EUR", "CNY", "BYN", "KZT", "UAH", "GBP", "CHF", "TRY", "INR",
                 "AMD", "AED"],
    "case": ["nominative", "genitive", "dative", "accusative", "instrumental", "prepositional"],
    "fraction": ["digits", "words"],
}
DEFAULTS = {"currency": "RUB", "case": "nominative", "fraction": "digits"}

# Words as people type them, each the same as the word after it: every
# option is matched ignoring case and the spaces around it.
TYPED_WORDS = [("direction", " Net", "net"), ("rounding", "HALF-UP", "half-up"),
               ("style", "Contract ", "contract"), ("currency", "usd", "USD"),
               ("currency", " Rur ", "RUB"), ("case", "Родительный", "genitive"),
               ("case", "ТВОРИТЕЛЬНЫЙ", "instrumental"), ("fraction", "WORDS", "words")]

# Near misses: a typo, an empty word, two words, another alphabet.
WRONG_WORDS = {
    "direction": ["nett", "in", ""],
    "rounding": ["half_up", ""],
    "style": ["bold", "plain capital"],
    "currency": ["XYZ", "US", "РУБ"],
    "case": ["ablative", "gen"],
    "fraction": ["cents"],
}

RATE_RULE = "the rate must be a whole number from 0 to 100"
WRONG_RATE = 101

# Amounts whose VAT differs between the calculator's rounding and half-up at
# their rate, so that a rounding word that went astray shows: 6,25 without
# VAT at 18 % and 0,09 with VAT at 20 %.
ROUNDING_AMOUNTS = [("6.25", "net", 18), ("0.09", "gross", 20)]


def make_cases():
    """(amount, direction, rate, rounding, style, currency, case, fraction)
    for every word, and for every typed form of one."""
    plain = ("plain", "RUB", "nominative", "digits")
    cases = [(amount, direction, rate, rounding) + plain
             for amount, direction, rate in ROUNDING_AMOUNTS for rounding in WORDS["rounding"]]
    cases += [("1180.5", direction, 22, "auto", style, "RUB", "nominative", "digits")
              for direction in WORDS["direction"] for style in WORDS["style"]]
    cases += [("1000", "net", rate, "auto") + plain for rate in (0, 100)]
    # 21,01 with VAT at 20 %: 21 and 1 of the gross, 17,51 and 3,50 of the
    # rest, the forms after 1, 2 ... 4 and 5 and more, in every case.
    words = [("plain", currency, "nominative", "words") for currency in WORDS["currency"]]
    words += [(style, currency, case, fraction) for currency in ("RUB", "UAH", "USD")
              for case in WORDS["case"] for style, fraction in (("plain", "digits"),
                                                              ("contract", "words"))]
    cases += [("21.01", "gross", 20, "auto") + w for w in words]
    for option, typed, word in TYPED_WORDS:
        cases += [typed_case(option, typed), typed_case(option, word)]
    return list(dict.fromkeys(cases))


OPTION_INDEX = {"direction": 1, "rounding": 3, "style": 4, "currency": 5, "case": 6,
                "fraction": 7}


def typed_case(option, word):
    """The case of 21,01 in the words of the currency, case and fraction test
    with one option in the given word."""
    case = ["21.01", "gross", 20, "auto", "plain", "UAH", "genitive", "digits"]
    case[OPTION_INDEX[option]] = word
    return tuple(case)


def run(command, env=None, stdin=None):
    return subprocess.run(command, input=stdin, capture_output=True, text=True,
                          encoding="utf-8", env=env, timeout=60)


def listed_words(message):
    """The list after "one of: " in a message, or None."""
    found = re.search(r"one of: ([A-Za-z-]+(?:, [A-Za-z-]+)*)", message)
    return found.group(1) if found else None


# --- The front ends -----------------------------------------------------------
# Each answers a case with the six texts (gross, its words, net, its words,
# VAT, its words), the figures with "," for the separator, or with a message
# for a refused option.

class Nds:
    name = "nds"

    def __init__(self, path):
        self.path = path

    def answer(self, case):
        amount, direction, rate, rounding, style, currency, grammatical_case, fraction = case
        done = run([self.path, "--format", "tsv", "--decimal-separator", ",",
                    "--from", direction, "--rate", str(rate), "--rounding", rounding,
                    "--style", style, "--currency", currency, "--case", grammatical_case,
                    "--fraction", fraction, "--", amount])
        if done.returncode != 0:
            return "status %d: %s" % (done.returncode, done.stderr.strip())
        row = done.stdout.splitlines()[1].split("\t")
        return row[1:7]

    def refusal(self, option, value):
        """The message for --option=value, or a description of what went wrong."""
        done = run([self.path, "%s=%s" % (option, value), "1"])
        if done.returncode != 2 or done.stdout:
            return None, "status %d, output %r" % (done.returncode, done.stdout)
        return done.stderr.splitlines()[0], None


class NdsCalc:
    name = "nds-calc"

    def __init__(self, path, answers):
        self.path = path
        self.answers = answers
        # No display at all: a refusal must come before any window.
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env["QT_QPA_PLATFORM"] = "offscreen"

    def answer(self, case):
        amount, direction, rate, rounding, style, currency, grammatical_case, fraction = case
        if style.strip().lower() != "plain" or direction not in WORDS["direction"]:
            return None  # the window has plain words only, and a choice of direction
        done = run([self.answers, direction, amount, "--rate", str(rate), "--rounding", rounding,
                    "--currency", currency, "--case", grammatical_case, "--fraction", fraction],
                   env=self.env)
        if done.returncode != 0:
            return "status %d: %s" % (done.returncode, done.stderr.strip())
        return done.stdout.splitlines()

    def refusal(self, option, value):
        done = run([self.path, "%s=%s" % (option, value)], env=self.env)
        if done.returncode != 2 or done.stdout:
            return None, "status %d, output %r" % (done.returncode, done.stdout)
        return done.stderr.splitlines()[0], None


def python_child():
    """The calls of the parent, each {"amount": ..., option: ...}, answered
    from the package nds on sys.path: the six texts, or the type and the
    message of the exception."""
    import nds
    answers = []
    for call in json.load(sys.stdin):
        amount = call.pop("amount")
        try:
            r = nds.calculate(amount, **call)
            answers.append(["ok", r.gross.number, r.gross.words, r.net.number, r.net.words,
                            r.vat.number, r.vat.words])
        except Exception as e:  # reported to the parent, which judges it
            answers.append([type(e).__name__, str(e)])
    json.dump(answers, sys.stdout)


class Python:
    name = "Python"

    def __init__(self, path, env_pairs):
        self.env = dict(os.environ)
        self.env["PYTHONPATH"] = path
        self.env["PYTHONDONTWRITEBYTECODE"] = "1"
        for pair in env_pairs:
            key, _, value = pair.partition("=")
            self.env[key] = value
        self.cache = {}

    def calls(self, calls):
        """Answers a batch in one interpreter."""
        done = run([sys.executable, os.path.abspath(__file__), "--python-child"],
                   env=self.env, stdin=json.dumps(calls))
        if done.returncode != 0:
            raise RuntimeError("the Python child failed: " + done.stderr)
        return json.loads(done.stdout)

    def prepare(self, cases, refusals):
        calls = [{"amount": a, "direction": d, "rate": r, "rounding": w, "style": s,
                  "currency": c, "case": g, "fraction": f}
                 for a, d, r, w, s, c, g, f in cases]
        calls += [{"amount": "1", option: value} for option, value in refusals]
        answers = self.calls(calls)
        for key, answer in zip(list(cases) + list(refusals), answers):
            self.cache[key] = answer

    def answer(self, case):
        answer = self.cache[case]
        return answer[1:] if answer[0] == "ok" else "%s: %s" % tuple(answer)

    def refusal(self, option, value):
        answer = self.cache[(option, value)]
        if answer[0] != "ValueError":
            return None, "raised %s" % answer
        return answer[1], None


# "case" is a reserved word of SQL.
SQL_NAMES = {"case": "grammatical_case"}


def sql_literal(text):
    return "'" + text.replace("'", "''") + "'"


class Sql:
    name = "SQL"

    def __init__(self, psql):
        self.psql = psql
        self.cache = {}

    def prepare(self, cases, refusals):
        calls = []
        for amount, direction, rate, rounding, style, currency, grammatical_case, fraction in cases:
            calls.append("nds_calculate(%s::numeric, rate => %d, direction => %s, "
                         "rounding => %s, style => %s, currency => %s, grammatical_case => %s, "
                         "fraction => %s)"
                         % (sql_literal(amount), rate, sql_literal(direction),
                            sql_literal(rounding), sql_literal(style), sql_literal(currency),
                            sql_literal(grammatical_case), sql_literal(fraction)))
        for option, value in refusals:
            given = str(value) if option == "rate" else sql_literal(value)
            calls.append("nds_calculate(1, %s => %s)" % (SQL_NAMES.get(option, option), given))
        # Each call answers one line: the six texts, or the error's SQLSTATE,
        # message and hint, which a session that went on after it can give.
        query = r"""
CREATE EXTENSION IF NOT EXISTS nds;
CREATE FUNCTION pg_temp.answer(call text) RETURNS text LANGUAGE plpgsql AS $f$
DECLARE
    answer text;
    hint text;
BEGIN
    EXECUTE format('SELECT concat_ws(E''\t'', ''ok'', replace(c.gross::text, ''.'', '',''), '
                   'c.gross_words, replace(c.net::text, ''.'', '',''), c.net_words, '
                   'replace(c.vat::text, ''.'', '',''), c.vat_words) FROM %s AS c', call)
        INTO answer;
    RETURN answer;
EXCEPTION WHEN OTHERS THEN
    GET STACKED DIAGNOSTICS hint = PG_EXCEPTION_HINT;
    RETURN concat_ws(E'\t', 'error', SQLSTATE, SQLERRM, hint);
END $f$;
SELECT pg_temp.answer(call) FROM (VALUES
""" + ",\n".join("(%d, %s)" % (i, sql_literal(c)) for i, c in enumerate(calls)) + """
) AS t(n, call) ORDER BY n;
"""
        done = run(self.psql + ["--no-align", "--tuples-only", "--quiet", "--file=-"],
                   stdin=query)
        if done.returncode != 0:
            raise RuntimeError("psql failed: " + done.stderr)
        lines = done.stdout.splitlines()
        if len(lines) != len(calls):
            raise RuntimeError("expected %d rows from psql, got:\n%s" % (len(calls), done.stdout))
        for key, line in zip(list(cases) + list(refusals), lines):
            self.cache[key] = line.split("\t")

    def answer(self, case):
        answer = self.cache[case]
        return answer[1:] if answer[0] == "ok" else " ".join(answer)

    def refusal(self, option, value):
        answer = self.cache[(option, value)]
        if answer[:2] != ["error", "22023"] or len(answer) != 4:
            return None, "answered %s" % answer
        # The message names the value, the hint the words or the rule.
        return answer[2] + " | " + answer[3], None


# --- The checks ---------------------------------------------------------------

def check_reference(answers, failures):
    """The answers of nds must tell the words apart where they should differ,
    or agreeing with it would prove nothing."""
    def case(amount, direction, rate, rounding="auto", style="plain", currency="RUB",
             grammatical_case="nominative", fraction="digits"):
        return answers[(amount, direction, rate, rounding, style, currency, grammatical_case,
                        fraction)]

    for amount, direction, rate in ROUNDING_AMOUNTS:
        calculator = case(amount, direction, rate, "calculator")
        half_up = case(amount, direction, rate, "half-up")
        if calculator == half_up:
            failures.append("nds: %s at %d %%: calculator and half-up agree (%s)"
                            % (amount, rate, calculator))
        expected = calculator if rate == 18 else half_up
        if case(amount, direction, rate, "auto") != expected:
            failures.append("nds: %s at %d %%: auto is not %s"
                            % (amount, rate, "calculator" if rate == 18 else "half-up"))
    styles = {style: case("1180.5", "gross", 22, style=style) for style in WORDS["style"]}
    if len({tuple(a[1::2]) for a in styles.values()}) != len(styles):
        failures.append("nds: two styles give the same words: %s" % styles)
    if len({tuple(a[0::2]) for a in styles.values()}) != 1:
        failures.append("nds: the styles change the figures: %s" % styles)
    if case("1180.5", "gross", 22) == case("1180.5", "net", 22):
        failures.append("nds: gross and net give the same amounts")
    for option, words in (("currency", [case("21.01", "gross", 20, fraction="words", currency=c)
                                        for c in WORDS["currency"]]),
                          ("case", [case("21.01", "gross", 20, grammatical_case=g)
                                    for g in WORDS["case"]])):
        if len({tuple(a[1::2]) for a in words}) != len(words):
            failures.append("nds: two words of %s give the same words: %s" % (option, words))
    digits = case("21.01", "gross", 20, "auto", "plain", "RUB")
    if digits == case("21.01", "gross", 20, "auto", "plain", "RUB", fraction="words"):
        failures.append("nds: the fractions give the same words")
    for option, typed, word in TYPED_WORDS:
        if answers[typed_case(option, typed)] != answers[typed_case(option, word)]:
            failures.append("nds: %s %r is not %r" % (option, typed, word))


def main():
    if sys.argv[1:] == ["--python-child"]:
        python_child()
        return 0

    args = sys.argv[1:]
    paths = {}
    python_env = []
    psql = None
    while args:
        flag = args.pop(0)
        if flag == "--psql":
            psql, args = args, []
        elif flag == "--python-env":
            python_env.append(args.pop(0))
        else:
            paths[flag] = args.pop(0)
    front_ends = [Nds(paths["--nds"])]
    if "--nds-calc" in paths:
        front_ends.append(NdsCalc(paths["--nds-calc"], paths["--nds-calc-answers"]))
    if "--python-path" in paths:
        front_ends.append(Python(paths["--python-path"], python_env))
    if psql:
        front_ends.append(Sql(psql))
    if len(front_ends) < 2:
        print(__doc__)
        return 2

    cases = make_cases()
    refusals = [(option, word) for option, words in WRONG_WORDS.items() for word in words]
    refusals.append(("rate", WRONG_RATE))
    for front_end in front_ends:
        if hasattr(front_end, "prepare"):
            front_end.prepare(cases, refusals)

    failures = []
    reference = front_ends[0]
    answers = {case: reference.answer(case) for case in cases}
    for case, answer in answers.items():
        if not isinstance(answer, list) or len(answer) != 6:
            failures.append("nds %s: %s" % (case, answer))
    if not failures:
        check_reference(answers, failures)

    compared = {front_end.name: 0 for front_end in front_ends[1:]}
    for front_end in front_ends[1:]:
        for case in cases:
            answer = front_end.answer(case)
            if answer is None:
                continue
            compared[front_end.name] += 1
            if answer != answers[case]:
                failures.append("%s %s:\n    %s\n  but nds:\n    %s"
                                % (front_end.name, case, answer, answers[case]))

    # nds-calc has --rate and --rounding, and refuses them before the window.
    words = {option: "--" + option for option in ("currency", "case", "fraction")}
    options_of = {"nds": dict(words, direction="--from", rounding="--rounding", style="--style",
                              rate="--rate"),
                  "nds-calc": dict(words, rounding="--rounding", rate="--rate")}
    refused = {front_end.name: 0 for front_end in front_ends}
    for front_end in front_ends:
        for option, value in refusals:
            flag = options_of.get(front_end.name, {}).get(option, option)
            if front_end.name in options_of and option not in options_of[front_end.name]:
                continue
            message, problem = front_end.refusal(flag, value)
            where = "%s %s=%r" % (front_end.name, option, value)
            if problem:
                failures.append("%s is not refused as a bad option: %s" % (where, problem))
                continue
            refused[front_end.name] += 1
            if option == "rate":
                if RATE_RULE not in message.lower() or str(value) not in message:
                    failures.append("%s: %r does not give the rule %r"
                                    % (where, message, RATE_RULE))
                continue
            listed = listed_words(message)
            if listed != ", ".join(WORDS[option]):
                failures.append("%s: %r lists %r, not %r"
                                % (where, message, listed, ", ".join(WORDS[option])))
            # Each front end quotes the refused word in its own way, but
            # names it.
            if value and repr(value)[1:-1] not in message:
                failures.append("%s: %r does not name the word" % (where, message))

    for failure in failures:
        print("FAIL " + failure)
    print("%d cases, compared between nds and %s; %d refusals: %s"
          % (len(cases), ", ".join("%s (%d)" % item for item in compared.items()),
             len(refusals), ", ".join("%s (%d)" % item for item in refused.items())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
