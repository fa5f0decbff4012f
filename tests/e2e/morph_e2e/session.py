"""A private desktop for one test file: Xvfb on a free display, the openbox window manager, and the
accessibility bus on a private D-Bus session bus.

The session bus comes from dbus-run-session, which the test file's entry point (``main``) re-executes
itself under; everything else is started here, each in a process group of its own, and ended by
that group's id in ``stop``.
"""

import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

from .wait import wait_until

PRIVATE_BUS_MARK = "MORPH_E2E_PRIVATE_BUS"
SCREEN = "1920x1080x24"


def require_private_bus():
    """Re-executes this Python program under dbus-run-session unless it already runs under one of
    ours, so that no test ever talks to a bus it did not make."""
    if os.environ.get(PRIVATE_BUS_MARK) == "1":
        return
    env = dict(os.environ, **{PRIVATE_BUS_MARK: "1"})
    # A bus the caller had must not leak in: dbus-run-session sets its own address.
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY"):
        env.pop(name, None)
    argv = ["dbus-run-session", "--", sys.executable] + sys.argv
    os.execvpe("dbus-run-session", argv, env)


def _end_with_parent():
    """In the child before exec: a test process that dies without cleaning up (killed at a
    timeout) takes what it started with it."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_process(argv, log, env=None, **options):
    """A process of the harness: in a group of its own (ended by ``end_process_group``), and ended
    when the test process dies."""
    return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
                            start_new_session=True, preexec_fn=_end_with_parent, **options)


def end_process_group(process, grace=5.0):
    """Ends a process started by this harness together with what it started (same group)."""
    if process is None or process.poll() is not None and not _group_alive(process.pid):
        return
    for sig, wait_for in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + wait_for
        while time.monotonic() < deadline:
            process.poll()
            if not _group_alive(process.pid):
                return
            time.sleep(0.02)


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


class DesktopSession:
    """Xvfb + openbox + the accessibility bus. ``display`` is ":N"; ``env`` is the environment for
    programs that should run on this desktop."""

    def __init__(self, artifacts, screen=SCREEN, dpi=None):
        self.artifacts = artifacts
        self.screen = screen
        self.dpi = dpi
        os.makedirs(artifacts, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="morph-e2e-")
        self.display = None
        self.env = None
        self._processes = []

    def start(self):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise RuntimeError("no private session bus: run the test file directly (its main() "
                               "re-executes it under dbus-run-session)")
        # One per test file: test files run in parallel.
        stem = os.path.splitext(os.path.basename(sys.argv[0]))[0] or "desktop"
        self._log = open(os.path.join(self.artifacts, stem + ".desktop.log"), "w")
        self._start_x()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("AT_SPI_BUS_ADDRESS", None)
        if self.dpi:
            self._set_dpi(self.dpi)
        self._start_window_manager()
        self._start_accessibility_bus()
        return self

    def _start_x(self):
        read_end, write_end = os.pipe()
        xvfb = start_process(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp",
                              "-noreset"], self._log, pass_fds=(write_end,))
        os.close(write_end)
        self._processes.append(xvfb)
        # Xvfb writes the display number it took once it accepts connections.
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start; see %s" % self._log.name)
        self.display = ":" + number.decode()

    def _set_dpi(self, dpi):
        # Xft.dpi among the X resources on the root window, as a desktop's settings daemon or xrdb
        # puts it: Qt scales its windows by dpi / 96.
        subprocess.run(["xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                        "Xft.dpi:\t%d\n" % dpi], env=self.env, check=True, capture_output=True, timeout=10)

    def _start_window_manager(self):
        home = os.path.join(self.work, "wm-home")
        os.makedirs(home, exist_ok=True)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self._processes.append(start_process(["openbox", "--sm-disable"], self._log, env))
        # openbox announces itself on the root window once it manages the screen.
        wait_until(lambda: b"window id" in self._x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]),
                   timeout=15, what="openbox to manage the screen")

    def _start_accessibility_bus(self):
        # Asking for its address activates at-spi-bus-launcher on our session bus; it starts the
        # accessibility bus, on which the registry is started when first asked for. They end with
        # the session bus.
        def address():
            out = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                  "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                 env=self.env, capture_output=True, timeout=10)
            return out.returncode == 0 and b"unix:" in out.stdout

        wait_until(address, timeout=15, what="the accessibility bus")

    def _x(self, argv):
        return subprocess.run(argv, env=self.env, capture_output=True, timeout=10).stdout

    def screenshot(self, path):
        """The whole screen as a PNG; returns the path, or None when it could not be taken."""
        result = subprocess.run(["import", "-window", "root", path], env=self.env,
                                capture_output=True, timeout=30)
        return path if result.returncode == 0 else None

    def stop(self):
        for process in reversed(self._processes):
            end_process_group(process)
        self._processes.clear()
        if getattr(self, "_log", None):
            self._log.close()
        subprocess.run(["rm", "-rf", self.work])
