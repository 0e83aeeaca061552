#!/usr/bin/python3
"""Prints the ratios of scripts/bench_rows.sh's runs as a table.

For each row and each pass: our median time over the repetitions divided by
the other library's in the same process; then, over the passes, the median
of those ratios with the lowest and the highest in brackets.

Usage: row_ratios.py DIR  (the pass<N>_<operation>_<input>.json files)
"""
import collections
import glob
import json
import os
import statistics
import sys


def main():
    ratios = collections.defaultdict(lambda: collections.defaultdict(list))
    ours_times = collections.defaultdict(list)
    units = {}
    for path in sorted(glob.glob(os.path.join(sys.argv[1], "pass*_*.json"))):
        times = collections.defaultdict(list)
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") != "iteration" or b.get("error_occurred"):
                    continue
                operation, input_, implementation = b["run_name"].split("/")[:3]
                # The fresh-process rows time themselves.
                time = b["real_time"] if "manual_time" in b["run_name"] else b["cpu_time"]
                times[(operation + "/" + input_, implementation)].append(time)
                units[operation + "/" + input_] = b.get("time_unit", "ns")
        for (row, implementation), values in times.items():
            if implementation != "ours":
                continue
            ours = statistics.median(values)
            ours_times[row].append(ours)
            for (other_row, other), other_values in times.items():
                if other_row == row and other != "ours":
                    ratios[row][other].append(ours / statistics.median(other_values))
    print("| Row | ours (median time) | ÷ pugixml | ÷ tinyxml2 |")
    print("|---|---|---|---|")
    for row in sorted(ratios):
        cells = []
        for other in ("pugixml", "tinyxml2"):
            values = ratios[row].get(other)
            cells.append(f"{statistics.median(values):.2f} ({min(values):.2f}–{max(values):.2f})" if values else "")
        print(f"| {row} | {statistics.median(ours_times[row]):.4g} {units[row]} | {cells[0]} | {cells[1]} |")


if __name__ == "__main__":
    main()
