"""The real morphdesk on a desktop session, as a new user starts it: a fresh HOME whose XDG user
folders put Downloads and Documents inside it, a temporary folder of its own, and Qt's
accessibility bridge on."""

import os
import subprocess
import tempfile

from . import accessible
from .session import end_process_group, start_process
from .wait import wait_until

# Variables of the caller's desktop that would change what the program shows or where it writes.
_DROPPED = ("XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
            "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
            "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "TMPDIR")


def program_path():
    path = os.environ.get("MORPHDESK")
    if not path:
        here = os.path.dirname(os.path.abspath(__file__))
        path = os.path.join(here, "..", "..", "..", "build", "morphdesk")
    return os.path.abspath(path)


class Program:
    """One run of morphdesk. ``downloads`` is its Downloads folder; ``app`` its accessible
    application once ``start`` returned; ``window`` its top-level frame."""

    def __init__(self, session, extra_env=None, path=None, arguments=None):
        self.session = session
        self.path = path or program_path()
        self.arguments = list(arguments or [])
        self.root = tempfile.mkdtemp(prefix="morph-home-", dir=session.work)
        self.home = os.path.join(self.root, "home")
        self.downloads = os.path.join(self.home, "Downloads")
        self.tmp = os.path.join(self.root, "tmp")
        self.log_path = os.path.join(self.root, "program.log")
        self.extra_env = extra_env or {}
        self.process = None
        self.app = None
        self.window = None

    def _environment(self):
        config = os.path.join(self.home, ".config")
        runtime = os.path.join(self.root, "runtime")
        for folder in (config, self.downloads, os.path.join(self.home, "Documents"), self.tmp, runtime):
            os.makedirs(folder, exist_ok=True)
        os.chmod(runtime, 0o700)
        # Read by QStandardPaths, as the desktop's xdg-user-dirs would have written it.
        with open(os.path.join(config, "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\nXDG_DOCUMENTS_DIR="$HOME/Documents"\n')
        env = {k: v for k, v in self.session.env.items() if k not in _DROPPED}
        env.update(HOME=self.home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, TMPDIR=self.tmp,
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG="C.UTF-8")
        env.update(self.extra_env)
        return env

    def start(self, timeout=60):
        if not os.access(self.path, os.X_OK):
            raise RuntimeError("no program at %s: build first" % self.path)
        self._log = open(self.log_path, "w")
        self.process = start_process([self.path] + self.arguments, self._log, self._environment(), cwd="/")
        self.app = accessible.application(self.process.pid, timeout=timeout, alive=self.running,
                                          log=self.log)
        self.window = wait_until(self._top_level_window, timeout=timeout, what="the window \"Morphello\"",
                                 describe=lambda: accessible.dump(self.app))
        return self

    def _top_level_window(self):
        # By name: the window is exposed as a plain pane rather than a frame (see tests/e2e/README.md).
        for index in range(self.app.childCount):
            child = self.app.getChildAtIndex(index)
            if child is not None and child.name == "Morphello" and accessible.is_showing(child):
                return child
        return None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        """Ends the program (by its process group) and returns its exit code, or None."""
        if self.process is None:
            return None
        end_process_group(self.process)
        code = self.process.wait()
        self._log.close()
        return code

    def x_window(self):
        """The X id of the program's top-level window."""
        def search():
            out = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid), "--name", "^Morphello$"],
                                 env=self.session.env, capture_output=True, text=True, timeout=10)
            return out.stdout.split()[0] if out.stdout.split() else None
        return wait_until(search, what="the X window of the program")

    def resize_window(self, width, height):
        """Resizes the window's client area (logical pixels at 96 DPI) and waits until it has that size."""
        window = self.x_window()
        subprocess.run(["xdotool", "windowsize", "--sync", window, str(width), str(height)],
                       env=self.session.env, check=True, capture_output=True, timeout=10)
        wait_until(lambda: tuple(self.window.queryComponent().getSize()) == (width, height),
                   what="the window at %d x %d" % (width, height),
                   describe=lambda: repr(tuple(self.window.queryComponent().getSize())))

    def downloads_listing(self):
        return sorted(os.listdir(self.downloads))
