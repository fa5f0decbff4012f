#!/usr/bin/python3
"""The side navigation and the information pages of the real program, driven over AT-SPI, with an
xdg-open of the test's own that records what the program hands to the desktop."""

import os
import stat
import subprocess
import tempfile
import urllib.parse

from morph_e2e import accessible, keyboard
from morph_e2e.case import ProgramTestCase, main
from morph_e2e.wait import wait_until

PANEL_ENTRIES = ["Converters", "Privacy Policy", "Rate Us", "FAQ", "Support", "About Us"]
DRAWER_ENTRIES = ["Privacy Policy", "Rate Us", "FAQ", "Support", "About Us"]
# A control that only the page shows, by drawer entry.
DRAWER_PAGES = [("FAQ", "check box", "Which image conversions are available?"),
                ("Support", "push button", "Contact Support Team"),
                ("About Us", "label", "Our Mission")]
FAQ_QUESTION = "Can I convert PDF files?"
FAQ_ANSWER_START = "Yes. Home supports PDF to PNG, JPG, GIF, TIFF, and BMP conversions."

_recorder = tempfile.mkdtemp(prefix="morph-xdg-open-")
_record = os.path.join(_recorder, "received")
with open(os.path.join(_recorder, "xdg-open"), "w") as script:
    script.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\nexit 0\n" % _record)
os.chmod(os.path.join(_recorder, "xdg-open"), stat.S_IRWXU)


def received():
    try:
        with open(_record) as record:
            return record.read().split()
    except OSError:
        return []


class Navigation(ProgramTestCase):
    program_env = {"PATH": _recorder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")}

    def setUp(self):
        if os.path.exists(_record):
            os.remove(_record)
        super().setUp()

    def entry(self, name):
        return accessible.find(self.program.window, "push button", name)

    def selected(self):
        return [name for name in PANEL_ENTRIES if self.entry(name).description == "Selected"]

    def page_title(self, title):
        return accessible.find(self.program.window, "label", title)

    def test_every_panel_entry_is_a_named_focusable_button(self):
        for name in PANEL_ENTRIES:
            with self.subTest(entry=name):
                button = self.entry(name)
                self.assertIn("Press", accessible.actions(button))
                self.assertTrue(accessible.has_state(button, "focusable"))
        self.assertEqual(self.selected(), ["Converters"])
        accessible.find(self.program.window, "label", "V1.0.0.1")

    def test_each_page_opens_in_the_content_area_and_is_selected(self):
        for name, title in (("FAQ", "FAQ"), ("Support", "Support"), ("About Us", "About Us")):
            with self.subTest(page=name):
                accessible.press(self.entry(name))
                self.page_title(title)
                wait_until(lambda: self.selected() == [name], what=name + " selected",
                           describe=lambda: repr(self.selected()))
        accessible.press(accessible.find(self.program.window, "push button", "Back"))
        wait_until(lambda: self.selected() == ["Converters"], what="the catalogue back",
                   describe=lambda: repr(self.selected()))
        accessible.find(self.program.window, "text", "Search converters")

    def test_a_faq_item_opens_from_the_keyboard_and_closes_again(self):
        accessible.press(self.entry("FAQ"))
        question = accessible.find(self.program.window, "check box", FAQ_QUESTION)
        self.assertFalse([label for label in accessible.names_of(self.program.window, "label")
                          if label.startswith(FAQ_ANSWER_START)])
        question.queryComponent().grabFocus()
        wait_until(lambda: accessible.has_state(question, "focused"), what="focus on the question")
        keyboard.press_keys(self.session, "space")
        wait_until(lambda: [label for label in accessible.names_of(self.program.window, "label")
                            if label.startswith(FAQ_ANSWER_START)], what="the answer shown")
        self.assertTrue(accessible.has_state(question, "checked"))
        keyboard.press_keys(self.session, "Return")
        wait_until(lambda: not accessible.has_state(question, "checked"), what="the answer hidden")

    def test_the_contact_card_hands_a_mailto_address_to_the_desktop(self):
        accessible.press(self.entry("Support"))
        accessible.press(accessible.find(self.program.window, "push button", "Contact Support Team"))
        addresses = wait_until(received, what="an address at xdg-open")
        self.assertEqual(len(addresses), 1)
        address = urllib.parse.urlsplit(addresses[0])
        self.assertEqual(address.scheme, "mailto")
        self.assertIn("@", address.path)
        self.assertEqual(urllib.parse.parse_qs(address.query), {"subject": ["Support: Morphello"]})
        # Nothing else happened on screen: the page is still there.
        self.page_title("Support")

    def test_privacy_policy_opens_its_web_page(self):
        accessible.press(self.entry("Privacy Policy"))
        addresses = wait_until(received, what="an address at xdg-open")
        self.assertEqual(urllib.parse.urlsplit(addresses[0]).scheme, "https")
        self.assertEqual(self.selected(), ["Converters"])



class DrawerOnASmallScreen(ProgramTestCase):
    """A screen narrower than the window's minimum width of 900: the window can still be made as
    small as the screen, and there, below 760, the home page has its narrow layout and the drawer."""

    screen = "720x600x24"
    program_env = Navigation.program_env

    def setUp(self):
        if os.path.exists(_record):
            os.remove(_record)
        super().setUp()

    def drawer_open(self):
        return all(accessible.find_all(self.program.window, "push button", name) for name in DRAWER_ENTRIES)

    def test_the_drawer_opens_each_page_and_stays_open(self):
        window = self.program.window
        # As small as a user can drag it: the window manager holds it at the screen's size.
        subprocess.run(["xdotool", "windowsize", "--sync", self.program.x_window(), "600", "500"],
                       env=self.session.env, check=True, capture_output=True, timeout=10)
        menu = accessible.find(window, "push button", "Open navigation menu", timeout=20)
        self.assertEqual(accessible.find_all(window, "push button", "Converters"), [], "the side panel is gone")
        self.assertLess(window.queryComponent().getSize()[0], 760)
        accessible.press(menu)
        wait_until(self.drawer_open, what="the drawer's five entries")
        self.assert_controls_usable("with the drawer open")

        for entry, role, name in DRAWER_PAGES:
            with self.subTest(page=entry):
                accessible.press(accessible.find(window, "push button", entry))
                accessible.find(window, role, name)
                accessible.press(accessible.find(window, "push button", "Back"))
                accessible.wait_gone(window, role, name)
                wait_until(self.drawer_open, what="the drawer still open after " + entry)

        accessible.press(accessible.find(window, "push button", "Privacy Policy"))
        addresses = wait_until(received, what="an address at xdg-open")
        self.assertEqual(urllib.parse.urlsplit(addresses[0]).scheme, "https")
        self.assertTrue(self.drawer_open(), "the drawer still open after Privacy Policy")


if __name__ == "__main__":
    main()
