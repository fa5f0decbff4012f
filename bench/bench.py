#!/usr/bin/env python3
"""Times our worker runner against ImageMagick's convert and libvips' vips on real pictures.

Every row of the image converters runs with the same settings in all three tools: JPEG quality 100
with the row's chroma subsampling, PNG deflate level 6 with the Paeth filter, GIF of 256 colours with
Floyd-Steinberg dithering, uncompressed TIFF, 256 x 256 icons, BMP; lossless WebP, where the other two
run at their default effort and ours at the row's own. Each command runs once to warm the file cache, then --runs times; the table shows medians, the ratios ours/vips and ours/faster
(the faster of convert and vips), and our peak memory against 1.5 x (source bytes + decoded pixels +
result bytes), after taking off what the runner holds before it reads any input. JPG TO WEBP is held
to the lower of the two others' peak memory instead, whole process against whole process: libwebp's
lossless encoder alone needs about 17 bytes a pixel. The sizes of the three results close each line.
"""

import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time
from pathlib import Path

CONVERT = "/usr/bin/convert"  # the real ImageMagick, not a wrapper earlier on PATH
VIPS = "/usr/bin/vips"

PNG_IM = "-define png:compression-level=6 -define png:compression-filter=4 -define png:compression-strategy=0"
PNG_VIPS = "[compression=6,filter=paeth]"
JPEG_IM = {"420": "-quality 100 -sampling-factor 2x2,1x1,1x1", "444": "-quality 100 -sampling-factor 1x1,1x1,1x1"}
JPEG_VIPS = {"420": "[Q=100,subsample-mode=on]", "444": "[Q=100,subsample-mode=off]"}
GIF_IM = "-dither FloydSteinberg -colors 256"
GIF_VIPS = "[dither=1,bitdepth=8]"
TIFF_IM = "-compress none"
TIFF_VIPS = "[compression=none]"
WEBP_IM = "-define webp:lossless=true"  # at the default effort (method 4, quality 75)
WEBP_VIPS = "[lossless]"               # at the default effort (effort 4, Q 75)
ICON_IM = "-filter Box -resize 256x256!"


def target(kind, jpeg=None):
    """(extension, convert options, vips save suffix) of a target format."""
    return {
        "png": ("png", PNG_IM, PNG_VIPS),
        "jpg": ("jpg", JPEG_IM.get(jpeg, ""), JPEG_VIPS.get(jpeg, "")),
        "gif": ("gif", GIF_IM, GIF_VIPS),
        "tiff": ("tiff", TIFF_IM, TIFF_VIPS),
        "bmp": ("bmp", "", ""),
        "ico": ("ico", ICON_IM, ""),
        "webp": ("webp", WEBP_IM, WEBP_VIPS),
    }[kind]


# row, worker, source kind, target kind, JPEG subsampling, (time target's reference, factor); the
# rows in PEER_MEMORY_ROWS have the lower of the peers' peak memory as their memory bound.
ROWS = [
    ("PNG To JPG", "convertPngToJpg", "png", "jpg", "420", ("vips", 0.8)),
    ("JPG To PNG", "convertJpgToPng", "jpg", "png", None, ("vips", 0.25)),
    ("JPG TO WEBP", "convertJpgToWebp", "jpg", "webp", None, ("faster", 0.5)),
    ("BMP TO PNG", "convertBmpToPng", "bmp", "png", None, ("faster", 1.0)),
    ("PNG TO BMP", "convertPngToBmp", "png", "bmp", None, ("faster", 1.0)),
    ("JPG TO BMP", "convertJpgToBmp", "jpg", "bmp", None, ("faster", 1.0)),
    ("BMP TO JPG", "convertBmpToJpg", "bmp", "jpg", "420", ("faster", 1.0)),
    ("TIFF TO PNG", "convertTiffToPng", "tiff", "png", None, ("faster", 1.0)),
    ("TIFF TO JPG", "convertTiffToJpg", "tiff", "jpg", "444", ("faster", 1.0)),
    ("PNG To TIFF", "convertPngToTiff", "png", "tiff", None, ("faster", 1.0)),
    ("JPG To TIFF", "convertJpgToTiff", "jpg", "tiff", None, ("faster", 1.0)),
    ("PNG To GIF", "convertPngToGif", "png", "gif", None, ("faster", 1.0)),
    ("JPG To GIF", "convertJpgToGif", "jpg", "gif", None, ("faster", 0.5)),
    ("GIF TO PNG", "convertGifToPng", "gif", "png", None, ("faster", 1.0)),
    ("GIF TO JPG", "convertGifToJpg", "gif", "jpg", "444", ("faster", 1.0)),
    ("ICO TO PNG", "convertIcoToPng", "ico", "png", None, ("faster", 1.0)),
    ("ICO TO JPG", "convertIcoToJpg", "ico", "jpg", "444", ("faster", 1.0)),
    ("PNG TO ICO", "convertPngToIco", "png", "ico", None, ("faster", 1.0)),
    ("GIF TO ICO", "convertGifToIco", "gif", "ico", None, ("faster", 1.0)),
]

PEER_MEMORY_ROWS = {"JPG TO WEBP"}

# Bytes per decoded pixel of each source kind as our decoders hold it (GIF: one palette index).
PIXEL_BYTES = {"png": 3, "jpg": 3, "bmp": 3, "tiff": 3, "gif": 1, "ico": 4}


def run_once(command):
    """Wall time in seconds and peak resident memory in bytes of one command."""
    start = time.perf_counter()
    process = subprocess.Popen(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError(f"{command} exited {code}: {errors.strip()}")
    return elapsed, usage.ru_maxrss * 1024


def measure(commands, runs):
    """Median time and peak memory of each command. The commands take turns, so that a change in the
    machine's load falls on all of them alike."""
    for command in commands:
        run_once(command)  # warm-up
    samples = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            samples[i].append(run_once(command))
    return [(statistics.median(t for t, _ in s), max(m for _, m in s)) for s in samples]


def make_sources(photo, folder):
    """The source file of every kind, made once from the photograph by ImageMagick."""
    folder.mkdir(parents=True, exist_ok=True)
    recipes = {
        "jpg": None,
        "png": "",
        "bmp": "",
        "tiff": "-compress none",
        "gif": "-colors 256",
        "ico": "-resize 256x256!",
    }
    sources = {}
    for kind, options in recipes.items():
        path = folder / f"source.{kind}"
        if kind == "jpg":
            path = photo
        elif not path.exists():
            prefix = "BMP3:" if kind == "bmp" else ""
            subprocess.run(f"{CONVERT} {shlex.quote(str(photo))} {options} {prefix}{shlex.quote(str(path))}",
                           shell=True, check=True)
        sources[kind] = path
    return sources


def picture_size(path):
    out = subprocess.run([CONVERT, str(path) + "[0]", "-format", "%w %h", "info:"], capture_output=True, text=True,
                         check=True).stdout.split()
    return int(out[0]), int(out[1])


def commands(worker, row, source, out_dir):
    target_kind, jpeg = row[3], row[4]
    ext, im_options, vips_suffix = target(target_kind, jpeg)
    src = shlex.quote(str(source))
    ours_out = out_dir / f"ours.{ext}"
    im_out = out_dir / f"convert.{ext}"
    vips_out = out_dir / f"vips.{ext}"
    ours = f"{worker} {row[1]} {src} {ours_out}"
    im = f"{CONVERT} {src}[0] {im_options} {im_out}"
    if target_kind == "ico":
        temporary = out_dir / "vips-icon.v"
        vips = (f"{VIPS} thumbnail {src} {temporary} 256 --height 256 --size force && "
                f"{VIPS} magicksave {temporary} {vips_out} --format ICO")
    else:
        vips = f"{VIPS} copy {src} {vips_out}{vips_suffix}"
    return ours, im, vips, ours_out, im_out, vips_out


def kilobytes(path):
    return path.stat().st_size / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--worker", required=True, help="path of morph-worker")
    parser.add_argument("--data", required=True, help="folder for sources and outputs")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rows", default="", help="comma-separated row names to run (default: all)")
    parser.add_argument("photos", nargs="+", help="JPEG photographs")
    args = parser.parse_args()

    data = Path(args.data)
    out_dir = data / "out"
    out_dir.mkdir(parents=True, exist_ok=True)
    chosen = [r for r in ROWS if not args.rows or r[0] in args.rows.split(",")]

    # What the runner holds before it reads anything: loaded libraries, its own code.
    [(_, baseline)] = measure([f"{args.worker} convertPngToBmp /dev/null {out_dir / 'nothing'} || true"], 1)
    print(f"load average before: {' '.join(f'{x:.1f}' for x in os.getloadavg())} on {os.cpu_count()} cores")

    header = (f"{'row':<12} {'picture':<22} {'ours ms':>8} {'convert':>8} {'vips':>8} {'o/vips':>7} {'o/fast':>7} "
              f"{'target':>12} {'time':>5} {'peak MB':>8} {'bound MB':>8} {'mem':>4} {'ours KB':>8} {'conv KB':>8} {'vips KB':>8}")
    print(header)
    print("-" * len(header))
    misses = 0
    for photo in map(Path, args.photos):
        sources = make_sources(photo, data / "sources" / photo.stem)
        sizes = {kind: picture_size(path) for kind, path in sources.items()}
        for row in chosen:
            source = sources[row[2]]
            ours, im, vips, ours_out, im_out, vips_out = commands(args.worker, row, source, out_dir)
            (t_ours, peak), (t_im, peak_im), (t_vips, peak_vips) = measure([ours, im, vips], args.runs)
            faster = min(t_im, t_vips)
            basis, factor = row[5]
            reference = t_vips if basis == "vips" else faster
            time_ok = t_ours <= factor * reference
            w, h = sizes[row[2]]
            pixels = w * h * PIXEL_BYTES[row[2]]
            if row[0] in PEER_MEMORY_ROWS:
                # Shown, like our peak, less the runner's baseline: the check is whole process to
                # whole process.
                bound = min(peak_im, peak_vips) - baseline
            else:
                bound = 1.5 * (source.stat().st_size + pixels + ours_out.stat().st_size)
            mem_ok = peak - baseline <= bound
            misses += (not time_ok) + (not mem_ok)
            picture = f"{photo.stem[:14]} {w}x{h}"
            print(f"{row[0]:<12} {picture:<22} {t_ours*1000:8.0f} {t_im*1000:8.0f} {t_vips*1000:8.0f} "
                  f"{t_ours/t_vips:7.2f} {t_ours/faster:7.2f} {f'<={factor}x {basis}':>12} "
                  f"{'ok' if time_ok else 'MISS':>5} {(peak - baseline)/2**20:8.0f} {bound/2**20:8.0f} "
                  f"{'ok' if mem_ok else 'MISS':>4} {kilobytes(ours_out):8.0f} {kilobytes(im_out):8.0f} "
                  f"{kilobytes(vips_out):8.0f}", flush=True)
    print(f"\nbaseline of the runner: {baseline/2**20:.1f} MB (taken off the peak); median of {args.runs} runs")
    print(f"load average after: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    print(f"{misses} target(s) missed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
