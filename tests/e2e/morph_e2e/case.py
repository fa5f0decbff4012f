"""The base of every end-to-end test: a desktop session and a fresh program per test,
and, when a test fails, a screenshot, the accessible tree and the program's output saved under the
artifacts folder (MORPH_E2E_ARTIFACTS, default build/e2e) and named in the failure."""

import contextlib
import functools
import os
import re
import subprocess
import sys
import time
import unittest
import warnings

from . import accessible
from .program import Program
from .session import SCREEN, DesktopSession, _end_with_parent, require_private_bus

# Set in the process that runs one case (see ``main``).
ONE_CASE_MARK = "MORPH_E2E_ONE_CASE"


def artifacts_folder():
    folder = os.environ.get("MORPH_E2E_ARTIFACTS")
    if not folder:
        here = os.path.dirname(os.path.abspath(__file__))
        folder = os.path.join(here, "..", "..", "..", "build", "e2e")
    return os.path.abspath(folder)


def _keeping_evidence(method):
    @functools.wraps(method)
    def run(self, *args, **kwargs):
        try:
            return method(self, *args, **kwargs)
        except unittest.SkipTest:
            raise
        except BaseException as error:
            error.add_note("saved for this failure:\n  " + "\n  ".join(self.save_evidence()))
            raise
    return run


class ProgramTestCase(unittest.TestCase):
    """``self.program`` is a fresh, started morphdesk; ``self.session`` its desktop."""

    program_env = None  # extra environment for the program, per class
    program_arguments = None  # its command-line arguments, per class
    screen = SCREEN  # Xvfb's screen, per class: "WIDTHxHEIGHTxDEPTH"
    dpi = None  # the desktop's Xft.dpi, per class (None: not set, 96)

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        for name, value in list(vars(cls).items()):
            if name.startswith("test") and callable(value):
                setattr(cls, name, _keeping_evidence(value))

    def setUp(self):
        # A desktop of its own per test: nothing one test leaves on the screen (a window, the
        # focus) reaches the next; with one per class the second program was at times never seen
        # on the accessibility bus.
        self.session = DesktopSession(artifacts_folder(), self.screen, self.dpi)
        self.addCleanup(self.session.stop)
        self.session.start()
        self.program = self.start_program()

    def start_program(self, extra_env=None):
        env = dict(self.program_env or {}, **(extra_env or {}))
        program = Program(self.session, env, arguments=self.program_arguments)
        self.addCleanup(program.stop)
        return program.start()

    @contextlib.contextmanager
    def subTest(self, msg=unittest.case._subtest_msg_sentinel, **params):
        """unittest's subTest, saving the evidence of a failing sub-test before it is swallowed."""
        with super().subTest(msg, **params):
            try:
                yield
            except unittest.SkipTest:
                raise
            except BaseException as error:
                label = "_".join(str(value) for value in params.values()) or str(msg)
                error.add_note("saved for this failure:\n  " + "\n  ".join(self.save_evidence(label)))
                raise

    def assert_controls_usable(self, where):
        """Every showing control of the window has a name and takes the keyboard focus."""
        faults = accessible.controls_without_name_or_focus(self.program.window)
        self.assertEqual(faults, [], "controls a screen-reader or keyboard user cannot use, " + where)

    def save_evidence(self, label=""):
        name = self.id() + ("." + label if label else "")
        stem = os.path.join(self.session.artifacts, re.sub(r"[^A-Za-z0-9_.-]", "_", name))
        saved = []
        if self.session.screenshot(stem + ".png"):
            saved.append(stem + ".png")
        program = getattr(self, "program", None)
        if program is not None:
            if program.app is not None:
                try:
                    tree = accessible.dump(program.app)
                except Exception as error:
                    tree = "the tree could not be read: %r" % error
                with open(stem + ".tree.txt", "w") as out:
                    out.write(tree + "\n")
                saved.append(stem + ".tree.txt")
            with open(stem + ".log", "w") as out:
                out.write(program.log())
            saved.append(stem + ".log")
        return saved


def _case_ids(module):
    def flatten(suite):
        for test in suite:
            if isinstance(test, unittest.TestSuite):
                yield from flatten(test)
            else:
                yield test.id().split(".", 1)[1]  # without the module's name, "__main__"
    return list(flatten(unittest.TestLoader().loadTestsFromModule(module)))


def _run_each_case_alone():
    """Runs every case of the file in a Python process of its own, one after the other, and exits
    with the outcome. A second program started from the same Python process was at times never seen
    on the accessibility bus: the process keeps its first connection to an accessibility bus (libatspi
    makes it once), and the next case's desktop has a bus of its own. Each case here has its own
    session bus, accessibility bus, desktop and AT-SPI connection, as a file of one case has."""
    failed = []
    started = time.monotonic()
    ids = _case_ids(sys.modules["__main__"])
    for case_id in ids:
        env = dict(os.environ, **{ONE_CASE_MARK: "1"})
        result = subprocess.run([sys.executable, sys.argv[0], case_id], env=env,
                                preexec_fn=_end_with_parent)
        if result.returncode != 0:
            failed.append(case_id)
    print("\n%d cases in %.0f s, each in a process of its own; %s" % (
        len(ids), time.monotonic() - started,
        "failed: " + ", ".join(failed) if failed else "all passed"), flush=True)
    sys.exit(1 if failed else 0)


def main():
    """Entry point of a test file. Without arguments every case runs in a process of its own
    (``_run_each_case_alone``); with case names, or in such a process, the cases run here, under a
    private session bus, through unittest's own main."""
    if len(sys.argv) == 1 and os.environ.get(ONE_CASE_MARK) != "1":
        _run_each_case_alone()
    require_private_bus()
    # pyatspi calls deprecated accessors of its own; that noise hides the test's output.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    unittest.main(verbosity=2)
