#!/usr/bin/python3
"""PDF to page images, from the card to the ZIP archive in Downloads, through the real open-file dialog."""

import glob
import os
import subprocess
import tempfile
import time
import unittest

from morph_e2e import accessible, file_dialog, files
from morph_e2e.case import ProgramTestCase, main
from morph_e2e.wait import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES_BUILT = bool(glob.glob(os.path.join(HERE, "..", "..", "app", "pdf_converters", "*_page*.cpp")))
NOT_YET = "the PDF converter pages are not in this tree yet"

SAVED_TEXT = "Your converted PDF pages were saved as a ZIP file."

# card, target word, archive prefix, page extension, ImageMagick format, page size (US Letter x scale).
ROWS = [
    ("PDF to PNG", "PNG", "PNG_", ".png", "PNG", (918, 1188)),
    ("PDF to TIFF", "TIFF", "TIFF_", ".tiff", "TIFF", (1836, 2376)),
]


@unittest.skipUnless(PAGES_BUILT, NOT_YET)
class PdfPages(ProgramTestCase):
    def find(self, role, name, timeout=10):
        return accessible.find(self.program.window, role, name, timeout)

    def test_a_three_page_pdf_becomes_an_archive_of_three_pages(self):
        fixtures = tempfile.mkdtemp(prefix="fixtures-", dir=self.session.work)
        pdf = files.make_pdf(os.path.join(fixtures, "three pages.pdf"), pages=3)
        for title, target, prefix, extension, fmt, (width, height) in ROWS:
            with self.subTest(row=title):
                before = set(self.program.downloads_listing())
                accessible.press(accessible.reveal(self.program.window, "push button", title))
                accessible.press_named(self.program.window, "push button", "Select Pdf File")
                file_dialog.choose(self.program, pdf)
                started = int(time.time() * 1000)
                self.find("push button", "Convert to " + target)
                self.assert_controls_usable("on the page of %s with a PDF picked" % title)
                accessible.press_named(self.program.window, "push button", "Convert to " + target)
                self.find("push button", "Download ZIP", timeout=120)
                self.assert_controls_usable("on the results of %s" % title)
                accessible.press_named(self.program.window, "push button", "Download ZIP")
                wait_until(lambda: accessible.named(self.program.app, [SAVED_TEXT, "Download complete"]),
                           timeout=60, interval=0.02, what="the \"Download complete\" dialog")
                # It closes itself; what lies under it is not to be pressed while it is there.
                wait_until(lambda: not accessible.named(self.program.app, [SAVED_TEXT, "Download complete"]),
                           timeout=10, what="the \"Download complete\" dialog to close by itself")
                archive = files.wait_for_file(self.program.downloads, prefix + r"[0-9]+\.zip", timeout=60)
                self.assertEqual(set(self.program.downloads_listing()) - before, {os.path.basename(archive)},
                                 "one archive, no temporary file left")
                stamp = int(os.path.basename(archive)[len(prefix):-len(".zip")])
                self.assertLessEqual(started, stamp, "named by the time of the save")
                entries = files.zip_entries(archive)
                self.assertEqual(entries, ["page_%d%s" % (n, extension) for n in (1, 2, 3)])
                for entry in entries:
                    page = subprocess.run(["unzip", "-p", archive, entry], check=True, capture_output=True).stdout
                    read = subprocess.run(["identify", "-format", "%m %w %h\n", "-"], input=page, check=True,
                                          capture_output=True).stdout.decode().split()
                    self.assertEqual(read, [fmt, str(width), str(height)], entry)
                # Saved: the page is back in its first look, ready for another PDF.
                self.find("push button", "Select Pdf File", timeout=20)
                self.go_back_to_the_catalogue(title)

    def go_back_to_the_catalogue(self, title):
        back = [b for b in accessible.find_all(self.program.window, "push button") if b.name.lower().startswith("back")]
        self.assertTrue(back, "a back button named \"Back...\" on the page of " + title)
        accessible.press(back[0])
        accessible.reveal(self.program.window, "push button", title)


if __name__ == "__main__":
    main()
