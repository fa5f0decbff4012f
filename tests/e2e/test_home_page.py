#!/usr/bin/python3
"""The home page of the real program, as a screen-reader and keyboard user meets it."""

from morph_e2e import accessible, keyboard
from morph_e2e.case import ProgramTestCase, main
from morph_e2e.wait import wait_until

# The cards as they read on screen, in catalogue order.
CARD_TITLES = [
    "PNG to JPG", "JPG to PNG", "JPG to WEBP", "BMP to PNG", "PNG to BMP", "JPG to BMP", "BMP to JPG",
    "TIFF to PNG", "TIFF to JPG", "PNG to TIFF", "JPG to TIFF", "PNG to GIF", "JPG to GIF", "GIF to PNG",
    "GIF to JPG", "ICO to PNG", "ICO to JPG", "PNG to ICO", "GIF to ICO",
    "PDF to PNG", "PDF to JPG", "PDF to GIF", "PDF to TIFF", "PDF to BMP",
]

SEARCHES = [
    ("png to", ["PNG to JPG", "PNG to BMP", "PNG to TIFF", "PNG to GIF", "PNG to ICO"]),
    ("  PDF ", CARD_TITLES[19:]),
    ("webp", ["JPG to WEBP"]),
    ("xyz", []),
]


def shown_cards(program):
    return [name for name in accessible.names_of(program.window, "push button") if name in CARD_TITLES]


class HomePage(ProgramTestCase):
    def search_field(self):
        return accessible.find(self.program.window, "text", "Search converters")

    def focus(self, target):
        target.queryComponent().grabFocus()
        wait_until(lambda: accessible.has_state(target, "focused"), what="focus on " + accessible.describe(target))

    def wait_focus_on(self, role, name):
        return wait_until(lambda: (lambda f: f is not None and f.getRoleName() == role and f.name == name and f)(
                              accessible.focused(self.program.window)),
                          what="the keyboard focus on the %s %r" % (role, name),
                          describe=lambda: accessible.describe(accessible.focused(self.program.window)))

    def test_cards_are_named_buttons_tab_walks_all_24_and_the_search_filters_them(self):
        shown = wait_until(lambda: shown_cards(self.program), what="cards in the window")
        self.assertEqual(shown, CARD_TITLES[:len(shown)], "cards in view, in catalogue order")
        for card in accessible.find_all(self.program.window, "push button", CARD_TITLES[0]):
            self.assertIn("Press", accessible.actions(card))
        self.assert_controls_usable("on the home page")
        # From the start, Tab reaches the search field (after the side navigation, if any), then goes
        # through every card in order, also those not yet in view.
        for _ in range(20):
            keyboard.press_keys(self.session, "Tab")
            before = wait_until(lambda: accessible.focused(self.program.window), what="a focused control")
            if before.getRoleName() == "text" and before.name == "Search converters":
                break
        self.wait_focus_on("text", "Search converters")
        for title in CARD_TITLES:
            keyboard.press_keys(self.session, "Tab")
            self.wait_focus_on("push button", title)
        self.assertEqual(shown_cards(self.program), CARD_TITLES)

        # One program per test file for now: a second program started by the same test process
        # was at times never seen on the accessibility bus (see the README).
        field = self.search_field()
        for text, expected in SEARCHES:
            with self.subTest(search=text):
                self.focus(field)
                keyboard.type_text(self.session, text)
                wait_until(lambda: accessible.text_of(field) == text, what="the field to read %r" % text,
                           describe=lambda: repr(accessible.text_of(field)))
                wait_until(lambda: shown_cards(self.program) == expected, what="the cards %s" % expected,
                           describe=lambda: shown_cards(self.program))
                if not expected:
                    accessible.find(self.program.window, "label", "No converters found")
                    accessible.find(self.program.window, "label", "Try a different format or keyword.")
                self.assert_controls_usable("with the search %r" % text)
                accessible.press(accessible.find(self.program.window, "push button", "Clear search"))
                wait_until(lambda: shown_cards(self.program) == CARD_TITLES[:len(shown_cards(self.program))]
                           and len(shown_cards(self.program)) >= 10,
                           what="all cards back", describe=lambda: shown_cards(self.program))
                self.assertEqual(accessible.text_of(field), "")
                accessible.wait_gone(self.program.window, "push button", "Clear search")


if __name__ == "__main__":
    main()
