#!/usr/bin/env python3
"""A sweep of betta and c over a grid, evaluated in partitions with dask.array on a cluster of
dask.distributed: each partition is one call of zvalue.evaluate_array on a worker, and only the
counts and the least and greatest z come back.

    python3 examples/python/dask_sweep.py [--betta FROM TO COUNT] [--c FROM TO COUNT]
        [--chunk SIZE] [--workers N] [--scheduler ADDRESS]

Without --scheduler the sweep runs on a LocalCluster of N workers in this process (threads:
evaluate_array lets the GIL go), which is closed at the end; with it, on the cluster whose
scheduler is at ADDRESS (tcp://host:8786), whose workers must import zvalue.
"""
import argparse

import dask.array
import numpy
from distributed import Client, LocalCluster

import zvalue


def axis(text):
    start, stop, count = text
    return float(start), float(stop), int(count)


def sweep(betta_axis, c_axis, chunk):
    """The lazy result of every pair of the grid: betta along the rows, c along the columns,
    partitions of chunk × chunk pairs."""
    betta = dask.array.from_array(numpy.linspace(*betta_axis)[:, None], chunks=(chunk, 1))
    c = dask.array.from_array(numpy.linspace(*c_axis)[None, :], chunks=(1, chunk))
    betta, c = dask.array.broadcast_arrays(betta, c)
    betta = betta.rechunk((chunk, chunk))
    c = c.rechunk((chunk, chunk))
    return dask.array.map_blocks(zvalue.evaluate_array, betta, c, dtype=zvalue.RESULT_DTYPE)


def summary(result):
    """The number of pairs of each kind and branch, and the least and greatest z, computed on
    the cluster."""
    kind = result["kind"]
    branch = result["branch"]
    z = result["z"]
    kinds = [(kind == code).sum() for code in range(len(zvalue.KINDS))]
    branches = [(branch == code).sum() for code in range(1, len(zvalue.BRANCHES))]
    least, greatest = dask.array.nanmin(z), dask.array.nanmax(z)
    kinds, branches, least, greatest = dask.compute(kinds, branches, least, greatest)
    return {
        "kinds": dict(zip(zvalue.KINDS, map(int, kinds))),
        "branches": dict(zip(zvalue.BRANCHES[1:], map(int, branches))),
        "z": (float(least), float(greatest)),
    }


def report(result, client):
    found = summary(result)
    workers = len(client.scheduler_info()["workers"])
    print(f"pairs: {result.size} in {result.npartitions} partitions on {workers} workers")
    for name in ("kinds", "branches"):
        print(f"{name}: " + ", ".join(f"{key} {count}" for key, count in found[name].items()))
    print(f"z: from {found['z'][0]!r} to {found['z'][1]!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--betta", nargs=3, default=("-400", "400", "1000"),
                        metavar=("FROM", "TO", "COUNT"), help="betta's axis (-400 400 1000)")
    parser.add_argument("--c", nargs=3, default=("-400", "400", "1000"),
                        metavar=("FROM", "TO", "COUNT"), help="c's axis (-400 400 1000)")
    parser.add_argument("--chunk", type=int, default=250, metavar="SIZE", help="a partition's side (250)")
    parser.add_argument("--workers", type=int, default=4, metavar="N", help="local workers (4)")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="the address of a running cluster's scheduler")
    args = parser.parse_args()
    result = sweep(axis(args.betta), axis(args.c), args.chunk)
    if args.scheduler:
        with Client(args.scheduler) as client:
            report(result, client)
        return
    with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=False,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        report(result, client)


if __name__ == "__main__":
    main()
