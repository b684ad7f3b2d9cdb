#!/usr/bin/env python3
"""The add-in nds.oxt in a real, headless LibreOffice Calc.

    calc_test.py OXT CASES_JSON XCU IDL SOFFICE UNOPKG

Installs OXT with unopkg into a private user profile in a temporary folder,
writes a spreadsheet whose formulas call every function with every option
and every kind of failure, over the shared table CASES_JSON with each
amount both as a number and as a text, and has soffice recalculate it into
CSV. The sheet is also saved as .ods and as .xlsx, and those are opened and
recalculated again: their formulas must be the add-in's and give the same
values. Then an office is asked, over a UNO connection on a loopback port,
what the Function Wizard shows for each function and what the Extension
Manager shows for the add-in; and again with a Russian interface (Debian's
libreoffice-l10n-ru), whose error values the Russian descriptions must
name as it shows them. The profile and every file are removed again, and
soffice is killed whatever happens.

As root, unopkg refuses to install into a user's profile, so then unopkg
and soffice run as the user nobody. For a component built with the
sanitizers, NDS_CALC_PRELOAD names their run-time for LD_PRELOAD.

XCU and IDL, the sources of the functions' descriptions and of their
interface, are checked against each other: a parameter that the two spell
differently shows as "###" in the Function Wizard.
"""

import csv
import json
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile
from xml.sax.saxutils import escape, quoteattr

SERVICE = "ru.nds.calc.Nds"
# A start of soffice takes a few seconds, a conversion of the sheet about
# as much; this bounds a hang, not a slow machine.
TIMEOUT = 120
# UTF-8, "," between fields, values as they are (not as shown), en-US.
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false"
# The same, but the cells as shown: the error values in the interface's words.
AS_SHOWN_CSV_FILTER = ("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,"
                       "false")


class Omitted:
    """An argument left out between two semicolons: NDSVAT(A1;;"net")."""


OMITTED = Omitted()


class Ref:
    """A reference to a cell of the row's amount column, or to its blank one."""

    def __init__(self, column):
        self.column = column


AMOUNT = Ref("B")
BLANK = Ref("E")


class Same:
    """An expectation computed by Calc itself: the value of another formula
    in the row's column D, NDSWORDS(ROUND(x;2)) beside NDSWORDS(x)."""

    def __init__(self, call):
        self.text = call[0]

    def __str__(self):
        return "the value of " + self.text


def formula(function, *args):
    """The ODF text of a call of one of the add-in's functions. Trailing
    Nones are left out altogether; OMITTED, and a None before a given
    argument, leave their place empty."""
    args = list(args)
    while args and args[-1] is None:
        args.pop()
    parts = []
    for arg in args:
        if arg is None or isinstance(arg, Omitted):
            parts.append("")
        elif isinstance(arg, Ref):
            parts.append("[.%s{row}]" % arg.column)
        elif isinstance(arg, str):
            parts.append('"%s"' % arg.replace('"', '""'))
        elif isinstance(arg, tuple):  # a nested call
            parts.append(arg[0])
        else:
            parts.append(repr(arg))
    return ("%s.%s(%s)" % (SERVICE, function, ";".join(parts)),)


class Sheet:
    def __init__(self):
        self.rows = []  # (name, amount cell value, formula, expected)

    def add(self, name, amount, call, expected):
        self.rows.append((name, amount, call[0], expected))

    def fods(self):
        out = [
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
            ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"'
            ' office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n'
            '<office:body><office:spreadsheet><table:table table:name="nds">\n'
        ]
        for index, (name, amount, text, expected) in enumerate(self.rows):
            row = index + 1
            cells = [text_cell(name)]
            if amount is None:
                cells.append("<table:table-cell/>")
            elif isinstance(amount, str):
                cells.append(text_cell(amount))
            else:
                cells.append(
                    '<table:table-cell office:value-type="float" office:value="%r"/>' % amount)
            cells.append("<table:table-cell table:formula=%s/>"
                         % quoteattr("of:=" + text.format(row=row)))
            if isinstance(expected, Same):
                cells.append("<table:table-cell table:formula=%s/>"
                             % quoteattr("of:=" + expected.text.format(row=row)))
            else:
                cells.append(text_cell(expected))
            cells.append("<table:table-cell/>")  # column E stays blank
            out.append("<table:table-row>%s</table:table-row>\n" % "".join(cells))
        out.append("</table:table></office:spreadsheet></office:body></office:document>\n")
        return "".join(out)


def text_cell(text):
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % escape(text))


def figures(text):
    return float(text.replace(",", "."))


def build_sheet(cases):
    sheet = Sheet()
    for case in cases:
        rate, rounding, style = case["rate"], case["rounding"], case["style"]
        gross = case["direction"] == "gross"
        entered, derived = ("gross", "net") if gross else ("net", "gross")
        other = "ndsNet" if gross else "ndsGross"
        for form in ("number", "text"):
            # The number form leaves every default out, the text form spells
            # it or passes an empty text, so that both ways are read as the
            # default.
            if form == "number":
                amount = float(case.get("plain_input", case["input"]))
                rate_arg = None if rate == 18 else rate
                rounding_arg = OMITTED if rounding is None else rounding
                style_arg = None if style == "plain" else style
                direction_arg = OMITTED if gross else "net"
            else:
                amount = case["input"]
                rate_arg = str(rate)
                rounding_arg = "" if rounding is None else rounding
                style_arg = style
                direction_arg = case["direction"]
            name = "%s/%s" % (case["name"], form)
            vat = formula("ndsVat", AMOUNT, rate_arg, direction_arg, rounding_arg)
            third = formula(other, AMOUNT, rate_arg, rounding_arg)
            sheet.add(name + "/vat", amount, vat, case["vat"][0])
            sheet.add(name + "/" + derived, amount, third, case[derived][0])
            sheet.add(name + "/words", amount, formula("ndsWords", AMOUNT, style_arg),
                      case[entered][1])
            # The results are numbers, which NDSWORDS reads back exactly.
            sheet.add(name + "/vat_words", amount, formula("ndsWords", vat, style_arg),
                      case["vat"][1])
            sheet.add(name + "/%s_words" % derived, amount, formula("ndsWords", third, style_arg),
                      case[derived][1])

    # A number is read as Calc shows it, at 15 significant digits: the
    # double of 2.675 is 2.67499999999999982..., which half-up would round
    # down, and 17 digits would show; "0.1+0.2" is 0.30000000000000004.
    words = "два рубля 68 копеек"
    sheet.add("shown/typed", 2.675, formula("ndsWords", AMOUNT), words)
    sheet.add("shown/text", "2,675", formula("ndsWords", AMOUNT), words)
    sheet.add("shown/literal", None, formula("ndsWords", 1.005), "один рубль 01 копейка")
    sheet.add("shown/computed", None, ("%s.ndsWords(0.1+0.2)" % SERVICE,),
              "ноль рублей 30 копеек")
    sheet.add("shown/vat", 1180.1, formula("ndsVat", AMOUNT), "180,02")
    sheet.add("shown/small", 0.005, formula("ndsWords", AMOUNT), "ноль рублей 01 копейка")
    sheet.add("shown/negative", -2.675, formula("ndsWords", AMOUNT),
              Same(formula("ndsWords", "-2,675")))
    # The window's grammar for texts: spaces, either separator, exponent.
    sheet.add("text/spaces", " 1 180,50 ", formula("ndsNet", AMOUNT), "1000,42")
    sheet.add("text/exponent", "1.18e3", formula("ndsNet", AMOUNT), "1000,00")
    sheet.add("text/negative", "-1180", formula("ndsVat", AMOUNT), "-180,00")
    # Options: the rate as a text, the blank cell, the empty text.
    sheet.add("rate/text", 1220, formula("ndsVat", AMOUNT, "22"), "220,00")
    sheet.add("rate/zero", 1180, formula("ndsVat", AMOUNT, 0), "0,00")
    sheet.add("rate/hundred", 200, formula("ndsNet", AMOUNT, 100), "100,00")
    sheet.add("style/blank_cell", 5, formula("ndsWords", AMOUNT, BLANK), "пять рублей 00 копеек")
    sheet.add("style/empty_text", 5, formula("ndsWords", AMOUNT, ""), "пять рублей 00 копеек")
    sheet.add("direction/blank_cell", 1180, formula("ndsVat", AMOUNT, 18, BLANK), "180,00")
    # A blank cell reaches the add-in as the number 0, which for the rate
    # is a rate.
    sheet.add("rate/blank_cell", 1180, formula("ndsVat", AMOUNT, BLANK), "0,00")
    sheet.add("amount/blank_cell", None, formula("ndsWords", AMOUNT), "ноль рублей 00 копеек")
    # The options after style: every one a word of the library's, matched
    # ignoring case (Cyrillic too) and spaces, each left out or blank the
    # default, so that a sheet with the old two arguments computes as before.
    sheet.add("words/genitive_usd", 1180, formula("ndsWords", AMOUNT, OMITTED, "USD", "genitive"),
              "одной тысячи ста восьмидесяти долларов США 00 центов")
    sheet.add("words/kopecks_in_words", 1180.05,
              formula("ndsWords", AMOUNT, OMITTED, OMITTED, OMITTED, "words"),
              "одна тысяча сто восемьдесят рублей пять копеек")
    sheet.add("words/russian_case", 21, formula("ndsWords", AMOUNT, OMITTED, OMITTED, "Родительный"),
              "двадцати одного рубля 00 копеек")
    sheet.add("words/omitted_middle", 5, formula("ndsWords", AMOUNT, OMITTED, "USD"),
              "пять долларов США 00 центов")
    sheet.add("words/all_options", "1 180,01",
              formula("ndsWords", AMOUNT, "contract", " rur ", "genitive", "words"),
              "1\u00a0180,01 (Одной тысячи ста восьмидесяти) рублей одной копейки")
    sheet.add("words/blank_cells", 5, formula("ndsWords", AMOUNT, BLANK, BLANK, BLANK, BLANK),
              "пять рублей 00 копеек")
    sheet.add("style/capitalised", 5, formula("ndsWords", AMOUNT, "Plain"), "пять рублей 00 копеек")
    sheet.add("direction/capitalised", 1000, formula("ndsVat", AMOUNT, 20, " Net "), "200,00")

    # A computed number is read as Calc shows it and rounds it, at 15
    # significant digits: 5775,57*20/120 is the double 962,5949999999999,
    # 962,595 in the cell and 962,60 by ROUND(x;2).
    sheet.add("computed/5775,57*20/120", 5775.57, formula("ndsWords", ("[.B{row}]*20/120",)),
              "девятьсот шестьдесят два рубля 60 копеек")
    sheet.add("computed/net_at_0_of_5775,57*20/120", 5775.57,
              formula("ndsNet", ("[.B{row}]*20/120",), 0), "962,60")
    for name, amount, expression in accountant_formulas():
        sheet.add("computed/" + name, amount, formula("ndsWords", (expression,)),
                  Same(formula("ndsWords", ("ROUND(%s;2)" % expression,))))
    # From 2^54 the shortest text of a double is its whole binary integer;
    # Calc shows 15 digits of it.
    sheet.add("computed/2^54", 2.0 ** 54, formula("ndsWords", AMOUNT),
              Same(formula("ndsWords", "18014398509482000")))
    sheet.add("computed/2^55", 2.0 ** 55, formula("ndsVat", AMOUNT),
              Same(formula("ndsVat", "36028797018964000")))
    # An exact half at the 15th digit Calc shows away from zero; a whole
    # number below 2^53 with all its digits.
    sheet.add("computed/half", 10000000000000.25, formula("ndsWords", AMOUNT),
              Same(formula("ndsWords", "10000000000000,3")))
    sheet.add("computed/negative_half", -10000000000000.25, formula("ndsWords", AMOUNT),
              Same(formula("ndsWords", "-10000000000000,3")))
    sheet.add("computed/half_carried", 999999999999999.5, formula("ndsWords", AMOUNT),
              Same(formula("ndsWords", "1000000000000000")))
    # (In the formula: .xlsx keeps a cell's number at 15 digits.)
    sheet.add("computed/whole_16_digits", None, formula("ndsWords", ("1000000000000005",)),
              Same(formula("ndsWords", "1000000000000005")))

    # A rate as a percent: 18% is the number 0,18, and a fraction below 1 is
    # taken as one; a computed rate a few units in the last place off a
    # whole percent is that percent.
    sheet.add("rate/percent", 1180, formula("ndsVat", AMOUNT, ("18%",)), "180,00")
    sheet.add("rate/percent_cell", 0.18, formula("ndsVat", 1180, AMOUNT), "180,00")
    sheet.add("rate/fraction", 1200, formula("ndsVat", AMOUNT, 0.2), "200,00")
    sheet.add("rate/one_percent", 1010, formula("ndsVat", AMOUNT, ("1%",)), "10,00")
    sheet.add("rate/net_percent", 1050, formula("ndsNet", AMOUNT, ("5%",)), "1000,00")
    sheet.add("rate/gross_percent", 1000, formula("ndsGross", AMOUNT, ("22%",)), "1220,00")
    sheet.add("rate/computed", 1070, formula("ndsVat", AMOUNT, ("0.07*100",)), "70,00")
    sheet.add("rate/computed_fraction", 1300, formula("ndsVat", AMOUNT, ("0.1+0.2",)), "300,00")
    sheet.add("rate/computed_above", 1100, formula("ndsVat", AMOUNT, ("(1.1-1)*100",)),
              "100,00")

    # A blank row: an empty text amount, as a template leaves it, gives an
    # empty result, and a formula over that result is blank too.
    blank_if = ('IF([.E{row}]="";"";[.E{row}])',)
    sheet.add("blank/words", None, formula("ndsWords", ""), "")
    sheet.add("blank/vat", None, formula("ndsVat", ""), "")
    sheet.add("blank/net_if", None, formula("ndsNet", blank_if), "")
    sheet.add("blank/gross", None, formula("ndsGross", "", 10), "")
    sheet.add("blank/contract", None, formula("ndsWords", blank_if, "contract"), "")
    sheet.add("blank/words_of_vat", None, formula("ndsWords", formula("ndsVat", "")), "")

    # Failures: a bad amount is #VALUE!, a bad option Err:502.
    bad_amounts = [
        ("not_a_number", "abc"),
        ("spaces_only", "   "),
        ("two_separators", "1,2.3"),
        ("invalid_op", "9223372036854775808"),
        ("overflow", "1e400"),
    ]
    for name, amount in bad_amounts:
        for function in ("ndsWords", "ndsVat", "ndsNet", "ndsGross"):
            sheet.add("bad_amount/%s/%s" % (name, function), amount,
                      formula(function, AMOUNT), "#VALUE!")
    sheet.add("bad_amount/omitted", None, ("%s.ndsWords()" % SERVICE,), "#VALUE!")
    sheet.add("bad_amount/huge_number", 1e300, formula("ndsGross", AMOUNT), "#VALUE!")
    bad_options = [
        ("style/misspelt", formula("ndsWords", AMOUNT, "plane")),
        ("style/number", formula("ndsWords", AMOUNT, 1)),
        ("currency/unknown", formula("ndsWords", AMOUNT, OMITTED, "usd2")),
        ("currency/number", formula("ndsWords", AMOUNT, "plain", 643)),
        ("case/unknown", formula("ndsWords", AMOUNT, OMITTED, "USD", "родительныйй")),
        ("fraction/unknown", formula("ndsWords", AMOUNT, OMITTED, OMITTED, OMITTED, "cents")),
        ("direction/russian", formula("ndsVat", AMOUNT, 18, "брутто")),
        ("direction/number", formula("ndsVat", AMOUNT, 18, 1)),
        ("rounding/underscore", formula("ndsVat", AMOUNT, 18, "gross", "half_up")),
        ("rounding/net", formula("ndsNet", AMOUNT, 18, "up")),
        ("rounding/gross", formula("ndsGross", AMOUNT, 18, "calc")),
        ("rate/above_100", formula("ndsVat", AMOUNT, 101)),
        ("rate/negative", formula("ndsNet", AMOUNT, -1)),
        ("rate/fraction", formula("ndsGross", AMOUNT, 18.5)),
        ("rate/text_fraction", formula("ndsVat", AMOUNT, "18.5")),
        ("rate/text_word", formula("ndsVat", AMOUNT, "abc")),
        # 1 is 1 % typed and 100 % from a percent cell: refused, and with it
        # TRUE(), which is the number 1.
        ("rate/one", formula("ndsVat", AMOUNT, 1)),
        ("rate/hundred_percent", formula("ndsVat", AMOUNT, ("100%",))),
        ("rate/true", formula("ndsNet", AMOUNT, ("TRUE()",))),
        ("rate/fraction_not_whole", formula("ndsVat", AMOUNT, 0.185)),
        ("rate/tiny_fraction", formula("ndsVat", AMOUNT, 1e-300)),
        ("rate/above_one", formula("ndsVat", AMOUNT, ("101%",))),
        ("rate/negative_percent", formula("ndsGross", AMOUNT, ("-18%",))),
        ("rate/near_whole", formula("ndsVat", AMOUNT, ("20.0000000000001",))),
        ("blank/bad_rate", formula("ndsVat", "", 101)),
        ("blank/bad_style", formula("ndsWords", "", "plane")),
        ("blank/bad_currency", formula("ndsWords", "", OMITTED, "RUBL")),
        ("amount/range", ("%s.ndsWords([.B1:.B2])" % SERVICE,)),
    ]
    for name, call in bad_options:
        sheet.add("bad_option/" + name, 1180, call, "Err:502")
    return sheet


def accountant_formulas(count=20000, seed=23):
    """Formulas as accountants write them over an amount with kopecks in
    column B: the VAT out of a gross amount, the net, the gross, quantities
    and discounts. About one in two hundred lands a hair below a half
    kopeck, as 5775,57*20/120 does."""
    import random

    shapes = [
        "{x}*20/120", "{x}*18/118", "{x}*10/110", "{x}*22/122", "{x}*7/107", "{x}*5/105",
        "{x}/1.2*0.2", "{x}/1.18*0.18", "{x}-{x}/1.2", "{x}-{x}/1.18", "{x}*0.2/1.2",
        "{x}*0.2", "{x}*0.18", "{x}*1.2", "{x}*1.18", "{x}/1.2", "{x}/1.18", "{x}/1.1",
        "{x}*{q}", "{x}*{q}*1.2", "{x}*{q}/120*20", "{x}*(1-{d}/100)", "{x}*{d}%",
    ]
    rng = random.Random(seed)
    for index in range(count):
        shape = shapes[index % len(shapes)]
        amount = rng.randrange(100, 100000000) / 100
        expression = shape.format(x="[.B{row}]", q=rng.randrange(2, 100), d=rng.randrange(1, 31))
        yield "%d:%s" % (index, shape.format(x=amount, q="q", d="d")), amount, expression


# What the Function Wizard shows of an argument's description before it
# cuts it: about three lines. The errors must be said within them.
WIZARD_SHOWN = 150
# The error values as each language's interface names them; the test reads
# them back from the office.
ERROR_NAMES = {"en": ("#VALUE!", "Err:502"), "ru": ("#ЗНАЧ!", "Ошибка:502")}


def check_errors_first(name, language, text):
    """An argument's description names its error as the interface of its
    language shows it, within what the Function Wizard shows."""
    failures = []
    value_error, option_error = ERROR_NAMES[language]
    wanted = value_error if name.endswith(".amount") else option_error
    where = text.find(wanted)
    if where < 0:
        failures.append("%s: the %s description does not name %s" % (name, language, wanted))
    elif where + len(wanted) > WIZARD_SHOWN:
        failures.append("%s: the %s description names %s at character %d, after what the "
                        "Function Wizard shows" % (name, language, wanted, where))
    if language == "ru" and "#VALUE!" in text:
        failures.append("%s: the ru description names #VALUE!, not %s" % (name, value_error))
    return failures


def check_descriptions(xcu_path, idl_path):
    """Every method and parameter of XNds has an English and a Russian
    name and description in CalcAddIns.xcu, under its own spelling.
    Returns the failures and, by language and by the name of each function
    in it, its description and its arguments' names and descriptions."""
    idl = open(idl_path, encoding="utf-8").read()
    methods = {}
    for match in re.finditer(r"\b(?:string|double|any)\s+(\w+)\s*\(([^)]*)\)", idl):
        methods[match.group(1)] = re.findall(r"\[in\]\s+any\s+(\w+)", match.group(2))
    oor = "{http://openoffice.org/2001/registry}"
    lang = "{http://www.w3.org/XML/1998/namespace}lang"

    def node(parent, name):
        for child in parent.findall("node"):
            if child.get(oor + "name") == name:
                return child
        return None

    def localised(element, prop):
        for child in element.findall("prop"):
            if child.get(oor + "name") == prop:
                return {v.get(lang): (v.text or "").strip() for v in child.findall("value")}
        return {}

    failures = []
    shown = {"en": {}, "ru": {}}  # the Function Wizard's texts in each language
    root = ET.parse(xcu_path).getroot()
    functions = node(node(node(root, "AddInInfo"), SERVICE), "AddInFunctions")
    described = {child.get(oor + "name") for child in functions.findall("node")}
    if described != set(methods):
        failures.append("CalcAddIns.xcu describes %s, XNds.idl has %s"
                        % (sorted(described), sorted(methods)))
    for method, parameters in methods.items():
        function = node(functions, method)
        if function is None:
            continue
        entries = [(method, function)]
        described = [child.get(oor + "name") for child in node(function, "Parameters")]
        if described != parameters:
            failures.append("%s: CalcAddIns.xcu has the parameters %s, XNds.idl %s"
                            % (method, described, parameters))
        entries += [("%s.%s" % (method, p), node(node(function, "Parameters"), p))
                    for p in parameters]
        texts = {"en": [], "ru": []}
        for name, element in entries:
            if element is None:
                continue
            for prop in ("DisplayName", "Description"):
                values = localised(element, prop)
                for language in ("en", "ru"):
                    if not values.get(language):
                        failures.append("%s: no %s %s" % (name, language, prop))
                    elif prop == "Description" and "." in name:
                        failures += check_errors_first(name, language, values[language])
                    texts[language].append(values.get(language, ""))
        for language, t in texts.items():
            shown[language][t[0]] = (t[1], list(zip(t[2::2], t[3::2])))
    return failures, shown


class Office:
    """unopkg and soffice with a private profile in work, each run in a
    process group of its own that is killed when it ends or times out."""

    def __init__(self, work, soffice, unopkg):
        self.work = work
        self.soffice = soffice
        self.unopkg = unopkg
        self.profile = "file://" + os.path.join(work, "profile")
        self.prefix = []
        self.env = dict(os.environ, HOME=work, TMPDIR=os.path.join(work, "tmp"), LANG="C.UTF-8",
                        LC_ALL="C.UTF-8")
        self.env.pop("DISPLAY", None)
        # A component built with the sanitizers: their run-time goes into the
        # office first; a report then ends the office, and fails the test.
        # Given on the command line of env, after runuser, which must not
        # run with them itself; the sanitizers' only to soffice, which loads
        # the component (unopkg hangs with them and needs them not).
        self.sanitizers = []
        if os.environ.get("NDS_CALC_PRELOAD"):
            self.sanitizers = ["LD_PRELOAD=" + os.environ["NDS_CALC_PRELOAD"],
                               "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1",
                               "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"]
        self.out = os.path.join(work, "out")
        for path in (self.env["TMPDIR"], self.out):
            os.makedirs(path)
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            for path in (work, self.env["TMPDIR"], self.out):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
            self.prefix = ["runuser", "-u", "nobody", "--"]

    def start(self, *command, variables=()):
        full = self.prefix + ["env", "HOME=" + self.work, *variables] + list(command) + [
            "-env:UserInstallation=" + self.profile]
        return subprocess.Popen(full, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)

    @staticmethod
    def stop(process):
        # soffice leaves a child behind on some failures: the whole group.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()

    def run(self, *command, variables=()):
        process = self.start(*command, variables=variables)
        try:
            output, _ = process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            output = b"(timed out)"
        finally:
            self.stop(process)
        text = output.decode("utf-8", "replace")
        if process.returncode != 0 or "Sanitizer" in text or "runtime error:" in text:
            raise RuntimeError("%s failed (%s):\n%s" % (command[0], process.returncode, text))
        return text

    def convert(self, target, *files):
        """Converts files into the folder out, which it returns; soffice
        exits 0 even when it writes nothing, so each result is looked for."""
        self.run(self.soffice, "--headless", "--norestore", "--convert-to", target, "--outdir",
                 self.out, *files, variables=self.sanitizers)
        extension = target.split(":")[0]
        for file in files:
            name = os.path.splitext(os.path.basename(file))[0] + "." + extension
            if not os.path.exists(os.path.join(self.out, name)):
                raise RuntimeError("soffice wrote no %s" % name)
        return self.out


def wizard_texts(office, names):
    """The names and descriptions that the Function Wizard shows for the
    add-in's functions, read from a running office's FunctionDescriptions
    through a UNO connection on a loopback port; and the publisher, licence
    text and icon size that the Extension Manager shows for the add-in."""
    import uno  # Debian's python3-uno

    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    accept = "socket,host=127.0.0.1,port=%d;urp;" % port
    process = office.start(office.soffice, "--headless", "--norestore", "--accept=" + accept,
                           variables=office.sanitizers)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                context = resolver.resolve("uno:%sStarOffice.ComponentContext" % accept)
                break
            except Exception:  # not listening yet: a NoConnectException
                if time.monotonic() > deadline or process.poll() is not None:
                    raise RuntimeError("no connection to soffice on port %d" % port)
                time.sleep(0.2)
        manager = context.getValueByName("/singletons/com.sun.star.deployment.ExtensionManager")
        extension = None
        for package in manager.getDeployedExtensions("user", None, None):
            if package.getIdentifier().Value == "ru.nds.calc":
                icon = package.getIcon(False)
                extension = {
                    "publisher": package.getPublisherInfo().First,
                    "licence": package.getLicenseText(),
                    "icon": None if icon is None else tuple(
                        (icon.SizePixel.Width, icon.SizePixel.Height)),
                }
        descriptions = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.sheet.FunctionDescriptions", context)
        found = {}
        for index in range(descriptions.getCount()):
            entry = {p.Name: p.Value for p in descriptions.getByIndex(index)}
            if entry["Name"] in names:
                found[entry["Name"]] = (
                    entry["Description"],
                    [(a.Name, a.Description) for a in entry["Arguments"]],
                    all(a.IsOptional for a in entry["Arguments"]))
        return found, extension
    finally:
        office.stop(process)


def always_recalculate(profile_dir):
    """Sets the profile to recalculate every file on loading: Calc would
    otherwise show the values cached in an .xlsx, and the round trip would
    test nothing."""
    path = os.path.join(profile_dir, "user", "registrymodifications.xcu")
    items = "".join(
        '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="%s"'
        ' oor:op="fuse"><value>0</value></prop></item>\n' % name
        for name in ("OOXMLRecalcMode", "ODFRecalcMode"))
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "</oor:items>" not in text:
        raise RuntimeError("unexpected %s" % path)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("</oor:items>", items + "</oor:items>"))


def set_interface_language(profile_dir, locale):
    """Sets the office's interface language in the profile."""
    path = os.path.join(profile_dir, "user", "registrymodifications.xcu")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    item = ('<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="UILocale"'
            ' oor:op="fuse"><value>%s</value></prop></item>\n' % locale)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("</oor:items>", item + "</oor:items>"))


def shown_errors(office, work):
    """The two error values of the add-in as the office's interface shows
    them: a bad amount's and a bad option's."""
    sheet = Sheet()
    sheet.add("value", None, formula("ndsWords", "abc"), "")
    sheet.add("option", None, formula("ndsVat", 1, 101), "")
    fixture = os.path.join(work, "errors.fods")
    with open(fixture, "w", encoding="utf-8") as f:
        f.write(sheet.fods())
    os.chmod(fixture, 0o644)
    out = office.convert(AS_SHOWN_CSV_FILTER, fixture)
    return tuple(row[2] for row in read_csv(os.path.join(out, "errors.csv")))


def check_shown(shown, described, language):
    """The Function Wizard's texts against CalcAddIns.xcu's in one language."""
    failures = []
    for name, (description, arguments) in described.items():
        if name not in shown:
            failures.append("the %s Function Wizard has no %s" % (language, name))
        elif shown[name][:2] != (description, arguments):
            failures.append("the %s Function Wizard shows %s as %r, expected %r"
                            % (language, name, shown[name][:2], (description, arguments)))
        elif not shown[name][2]:
            failures.append("%s has an argument that may not be omitted" % name)
    return failures


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def compare(sheet, rows, what):
    failures = []
    if len(rows) != len(sheet.rows):
        return ["%s: %d rows, expected %d" % (what, len(rows), len(sheet.rows))]
    for index, ((name, _, _, expected), row) in enumerate(zip(sheet.rows, rows)):
        got = row[2] if len(row) > 2 else ""
        if isinstance(expected, Same):
            # Calc's own value must be a result, not an error, to compare.
            want = row[3] if len(row) > 3 else ""
            reference = str(expected).format(row=index + 1)
            if not re.search(r"\w", want) or want.startswith("#") or want.startswith("Err:"):
                failures.append("%s: %s: %s gave %r" % (what, name, reference, want))
            elif got != want:
                failures.append("%s: %s gave %r, %s %r" % (what, name, got, reference, want))
            continue
        if expected.startswith("#") or expected.startswith("Err:"):
            ok = got == expected
        elif re.fullmatch(r"-?\d+,\d\d", expected):
            try:
                ok = float(got) == figures(expected)
            except ValueError:
                ok = False
        else:
            ok = got == expected
        if not ok:
            failures.append("%s: %s gave %r, expected %r" % (what, name, got, expected))
    return failures


def normalised(odf_formula):
    """A formula of the sheet as Calc writes it into .xlsx: A1 references,
    "," between the arguments, the function's name in capitals."""
    text = odf_formula[len("of:="):] if odf_formula.startswith("of:=") else odf_formula
    text = re.sub(r"\[\.([A-Z]+\d+)(?::\.([A-Z]+\d+))?\]",
                  lambda m: m.group(1) + (":" + m.group(2) if m.group(2) else ""), text)
    return text.replace(";", ",").upper()


def saved_formulas(path):
    """The formulas of column C of an .ods or .xlsx file, row by row."""
    with zipfile.ZipFile(path) as archive:
        if path.endswith(".ods"):
            root = ET.fromstring(archive.read("content.xml"))
            ns = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
            result = []
            for row in root.iter(ns + "table-row"):
                cells = row.findall(ns + "table-cell")
                result.append(cells[2].get(ns + "formula", "") if len(cells) > 2 else "")
            return [normalised(f) for f in result]
        root = ET.fromstring(archive.read("xl/worksheets/sheet1.xml"))
        ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
        result = {}
        for cell in root.iter(ns + "c"):
            match = re.fullmatch(r"C(\d+)", cell.get("r"))
            f = cell.find(ns + "f")
            if match and f is not None:
                result[int(match.group(1))] = (f.text or "").upper()
        return [result.get(row, "") for row in range(1, max(result, default=0) + 1)]


# The first LibreOffice that a distribution shipped with a libstdc++ of
# each version: an office older than that never ran where the component
# can load. Before GCC 11 the component needs nothing that LibreOffice 7.0's
# systems lacked.
GLIBCXX_FIRST_OFFICE = {
    (3, 4, 29): "7.1",  # GCC 11: Fedora 34, April 2021
    (3, 4, 30): "7.3",  # GCC 12: Fedora 36 and Ubuntu 22.04, 2022
}


def check_package(oxt, work):
    """The component in the .oxt is stripped (but for the sanitizers, whose
    reports need its debug information), and description.xml states the
    LibreOffice that the component's libstdc++ needs."""
    failures = []
    with zipfile.ZipFile(oxt) as archive:
        modules = [n for n in archive.namelist() if n.endswith(".so")]
        if len(modules) != 1:
            return ["the .oxt holds the components %s" % modules]
        module = os.path.join(work, "component.so")
        with open(module, "wb") as f:
            f.write(archive.read(modules[0]))
        description = ET.fromstring(archive.read("description.xml"))
        for name in ("images/nds.png", "registration/license.txt"):
            if name not in archive.namelist():
                failures.append("the .oxt has no %s" % name)
    sections = subprocess.run(["readelf", "-S", "-W", module], capture_output=True, text=True,
                              check=True).stdout
    if not os.environ.get("NDS_CALC_PRELOAD") and (".debug_info" in sections
                                                   or ".symtab" in sections):
        failures.append("the component in the .oxt is not stripped (%d bytes)"
                        % os.path.getsize(module))
    needs = subprocess.run(["readelf", "-V", "-W", module], capture_output=True, text=True,
                           check=True).stdout
    versions = [tuple(int(part) for part in m.group(1).split("."))
                for m in re.finditer(r"Name: GLIBCXX_([\d.]+)", needs)]
    newest = max(versions, default=(3, 4))
    if newest < min(GLIBCXX_FIRST_OFFICE):
        required = "7.0"
    elif newest in GLIBCXX_FIRST_OFFICE:
        required = GLIBCXX_FIRST_OFFICE[newest]
    else:
        return failures + ["the component needs GLIBCXX_%s, which GLIBCXX_FIRST_OFFICE does not "
                           "know" % ".".join(map(str, newest))]
    ns = "{http://libreoffice.org/extensions/description/2011}"
    stated = [e.get("value") for e in description.iter(ns + "LibreOffice-minimal-version")]
    if stated != [required]:
        failures.append("description.xml states the minimal LibreOffice %s; the component needs "
                        "GLIBCXX_%s, first shipped with LibreOffice %s"
                        % (stated, ".".join(map(str, newest)), required))
    return failures


def main():
    oxt, cases_path, xcu, idl, soffice, unopkg = sys.argv[1:7]
    failures, described = check_descriptions(xcu, idl)
    with open(cases_path, encoding="utf-8") as f:
        sheet = build_sheet(json.load(f)["cases"])

    work = tempfile.mkdtemp(prefix="nds-calc-")
    try:
        office = Office(work, soffice, unopkg)
        shutil.copy(oxt, os.path.join(work, "nds.oxt"))
        failures += check_package(oxt, work)
        fixture = os.path.join(work, "fixture.fods")
        with open(fixture, "w", encoding="utf-8") as f:
            f.write(sheet.fods())
        for path in (fixture, os.path.join(work, "nds.oxt")):
            os.chmod(path, 0o644)

        office.run(office.unopkg, "add", "--suppress-license", os.path.join(work, "nds.oxt"))
        always_recalculate(os.path.join(work, "profile"))

        # The first start after unopkg activates the extension and restarts
        # the office, which soffice's launcher does of itself: so the first
        # conversion already has the functions. (A start with
        # --terminate_after_init would leave the next one without them.)
        out = office.convert("ods", fixture)
        os.rename(os.path.join(out, "fixture.ods"), os.path.join(work, "saved.ods"))
        office.convert("xlsx", fixture)
        os.rename(os.path.join(out, "fixture.xlsx"), os.path.join(work, "excel.xlsx"))
        # Under the sanitizers' run-time the office hangs opening any zipped
        # file, an .ods without a single formula of the add-in too: there
        # the saved files are checked but not opened again.
        saved = [("saved.ods", "ods"), ("excel.xlsx", "xlsx")]
        reopened = [] if office.sanitizers else saved
        office.convert(CSV_FILTER, fixture, *(os.path.join(work, name) for name, _ in reopened))

        failures += compare(sheet, read_csv(os.path.join(out, "fixture.csv")), "fods")
        expected_formulas = [normalised(text.format(row=i + 1))
                             for i, (_, _, text, _) in enumerate(sheet.rows)]
        for name, what in reopened:
            failures += compare(sheet, read_csv(os.path.join(out, name.split(".")[0] + ".csv")),
                                what)
        if not reopened:
            print("not reopened under the sanitizers: saved.ods, excel.xlsx")
        for name, what in saved:
            formulas = saved_formulas(os.path.join(work, name))
            for (row, _, _, _), want, got in zip(sheet.rows, expected_formulas, formulas):
                if got != want:
                    failures.append("%s: %s saved as %r, expected %r" % (what, row, got, want))
            if len(formulas) != len(expected_formulas):
                failures.append("%s: %d formulas saved, expected %d"
                                % (what, len(formulas), len(expected_formulas)))

        shown, extension = wizard_texts(office, set(described["en"]))
        if extension is None:
            failures.append("the Extension Manager does not list ru.nds.calc")
        else:
            if not extension["publisher"]:
                failures.append("the Extension Manager shows no publisher")
            if "Permission is hereby granted" not in extension["licence"]:
                failures.append("the Extension Manager shows the licence %r"
                                % extension["licence"][:80])
            if extension["icon"] != (42, 42):
                failures.append("the Extension Manager shows the icon %r, expected 42x42"
                                % (extension["icon"],))
        failures += check_shown(shown, described["en"], "en")
        errors = shown_errors(office, work)
        if errors != ERROR_NAMES["en"]:
            failures.append("the English interface shows the errors %r, the descriptions name %r"
                            % (errors, ERROR_NAMES["en"]))

        # A Russian interface: the Russian names and texts, and the error
        # values as the Russian descriptions name them.
        set_interface_language(os.path.join(work, "profile"), "ru-RU")
        shown, _ = wizard_texts(office, set(described["ru"]))
        failures += check_shown(shown, described["ru"], "ru")
        errors = shown_errors(office, work)
        if errors != ERROR_NAMES["ru"]:
            failures.append("the Russian interface shows the errors %r, the descriptions name %r"
                            % (errors, ERROR_NAMES["ru"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print(failure)
    print("%d cells: %d failures" % (len(sheet.rows), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
