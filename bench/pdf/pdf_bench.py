#!/usr/bin/env python3
"""Speed and memory of the PDF rows against mutool draw and pdftoppm at the same resolution.

For each document and row, our row (build/bench/pdf/morph-pdf-row: plug-in, helper processes,
controller, page workers, page files) and the two peers run one after the other in each round, so
that they see the same load; the table gives medians over the rounds. Resolutions: the row's scale
times 72 dpi (PNG 108, JPG 144, TIFF 216, BMP 144, GIF 72). Peers write their own format where they
have it (pdftoppm: PNG, JPEG at quality 100, TIFF, PPM; mutool: PNG, and RGB PNM in place of TIFF and
BMP, having neither JPEG, TIFF nor BMP); nobody writes GIF, whose palette and dithering are work that
only we do, so that row stands beside pdftoppm writing PNG.

"ours s" is the conversion as the user waits for it after a pick (the helpers running, the first
page's image made); the peers' figures are their whole processes. "ours MiB" is the peak of the memory
that the program and its helpers take together (the pages of the helper program's libraries counted
once); "resident summed" adds their resident sizes, which counts those pages once in every process. "peer" is the one the row's target
is set against, "target" the most that ours / peer may be. With --before TOOL, an earlier build of
ours runs in the same rounds too ("before s", "before MiB"), so that a change is measured under the
load its baseline saw. The memory pair gives the median of the rounds' peaks.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = {"PNG": 108, "JPG": 144, "TIFF": 216, "BMP": 144, "GIF": 72}
# The peer each row is measured against ("faster": the faster of the two) and the target ratio.
TARGETS = {"PNG": ("faster", 0.25), "JPG": ("pdftoppm", 0.35), "TIFF": ("pdftoppm", 0.5),
           "BMP": ("pdftoppm", 0.5), "GIF": ("pdftoppm", None)}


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


def ours_figures(out):
    """Seconds after the pick, and the peak KiB of the program and its helpers together: the memory
    they take (shared library pages divided among them) and their resident sizes summed (those pages
    counted in each). A tool of one helper that reports neither gives the sum of its two processes'
    peaks for both."""
    lines = dict(l.split(" ", 1) for l in out.splitlines() if " " in l)
    both = int(lines["rss_kib"]) + int(lines["helper_rss_kib"])
    return (float(lines["seconds"]), int(lines.get("together_kib", both)),
            int(lines.get("total_rss_kib", both)))


def commands(tools, row, pdf, folder):
    dpi = str(ROWS[row])
    pdftoppm = ["pdftoppm", "-r", dpi] + {"PNG": ["-png"], "JPG": ["-jpeg", "-jpegopt", "quality=100"],
                                          "TIFF": ["-tiff"], "BMP": [], "GIF": ["-png"]}[row]
    # mutool writes grey PNM for a grey page unless told otherwise; RGB is what pdftoppm writes.
    pnm = row in ("TIFF", "BMP")
    mutool = ["mutool", "draw", "-q", "-r", dpi] + (["-c", "rgb"] if pnm else []) + [
        "-o", os.path.join(folder, "p%d." + ("pnm" if pnm else "png")), pdf]
    runs = {name: [tool, row, pdf, folder] for name, tool in tools.items()}
    runs.update({"pdftoppm": pdftoppm + [pdf, os.path.join(folder, "p")], "mutool": mutool})
    return runs


def run_once(command):
    folder = tempfile.mkdtemp(prefix="pdf-bench-")
    try:
        return timed(command(folder))
    finally:
        shutil.rmtree(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--before", help="an earlier build of the tool, measured beside it")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rows", default="PNG,JPG,TIFF,BMP,GIF")
    parser.add_argument("--memory-pair", nargs=2, metavar=("FEW", "MANY"),
                        help="two documents of one page size, a few pages and many, for the memory check")
    parser.add_argument("pdfs", nargs="*")
    args = parser.parse_args()
    rows = args.rows.split(",")
    tools = {"ours": args.tool, **({"before": args.before} if args.before else {})}
    before = "before" in tools
    if args.pdfs:
        print("| document | row | ours s |%s mutool s | pdftoppm s | peer | ours / peer | target "
              "| ours MiB |%s ours MiB, resident summed | mutool MiB | pdftoppm MiB |"
              % ((" before s |", " before MiB |") if before else ("", "")))
        print("|---" * (14 if before else 12) + "|")
    for pdf in args.pdfs:
        for row in rows:
            seconds = {name: [] for name in list(tools) + ["mutool", "pdftoppm"]}
            peaks = {name: 0 for name in seconds}
            summed = 0
            for _ in range(args.runs):
                for name in seconds:
                    took, rss, out = run_once(lambda folder: commands(tools, row, pdf, folder)[name])
                    if name in tools:
                        took, rss, resident = ours_figures(out)
                        if name == "ours":
                            summed = max(summed, resident)
                    seconds[name].append(took)
                    peaks[name] = max(peaks[name], rss)
            med = {name: statistics.median(v) for name, v in seconds.items()}
            peer, target = TARGETS[row]
            against = min(med["mutool"], med["pdftoppm"]) if peer == "faster" else med[peer]
            cells = [os.path.basename(pdf), "PDF To " + row, "%.2f" % med["ours"]]
            cells += ["%.2f" % med["before"]] if before else []
            cells += ["%.2f" % med["mutool"], "%.2f" % med["pdftoppm"], peer, "%.2f" % (med["ours"] / against),
                      "%.2f" % target if target else "none", "%.0f" % (peaks["ours"] / 1024)]
            cells += ["%.0f" % (peaks["before"] / 1024)] if before else []
            cells += ["%.0f" % (summed / 1024), "%.0f" % (peaks["mutool"] / 1024),
                      "%.0f" % (peaks["pdftoppm"] / 1024)]
            print("| " + " | ".join(cells) + " |", flush=True)
    if args.memory_pair:
        print()
        few, many = (os.path.basename(p) for p in args.memory_pair)
        print("| build | row | peak MiB, %s | peak MiB, %s | ratio | resident summed, %s | resident summed, %s |"
              % (few, many, few, many))
        print("|---|---|---|---|---|---|---|")
        for row in rows:
            for name, tool in tools.items():
                rounds = [[ours_figures(run_once(lambda folder: [tool, row, pdf, folder])[2])[1:]
                           for pdf in args.memory_pair] for _ in range(args.runs)]
                peaks = [[statistics.median(r[p][k] for r in rounds) for k in range(2)] for p in range(2)]
                print("| %s | PDF To %s | %.0f | %.0f | %.2f | %.0f | %.0f |" % (
                    name, row, peaks[0][0] / 1024, peaks[1][0] / 1024, peaks[1][0] / peaks[0][0],
                    peaks[0][1] / 1024, peaks[1][1] / 1024), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
