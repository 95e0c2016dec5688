# examples/python/dask_sweep.py on a small grid and a local cluster of two workers: the counts
# and the least and greatest z it prints are those of evaluate_array over the whole grid here.
import os
import pathlib
import subprocess
import sys

import numpy

import zvalue

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "dask_sweep.py"


def test_the_sweep_gives_what_evaluate_array_gives_over_the_grid():
    axes = {"betta": ("-400", "1e38", "61"), "c": ("-400", "400", "47")}
    # A partition's side that cuts neither axis evenly.
    run = subprocess.run(
        [sys.executable, str(SCRIPT), "--betta", *axes["betta"], "--c", *axes["c"],
         "--chunk", "16", "--workers", "2"],
        capture_output=True, text=True, timeout=600, env=os.environ, check=False)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()

    betta = numpy.linspace(*map(float, axes["betta"][:2]), int(axes["betta"][2]))[:, None]
    c = numpy.linspace(*map(float, axes["c"][:2]), int(axes["c"][2]))[None, :]
    result = zvalue.evaluate_array(betta, c)
    kinds = ", ".join(f"{name} {(result['kind'] == code).sum()}"
                      for code, name in enumerate(zvalue.KINDS))
    branches = ", ".join(f"{name} {(result['branch'] == code).sum()}"
                         for code, name in enumerate(zvalue.BRANCHES) if code)
    z = result["z"]
    assert lines == [
        f"pairs: {result.size} in 12 partitions on 2 workers",
        f"kinds: {kinds}",
        f"branches: {branches}",
        f"z: from {numpy.nanmin(z)!r} to {numpy.nanmax(z)!r}",
    ]
    # Out of range as well as values, both branches.
    assert (result["kind"] == zvalue.OUT_OF_RANGE).any() and (result["kind"] == zvalue.VALUE).any()
