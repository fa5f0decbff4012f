#!/usr/bin/env python3
"""Every PDF of the corpus through every PDF row, end to end (build/bench/pdf/morph-pdf-row).

Each run ends in one of: all pages, fewer pages (some pages rendered to nothing, which skips them
without a message, or the row stopped on an error after some pages), the row's message with no page,
or a failure of ours (the tool crashed, or the run took longer than the limit). Prints the counts
per row and the failures.
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

ROWS = ["PNG", "JPG", "GIF", "TIFF", "BMP"]


def run_one(tool, row, pdf, limit):
    with tempfile.TemporaryDirectory(prefix="pdf-corpus-") as folder:
        started = time.monotonic()
        try:
            done = subprocess.run([tool, row, pdf, folder], capture_output=True, text=True, timeout=limit)
        except subprocess.TimeoutExpired:
            return row, pdf, "over the time limit", time.monotonic() - started, ""
        took = time.monotonic() - started
        lines = dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)
        if done.returncode not in (0, 3) or "pages" not in lines:
            return row, pdf, "tool failed (exit %d)" % done.returncode, took, done.stderr[-300:]
        listed, _, total = lines["pages"].partition(" of ")
        listed, total = int(listed), int(total)
        if done.returncode == 0 and listed == total:
            return row, pdf, "pages", took, ""
        # Pages that render to no image (a page of no area) are skipped without a message, down to
        # none at all.
        if listed > 0 or done.returncode == 0:
            return row, pdf, "fewer pages", took, done.stderr.strip()
        return row, pdf, "message", took, done.stderr.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--limit", type=float, default=150, help="seconds for one document in one row")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    pdfs = sorted(os.path.join(root, name) for root, _, names in os.walk(args.corpus)
                  for name in names if name.lower().endswith(".pdf"))
    counts = {row: {} for row in ROWS}
    problems = []
    slowest = 0.0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_one, args.tool, row, pdf, args.limit) for pdf in pdfs for row in ROWS]
        for future in concurrent.futures.as_completed(futures):
            row, pdf, outcome, took, detail = future.result()
            # One line per run as it ends, so that a run cut short still tells what it saw.
            print("run\t%s\t%s\t%s\t%.1f" % (row, os.path.basename(pdf), outcome, took), flush=True)
            counts[row][outcome] = counts[row].get(outcome, 0) + 1
            slowest = max(slowest, took)
            if outcome not in ("pages", "fewer pages", "message"):
                problems.append((row, pdf, outcome, detail))
    outcomes = ["pages", "fewer pages", "message", "tool failed", "over the time limit"]
    print("%d documents; slowest run %.1f s" % (len(pdfs), slowest))
    print("| row | " + " | ".join(outcomes) + " |")
    print("|---" * (len(outcomes) + 1) + "|")
    for row in ROWS:
        cells = []
        for outcome in outcomes:
            cells.append(str(sum(n for name, n in counts[row].items() if name.startswith(outcome))))
        print("| PDF To %s | %s |" % (row, " | ".join(cells)))
    for problem in problems:
        print("problem:", *problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
