#!/usr/bin/env python3
"""Time and peak memory of the worker rows on two small files that claim huge pictures.

A GIF of a few hundred bytes whose logical screen is 18425 x 17993 around one 32 x 32 frame, and a
1,102-byte RLE8 BMP that claims 20000 x 20000 and ends at once. Every row that reads them must refuse
them (exit status 4) in well under 200 ms and 64 MB.

    bench/bombs.py --worker build/bench/morph-worker [--runs 5]
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def screen_bomb(folder):
    """A one-colour 32 x 32 GIF written by ImageMagick, its logical screen widened."""
    path = folder / "screen.gif"
    subprocess.run(["/usr/bin/convert", "-size", "32x32", "xc:black", str(path)], check=True)
    data = bytearray(path.read_bytes())
    data[6:10] = struct.pack("<HH", 18425, 17993)
    path.write_bytes(data)
    return path


def rle_bomb(folder):
    """A BMP with a 256-entry palette claiming 20000 x 20000 at 8 bits, RLE8, 24 bytes of end-of-line codes."""
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    pixels = bytes(24)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, 20000, 20000, 1, 8, 1, len(pixels), 2835, 2835, 0, 0)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    path = folder / "rle.bmp"
    path.write_bytes(header + info + palette + pixels)
    return path


def run_once(command):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    errors = process.stderr.read().decode(errors="replace").strip()
    process.stderr.close()
    return elapsed, usage.ru_maxrss * 1024, os.waitstatus_to_exitcode(status), errors


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--worker", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        files = {"gif": screen_bomb(folder), "bmp": rle_bomb(folder)}
        rows = [("gif", "convertGifToPng"), ("gif", "convertGifToJpg"), ("gif", "convertGifToIco"),
                ("bmp", "convertBmpToPng"), ("bmp", "convertBmpToJpg")]
        # What the runner holds before it reads anything.
        baseline = run_once([args.worker, "convertPngToBmp", "/dev/null", str(folder / "none")])[1]
        print(f"{'file':<12} {'bytes':>6} {'row':<17} {'ms':>6} {'peak MB':>8} {'status':>6}  error")
        failures = 0
        for kind, worker in rows:
            path = files[kind]
            samples = [run_once([args.worker, worker, str(path), str(folder / "out")]) for _ in range(args.runs)]
            ms = statistics.median(s[0] for s in samples) * 1000
            peak = (max(s[1] for s in samples) - baseline) / 2**20
            status, errors = samples[0][2], samples[0][3]
            ok = status == 4 and ms < 200 and peak < 64
            failures += not ok
            print(f"{path.name:<12} {path.stat().st_size:>6} {worker:<17} {ms:6.0f} {peak:8.1f} {status:>6}  "
                  f"{errors[:90]}{'' if ok else '  MISS'}")
        print(f"median of {args.runs} runs; runner baseline {baseline / 2**20:.1f} MB taken off; {failures} missed")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
