"""Prints the benchmark table: operation, median, target, verdict, and the ratio to a peer.

Arguments: the Google Benchmark JSON file, bench/targets.md, and peer timings as
"name=seconds;name=seconds" (a peer named like a benchmark is compared with it).
A floor measured in the same run is named in the source cell of targets.md as
"at most Nx floor BM_Name": the row then shows its ratio to that benchmark, and a ratio above
N is SLOW as well.
"""
import json
import re
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def parse_time(text):
    m = re.fullmatch(r"\s*([0-9.]+)\s*(ns|us|ms|s)\s*", text)
    return float(m.group(1)) * UNITS[m.group(2)] if m else None


def fmt(seconds):
    for unit in ("s", "ms", "us"):
        if seconds >= UNITS[unit]:
            return f"{seconds / UNITS[unit]:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def main():
    data = json.load(open(sys.argv[1]))
    targets = {}
    floors = {}
    for line in open(sys.argv[2]):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) >= 2 and cells[0].startswith("BM_"):
            targets[cells[0]] = parse_time(cells[1])
            m = re.search(r"at most ([0-9.]+)x floor (BM_\w+)", cells[2] if len(cells) > 2 else "")
            if m:
                floors[cells[0]] = (float(m.group(1)), m.group(2))
    medians = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"].split("/")[0]] = b["real_time"] * UNITS[b["time_unit"]]
    peers = {}
    if len(sys.argv) > 3 and sys.argv[3]:
        for item in sys.argv[3].split(";"):
            if "=" in item:
                k, v = item.split("=", 1)
                peers[k.strip()] = float(v)
    rows = []
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        base = name.split("/")[0]
        secs = b["real_time"] * UNITS[b["time_unit"]]
        target = targets.get(base)
        verdict = "" if target is None else ("ok" if secs <= target else "SLOW")
        peer = peers.get(base)
        ratio = "" if peer is None else f"{secs / peer:.2f}x of peer ({fmt(peer)})"
        if base in floors and floors[base][1] in medians:
            limit, floor_name = floors[base]
            floor = medians[floor_name]
            ratio = f"{secs / floor:.2f}x of floor ({fmt(floor)})"
            if secs / floor > limit:
                verdict = "SLOW"
        rows.append((name, fmt(secs), fmt(target) if target else "-", verdict, ratio))
    header = ("operation", "median", "target", "", "peer")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(5)]
    for r in [header] + rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())


main()
