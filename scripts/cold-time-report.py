#!/usr/bin/env python3
"""cold-time-report.py: where the time of a build and its suite goes, from ninja's and CTest's own records.

    scripts/cold-time-report.py [--steps FILE] [--cpu FILE] [--suite-log FILE]
                                PRODUCT_NINJA_LOG [FUZZ_NINJA_LOG]

A ninja log may be given as its build folder (build, build-fuzz). scripts/cold-time.sh writes
--steps (each step of make test: wall, user and system seconds) and --cpu (each compile and
link: elapsed, user and system seconds, its folder and its output); without them the report
gives ninja's wall seconds alone. The wall seconds of the steps of one build are summed: with
JOBS=2 two run at once, so the sums are about twice the build's wall time.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

# Targets of the test tree that are not a module's test program.
TEST_SUPPORT = {"TestSupport", "gtest", "FileCliApiAlone", "VdTestRun"}


def read_ninja_log(path):
    """One record per build edge (ninja writes a line per output): (seconds, outputs)."""
    if os.path.isdir(path):
        path = os.path.join(path, ".ninja_log")
    edges = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                continue
            start, end, _, output, command_hash = parts
            # A rebuilt output appears again: the last record of each output counts.
            edges[output] = (int(start), int(end), command_hash)
    by_edge = defaultdict(list)
    for output, (start, end, command_hash) in edges.items():
        by_edge[(start, end, command_hash)].append(output)
    return [((end - start) / 1000.0, sorted(outputs)) for (start, end, _), outputs in by_edge.items()]


def read_cpu_log(path):
    """(folder kind, output) -> CPU seconds, where folder kind is 'fuzz' or 'product'."""
    cpu = {}
    if not path or not os.path.exists(path):
        return cpu
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                continue  # a line /usr/bin/time wrote about a signal, or a torn one
            try:
                user, system = float(parts[1]), float(parts[2])
            except ValueError:
                continue
            kind = "fuzz" if os.path.basename(parts[3]) == "build-fuzz" else "product"
            cpu[(kind, parts[4])] = user + system
    return cpu


def target_of(output):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return m.group(1) if m else None


def classify(outputs, fuzz):
    """(category, group) of a build edge."""
    main = outputs[0]
    for o in outputs:
        if o.endswith((".exe", ".dll")) or (fuzz and "/" not in o and "." not in o):
            return "link", os.path.basename(o)
    target = target_of(main)
    if main.endswith(".a"):
        return "archive", os.path.basename(main)
    if target and re.search(r"\.(obj|o|gch|pch)$", main):
        if fuzz:
            return ("fuzz product compile" if target == "FuzzProduct" else "fuzz target compile"), target
        if target.endswith("Tests") or target in TEST_SUPPORT or target.startswith("VdTest"):
            return "test compile", target
        return "product compile", target
    return "other", os.path.basename(main)


def fmt(seconds):
    return "%8.1f" % seconds if seconds is not None else "       -"


def build_report(label, log, cpu, kind, top):
    edges = read_ninja_log(log)
    cats = defaultdict(lambda: [0, 0.0, 0.0, False])
    groups = defaultdict(lambda: defaultdict(lambda: [0, 0.0, 0.0, False]))
    steps = []
    for wall, outputs in edges:
        cat, group = classify(outputs, kind == "fuzz")
        c = None
        for o in outputs:
            if (kind, o) in cpu:
                c = cpu[(kind, o)]
                break
        for row in (cats[cat], groups[cat][group]):
            row[0] += 1
            row[1] += wall
            if c is not None:
                row[2] += c
                row[3] = True
        steps.append((wall, c, cat, outputs[0]))
    lines = ["", "%s (%s): %d steps; seconds summed over steps: wall, CPU" % (label, log, len(edges))]
    total_wall = sum(r[1] for r in cats.values())
    total_cpu = sum(r[2] for r in cats.values())
    have_cpu = any(r[3] for r in cats.values())
    for cat, row in sorted(cats.items(), key=lambda kv: -kv[1][1]):
        lines.append("  %-24s %5d %s %s" % (cat, row[0], fmt(row[1]), fmt(row[2] if row[3] else None)))
    lines.append("  %-24s %5d %s %s" % ("all", len(edges), fmt(total_wall), fmt(total_cpu if have_cpu else None)))
    for cat in ("product compile", "test compile", "link", "fuzz product compile", "fuzz target compile"):
        if cat not in groups:
            continue
        rows = sorted(groups[cat].items(), key=lambda kv: -kv[1][1])
        lines.append("  %s by %s:" % (cat, "program" if cat == "link" else "target"))
        shown = rows if cat == "product compile" else rows[:top]
        for name, row in shown:
            lines.append("    %-28s %5d %s %s" % (name, row[0], fmt(row[1]), fmt(row[2] if row[3] else None)))
        if len(rows) > len(shown):
            rest = rows[len(shown):]
            lines.append("    %-28s %5d %s %s" % ("(%d more)" % len(rest), sum(r[0] for _, r in rest),
                                                  fmt(sum(r[1] for _, r in rest)),
                                                  fmt(sum(r[2] for _, r in rest) if have_cpu else None)))
    lines.append("  longest steps:")
    for wall, c, cat, output in sorted(steps, key=lambda s: -s[0])[:top]:
        lines.append("    %s %s  %s" % (fmt(wall), fmt(c), output))
    return lines, total_wall, total_cpu


def suite_report(path, top):
    lines = []
    if not path or not os.path.exists(path):
        return lines
    entries = []
    total = None
    with open(path, errors="replace") as f:
        for line in f:
            m = re.search(r"Test\s+#\d+: (\S+) .*?([0-9.]+) sec\s*$", line)
            if m:
                status = "passed" if "Passed" in line else ("skipped" if "Skipped" in line or "Not Run" in line else "FAILED")
                entries.append((float(m.group(2)), m.group(1), status))
            m = re.search(r"Total Test time \(real\) =\s*([0-9.]+) sec", line)
            if m:
                total = float(m.group(1))
    lines.append("")
    lines.append("suite: %d CTest entries, %s s of CTest's wall time, %.1f s summed over entries"
                 % (len(entries), "%.1f" % total if total is not None else "?", sum(e[0] for e in entries)))
    for seconds, name, status in sorted(entries, reverse=True)[:top]:
        lines.append("  %8.1f  %s%s" % (seconds, name, "" if status == "passed" else "  (%s)" % status))
    if len(entries) > top:
        lines.append("  %8.1f  (%d more entries)" % (sum(e[0] for e in sorted(entries, reverse=True)[top:]), len(entries) - top))
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--steps")
    ap.add_argument("--cpu")
    ap.add_argument("--suite-log")
    ap.add_argument("--top", type=int, default=25)
    ap.add_argument("product_log")
    ap.add_argument("fuzz_log", nargs="?")
    a = ap.parse_args()

    out = []
    if a.steps and os.path.exists(a.steps):
        rows = []
        with open(a.steps) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 6 and re.match(r"^[0-9.]+$", parts[1]):
                    rows.append((parts[0], float(parts[2]) - float(parts[1]), float(parts[4]) + float(parts[5])))
                else:
                    out.append(line.rstrip("\n"))
        wall = sum(r[1] for r in rows)
        cpu = sum(r[2] for r in rows)
        out.append("")
        out.append("total: %.0f s wall (%.1f min); %.0f s CPU (user+system)" % (wall, wall / 60, cpu))
        out.append("  %-12s %8s %8s" % ("step", "wall s", "CPU s"))
        for name, w, c in rows:
            out.append("  %-12s %8.1f %8.1f" % (name, w, c))
    cpu = read_cpu_log(a.cpu)
    for label, log, kind in (("build", a.product_log, "product"), ("fuzz build", a.fuzz_log, "fuzz")):
        if log and os.path.exists(log if not os.path.isdir(log) else os.path.join(log, ".ninja_log")):
            lines, _, _ = build_report(label, log, cpu, kind, a.top)
            out.extend(lines)
    out.extend(suite_report(a.suite_log, a.top * 4))
    print("\n".join(out))


if __name__ == "__main__":
    sys.exit(main())
