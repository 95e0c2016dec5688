# The package as make install puts it into a stage, found there by the system's python3.
import os
import subprocess
import sys

from conftest import need


def test_the_package_installed_into_a_stage_runs(tmp_path):
    build = need("ZVALUE_BUILD")
    prefix = tmp_path / "usr" / "local"
    subprocess.run(["cmake", "--install", build, "--component", "python", "--prefix", str(prefix),
                    "--strip"], check=True, capture_output=True)
    folder = prefix / "lib" / f"python{sys.version_info.major}.{sys.version_info.minor}" / \
        "dist-packages" / "zvalue"
    assert sorted(p.name for p in folder.iterdir() if not p.name.startswith("_zvalue")) == \
        ["__init__.py", "__init__.pyi", "py.typed"]
    environment = dict(os.environ, PYTHONPATH=str(folder.parent))
    run = subprocess.run([sys.executable, "-c",
                          "import zvalue; print(zvalue.__file__); print(zvalue.evaluate('30', '10').text)"],
                         env=environment, capture_output=True, text=True, check=True)
    assert run.stdout.splitlines() == [str(folder / "__init__.py"), "-85.31"]
