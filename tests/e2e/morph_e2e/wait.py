"""Waiting on a condition, polled, with a deadline and a message that says what did not happen."""

import time


class Timeout(AssertionError):
    pass


def wait_until(condition, timeout=10.0, what="the condition", interval=0.05, describe=None):
    """Polls ``condition`` until it returns something true and returns that. On timeout raises
    ``Timeout`` naming ``what``, with ``describe()`` (what was seen instead) when given. Exceptions
    of ``condition`` count as "not yet" until the last try, whose exception is chained; an
    AssertionError ends the wait at once."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
            last_error = None
        except AssertionError:
            raise  # a condition that knows it can no longer hold
        except Exception as error:  # an object that went away mid-walk, a busy bus
            last_error = error
        if time.monotonic() >= deadline:
            seen = ""
            if describe is not None:
                try:
                    seen = "\nseen instead: %s" % describe()
                except Exception as error:
                    seen = "\n(could not describe what was seen: %r)" % error
            raise Timeout("waited %.1f s for %s%s" % (timeout, what, seen)) from last_error
        time.sleep(interval)
