#!/usr/bin/env python3
"""Speed and memory of the PDF rows against mutool draw and pdftoppm at the same resolution.

For each document and row, our row (build/bench/pdf/morph-pdf-row: plug-in, helper process,
controller, page workers, page files) and the two peers run one after the other in each round, so
that they see the same load; the table gives medians over the rounds. Resolutions: the row's scale
times 72 dpi (PNG 108, JPG 144, TIFF 216). Peers write their own format where they have it (pdftoppm:
PNG, JPEG at quality 100, TIFF; mutool: PNG, and RGB PNM in place of TIFF, having neither JPEG nor TIFF).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = {"PNG": 108, "JPG": 144, "TIFF": 216}


def timed(command):
    """Wall seconds and peak resident KiB of the command and the descendants it waited for."""
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    took = time.monotonic() - started
    out = process.stdout.read().decode()
    process.stdout.close(), process.stderr.close()
    if os.waitstatus_to_exitcode(status) not in (0, 3):
        raise RuntimeError("%s failed" % command)
    return took, usage.ru_maxrss, out


def commands(tool, row, pdf, folder):
    dpi = ROWS[row]
    ours = [tool, row, pdf, folder]
    pdftoppm = ["pdftoppm", "-r", str(dpi)] + {"PNG": ["-png"], "JPG": ["-jpeg", "-jpegopt", "quality=100"],
                                                "TIFF": ["-tiff"]}[row] + [pdf, os.path.join(folder, "p")]
    # mutool writes grey PNM for a grey page unless told otherwise; RGB is what pdftoppm's TIFF holds.
    mutool = ["mutool", "draw", "-q", "-r", str(dpi)] + (["-c", "rgb"] if row == "TIFF" else []) + [
        "-o", os.path.join(folder, "p%d." + ("pnm" if row == "TIFF" else "png")), pdf]
    return {"ours": ours, "pdftoppm": pdftoppm, "mutool": mutool}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rows", default="PNG,JPG,TIFF")
    parser.add_argument("--memory-pair", nargs=2, metavar=("FEW", "MANY"),
                        help="two documents of one page size, a few pages and many, for the memory check")
    parser.add_argument("pdfs", nargs="+")
    args = parser.parse_args()
    rows = args.rows.split(",")
    # "ours s" is the whole process, as the peers are; "in program s" the conversion alone with the
    # helper already running, as after a pick in the program.
    print("| document | row | ours s | in program s | mutool s | pdftoppm s | ours / faster peer | in program / faster peer "
          "| ours peak MiB | mutool MiB | pdftoppm MiB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for pdf in args.pdfs:
        for row in rows:
            results = {"ours": [], "mutool": [], "pdftoppm": []}
            converting = []
            for _ in range(args.runs):
                for name in results:
                    folder = tempfile.mkdtemp(prefix="pdf-bench-")
                    try:
                        took, rss, out = timed(commands(args.tool, row, pdf, folder)[name])
                        if name == "ours":
                            lines = dict(l.split(" ", 1) for l in out.splitlines() if " " in l)
                            rss = max(int(lines["rss_kib"]), int(lines["helper_rss_kib"]))
                            converting.append(float(lines["seconds"]))
                        results[name].append((took, rss))
                    finally:
                        shutil.rmtree(folder)
            med = {name: (statistics.median(t for t, _ in v), max(r for _, r in v) / 1024) for name, v in results.items()}
            faster = min(med["mutool"][0], med["pdftoppm"][0])
            in_program = statistics.median(converting)
            print("| %s | PDF To %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f | %.0f | %.0f |" % (
                os.path.basename(pdf), row, med["ours"][0], in_program, med["mutool"][0], med["pdftoppm"][0],
                med["ours"][0] / faster, in_program / faster, med["ours"][1], med["mutool"][1], med["pdftoppm"][1]),
                flush=True)
    if args.memory_pair:
        print()
        print("| row | peak MiB, %s | peak MiB, %s | ratio |" % tuple(os.path.basename(p) for p in args.memory_pair))
        print("|---|---|---|---|")
        for row in rows:
            peaks = []
            for pdf in args.memory_pair:
                folder = tempfile.mkdtemp(prefix="pdf-bench-")
                try:
                    _, _, out = timed([args.tool, row, pdf, folder])
                finally:
                    shutil.rmtree(folder)
                lines = dict(l.split(" ", 1) for l in out.splitlines() if " " in l)
                peaks.append(max(int(lines["rss_kib"]), int(lines["helper_rss_kib"])) / 1024)
            print("| PDF To %s | %.0f | %.0f | %.2f |" % (row, peaks[0], peaks[1], peaks[1] / peaks[0]), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
