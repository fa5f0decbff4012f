"""Keys and text into whatever window has the X keyboard focus, through xdotool (as a person types)."""

import subprocess


def _xdotool(session, *args):
    subprocess.run(["xdotool"] + list(args), env=session.env, check=True, capture_output=True, timeout=30)


def press_keys(session, *keys):
    """X key names, e.g. "Tab", "shift+Tab", "Return", "space", "ctrl+a"."""
    _xdotool(session, "key", "--clearmodifiers", *keys)


def type_text(session, text):
    _xdotool(session, "type", "--clearmodifiers", "--delay", "4", text)
