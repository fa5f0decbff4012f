#!/usr/bin/env python3
"""Times the animated rows (GIF to PNG, GIF to ICO) of our worker runner against ImageMagick's convert
and libvips' vips on animated GIFs, every frame in all three tools: PNG deflate level 6 with the Paeth
filter (convert writes a PNG per frame, as its animated PNG writer needs ffmpeg; vips one tall
picture of the frames), 256 x 256 icons with a box filter. Medians of --runs runs after a warm-up, the
commands taking turns; ratios ours/vips and ours/faster (the faster of convert and vips).
"""

import argparse
import os
import shlex
import sys
from pathlib import Path

from bench import CONVERT, ICON_IM, PNG_IM, PNG_VIPS, VIPS, measure


def commands(worker, row, source, out_dir):
    src = shlex.quote(str(source))
    if row == "GIF TO PNG":
        return (f"{worker} convertGifToPng {src} {out_dir / 'ours.png'}",
                f"{CONVERT} {src} -coalesce {PNG_IM} {out_dir / 'convert-%03d.png'}",
                f"{VIPS} copy {src}'[n=-1]' {out_dir / 'vips.png'}'{PNG_VIPS}'")
    temporary = out_dir / "vips-icon.v"
    return (f"{worker} convertGifToIco {src} {out_dir / 'ours.ico'}",
            f"{CONVERT} {src} -coalesce {ICON_IM} {out_dir / 'convert.ico'}",
            f"{VIPS} thumbnail {src}'[n=-1]' {temporary} 256 --height 256 --size force && "
            f"{VIPS} magicksave {temporary} {out_dir / 'vips.ico'} --format ICO")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--worker", required=True, help="path of morph-worker")
    parser.add_argument("--out", required=True, help="folder for the outputs")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("gifs", nargs="+", help="animated GIFs")
    args = parser.parse_args()
    out_dir = Path(args.out)
    out_dir.mkdir(parents=True, exist_ok=True)

    print(f"load average before: {' '.join(f'{x:.1f}' for x in os.getloadavg())} on {os.cpu_count()} cores")
    header = f"{'row':<11} {'animation':<24} {'ours ms':>8} {'convert':>8} {'vips':>8} {'o/vips':>7} {'o/fast':>7}"
    print(header)
    print("-" * len(header))
    for gif in map(Path, args.gifs):
        for row in ("GIF TO PNG", "GIF TO ICO"):
            (ours, _), (im, _), (vips, _) = measure(commands(args.worker, row, gif, out_dir), args.runs)
            print(f"{row:<11} {gif.name[:24]:<24} {ours*1000:8.0f} {im*1000:8.0f} {vips*1000:8.0f} "
                  f"{ours/vips:7.2f} {ours/min(im, vips):7.2f}", flush=True)
    print(f"\nmedian of {args.runs} runs; load average after: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
