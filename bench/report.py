#!/usr/bin/python3
"""Prints the benchmark's JSON output as tables with ratios and targets, and
draws it as SVG charts.

Benchmark names are <operation>/<input>/<implementation>. Times are medians
when the run had repetitions.

Usage: report.py bench.json [--charts DIR]
  --charts DIR  also draws DIR/ratios.svg (every operation against tinyxml2,
                pugixml beside it, as bars from 1x: time and heap in two
                panels) and DIR/growth.svg (walks, reading,
                removal during a walk and teardown against the input size,
                log-log, with linear growth drawn for reference); needs
                Debian's python3-matplotlib
"""
import argparse
import json
import os
import re

DOCUMENT_OPS = [
    ("parse", "Parser vs XMLDocument::Parse"),
    ("load", "LoadFromFile vs LoadFile"),
    ("print", "GetXml vs XMLPrinter"),
    ("save", "SaveToFile vs SaveFile"),
    ("walk", "FindChildElement walk with typed reads"),
    ("build", "building by hand"),
]
# (operation, input) -> largest allowed ratio to pugixml
DOCUMENT_TARGETS = {
    ("parse", "records_1MB"): 1.0,
    ("parse", "records_10MB"): 1.0,
    ("parse", "records_50MB"): 1.0,
    ("parse", "wide_100000"): 1.0,
    ("parse", "real_files"): 1.0,
    ("parse", "deep_98"): 1.5,
    ("load", "records_10MB"): 1.0,
    ("print", "records_1MB"): 1.0,
    ("print", "records_10MB"): 1.0,
    ("print", "records_50MB"): 1.0,
    ("print", "wide_100000"): 1.0,
    ("print", "real_files"): 1.0,
    ("save", "records_10MB"): 0.8,
    ("walk", "records_10MB"): 0.8,
    ("build", "records_10MB"): 0.8,
}
# The heap a parsed tree holds, and the resident peak while reading, as a
# share of pugixml's, on every input.
MEMORY_TARGET = 1.0
# The teardown of a records tree, as a share of tinyxml2's.
TEARDOWN_TARGET = 0.05
FORMS = ["Int", "DWORD", "Float", "Double", "ULONGLONG"]
INTEGER_FORMS = {"Int", "DWORD", "ULONGLONG"}


def load(path):
    with open(path) as f:
        data = json.load(f)
    results = {}
    for entry in data["benchmarks"]:
        if entry.get("error_occurred"):
            continue
        aggregate = entry.get("aggregate_name")
        if entry.get("run_type") == "aggregate" and aggregate != "median":
            continue
        name = re.sub(r"(/(min_time|iterations|repeats):[^/]+)+$", "", entry.get("run_name", entry["name"]))
        # A median replaces the single runs of the same name.
        if aggregate != "median" and name in results and results[name].get("aggregate_name") == "median":
            continue
        results[name] = entry
    return data.get("context", {}), results


def nanoseconds(entry):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
    return entry["real_time"] * scale


def show_time(ns):
    if ns is None:
        return "-"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def verdict(ok):
    return "met" if ok else "**not met**"


def show_kib(kib):
    if kib is None:
        return "-"
    return f"{kib / 1024:.1f} MiB" if kib >= 1024 else f"{kib:.1f} KiB"


def main():
    parser = argparse.ArgumentParser(description="Tables and charts of the benchmark's JSON output.")
    parser.add_argument("json", help="the JSON file the benchmark wrote (--benchmark_out)")
    parser.add_argument("--charts", metavar="DIR", help="also draw ratios.svg and growth.svg into DIR")
    arguments = parser.parse_args()
    context, results = load(arguments.json)
    print_tables(context, results)
    if arguments.charts:
        draw_charts(context, results, arguments.charts)


def print_tables(context, results):

    def time(op, inp, impl):
        entry = results.get(f"{op}/{inp}/{impl}")
        return nanoseconds(entry) if entry else None

    inputs = []
    for name in results:
        op, inp, _ = name.split("/")
        if op.startswith(("hostile_", "merge", "path_")):
            continue
        if inp not in inputs:
            inputs.append(inp)

    print(f"Run: {context.get('date', '?')}, {context.get('num_cpus', '?')} CPUs, "
          f"load average {context.get('load_avg', '?')}; medians of the repetitions.\n")
    print("| Operation | Input | ours | tinyxml2 | pugixml | ours / tinyxml2 | ours / pugixml | target |")
    print("|---|---|---|---|---|---|---|---|")
    for op, label in DOCUMENT_OPS:
        for inp in inputs:
            ours, tiny, pugi = (time(op, inp, impl) for impl in ("ours", "tinyxml2", "pugixml"))
            if ours is None and tiny is None:
                continue
            ratio = ours / tiny if ours and tiny else None
            to_pugi = ours / pugi if ours and pugi else None
            target = DOCUMENT_TARGETS.get((op, inp))
            target_text = f"≤ {target}×: {verdict(to_pugi <= target)}" if target and to_pugi else ""
            ratio_text = f"{ratio:.2f}×" if ratio else "-"
            pugi_text = f"{to_pugi:.2f}×" if to_pugi else "-"
            print(f"| {label} | {inp} | {show_time(ours)} | {show_time(tiny)} | {show_time(pugi)} | "
                  f"{ratio_text} | {pugi_text} | {target_text} |")

    print("\n| Resident peak while a text is read | Input | ours | tinyxml2 | pugixml "
          "| ours / pugixml's peak | target |")
    print("|---|---|---|---|---|---|---|")
    for inp in inputs:
        peak = {impl: results.get(f"peak/{inp}/{impl}", {}).get("peak_MiB") for impl in IMPLEMENTATIONS}
        # The resident set is counted in pages: a peak below a MiB can't be
        # compared this way.
        if peak["ours"] is None or not peak["pugixml"] or peak["pugixml"] < 1:
            continue
        ratio = peak["ours"] / peak["pugixml"]
        cells = " | ".join(f"{peak[i]:.1f} MiB" if peak[i] is not None else "-" for i in IMPLEMENTATIONS)
        target_text = f"≤ {MEMORY_TARGET}×: {verdict(ratio <= MEMORY_TARGET)}"
        ratio_text = f"{ratio:.2f}×" if ratio else "-"
        print(f"| Parser | {inp} | {cells} | {ratio_text} | {target_text} |")

    print("\n| Element positions | Input | Parser | Parser and every element's line asked |")
    print("|---|---|---|---|")
    for inp in inputs:
        read, asked = time("parse", inp, "ours"), time("parse_positions", inp, "ours")
        if read and asked:
            print(f"| ours | {inp} | {show_time(read)} | {show_time(asked)} |")

    print("\n| The records text as UTF-16 | Input | UTF-8: ours | UTF-16: ours | pugixml | UTF-16 / UTF-8, ours "
          "| target |")
    print("|---|---|---|---|---|---|---|")
    for inp in inputs:
        utf8, utf16, pugi = time("parse", inp, "ours"), time("parse_utf16", inp, "ours"), time("parse_utf16", inp, "pugixml")
        if utf8 and utf16:
            ratio = utf16 / utf8
            print(f"| Parser | {inp} | {show_time(utf8)} | {show_time(utf16)} | {show_time(pugi) if pugi else '-'} | "
                  f"{ratio:.2f}× | ≤ 1.5× {verdict(ratio <= 1.5)} |")

    print("\n| A text refused at its end, ours | Input | read | refused (lines counted, staged tree released) |")
    print("|---|---|---|---|")
    for inp in inputs:
        read, refused = time("parse", inp, "ours"), time("parse_refused", inp, "ours")
        if read and refused:
            print(f"| Parser | {inp} | {show_time(read)} | {show_time(refused)} |")

    print("\n| Memory of the parsed tree | Input | heap: ours | tinyxml2 | pugixml | ours / tinyxml2 "
          "| ours / pugixml | target | resident growth: ours | tinyxml2 | pugixml |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for inp in inputs:
        entries = {impl: results.get(f"memory/{inp}/{impl}", {}) for impl in IMPLEMENTATIONS}
        heap = {impl: entries[impl].get("heap_KiB") for impl in IMPLEMENTATIONS}
        rss = {impl: entries[impl].get("rss_MiB") for impl in IMPLEMENTATIONS}
        if heap["ours"] is None:
            continue
        ratio = heap["ours"] / heap["tinyxml2"] if heap["tinyxml2"] else None
        to_pugi = heap["ours"] / heap["pugixml"] if heap["pugixml"] else None
        target_text = f"≤ {MEMORY_TARGET}×: {verdict(to_pugi <= MEMORY_TARGET)}" if to_pugi else ""
        heap_cells = " | ".join(show_kib(heap[i]) for i in IMPLEMENTATIONS)
        rss_cells = " | ".join(f"{rss[i]:.1f} MiB" if rss[i] is not None else "-" for i in IMPLEMENTATIONS)
        ratio_cells = " | ".join(f"{r:.2f}×" if r else "-" for r in (ratio, to_pugi))
        print(f"| tree | {inp} | {heap_cells} | {ratio_cells} | {target_text} | {rss_cells} |")

    print("\n| Linear growth, ours | 10 MB | 50 MB | 50 MB / 10 MB | target 5× ± 20 % |")
    print("|---|---|---|---|---|")
    for op, label in (("parse", "Parser"), ("print", "GetXml")):
        small, large = time(op, "records_10MB", "ours"), time(op, "records_50MB", "ours")
        if small and large:
            growth = large / small
            print(f"| {label} | {show_time(small)} | {show_time(large)} | {growth:.2f}× | {verdict(4.0 <= growth <= 6.0)} |")

    print("\n| Number conversion | Form | ours | Boost path | speedup | target |")
    print("|---|---|---|---|---|---|")
    for op, label in (("set", "SetElementValue"), ("read", "GetElement<form>")):
        for form in FORMS:
            ours, boost = time(op, form, "ours"), time(op, form, "boost")
            if ours is None or boost is None:
                continue
            speedup = boost / ours
            if op == "set":
                need = 20.0 if form in INTEGER_FORMS else 8.0
            else:
                need = 1.0 if form in INTEGER_FORMS else 5.0
            print(f"| {label} | {form} | {show_time(ours)} | {show_time(boost)} | {speedup:.1f}× | "
                  f"≥ {need:g}×: {verdict(speedup >= need)} |")
    for op, label in (("read_missing", "read of a missing attribute (empty text)"),
                      ("read_refused", "read of a refused text (n/a)")):
        for name in results:
            if name.startswith(op + "/") and name.endswith("/ours"):
                form = name.split("/")[1]
                ours, boost = time(op, form, "ours"), time(op, form, "boost")
                if ours and boost:
                    print(f"| {label} | {form} | {show_time(ours)} | {show_time(boost)} | {boost / ours:.1f}× | |")
    check = time("locale_check", "classic", "ours")
    if check:
        print(f"| the classic-locale check | - | {show_time(check)} | - | - | one per conversion |")
    compare = time("locale_compare", "classic", "ours")
    if compare:
        print(f"| std::locale() == std::locale::classic(), for comparison | - | {show_time(compare)} | - | - | |")

    flat = [inp for inp in inputs if re.fullmatch(r"(one|two)_\d+", inp)]
    if flat:
        print("\n| Walk over n children of one root, per child | Input | FindChildElement | tinyxml2 | pugixml | ours / tinyxml2 | target | FindOffspringElement |")
        print("|---|---|---|---|---|---|---|---|")
        for inp in flat:
            if not results.get(f"walk_children/{inp}/ours"):
                continue
            n = int(inp.split("_")[1])
            ours, tiny, pugi, offspring = (time(op, inp, impl) for op, impl in (
                ("walk_children", "ours"), ("walk_children", "tinyxml2"), ("walk_children", "pugixml"),
                ("walk_offspring", "ours")))
            per = [t / n if t else None for t in (ours, tiny, pugi, offspring)]
            ratio = ours / tiny if ours and tiny else None
            target = f"≤ 1.0×: {verdict(ratio <= 1.0)}" if n == 1000000 and ratio else ""
            print(f"| {'one name' if inp.startswith('one') else 'two names in turn'} | n = {n} | "
                  f"{show_time(per[0])} | {show_time(per[1])} | {show_time(per[2])} | "
                  f"{ratio:.2f}× | {target} | {show_time(per[3])} |")
        print("\n| Growth of a walk, ours | Input | n = 100000 | n = 1000000 | growth | target ≤ 12× |")
        print("|---|---|---|---|---|---|")
        for op, label in (("walk_children", "FindChildElement"), ("walk_offspring", "FindOffspringElement")):
            for names in ("one", "two"):
                small, large = time(op, f"{names}_100000", "ours"), time(op, f"{names}_1000000", "ours")
                if small and large:
                    print(f"| {label} | {names} name{'s' if names == 'two' else ''} | {show_time(small)} | "
                          f"{show_time(large)} | {large / small:.1f}× | {verdict(large / small <= 12)} |")

    teardowns = [inp for inp in inputs if results.get(f"teardown/{inp}/ours")]
    if teardowns:
        print("\n| Teardown of a parsed tree | Input | ours | tinyxml2 | pugixml | ours / tinyxml2 | target |")
        print("|---|---|---|---|---|---|---|")
    for inp in teardowns:
        ours, tiny, pugi = (time("teardown", inp, impl) for impl in ("ours", "tinyxml2", "pugixml"))
        if ours and tiny:
            target = f"≤ {TEARDOWN_TARGET}×: {verdict(ours / tiny <= TEARDOWN_TARGET)}" if inp.startswith(
                "records_") else ""
            print(f"| facade / document destroyed | {inp} | {show_time(ours)} | {show_time(tiny)} | "
                  f"{show_time(pugi)} | {ours / tiny:.2f}× | {target} |")

    removals = [inp for inp in inputs if results.get(f"remove_walk/{inp}/ours")]
    if removals:
        print("\n| Walk removing children by pointer | every other: ours | tinyxml2 | pugixml | ours / tinyxml2 "
              "| all: ours | tinyxml2 | pugixml | ours / tinyxml2 | target |")
        print("|---|---|---|---|---|---|---|---|---|---|")
    for inp in removals:
        n = int(inp.split("_")[1])
        half, half_tiny, half_pugi, all_ours, all_tiny, all_pugi = (time(op, inp, impl) for op in (
            "remove_walk", "remove_walk_all") for impl in IMPLEMENTATIONS)
        ratios = [a / b if a and b else None for a, b in ((half, half_tiny), (all_ours, all_tiny))]
        target = ""
        if n == 100000 and all(ratios):
            target = f"≤ 2×: {verdict(max(ratios) <= 2)}"
        cells = [show_time(half), show_time(half_tiny), show_time(half_pugi),
                 f"{ratios[0]:.2f}×" if ratios[0] else "-", show_time(all_ours), show_time(all_tiny),
                 show_time(all_pugi), f"{ratios[1]:.2f}×" if ratios[1] else "-"]
        print(f"| n = {n} | {' | '.join(cells)} | {target} |")
    growths = [(op, label, time(op, "one_100000", "ours"), time(op, "one_1000000", "ours"))
               for op, label in (("remove_walk", "every other"), ("remove_walk_all", "all"))]
    if any(g[2] and g[3] for g in growths):
        print("\n| Growth of a removing walk, ours | Removed | n = 100000 | n = 1000000 | growth | target ≤ 12× |")
        print("|---|---|---|---|---|---|")
        for op, label, small, large in growths:
            if small and large:
                print(f"| FindChildElement and RemoveChildElement(pElement) | {label} | {show_time(small)} | "
                      f"{show_time(large)} | {large / small:.1f}× | {verdict(large / small <= 12)} |")

    soak = {(impl, n): results.get(f"soak/cycles_{n}/{impl}", {}).get("heap_KiB")
            for impl in IMPLEMENTATIONS for n in (1000, 1000000)}
    if soak[("ours", 1000)] is not None:
        print("\n| Heap of a document after adding and removing a child n times | n = 1000 | n = 1000000 | growth "
              "| target |")
        print("|---|---|---|---|---|")
        for impl in IMPLEMENTATIONS:
            small, large = soak[(impl, 1000)], soak[(impl, 1000000)]
            if small is None or large is None:
                continue
            growth = large / small - 1
            target = f"within 10 %: {verdict(abs(growth) <= 0.1)}" if impl == "ours" else ""
            print(f"| {impl} | {show_kib(small)} | {show_kib(large)} | {growth:+.1%} | {target} |")

    text_soaks = [("read_100KB_10000", "reading a 100 KB text and removing what it read, 10,000 times"),
                  ("set_value_1000000", "setting one value to texts of 0 to 999 bytes, 1,000,000 times")]
    if any(results.get(f"soak/{inp}/ours") for inp, _ in text_soaks):
        print("\n| Heap of a document, rounds of | Implementation | after 10 | after 1,000 | after all "
              "| growth from 10 | growth from 1,000 | target |")
        print("|---|---|---|---|---|---|---|---|")
        for inp, label in text_soaks:
            for impl in IMPLEMENTATIONS:
                entry = results.get(f"soak/{inp}/{impl}")
                if not entry:
                    continue
                ten, thousand, end = (entry.get(k) for k in ("heap_10_KiB", "heap_1000_KiB", "heap_KiB"))
                growths = [end / base - 1 if base else None for base in (ten, thousand)]
                target = f"within 10 %: {verdict(abs(growths[0]) <= 0.1)}" if impl == "ours" and growths[0] is not None else ""
                cells = " | ".join(f"{g:+.1%}" if g is not None else "-" for g in growths)
                print(f"| {label} | {impl} | {show_kib(ten)} | {show_kib(thousand)} | {show_kib(end)} | {cells} "
                      f"| {target} |")

    print_hostile(results, time)
    print_paths(results)


def print_paths(results):
    """Location paths: ours against pugixml's XPath with the same path."""
    rows = sorted({name.split("/")[0][len("path_all_"):] for name in results if name.startswith("path_all_")})
    if not rows:
        return
    print("\n| Path on records_10MB | Call | ours | pugixml | ratio | target ≤ 1.0× |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        for op, call in (("path_first", "FindElementByPath / select_node"),
                         ("path_all", "FindElementsByPath / select_nodes")):
            ours = results.get(f"{op}_{row}/records_10MB/ours")
            peer = results.get(f"{op}_{row}/records_10MB/pugixml")
            if not ours or not peer:
                continue
            ratio = nanoseconds(ours) / nanoseconds(peer)
            print(f"| {row} | {call} | {show_time(nanoseconds(ours))} | {show_time(nanoseconds(peer))} | "
                  f"{ratio:.2f}× | {verdict(ratio <= 1.0)} |")


def print_hostile(results, time):
    """Hostile inputs: cost per MiB against the records documents' own."""
    rows = [(name.split("/")[0], name.split("/")[1], entry) for name, entry in results.items()
            if name.startswith(("hostile_parse/", "hostile_print/"))]
    if rows:
        print("\n| Hostile input | Operation | Size | Time | per MiB | per MiB / records' |")
        print("|---|---|---|---|---|---|")
    for op, inp, entry in rows:
        mib = entry.get("text_MiB") or 1
        per_mib = nanoseconds(entry) / mib
        base_op = "parse" if op == "hostile_parse" else "print"
        size = inp.rsplit("_", 1)[1]
        base = time(base_op, f"records_{size}", "ours")
        family = inp.rsplit("_", 1)[0] if size.endswith("MB") else inp
        base_text = f"{per_mib / (base / float(size[:-2])):.1f}×" if base and size.endswith("MB") else "-"
        print(f"| {family} | {'Parser' if base_op == 'parse' else 'GetXml'} | {size if size.endswith('MB') else '-'} | "
              f"{show_time(nanoseconds(entry))} | {show_time(per_mib)} | {base_text} |")
    merges = [(inp, time("merge", inp, "ours"), time("merge_fresh", inp, "ours"))
              for inp in ("k_10000", "k_20000", "k_40000")]
    if any(m[1] for m in merges):
        print("\n| k reads of `<r a=\"1\"><x/></r>` | into one facade | into k fresh facades |")
        print("|---|---|---|")
        for inp, one, fresh in merges:
            print(f"| k = {inp.split('_')[1]} | {show_time(one)} | {show_time(fresh)} |")


# The charts. Operations in the order of the tables, each with the inputs it
# was timed on; memory is the heap a parsed tree holds.
RATIO_OPS = [op for op, _ in DOCUMENT_OPS] + ["memory", "walk_children", "teardown", "remove_walk",
                                              "remove_walk_all"]
RATIO_LABELS = dict(DOCUMENT_OPS, memory="heap of the parsed tree", walk_children="FindChildElement walk",
                    teardown="teardown of a parsed tree", remove_walk="walk removing every other child",
                    remove_walk_all="walk removing every child")
IMPLEMENTATIONS = ("ours", "tinyxml2", "pugixml")
COLOURS = {"ours": "#1f77b4", "tinyxml2": "#7f7f7f", "pugixml": "#ff7f0e"}


def measure(results, op, inp, impl):
    """Nanoseconds, or KiB of heap for memory; None when not run."""
    entry = results.get(f"{op}/{inp}/{impl}")
    if entry is None:
        return None
    return entry.get("heap_KiB") if op == "memory" else nanoseconds(entry)


def ratio_rows(results):
    """(label, ours / tinyxml2, pugixml / tinyxml2 or None), in table order."""
    rows = []
    for op in RATIO_OPS:
        inputs = []
        for name in results:
            name_op, inp, _ = name.split("/")
            if name_op == op and inp not in inputs:
                inputs.append(inp)
        for inp in inputs:
            ours, tiny, pugi = (measure(results, op, inp, impl) for impl in IMPLEMENTATIONS)
            if ours and tiny:
                rows.append((f"{RATIO_LABELS[op]}, {inp}", ours / tiny, pugi / tiny if pugi else None))
    return rows


def size_of(inp):
    """The size an input name stands for: bytes of records_<n>MB, else n."""
    match = re.fullmatch(r"records_(\d+)MB", inp)
    if match:
        return int(match.group(1)) * 2**20
    match = re.fullmatch(r"[a-z]+_(\d+)", inp)
    return int(match.group(1)) if match else None


def series(results, op, prefix, impl):
    """[(size, nanoseconds)] of one operation over the inputs that start with prefix."""
    points = []
    for name, entry in results.items():
        name_op, inp, name_impl = name.split("/")
        if name_op == op and name_impl == impl and inp.startswith(prefix) and size_of(inp):
            points.append((size_of(inp), nanoseconds(entry)))
    return sorted(points)


def ratio_text(ratio):
    return f"{ratio:.0f}×" if ratio >= 10 else f"{ratio:.2g}×"


def draw_ratios(plt, rows, run, path):
    """Bars from 1× on a log axis, to the left where a library takes less
    than tinyxml2: time in one panel, heap in another, each bar labelled."""
    from matplotlib.ticker import FixedLocator, NullLocator

    panels = [("time", [r for r in rows if not r[0].startswith(RATIO_LABELS["memory"])]),
              ("heap", [r for r in rows if r[0].startswith(RATIO_LABELS["memory"])])]
    panels = [(what, panel_rows) for what, panel_rows in panels if panel_rows]
    ratios = [r for row in rows for r in row[1:] if r]
    # One scale for both panels, with room for the labels. On the log axis a
    # half and a double are bars of the same length.
    low, high = min(ratios + [1]) / 6, max(ratios + [1]) * 6
    steps = (1, 2, 5) if high / low <= 1000 else (1,)
    ticks = [m * 10.0**e for e in range(-4, 5) for m in steps if low <= m * 10.0**e <= high]
    heights = [len(panel_rows) for _, panel_rows in panels]
    fig, axes = plt.subplots(len(panels), 1, figsize=(9, 0.3 * sum(heights) + 0.9 * len(panels) + 0.9),
                             gridspec_kw={"height_ratios": heights}, squeeze=False)
    for ax, (what, panel_rows) in zip(axes[:, 0], panels):
        places = range(len(panel_rows))
        for impl, offset, column in (("ours", -0.2, 1), ("pugixml", 0.2, 2)):
            bars = [(place + offset, row[column]) for place, row in zip(places, panel_rows) if row[column]]
            ax.barh([b[0] for b in bars], [b[1] - 1 for b in bars], left=1, height=0.4, color=COLOURS[impl],
                    label=impl)
            for place, ratio in bars:
                ax.annotate(ratio_text(ratio), (ratio, place), xytext=(3 if ratio >= 1 else -3, 0),
                            textcoords="offset points", ha="left" if ratio >= 1 else "right", va="center",
                            fontsize=7)
        ax.axvline(1.0, color=COLOURS["tinyxml2"], linewidth=1.5, label="tinyxml2 (1×)")
        ax.set_xscale("log")
        ax.set_xlim(low, high)
        ax.xaxis.set_major_locator(FixedLocator(ticks))
        ax.xaxis.set_minor_locator(NullLocator())
        ax.set_xticklabels([f"{t:g}×" for t in ticks])
        ax.set_yticks(list(places))
        ax.set_yticklabels([row[0] for row in panel_rows])
        ax.set_ylim(len(panel_rows) - 0.5, -0.5)
        ax.grid(axis="x", linewidth=0.3)
        ax.set_title(f"{what.capitalize()} divided by tinyxml2's: to the left less, to the right more", fontsize=9)
    handles, labels = axes[0, 0].get_legend_handles_labels()
    fig.suptitle(f"Each operation against tinyxml2, {run}")
    fig.legend(handles, labels, loc="upper center", bbox_to_anchor=(0.5, 0.985 - 0.25 / fig.get_figheight()),
               ncol=3, frameon=False)
    fig.tight_layout(rect=(0, 0, 1, 1 - 0.45 / fig.get_figheight()))
    fig.savefig(path, metadata={"Date": None})
    plt.close(fig)


def draw_charts(context, results, folder):
    import matplotlib

    matplotlib.use("svg")
    import matplotlib.pyplot as plt

    # The same run draws the same bytes: fixed element ids, no date.
    plt.rcParams["svg.hashsalt"] = "kq-bench"
    plt.rcParams["font.size"] = 9
    # Text stays text: smaller files, and searchable.
    plt.rcParams["svg.fonttype"] = "none"
    os.makedirs(folder, exist_ok=True)
    run = f"one run of {context.get('date', '?')[:10]}, medians of the repetitions"

    draw_ratios(plt, ratio_rows(results), run, os.path.join(folder, "ratios.svg"))

    panels = [
        ("Walks over n children", "children n", [
            ("walk_children", "one_", "ours", "FindChildElement, one name", COLOURS["ours"]),
            ("walk_children", "two_", "ours", "FindChildElement, two names in turn", "#2ca02c"),
            ("walk_offspring", "one_", "ours", "FindOffspringElement, one name", "#9467bd"),
            ("walk_children", "one_", "tinyxml2", "tinyxml2, one name", COLOURS["tinyxml2"]),
            ("walk_children", "one_", "pugixml", "pugixml, one name", COLOURS["pugixml"])]),
        ("Reading the records documents", "bytes", [
            ("parse", "records_", impl, impl, COLOURS[impl]) for impl in IMPLEMENTATIONS]),
        ("A walk removing every other child, or every child", "children n", [
            ("remove_walk", "one_", "ours", "ours, every other", COLOURS["ours"]),
            ("remove_walk_all", "one_", "ours", "ours, every child", "#2ca02c"),
            ("remove_walk", "one_", "tinyxml2", "tinyxml2, every other", COLOURS["tinyxml2"]),
            ("remove_walk_all", "one_", "tinyxml2", "tinyxml2, every child", "#bcbd22")]),
        ("Teardown of a parsed records tree", "bytes", [
            ("teardown", "records_", impl, impl, COLOURS[impl]) for impl in IMPLEMENTATIONS]),
    ]
    fig, axes = plt.subplots(2, 2, figsize=(10, 8))
    for ax, (title, xlabel, lines) in zip(axes.flat, panels):
        first = None
        for op, prefix, impl, label, colour in lines:
            points = series(results, op, prefix, impl)
            if not points:
                continue
            ax.plot([p[0] for p in points], [p[1] / 1e6 for p in points], "-" if impl == "ours" else "--",
                    marker="o", markersize=3, label=label, color=colour)
            if first is None:
                first = points
        if first:
            # Linear growth through the first point of the first line: a slope of 1.
            (x0, y0), x1 = first[0], first[-1][0]
            ax.plot([x0, x1], [y0 / 1e6, y0 / 1e6 * x1 / x0], ":", color="black", linewidth=1,
                    label="linear growth (slope 1)")
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_title(title)
        ax.set_xlabel(xlabel)
        ax.set_ylabel("time (ms)")
        ax.grid(which="both", linewidth=0.3)
        ax.legend(fontsize=7)
    fig.suptitle(f"Growth with the input, log-log: {run}")
    fig.tight_layout()
    fig.savefig(os.path.join(folder, "growth.svg"), metadata={"Date": None})
    plt.close(fig)


if __name__ == "__main__":
    main()
