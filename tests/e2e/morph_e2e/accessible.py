"""The program as assistive technology sees it: its AT-SPI tree, searched by role and name.

Roles are AT-SPI role names as pyatspi gives them ("push button", "text", "dialog", "label",
"frame", ...). Every look-up polls until it holds or its timeout ends; nothing here sleeps a fixed time.
pyatspi is imported on first use, after the desktop session has set up DISPLAY and the buses.
"""

from .wait import wait_until

_pyatspi = None


def _atspi():
    global _pyatspi
    if _pyatspi is None:
        import pyatspi  # noqa: E402 -- needs the session's buses, see the module comment
        _pyatspi = pyatspi
    return _pyatspi


def application(pid, timeout=30):
    """The accessible application of the process ``pid``, once it is on the bus."""
    pyatspi = _atspi()
    desktop = pyatspi.Registry.getDesktop(0)

    def find():
        desktop.clear_cache()
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == pid:
                # No cache: the test reads the tree between events it does not dispatch.
                from gi.repository import Atspi
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    return wait_until(find, timeout=timeout, what="process %d on the accessibility bus" % pid,
                      describe=lambda: [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)])


def is_showing(accessible):
    return accessible.getState().contains(_atspi().STATE_SHOWING)


def has_state(accessible, state_name):
    """``state_name`` as in pyatspi without its prefix: "focused", "focusable", "checked", ..."""
    return accessible.getState().contains(getattr(_atspi(), "STATE_" + state_name.upper()))


def walk(root, showing_only=True):
    """Every accessible under ``root`` (``root`` itself first), depth first, in child order.
    With ``showing_only``, subtrees that are not on screen are left out."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        try:
            if showing_only and node is not root and not is_showing(node):
                continue
            count = node.childCount
        except Exception:
            continue  # gone while we walked
        yield node
        stack.extend(node.getChildAtIndex(i) for i in reversed(range(count)))


def find_all(root, role=None, name=None, showing_only=True):
    """The accessibles under ``root`` with that role name and that exact name (either may be None)."""
    found = []
    for node in walk(root, showing_only):
        try:
            if (role is None or node.getRoleName() == role) and (name is None or node.name == name):
                found.append(node)
        except Exception:
            continue
    return found


def named(root, names, showing_only=True):
    """The showing accessibles, of any role, whose name is one of ``names``: one walk of the tree."""
    wanted = set(names)
    found = []
    for node in walk(root, showing_only):
        try:
            if node.name in wanted:
                found.append(node)
        except Exception:
            continue
    return found


def names_of(root, role, showing_only=True):
    return [node.name for node in find_all(root, role, showing_only=showing_only)]


def find(root, role, name, timeout=10):
    """The first showing accessible with that role and name, waited for."""
    return wait_until(lambda: next(iter(find_all(root, role, name)), None), timeout=timeout,
                      what="a %s named %r" % (role, name),
                      describe=lambda: "%ss named %s" % (role, names_of(root, role)))


def reveal(root, role, name, timeout=10):
    """Like ``find``, for a control of a scrolling list that may not be made until it scrolls into
    view: when it is not there, the scroll bars are moved through their range, as a person scrolls."""
    def look():
        found = find_all(root, role, name)
        if found:
            return found[0]
        for bar in find_all(root, "scroll bar"):
            value = bar.queryValue()
            step = max((value.maximumValue - value.minimumValue) / 4, 1)
            position = value.minimumValue
            while position <= value.maximumValue + step:
                value.currentValue = min(position, value.maximumValue)
                found = find_all(root, role, name)
                if found:
                    return found[0]
                position += step
        return None

    return wait_until(look, timeout=timeout, what="a %s named %r, scrolled to" % (role, name),
                      describe=lambda: "%ss named %s" % (role, names_of(root, role)))


def wait_gone(root, role, name, timeout=10):
    wait_until(lambda: not find_all(root, role, name), timeout=timeout,
               what="the %s named %r to go away" % (role, name))


def actions(accessible):
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def press(accessible):
    """Presses a control through its accessible action ("Press", as a screen reader does)."""
    action = accessible.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "click", "activate"):
        if wanted in names:
            if not action.doAction(names.index(wanted)):
                raise AssertionError("the %s %r refused its %s action" % (accessible.getRoleName(),
                                                                          accessible.name, wanted))
            return
    raise AssertionError("the %s %r has no press action, only %s" % (accessible.getRoleName(),
                                                                      accessible.name, names))


def controls_without_name_or_focus(root):
    """Showing controls that a screen-reader or keyboard user could not use: those with a press
    action (or a text field) that have no name, or that cannot take the keyboard focus. Each is
    described with its path of roles from ``root``."""
    pyatspi = _atspi()
    faults = []

    def visit(node, path):
        try:
            if node is not root and not is_showing(node):
                return
            role = node.getRoleName()
            here = path + [role]
            try:
                pressable = any(n.lower() == "press" for n in actions(node))
            except Exception:
                pressable = False
            if pressable or role in ("text", "entry"):
                problems = []
                if not node.name:
                    problems.append("no name")
                if not node.getState().contains(pyatspi.STATE_FOCUSABLE):
                    problems.append("not focusable")
                if problems:
                    faults.append("%s %r (%s) at %s" % (role, node.name, ", ".join(problems), " > ".join(here)))
            for index in range(node.childCount):
                visit(node.getChildAtIndex(index), here)
        except Exception:
            return  # gone while we looked

    visit(root, [])
    return faults


def press_named(root, role, name, timeout=10):
    """Finds and presses the control, again when the one found was rebuilt (gone) before the press:
    a page region that rebuilds makes its buttons anew."""
    def attempt():
        target = next(iter(find_all(root, role, name)), None)
        if target is None:
            return False
        press(target)
        return True

    wait_until(attempt, timeout=timeout, what="a %s named %r to press" % (role, name),
               describe=lambda: "%ss named %s" % (role, names_of(root, role)))


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def focused(root):
    """The showing accessible that has the keyboard focus, or None. A widget whose focus goes to a
    child (a field around its line edit) reads as focused too: the deepest one is the focus."""
    pyatspi = _atspi()
    found = None
    for node in walk(root):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                found = node
        except Exception:
            continue
    return found


def describe(accessible):
    try:
        return "%s %r" % (accessible.getRoleName(), accessible.name)
    except Exception as error:
        return "<gone: %r>" % error


def dump(root):
    """The whole tree under ``root`` as indented lines: role, name, states that matter, actions."""
    pyatspi = _atspi()
    interesting = [("showing", pyatspi.STATE_SHOWING), ("focused", pyatspi.STATE_FOCUSED),
                   ("focusable", pyatspi.STATE_FOCUSABLE), ("enabled", pyatspi.STATE_ENABLED)]
    lines = []

    def visit(node, depth):
        try:
            states = node.getState()
            flags = [label for label, state in interesting if states.contains(state)]
            try:
                acts = actions(node)
            except Exception:
                acts = []
            lines.append("%s%s %r [%s]%s" % ("  " * depth, node.getRoleName(), node.name, ",".join(flags),
                                             (" actions=%s" % acts) if acts else ""))
            for index in range(node.childCount):
                visit(node.getChildAtIndex(index), depth + 1)
        except Exception as error:
            lines.append("%s<gone: %r>" % ("  " * depth, error))

    visit(root, 0)
    return "\n".join(lines)
