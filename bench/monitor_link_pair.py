#!/usr/bin/env python3
"""The monitor link benchmark of two builds side by side, in turns, in one run: the replies' 99th
percentile and the longest stall of the window with the log free, the log in a folder on a disk
and in memory (tmpfs), as new / old for each round and their medians.

    bench/monitor_link_pair.py OLD_BUILD_DIR [NEW_BUILD_DIR] [--rounds N]

A build whose benchmark runs in one folder only (TMPDIR's) is run once with TMPDIR on the disk
and once in /dev/shm. The disk folder is VARNEL_BENCH_DISK_DIR, else NEW_BUILD_DIR/bench.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys

FREE = re.compile(r"^\s*free(?: \((?P<fs>[^)]*)\))?: .*? p99 (?P<p99>[\d.]+) ms.*?longest stall of the window "
                  r"(?P<stall>[\d.]+) ms", re.M)


def run(binary, tmpdir, disk):
    env = dict(os.environ, TMPDIR=tmpdir, VARNEL_BENCH_DISK_DIR=disk)
    out = subprocess.run([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         timeout=1800).stdout
    found = {}
    for m in FREE.finditer(out):
        found[m.group("fs") or ("tmpfs" if tmpdir.startswith("/dev/shm") else "disk")] = (
            float(m.group("p99")), float(m.group("stall")))
    return found, out


def figures(binary, disk):
    """{"disk": (p99, stall), "tmpfs": (p99, stall)} for one turn of `binary`."""
    found, out = run(binary, disk, disk)
    both = {("tmpfs" if fs == "tmpfs" else "disk"): v for fs, v in found.items()}
    if "tmpfs" not in both:
        more, out2 = run(binary, "/dev/shm", disk)
        out += out2
        both.update({"tmpfs": v for v in more.values()})
    if set(both) != {"disk", "tmpfs"}:
        sys.exit("no free run found in the output of %s:\n%s" % (binary, out))
    return both


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    old = os.path.join(args.old, "bench", "monitor_link_bench")
    new = os.path.join(args.new, "bench", "monitor_link_bench")
    disk = os.environ.get("VARNEL_BENCH_DISK_DIR") or os.path.join(args.new, "bench")
    ratios = {(w, f): [] for w in ("disk", "tmpfs") for f in ("p99", "stall")}
    print("round  where  new p99 / stall (ms)   old p99 / stall (ms)   new/old p99  new/old stall", flush=True)
    for r in range(args.rounds):
        # In turns, the first of each round alternating, so that a drift of the machine hits both.
        turns = [("new", new), ("old", old)] if r % 2 == 0 else [("old", old), ("new", new)]
        got = {name: figures(binary, disk) for name, binary in turns}
        for where in ("disk", "tmpfs"):
            n, o = got["new"][where], got["old"][where]
            ratios[(where, "p99")].append(n[0] / o[0])
            ratios[(where, "stall")].append(n[1] / o[1])
            print("%5d  %-5s  %8.1f / %-8.1f      %8.1f / %-8.1f      %6.2f       %6.2f" %
                  (r + 1, where, n[0], n[1], o[0], o[1], n[0] / o[0], n[1] / o[1]), flush=True)
    for where, goal in (("disk", 2.0), ("tmpfs", 1.5)):
        p99 = statistics.median(ratios[(where, "p99")])
        stall = statistics.median(ratios[(where, "stall")])
        print("median new/old on %s: replies p99 %.2f, longest stall %.2f (at most %.1f)%s" %
              (where, p99, stall, goal, "" if max(p99, stall) <= goal else "  OVER"))


if __name__ == "__main__":
    main()
