"""The base of every end-to-end test: one desktop session per test class, a fresh program per test,
and, when a test fails, a screenshot, the accessible tree and the program's output saved under the
artifacts folder (MORPH_E2E_ARTIFACTS, default build/e2e) and named in the failure."""

import contextlib
import functools
import os
import re
import unittest
import warnings

from . import accessible
from .program import Program
from .session import DesktopSession, require_private_bus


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

    session = None
    program_env = None  # extra environment for the program, per class

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        for name, value in list(vars(cls).items()):
            if name.startswith("test") and callable(value):
                setattr(cls, name, _keeping_evidence(value))

    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession(artifacts_folder()).start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.program = self.start_program()

    def start_program(self, extra_env=None):
        env = dict(self.program_env or {}, **(extra_env or {}))
        program = Program(self.session, env)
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


def main():
    """Entry point of a test file: under a private session bus, then unittest's own main."""
    require_private_bus()
    # pyatspi calls deprecated accessors of its own; that noise hides the test's output.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    unittest.main(verbosity=2)
