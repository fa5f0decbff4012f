#!/usr/bin/python3
"""The results of a PDF row on the real program: the page cells and the gallery show every row's
pages (TIFF as PNG), the gallery's title follows its page, and "Download complete" comes when the
save ends while the gallery covers the page."""

import glob
import os
import subprocess
import tempfile
import unittest

import pyatspi

from morph_e2e import accessible, file_dialog, files, keyboard
from morph_e2e.case import ProgramTestCase, artifacts_folder, main
from morph_e2e.wait import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES_BUILT = bool(glob.glob(os.path.join(HERE, "..", "..", "app", "pdf_converters", "*_page*.cpp")))
SAVED_TEXT = "Your converted PDF pages were saved as a ZIP file."
# The band of the fixture's first page (files.make_pdf): rgb 0.17 0.73 0.40.
BAND = (43, 186, 102)


def band_share(session, accessible_node, work):
    """The share of the top third of the node's on-screen pixels that are the first page's green
    band (the top third: a long cell runs on under the "Download ZIP" button, green in some rows)."""
    x, y, width, height = accessible_node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    height //= 3
    shot = session.screenshot(os.path.join(work, "screen.png"))
    ppm = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                          "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6, width, height, maximum, then the samples.
    header = ppm.split(maxsplit=4)
    pixels = header[4]
    count = int(header[1]) * int(header[2])
    near = sum(1 for i in range(0, count * 3, 3)
               if all(abs(pixels[i + c] - BAND[c]) < 40 for c in range(3)))
    return near / max(1, count)


@unittest.skipUnless(PAGES_BUILT, "the PDF converter pages are not in this tree yet")
class PdfResults(ProgramTestCase):
    def find(self, role, name, timeout=10):
        return accessible.find(self.program.window, role, name, timeout)

    def shown_band(self, role, name, work, what):
        """Waits until the named control shows the page's band; returns its share of the control."""
        node = self.find(role, name)
        return wait_until(lambda: band_share(self.session, node, work) or None, timeout=30, interval=0.3,
                          what="%s to show the first page" % what)

    def keep_screenshot(self, name):
        os.makedirs(artifacts_folder(), exist_ok=True)
        self.session.screenshot(os.path.join(artifacts_folder(), "pdf_results_%s.png" % name))

    def test_tiff_pages_show_as_png_pages_do_and_the_save_ends_with_its_dialog_under_the_gallery(self):
        work = tempfile.mkdtemp(prefix="fixtures-", dir=self.session.work)
        # Pages of twice a letter's sides: the TIFF row's archive of them takes long enough to write
        # for a cell to be tapped meanwhile.
        pdf = files.make_pdf(os.path.join(work, "twelve pages.pdf"), pages=12, width=1224, height=1584)
        shares = {}
        for title, target in (("PDF to PNG", "PNG"), ("PDF to TIFF", "TIFF")):
            with self.subTest(row=title):
                accessible.press(accessible.reveal(self.program.window, "push button", title))
                accessible.press_named(self.program.window, "push button", "Select Pdf File")
                file_dialog.choose(self.program, pdf)
                # The pick view is built again when the first page's image comes: its buttons after that.
                wait_until(lambda: accessible.named(self.program.window, ["First page of the PDF"]), timeout=30,
                           what="the first page's thumbnail")
                accessible.press_named(self.program.window, "push button", "Convert to " + target, timeout=20)
                self.find("push button", "Download ZIP", timeout=180)
                cell = self.shown_band("push button", "Page 1", work, "the cell of page 1")
                self.keep_screenshot(target + "_cells")
                self.assert_controls_usable("on the results of %s" % title)

                accessible.press_named(self.program.window, "push button", "Page 1")
                first = self.find("label", "Current Image 1")
                first_width = first.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2]
                card = self.shown_band("image", "Page images", work, "the gallery's first page")
                shares[target] = (cell, card)
                for number in range(2, 11):
                    keyboard.press_keys(self.session, "Next")
                    self.find("label", "Current Image %d" % number, timeout=10)
                tenth = self.find("label", "Current Image 10")
                self.assertGreater(tenth.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2], first_width,
                                   "the title widens for its two digits, not cut to the width of \"1\"")
                self.find("label", "Total 12")
                # Page 10 has the first page's colour again (the fixture's bands go round three colours).
                self.shown_band("image", "Page images", work, "the gallery's page 10")
                self.keep_screenshot(target + "_gallery_page_10")
                self.assert_controls_usable("on the gallery of %s" % title)
                accessible.press_named(self.program.window, "push button", "Back")
                self.find("push button", "Download ZIP")

                if target == "TIFF":
                    # A cell tapped while the archive is written: the dialog still comes, over the gallery.
                    before = set(self.program.downloads_listing())
                    accessible.press_named(self.program.window, "push button", "Download ZIP")
                    # The results are built again once the save has begun ("Download ZIP" busy): the
                    # cells pressed are those of then.
                    wait_until(lambda: any(not accessible.has_state(button, "enabled") for button in
                                           accessible.find_all(self.program.window, "push button", "Download ZIP")),
                               timeout=10, interval=0.02, what="\"Download ZIP\" busy")
                    accessible.press_named(self.program.window, "push button", "Page 2")
                    self.find("label", "Current Image 2")
                    wait_until(lambda: accessible.named(self.program.app, [SAVED_TEXT, "Download complete"]),
                               timeout=120, interval=0.05, what="the \"Download complete\" dialog")
                    self.keep_screenshot("saved_over_the_gallery")
                    archive = files.wait_for_file(self.program.downloads, r"TIFF_[0-9]+\.zip", timeout=60)
                    self.assertEqual(set(self.program.downloads_listing()) - before, {os.path.basename(archive)})
                    self.assertEqual(files.zip_entries(archive), ["page_%d.tiff" % n for n in range(1, 13)])
                else:
                    back = [b for b in accessible.find_all(self.program.window, "push button")
                            if b.name.lower().startswith("back")]
                    accessible.press(back[0])
                    accessible.reveal(self.program.window, "push button", "PDF to TIFF")
        png_cell, png_card = shares["PNG"]
        tiff_cell, tiff_card = shares["TIFF"]
        # The same page drawn at the same size: the band takes the same share of cell and card.
        self.assertAlmostEqual(tiff_cell, png_cell, delta=0.25 * png_cell)
        self.assertAlmostEqual(tiff_card, png_card, delta=0.25 * png_card)


if __name__ == "__main__":
    main()
