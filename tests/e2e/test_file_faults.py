#!/usr/bin/python3
"""Odd files and a killed program: a FIFO picked as a picture or a PDF fails at once and the program
still ends when its window closes; a program killed during a save leaves nothing in Downloads, and the
next start removes the temporary folder it left."""

import glob
import os
import signal
import tempfile
import time

from morph_e2e import accessible, file_dialog, files, keyboard
from morph_e2e.case import ProgramTestCase, main
from morph_e2e.program import Program, program_path
from morph_e2e.session import end_process_group, start_process
from morph_e2e.wait import wait_until


def own_folders(tmp):
    """The program's temporary folders under the system temporary folder ``tmp``."""
    return sorted(glob.glob(os.path.join(tmp, "morphello-*")))


def open_in(pid, folder):
    """The files under ``folder`` that the process holds open (an unnamed file shows as
    "folder/#inode (deleted)")."""
    found = []
    fds = "/proc/%d/fd" % pid
    try:
        for fd in os.listdir(fds):
            try:
                target = os.readlink(os.path.join(fds, fd))
            except OSError:
                continue
            if target.startswith(folder + "/"):
                found.append(target)
    except OSError:
        pass
    return found


class FileFaults(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.fixtures = tempfile.mkdtemp(prefix="fixtures-", dir=self.session.work)

    def find(self, role, name, timeout=10):
        return accessible.find(self.program.window, role, name, timeout)

    def press(self, name, timeout=10):
        accessible.press_named(self.program.window, "push button", name, timeout)

    def fifo(self, name):
        path = os.path.join(self.fixtures, name)
        os.mkfifo(path)
        return path

    def pick(self, card, select_label, path, listed=True):
        accessible.press(accessible.reveal(self.program.window, "push button", card))
        self.press(select_label)
        if listed:
            file_dialog.choose(self.program, path)
        else:
            file_dialog.choose_unlisted(self.program, path)

    def close_window_and_expect_exit(self):
        """Closes the window as a person does (the window manager's Alt+F4) and waits for the process
        to end by itself: a worker still waiting in open() would keep it alive for good."""
        keyboard.press_keys(self.session, "alt+F4")
        wait_until(lambda: self.program.process.poll() is not None, timeout=20,
                   what="the program to end after its window closed")
        self.assertEqual(self.program.process.returncode, 0)

    def test_a_fifo_picked_as_a_picture_fails_at_once_and_the_program_ends_on_close(self):
        self.pick("PNG to JPG", "Select Png File", self.fifo("stuck.png"), listed=False)
        self.press("Convert to JPG")
        # The read is refused: the conversion ends, with nothing to download.
        wait_until(lambda: not accessible.named(self.program.window, ["Converting image..."])
                   and accessible.named(self.program.window, ["Convert to JPG"]),
                   timeout=10, what="the conversion of the FIFO to end")
        self.assertEqual(accessible.named(self.program.window, ["Download JPG"]), [])
        self.assert_controls_usable("on the page after the FIFO")
        self.close_window_and_expect_exit()
        self.assertEqual(self.program.downloads_listing(), [])

    def test_a_fifo_picked_as_a_pdf_fails_at_once_and_the_program_ends_on_close(self):
        stuck = self.fifo("stuck.pdf")
        self.pick("PDF to PNG", "Select Pdf File", stuck, listed=False)
        pressed = time.monotonic()
        self.press("Convert to PNG")
        message = "Failed to convert PDF: Cannot open %s: not a regular file" % stuck
        wait_until(lambda: accessible.named(self.program.app, [message]), timeout=10, interval=0.05,
                   what="the snack bar %r" % message,
                   describe=lambda: accessible.dump(self.program.app))
        self.assertLess(time.monotonic() - pressed, 10, "far from the renderer's time limit")
        # The pick holds: the page is ready to convert again or to pick another file.
        self.find("push button", "Convert to PNG")
        self.close_window_and_expect_exit()

    def test_a_program_killed_during_a_save_leaves_no_file_and_the_next_start_clears_its_folder(self):
        tmp = self.program.tmp
        folders = own_folders(tmp)
        self.assertEqual(len(folders), 1, "one temporary folder per run: %r" % folders)
        killed_folder = folders[0]
        pdf = files.make_pdf(os.path.join(self.fixtures, "twelve pages.pdf"), pages=12)
        self.pick("PDF to TIFF", "Select Pdf File", pdf)
        self.press("Convert to TIFF")
        self.find("push button", "Download ZIP", timeout=180)
        pages = sorted(os.path.basename(p) for p in glob.glob(os.path.join(killed_folder, "page_*.tiff")))
        self.assertEqual(pages, sorted("page_%d.tiff" % n for n in range(1, 13)))

        # Killed while the archive is being written into Downloads.
        pid = self.program.process.pid
        downloads = os.path.realpath(self.program.downloads)
        self.press("Download ZIP")
        writing = wait_until(lambda: open_in(pid, downloads), timeout=30, interval=0.002,
                             what="the archive being written into Downloads")
        os.kill(pid, signal.SIGKILL)
        self.program.process.wait()
        self.assertEqual(self.program.downloads_listing(), [],
                         "nothing left in Downloads by a save killed while it wrote %r" % writing)
        self.assertEqual(own_folders(tmp), [killed_folder], "the killed run's folder is left")

        # The next start, with the same temporary folder, removes the folder nobody holds any more.
        env = Program(self.session, {"TMPDIR": tmp})._environment()
        with open(os.path.join(self.session.work, "second-run.log"), "w") as log:
            second = start_process([program_path()], log, env, cwd="/")
            try:
                wait_until(lambda: len(own_folders(tmp)) == 1 and killed_folder not in own_folders(tmp),
                           timeout=30, what="the killed run's folder to go, the new run's to be there",
                           describe=lambda: repr(own_folders(tmp)))
            finally:
                end_process_group(second)


if __name__ == "__main__":
    main()
