"""The python3-nds component, installed as cpack and `cmake --install` do."""

import os
import pathlib
import subprocess
import sys

import pytest

MINOR = f"python3.{sys.version_info.minor}"


@pytest.mark.parametrize("prefix,site", [
    ("/usr", "lib/python3/dist-packages"),
    ("/usr/local", f"lib/{MINOR}/dist-packages"),
])
def test_the_package_installs_where_python3_finds_it(tmp_path, prefix, site):
    env = dict(os.environ, DESTDIR=str(tmp_path))
    env.pop("PYTHONPATH", None)
    subprocess.run([os.environ["NDS_CMAKE"], "--install", os.environ["NDS_BUILD_DIR"],
                    "--component", "python3-nds", "--prefix", prefix],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    installed = tmp_path / prefix.lstrip("/") / site
    files = sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*") if p.is_file())
    package = str((installed / "nds").relative_to(tmp_path))
    docs = f"{prefix.lstrip('/')}/share/doc/python3-nds"
    assert [f for f in files if not f.startswith(package + "/_nds.")] == sorted([
        f"{package}/__init__.py", f"{package}/__init__.pyi", f"{package}/py.typed",
        f"{docs}/changelog.gz", f"{docs}/copyright"])
    assert len(files) == 6, files

    if sys.executable.startswith("/usr/bin/"):
        # Debian's interpreter searches that folder without being told.
        assert f"{prefix}/{site}" in sys.path

    # The installed copy on its own, without the build folder or libnds.so.
    env["PYTHONPATH"] = str(installed)
    out = subprocess.run([sys.executable, "-c",
                          "import nds; print(nds.__file__); print(nds.calculate('1180').vat.number)"],
                         env=env, cwd=tmp_path, check=True, capture_output=True, text=True).stdout
    assert out.split() == [str(installed / "nds" / "__init__.py"), "180,00"]


def test_the_extension_exports_none_of_the_library():
    # Exported, the library's functions would bind to a libnds.so that the
    # host process had loaded first, whatever its version.
    (extension,) = pathlib.Path(os.environ["NDS_BUILD_DIR"], "python", "nds").glob("_nds.*")
    symbols = subprocess.run(["nm", "-D", "--defined-only", "--demangle", str(extension)],
                             check=True, capture_output=True, text=True).stdout
    assert "PyInit__nds" in symbols
    assert [s for s in symbols.splitlines() if " nds::" in s] == []
