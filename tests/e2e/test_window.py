#!/usr/bin/python3
"""The program's window as the window manager (openbox) frames it: 1280 x 720 at (10, 10) is its outer
rectangle, frame included, and the minimum of 900 x 680 is an outer size too. On desktops of 120 and
144 DPI the program scales its rectangle by 1.25 and 1.5 (positions truncated: 12.5 is 12), and the
X server has it to the pixel."""

import re
import subprocess

from morph_e2e.case import ProgramTestCase, main
from morph_e2e.wait import wait_until


class OuterRectangle:
    """What the X server and the window manager say of the program's window."""

    def x(self, *argv):
        return subprocess.run(argv, env=self.session.env, capture_output=True, text=True, timeout=10,
                              check=True).stdout

    def frame_extents(self, window):
        out = self.x("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        numbers = re.findall(r"\d+", out.split("=", 1)[1]) if "=" in out else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else None

    def client(self, window):
        out = self.x("xwininfo", "-id", window)
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def assert_outer_rectangle(self, x, y, width, height):
        """Waits until the frame and the client area make the outer rectangle (x, y, width, height) in
        the X server's pixels; returns the frame extents (left, right, top, bottom)."""
        window = self.program.x_window()
        frame = wait_until(lambda: self.frame_extents(window), what="the frame extents")
        self.assertNotEqual(frame, (0, 0, 0, 0), "openbox draws a frame")
        left, right, top, bottom = frame
        expected = (x + left, y + top, width - left - right, height - top - bottom)
        wait_until(lambda: self.client(window) == expected and self.frame_extents(window) == frame,
                   what="the client area %r inside the frame %r" % (expected, frame),
                   describe=lambda: "client %r, frame %r" % (self.client(window), self.frame_extents(window)))
        return frame


class Window(OuterRectangle, ProgramTestCase):
    def test_the_outer_rectangle_is_the_one_the_program_asked_for(self):
        left, right, top, bottom = self.assert_outer_rectangle(10, 10, 1280, 720)
        hints = self.x("xprop", "-id", self.program.x_window(), "WM_NORMAL_HINTS")
        minimum = re.search(r"minimum size: (\d+) by (\d+)", hints)
        self.assertIsNotNone(minimum, hints)
        self.assertEqual((int(minimum.group(1)), int(minimum.group(2))),
                         (900 - left - right, 680 - top - bottom))


class WindowWithQtOptions(OuterRectangle, ProgramTestCase):
    """Options that Qt would act on, given to the program: they are the application's arguments, and
    the window keeps its title (the program is found by "Morphello") and its place."""
    program_arguments = ["-qwindowgeometry", "400x300+100+100", "-qwindowtitle", "X", "-reverse"]

    def test_they_change_neither_title_nor_place(self):
        self.assertEqual(self.program.window.name, "Morphello")
        self.assert_outer_rectangle(10, 10, 1280, 720)


class Window120Dpi(OuterRectangle, ProgramTestCase):
    dpi = 120

    def test_the_outer_rectangle_is_1600_by_900_at_12_12(self):
        self.assert_outer_rectangle(12, 12, 1600, 900)


class Window144Dpi(OuterRectangle, ProgramTestCase):
    dpi = 144
    screen = "2560x1600x24"  # room for 1920 x 1080 at (15, 15)

    def test_the_outer_rectangle_is_1920_by_1080_at_15_15(self):
        self.assert_outer_rectangle(15, 15, 1920, 1080)


if __name__ == "__main__":
    main()
