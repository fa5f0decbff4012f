#!/usr/bin/python3
"""Image conversions from the card to the file in Downloads, through the real open-file dialog."""

import glob
import os
import re
import tempfile
import time
import unittest

from morph_e2e import accessible, file_dialog, files, keyboard
from morph_e2e.case import ProgramTestCase, main
from morph_e2e.wait import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES_BUILT = bool(glob.glob(os.path.join(HERE, "..", "..", "app", "image_converters", "*_page.cpp")))
NOT_YET = "the image converter pages are not in this tree yet"

SAVED_TEXT = "Your image has been saved to the Downloads folder."


def cpu_seconds(pid):
    """The processor time that the process ``pid`` has used so far, all its threads."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def busy_for(pid, seconds):
    """Whether the process works (more than a tenth of a core) over the next ``seconds``."""
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - before > 0.1 * seconds


def expect_jpeg_420(test, path):
    test.assertEqual(files.identify(path), ["JPEG 640 480"])
    test.assertEqual(files.jpeg_sampling_factors(path), "2x2,1x1,1x1")


def expect_png_320x200(test, path):
    test.assertEqual(files.identify(path), ["PNG 320 200"])


def expect_icon_256(test, path):
    # A 100 x 50 picture is stretched to one 256 x 256 icon image. The icon directory (reserved 0,
    # type 1, one entry) is read here; ImageMagick names the entry by its PNG payload.
    with open(path, "rb") as icon:
        test.assertEqual(icon.read(6), b"\x00\x00\x01\x00\x01\x00")
    test.assertEqual([line.split(" ", 1)[1] for line in files.identify(path)], ["256 256"])


# card, select button, fixture (name, width, height, ImageMagick format), target word, whether the
# row converts by itself once the file is picked, extension written, check of the written file.
ROWS = {
    "PNG to JPG": ("Select Png File", ("photo.png", 640, 480, "png24"), "JPG", False, ".jpg", expect_jpeg_420),
    "TIFF to PNG": ("Select Tiff File", ("scan.tiff", 320, 200, "tiff"), "PNG", True, ".png", expect_png_320x200),
    "PNG to ICO": ("Select Png File", ("wide.png", 100, 50, "png24"), "ICO", False, ".ico", expect_icon_256),
}


@unittest.skipUnless(PAGES_BUILT, NOT_YET)
class ImagePages(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.fixtures = tempfile.mkdtemp(prefix="fixtures-", dir=self.session.work)

    def find(self, role, name, timeout=10):
        return accessible.find(self.program.window, role, name, timeout)

    def fixture(self, name, width, height, fmt):
        return files.make_image(os.path.join(self.fixtures, name), width, height, fmt)

    def open_card(self, title, select_label, keys=False):
        card = accessible.reveal(self.program.window, "push button", title)
        if keys:  # as a keyboard user: focus on the card, then Return
            card.queryComponent().grabFocus()
            wait_until(lambda: accessible.has_state(card, "focused"), what="focus on the card " + title)
            keyboard.press_keys(self.session, "Return")
        else:
            accessible.press(card)
        return self.find("push button", select_label)

    def press(self, name, timeout=10):
        accessible.press_named(self.program.window, "push button", name, timeout)

    def pick(self, select_label, path):
        self.find("push button", select_label)
        self.assert_controls_usable("on the page, before a pick")
        self.press(select_label)
        file_dialog.choose(self.program, path)

    def convert_and_download(self, target, by_itself):
        if not by_itself:
            self.find("push button", "Convert to " + target)
            self.assert_controls_usable("on the page with a file picked")
            self.press("Convert to " + target)
        self.find("push button", "Download " + target, timeout=60)
        self.assert_controls_usable("on the page with a result")
        self.press("Download " + target)
        # The dialog closes itself 2 s after it shows, so it is looked for before the file.
        wait_until(lambda: accessible.named(self.program.app, [SAVED_TEXT, "Download complete"]),
                   timeout=20, interval=0.02, what="the \"Download complete\" dialog")
        # It closes itself; what lies under it is not to be pressed while it is there.
        wait_until(lambda: not accessible.named(self.program.app, [SAVED_TEXT, "Download complete"]),
                   timeout=10, what="the \"Download complete\" dialog to close by itself")

    def convert_row(self, title, expected_name, keys=False):
        select_label, fixture, target, by_itself, _extension, check = ROWS[title]
        self.open_card(title, select_label, keys)
        self.pick(select_label, self.fixture(*fixture))
        self.convert_and_download(target, by_itself)
        path = files.wait_for_file(self.program.downloads, re.escape(expected_name))
        check(self, path)
        # The page is reset once the file is saved.
        self.find("push button", "Convert to " + target)
        return path

    def test_png_to_jpg_writes_a_4_2_0_jpeg_and_a_second_save_takes_the_next_name(self):
        day = time.localtime()
        first = files.output_file_name("IMG", ".jpg", day)
        self.convert_row("PNG to JPG", first)
        select_label, fixture, target, *_ = ROWS["PNG to JPG"]
        self.pick(select_label, os.path.join(self.fixtures, fixture[0]))
        self.convert_and_download(target, False)
        second = first.replace(".jpg", " (1).jpg")
        files.wait_for_file(self.program.downloads, re.escape(second))
        expect_jpeg_420(self, os.path.join(self.program.downloads, first))
        self.assertEqual(sorted(self.program.downloads_listing()), sorted([first, second]),
                         "nothing else, no temporary files")

    def test_tiff_to_png_converts_by_itself_and_is_driven_from_the_keyboard(self):
        name = files.output_file_name("IMG", ".png")
        self.convert_row("TIFF to PNG", name, keys=True)
        self.assertEqual(self.program.downloads_listing(), [name])

    def test_png_to_ico_gives_one_256_pixel_icon(self):
        name = files.output_file_name("IMG", ".ico")
        self.convert_row("PNG to ICO", name)
        self.assertEqual(self.program.downloads_listing(), [name])

    def test_a_conversion_left_behind_does_not_become_the_next_files_result(self):
        # The large picture takes seconds to become a GIF; the small one is picked and converted
        # while it still runs, and saved afterwards. Left by the back button, then by a new pick.
        large = files.make_blocky_png(os.path.join(self.fixtures, "large.png"), 12000)
        small = self.fixture("small.png", 120, 80, "png24")
        pid = self.program.process.pid
        self.open_card("PNG to GIF", "Select Png File")
        names = [files.output_file_name("IMG", ".gif"), files.output_file_name("IMG", " (1).gif")]
        for leave, name in zip(["Back", "Select Png File"], names):
            with self.subTest(leave=leave):
                self.pick("Select Png File", large)
                self.press("Convert to GIF")
                wait_until(lambda: accessible.named(self.program.app, ["Converting image..."]),
                           what="the large picture converting")
                if leave == "Back":
                    self.press("Back")
                    self.open_card("PNG to GIF", "Select Png File")
                self.pick("Select Png File", small)
                self.press("Convert to GIF")
                self.find("push button", "Download GIF", timeout=60)
                self.assertTrue(busy_for(pid, 0.5), "the large picture's conversion ended before the small "
                                "one's result came: the case needs a larger picture on this machine")
                # Its end changes nothing: the small file's result is the one saved.
                wait_until(lambda: not busy_for(pid, 1.0), timeout=120, what="the large conversion to end")
                self.convert_and_download("GIF", True)
                saved = files.wait_for_file(self.program.downloads, re.escape(name))
                # Read from the header: ImageMagick here refuses to open a picture as large as the other.
                with open(saved, "rb") as gif:
                    header = gif.read(10)
                self.assertEqual((header[:6], int.from_bytes(header[6:8], "little"),
                                  int.from_bytes(header[8:10], "little")), (b"GIF89a", 120, 80),
                                 "the small picture's GIF, not the large one's")
                self.find("push button", "Convert to GIF")
        self.assertEqual(self.program.downloads_listing(), sorted(names), "one file for each small pick")

    def test_a_file_one_byte_over_50_mib_is_refused_with_file_too_large(self):
        big = files.make_sized_file(os.path.join(self.fixtures, "huge.png"), 52428801)
        self.open_card("PNG to JPG", "Select Png File")
        self.pick("Select Png File", big)
        wait_until(lambda: accessible.named(self.program.app, ["File Too Large"]),
                   timeout=15, interval=0.02, what="the snack bar \"File Too Large\"")
        self.find("push button", "Convert to JPG")
        self.assertEqual(self.program.downloads_listing(), [])


if __name__ == "__main__":
    main()
