#!/usr/bin/env python3
"""nds.exe under wine against the host's nds: what Windows hands a program
differently from a POSIX system must not change a byte of what nds does.
The arguments (UTF-16 on Windows, turned into UTF-8), standard input and
output as bytes (binary mode: no "\\r\\n" written, no Ctrl+Z taken for the
end), the exit statuses and messages, the streaming of a pipe, and the
decimal separator of the user's locale.

usage: nds_under_wine.py HOST_NDS CASES_JSON [CLASS...] -- EMULATOR... NDS_EXE

With CLASS names, only those classes of tests run (UserLocale apart from
the rest).

Run from outside wine, so that it can start both programs alike and hand
them the same bytes.
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

HOST = None
TARGET = None
CASES = None

# The programs' environment: a UTF-8 locale, which is also the character set
# in which wine hands the arguments to the Windows side.
ENVIRONMENT = dict(os.environ, LC_ALL="C.UTF-8")


def run(command, args, stdin=b"", environment=None, stdout=subprocess.PIPE,
        stdin_unreadable=False):
    """Runs a program to its end; stdin is bytes or an open file, read from
    its start. With stdin_unreadable its descriptor 0 is open for writing
    only, so that every read of it fails."""
    with open(os.devnull, "wb") as sink:
        if stdin_unreadable:
            options = {"stdin": sink}
        elif isinstance(stdin, bytes):
            options = {"input": stdin}
        else:
            stdin.seek(0)
            options = {"stdin": stdin}
        return subprocess.run(command + args, stdout=stdout, stderr=subprocess.PIPE,
                              env=environment or ENVIRONMENT, timeout=60, check=False, **options)


class SameAsHost(unittest.TestCase):
    """Runs both programs on the same arguments and input and compares all."""

    def assert_same(self, args, stdin=b"", **options):
        host = run(HOST, args, stdin, **options)
        target = run(TARGET, args, stdin, **options)
        self.assertEqual(target.stdout, host.stdout, args)
        self.assertEqual(target.stderr, host.stderr, args)
        self.assertEqual(target.returncode, host.returncode, args)
        return target

    def test_exit_statuses_and_messages(self):
        for args, status in [
            (["1180"], 0),
            (["--format", "tsv", "1180", "100"], 0),
            (["1180", "abc"], 1),
            (["--format", "json", "1e400"], 1),
            (["--rate", "101", "1180"], 2),
            (["--decimal-separator", "5", "1180"], 2),
            (["--version"], 0),
            (["--help"], 0),
            (["-.5"], 0),
            (["-h5"], 2),
            (["---format", "tsv", "1"], 2),
        ]:
            with self.subTest(args=args):
                self.assertEqual(self.assert_same(args).returncode, status)

    def test_cyrillic_and_quoted_arguments_arrive_intact(self):
        # What the Windows command line makes hard: letters outside the ANSI
        # code page, quotes and backslashes that its quoting rules give
        # meaning to, an empty argument, and wildcards that a C run-time
        # would expand into file names.
        args = ["--format", "tsv", "--", "пять рублей", "1 180,50", 'a"b', "a\\", 'a\\"b', "",
                "*", "?.txt", "١٢٣", "𝟏𝟐"]
        result = self.assert_same(args)
        rows = result.stdout.decode("utf-8").split("\n")
        self.assertEqual(len(rows), len(args) - 3 + 2)  # the header, and "" after the last "\n"
        self.assertTrue(rows[1].startswith("пять рублей\t"), rows[1])
        self.assertTrue(rows[7].startswith("*\t"), rows[7])

    def test_standard_input_is_read_and_written_as_bytes(self):
        # A byte order mark, "\r\n" lines, Ctrl+Z at the start of a line and
        # within one, Cyrillic, a NUL, a line without its "\n".
        text = ("\ufeff1180\r\n\x1a5\r\n7\x1a\nпять\n1\x002\n€ 1 180,50\r\n\r\n,5").encode("utf-8")
        for format in ("tsv", "json", "text"):
            with self.subTest(format=format):
                result = self.assert_same(["--format", format, "--decimal-separator", ","], text)
                self.assertNotIn(b"\r\n", result.stdout + result.stderr)
                self.assertIn("пять".encode("utf-8"), result.stdout + result.stderr)

    def test_a_utf16_file_is_read_as_its_text(self):
        # What Windows PowerShell 5.1's ">" and Notepad's "Unicode" write.
        text = "1180\r\nпять\r\n6,25\r\n"
        for encoding in ("utf-16-le", "utf-16-be"):
            with self.subTest(encoding=encoding):
                data = "\ufeff".encode(encoding) + text.encode(encoding)
                with tempfile.TemporaryFile() as file:
                    file.write(data)
                    file.seek(0)
                    result = self.assert_same(["--format", "tsv", "--decimal-separator", ","],
                                              stdin=file)
                rows = result.stdout.decode("utf-8").split("\n")
                self.assertEqual([row.split("\t")[0] for row in rows[1:]],
                                 ["1180", "пять", "6,25", ""])
                self.assertEqual(rows[1].split("\t")[5], "180,00")
                self.assertEqual(rows[3].split("\t")[5], "0,95")

    def test_a_line_over_the_cap_gets_its_row_and_the_next_lines_theirs(self):
        text = b"1180\n" + b"9" * (1 << 20) + b"5\n,5\n" + b"\t" * ((1 << 20) + 7) + b"\r\n1\n"
        self.assert_same(["--format", "tsv", "--decimal-separator", ","], text)

    def test_a_file_and_a_pipe_alike(self):
        text = "".join(f"{i},{i % 100:02}\r\n" for i in range(20000)).encode("ascii")
        with tempfile.TemporaryFile() as file:
            file.write(text)
            for side in (HOST, TARGET):
                file.seek(0)
                from_file = subprocess.run(side + ["--format", "tsv", "--decimal-separator", ","],
                                           stdin=file, capture_output=True, env=ENVIRONMENT,
                                           timeout=60, check=False)
                from_pipe = run(side, ["--format", "tsv", "--decimal-separator", ","], text)
                self.assertEqual(from_file.stdout, from_pipe.stdout)
                self.assertEqual(from_file.returncode, 0)
                self.assertEqual(from_file.stdout.count(b"\n"), 20001)
        self.assert_same(["--format", "tsv", "--decimal-separator", ","], text)

    def test_standard_input_that_cannot_be_read_stops_the_run_with_status_3(self):
        # Not a program started without descriptor 0: wine hands that one
        # whatever its loader happened to open there, so that the program
        # reads some file of wine's or fails, from one run to the next.
        for format in ("tsv", "json", "text"):
            with self.subTest(format=format):
                result = self.assert_same(["--format", format], stdin_unreadable=True)
                self.assertEqual(result.returncode, 3)
                self.assertEqual(result.stdout, b"")

    def test_output_that_cannot_be_written_fails(self):
        for args in (["--help"], ["--version"], ["1180"], ["--format", "json", "1180"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                result = self.assert_same(args, stdout=full)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.endswith(b"could not be written\n"), result.stderr)


class Windows(unittest.TestCase):
    """What only the Windows side has, checked on its own."""

    def test_each_line_from_a_pipe_is_answered_before_the_input_ends(self):
        child = subprocess.Popen(TARGET + ["--format", "tsv", "--decimal-separator", ","],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=ENVIRONMENT)
        try:
            os.set_blocking(child.stdout.fileno(), False)
            received = b""

            def read_until(text):
                nonlocal received
                deadline = time.monotonic() + 20
                while text not in received and time.monotonic() < deadline:
                    chunk = child.stdout.read()
                    if chunk:
                        received += chunk
                    else:
                        time.sleep(0.02)
                return received

            child.stdin.write(b"1180\n")
            child.stdin.flush()
            self.assertIn("\n1180\t1180,00\t".encode(), read_until("копеек\t\n".encode()))
            child.stdin.write("пять\n".encode())
            child.stdin.flush()
            self.assertIn("\nпять\t\t\t\t\t\t\tНеверный формат входных данных!\n".encode(),
                          read_until("данных!\n".encode()))
            child.stdin.close()
            self.assertEqual(child.wait(timeout=20), 1)
            os.set_blocking(child.stdout.fileno(), True)
            received += child.stdout.read()
            self.assertEqual(received.count(b"\n"), 3, received)
        finally:
            child.kill()
            child.wait()
            child.stdout.close()

    def test_slash_question_mark_shows_the_help(self):
        host = run(HOST, ["--help"])
        for args in (["/?"], ["/?", "1180"]):
            with self.subTest(args=args):
                target = run(TARGET, args)
                self.assertEqual((target.returncode, target.stdout, target.stderr),
                                 (0, host.stdout, b""))
        # Anywhere else it is text like any other: an amount that is no number.
        self.assertEqual(run(TARGET, ["1180", "/?"]).stdout, run(HOST, ["1180", "/?"]).stdout)

    def test_answers_the_shared_table_of_cases(self):
        with open(CASES, encoding="utf-8") as file:
            table = json.load(file)["cases"]
        self.assertGreaterEqual(len(table), 10)
        for case in table:
            with self.subTest(case=case["name"]):
                args = ["--format", "tsv", "--decimal-separator", ",", "--from", case["direction"],
                        "--rate", str(case["rate"]), "--style", case["style"]]
                if case["rounding"] is not None:
                    args += ["--rounding", case["rounding"]]
                result = run(TARGET, args + ["--", case["input"]])
                self.assertEqual(result.returncode, 0, result.stderr)
                fields = result.stdout.decode("utf-8").split("\n")[1].split("\t")
                self.assertEqual(fields[1:7], case["gross"] + case["net"] + case["vat"])
                self.assertEqual(fields[7], "")


class UserLocale(unittest.TestCase):
    """The decimal separator of the user's locale. Run apart from every other
    program of the prefix: wine keeps the user's regional settings in the
    prefix's registry and rewrites them whenever a program starts under
    another POSIX locale, so that a program started meanwhile under the
    usual locale would read this one's separator, and this one the usual."""

    def test_the_users_locale_gives_the_separator(self):
        # wine takes the user's Windows locale from the POSIX locale's name.
        for locale, gross in [("ru_RU.UTF-8", "1180,50"), ("de_DE.UTF-8", "1180,50"),
                              ("en_US.UTF-8", "1180.50"), ("C.UTF-8", "1180.50")]:
            with self.subTest(locale=locale):
                result = run(TARGET, ["--format", "tsv", "1180.5" if "." in gross else "1180,5"],
                             environment=dict(os.environ, LC_ALL=locale))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.split(b"\n")[1].split(b"\t")[1].decode(), gross)


def main():
    global HOST, TARGET, CASES
    separator = sys.argv.index("--")
    HOST = [sys.argv[1]]
    CASES = sys.argv[2]
    TARGET = sys.argv[separator + 1:]
    if not os.access(HOST[0], os.X_OK):
        print(f"no host nds at {HOST[0]}: build the default preset first, or configure with "
              "-DNDS_HOST_NDS=...", file=sys.stderr)
        return 1
    program = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:separator], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
