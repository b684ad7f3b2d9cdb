"""The stub of the package nds against the module (mypy's stubtest) and
against callers (mypy --strict), with Debian's mypy."""

import os
import pathlib
import re
import subprocess
import sys

import nds

HERE = pathlib.Path(__file__).parent / "typing"
PACKAGE_DIR = str(pathlib.Path(nds.__file__).parent.parent)


def mypy(*args, tmp_path):
    # The stub is found where the module is, through MYPYPATH, and the module
    # that stubtest imports there too; run in the test's folder, which has no
    # configuration file and takes the cache.
    env = dict(os.environ, MYPYPATH=PACKAGE_DIR, PYTHONPATH=PACKAGE_DIR)
    return subprocess.run([sys.executable, "-m", *args], env=env, cwd=tmp_path,
                          capture_output=True, text=True)


def test_the_stub_matches_the_module(tmp_path):
    run = mypy("mypy.stubtest", "nds", tmp_path=tmp_path)
    assert run.returncode == 0, run.stdout + run.stderr


def test_strict_callers_are_checked_by_the_stub(tmp_path):
    files = [HERE / "uses_nds.py", HERE / "misuses_nds.py"]
    run = mypy("mypy", "--strict", "--no-error-summary", "--show-error-codes",
               "--cache-dir", str(tmp_path / "cache"), *map(str, files), tmp_path=tmp_path)
    assert run.returncode == 1, run.stdout + run.stderr
    reported = set()
    for line in run.stdout.splitlines():
        found = re.match(r"(.+?):(\d+): error:", line)
        assert found, line
        reported.add((pathlib.Path(found[1]).name, int(found[2])))
    marked = {("misuses_nds.py", number)
              for number, text in enumerate(files[1].read_text(encoding="utf-8").splitlines(), 1)
              if text.endswith("# error")}
    assert len(marked) == 10
    assert reported == marked, run.stdout
