#!/usr/bin/env python3
"""zvalue.evaluate_array on COUNT float64 pairs (10**7 unless given) against numpy's own double
formula on the same arrays (numpy.where for x, then log, cos and cbrt), one thread and all
cores; the best of REPEATS runs each, printed, never asserted.

    PYTHONPATH=build-python python3 bench/python/evaluate_array.py [COUNT] [REPEATS]
"""
import os
import sys
import time

import numpy

import zvalue


def numpy_formula(betta, c):
    radians = numpy.pi / 180
    x = numpy.where(betta == c, 2 * betta, numpy.where(betta > c, betta,
                                                         numpy.cos(betta * radians) * betta))
    with numpy.errstate(all="ignore"):
        return numpy.log(x * x) + (numpy.cos(x * radians) - betta * betta) / numpy.cbrt(betta * betta + x)


def best(function, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 10**7
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rng = numpy.random.default_rng(30)
    # Every branch: a third equal, the rest greater or smaller, angles up to 400 degrees.
    betta = rng.uniform(-400, 400, count)
    c = numpy.where(rng.random(count) < 1 / 3, betta, rng.uniform(-400, 400, count))
    cores = int(sys.argv[3]) if len(sys.argv) > 3 else os.cpu_count() or 1
    formula = best(lambda: numpy_formula(betta, c), repeats)
    one = best(lambda: zvalue.evaluate_array(betta, c, threads=1), repeats)
    every = best(lambda: zvalue.evaluate_array(betta, c, threads=cores), repeats)
    per_pair = 1e9 / count
    print(f"{count} pairs, best of {repeats}")
    print(f"numpy's double formula           {formula * per_pair:7.1f} ns a pair")
    print(f"evaluate_array, 1 thread         {one * per_pair:7.1f} ns a pair  ({one / formula:.2f} x numpy)")
    print(f"evaluate_array, {cores:2} threads       {every * per_pair:7.1f} ns a pair  ({every / formula:.2f} x numpy)")


if __name__ == "__main__":
    main()
