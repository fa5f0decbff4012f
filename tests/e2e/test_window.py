#!/usr/bin/python3
"""The program's window as the window manager (openbox) frames it: 1280 x 720 at (10, 10) is its outer
rectangle, frame included, and the minimum of 900 x 680 is an outer size too."""

import re
import subprocess

from morph_e2e.case import ProgramTestCase, main
from morph_e2e.wait import wait_until


class Window(ProgramTestCase):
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

    def test_the_outer_rectangle_is_the_one_the_program_asked_for(self):
        window = self.program.x_window()
        left, right, top, bottom = wait_until(lambda: self.frame_extents(window), what="the frame extents")
        self.assertNotEqual((left, right, top, bottom), (0, 0, 0, 0), "openbox draws a frame")
        expected = (10 + left, 10 + top, 1280 - left - right, 720 - top - bottom)
        wait_until(lambda: self.client(window) == expected, what="the client area %r" % (expected,),
                   describe=lambda: repr(self.client(window)))
        hints = self.x("xprop", "-id", window, "WM_NORMAL_HINTS")
        minimum = re.search(r"minimum size: (\d+) by (\d+)", hints)
        self.assertIsNotNone(minimum, hints)
        self.assertEqual((int(minimum.group(1)), int(minimum.group(2))),
                         (900 - left - right, 680 - top - bottom))


if __name__ == "__main__":
    main()
