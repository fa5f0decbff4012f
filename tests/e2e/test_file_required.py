#!/usr/bin/python3
"""The "File required" dialog of a converter page without a file, opened with a mouse tap: "OK" has
the focus but shows no sign of it (no tint, no ring) on the screen; Return still closes the dialog."""

import os
import subprocess

from morph_e2e import accessible, keyboard
from morph_e2e.case import ProgramTestCase, main
from morph_e2e.wait import wait_until


class FileRequired(ProgramTestCase):
    def tap(self, control):
        x, y, width, height = control.queryComponent().getExtents(0)  # screen coordinates
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", "1"],
                       env=self.session.env, check=True, capture_output=True, timeout=10)

    def pixel(self, shot, x, y):
        return subprocess.run(["convert", shot, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                              capture_output=True, text=True, check=True, timeout=30).stdout.strip()

    def test_after_a_tap_ok_shows_no_focus_pill_and_return_closes_it(self):
        window = self.program.window
        self.tap(accessible.reveal(window, "push button", "PNG to JPG"))
        self.tap(accessible.find(window, "push button", "Convert to JPG"))
        dialog = accessible.find(window, "dialog", "File required")
        ok = accessible.find(dialog, "push button", "OK")
        wait_until(lambda: accessible.has_state(ok, "focused"), what="the focus on \"OK\"")
        x, y, width, height = ok.queryComponent().getExtents(0)
        shot = self.session.screenshot(os.path.join(self.session.artifacts, "file_required_after_a_tap.png"))
        self.assertIsNotNone(shot)
        # Inside the button's edge the dialog's own surface shows, as beside it.
        beside = self.pixel(shot, x - 12, y + height // 2)
        for inset in (2, 6, 10):
            self.assertEqual(self.pixel(shot, x + inset, y + height // 2), beside, "%d pixels inside OK" % inset)
        keyboard.press_keys(self.session, "Return")
        accessible.wait_gone(window, "dialog", "File required")


if __name__ == "__main__":
    main()
