"""The program's real open-file dialog, answered as a person does: type the path, press "Open"."""

from . import accessible, keyboard
from .wait import wait_until


def _dialogs(program):
    found = []
    for index in range(program.app.childCount):
        child = program.app.getChildAtIndex(index)
        if child is not None and child.getRoleName() == "dialog" and accessible.is_showing(child):
            found.append(child)
    return found


def wait_for_dialog(program, timeout=15):
    """The open-file dialog: a window of its own, so a child of the application."""
    return wait_until(lambda: next(iter(_dialogs(program)), None), timeout=timeout,
                      what="the open-file dialog",
                      describe=lambda: [accessible.describe(program.app.getChildAtIndex(i))
                                        for i in range(program.app.childCount)])


def file_name_field(dialog, timeout=10):
    """The dialog's file name field, which has the focus when the dialog opens."""
    def field():
        focus = accessible.focused(dialog)
        return focus if focus is not None and focus.getRoleName() == "text" else None

    return wait_until(field, timeout=timeout, what="the focus in the dialog's file name field",
                      describe=lambda: accessible.describe(accessible.focused(dialog)))


def _type_path(program, path, timeout):
    """Waits for the dialog, types ``path`` into its file name field and checks the field reads it."""
    dialog = wait_for_dialog(program, timeout)
    field = file_name_field(dialog)
    keyboard.press_keys(program.session, "ctrl+a")
    keyboard.type_text(program.session, path)
    wait_until(lambda: accessible.text_of(field) == path, what="the file name field to read %r" % path,
               describe=lambda: repr(accessible.text_of(field)))
    return dialog


def choose(program, path, timeout=15):
    """Waits for the dialog, types ``path`` into its file name field, checks the field reads it,
    presses "Open" and waits until the dialog has closed. (Return would go to the completion list
    that opens under the field while typing, not to the dialog.)"""
    dialog = _type_path(program, path, timeout)
    accessible.press(accessible.find(dialog, "push button", "Open"))
    wait_until(lambda: not _dialogs(program), timeout=timeout, what="the open-file dialog to close",
               describe=lambda: accessible.dump(dialog))


def cancel(program, timeout=15):
    wait_for_dialog(program, timeout)
    keyboard.press_keys(program.session, "Escape")
    wait_until(lambda: not _dialogs(program), timeout=timeout, what="the open-file dialog to close")


def choose_unlisted(program, path, timeout=15):
    """As ``choose``, for a file the dialog does not list (a FIFO, a device): its "Open" stays
    disabled for such a name, and Return accepts it (no completion list opens for it)."""
    dialog = _type_path(program, path, timeout)
    keyboard.press_keys(program.session, "Return")
    wait_until(lambda: not _dialogs(program), timeout=timeout, what="the open-file dialog to close",
               describe=lambda: accessible.dump(dialog))
