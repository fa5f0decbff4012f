"""Fixtures made at run time and the files the program writes, checked with independent tools."""

import os
import re
import struct
import subprocess
import time
import zlib

from .wait import wait_until


def _run(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True, timeout=60).stdout


def make_image(path, width, height, fmt):
    """A picture of ``width`` x ``height`` with a colour gradient, in the ImageMagick format ``fmt``
    ("png24", "tiff", "jpg", "bmp3", "gif", ...)."""
    options = ["-compress", "none"] if fmt == "tiff" else []
    _run(["convert", "-size", "%dx%d" % (width, height), "gradient:#2bb967-#1e4fd8"] + options + ["%s:%s" % (fmt, path)])
    return path


def make_blocky_png(path, side, block=16):
    """A ``side`` x ``side`` RGB PNG of random ``block`` x ``block`` squares, written by hand: many
    colours to quantise, so a GIF of it takes a while, yet the file stays small (12000 pixels a side
    make about 35 MB)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    packer = zlib.compressobj(1)
    blocks = (side + block - 1) // block
    parts = []
    for y in range(0, side, block):
        colours = os.urandom(3 * blocks)
        row = b"\x00" + b"".join(colours[3 * i:3 * i + 3] * block for i in range(blocks))[:3 * side]
        parts.extend(packer.compress(row) for _ in range(min(block, side - y)))
    parts.append(packer.flush())
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)))
        png.write(chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))
    return path


def make_pdf(path, pages=3, width=612, height=792):
    """A PDF of ``pages`` pages of ``width`` x ``height`` points (US Letter by default), each with a
    coloured band and its page number, written by hand (ImageMagick may not write PDF here)."""
    colours = ["0.17 0.73 0.40", "0.12 0.31 0.85", "0.85 0.20 0.20"]
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for page in range(pages):
        content = ("%s rg 36 %d %d 120 re f 0 g BT /F1 48 Tf 72 %d Td (Page %d) Tj ET"
                   % (colours[page % len(colours)], height - 200, width - 72, height / 2, page + 1))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents %d 0 R >>" % (width, height, len(objects)))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (number, body)).encode()
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    out += "".join("%010d 00000 n \n" % offset for offset in offsets).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
    with open(path, "wb") as pdf:
        pdf.write(out)
    return path


def make_sized_file(path, size):
    """A file of exactly ``size`` bytes (sparse: nothing needs to be written)."""
    with open(path, "wb") as out:
        out.truncate(size)
    return path


def identify(path, fmt="%m %w %h"):
    """ImageMagick's reading of the file's first image: format, width, height by default."""
    return _run(["identify", "-format", fmt + "\n", path]).splitlines()


def jpeg_sampling_factors(path):
    """The JPEG's sampling factors as identify -verbose prints them, e.g. "2x2,1x1,1x1"."""
    for line in _run(["identify", "-verbose", path]).splitlines():
        if "jpeg:sampling-factor:" in line:
            return line.split(":", 2)[2].strip()
    raise AssertionError("identify -verbose gives no sampling factors for %s" % path)


def output_file_name(stem, extension, day=None):
    """``stem`` + "_" + yyyyMMdd + "_QZ" as the image rows name their files (``day`` a struct_time)."""
    return "%s_%s_QZ%s" % (stem, time.strftime("%Y%m%d", day or time.localtime()), extension)


def wait_for_file(folder, pattern, timeout=30):
    """Waits until exactly one file in ``folder`` matches the regular expression ``pattern`` (full
    match) and returns its path. The program writes under a temporary name and renames into place,
    so a file with the final name is complete."""
    regex = re.compile(pattern)

    def matching():
        found = [name for name in os.listdir(folder) if regex.fullmatch(name)]
        return found[0] if len(found) == 1 else None

    name = wait_until(matching, timeout=timeout, what="a file matching %r in %s" % (pattern, folder),
                      describe=lambda: sorted(os.listdir(folder)))
    return os.path.join(folder, name)


def zip_entries(path):
    """``unzip -t`` must pass; returns the entry names in archive order (``zipinfo -1``)."""
    _run(["unzip", "-t", "-q", path])
    return _run(["zipinfo", "-1", path]).splitlines()
