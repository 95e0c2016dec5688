#!/usr/bin/env python3
"""Pairs of betta and c in a pandas DataFrame, evaluated into new columns with zvalue.

    python3 examples/python/pairs_dataframe.py
"""
import pandas

import zvalue

pairs = pandas.DataFrame({
    "betta": [30, 45, 30, 90, 0, 1e-37, 123.456, 360],
    "c": [10, 45, 60, 100, 5, 0, 7, 400],
})
result = zvalue.evaluate_array(pairs["betta"].to_numpy(), pairs["c"].to_numpy())
pairs["kind"] = pandas.Categorical.from_codes(result["kind"], zvalue.KINDS)
pairs["branch"] = pandas.Categorical.from_codes(result["branch"], zvalue.BRANCHES)
pairs["x"] = result["x"]
pairs["z"] = result["z"]
# The result as the dialogue shows it, pair by pair.
pairs["shown"] = [zvalue.evaluate(b, c).text for b, c in zip(pairs["betta"], pairs["c"])]
print(pairs.to_string())
