"""Waits on states, each with a bound and a message saying what it waited for."""

import os
import time

POLL_INTERVAL = 0.05
# Generous: a run is a few seconds here, loaded CI machines may be many times slower. A program
# run under an emulator is slower still: QUENLA_E2E_SLOWDOWN multiplies both bounds.
SLOWDOWN = float(os.environ.get("QUENLA_E2E_SLOWDOWN", "1"))
RUN_TIMEOUT = 180.0 * SLOWDOWN
SHORT_TIMEOUT = 60.0 * SLOWDOWN


class WaitTimeout(AssertionError):
    pass


def wait_for(condition, what, timeout=SHORT_TIMEOUT, detail=None):
    """Polls `condition` until it returns something true, and returns that. On time-out, fails
    with `what` and, when given, what `detail()` says about the last state seen."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            message = "timed out after %.0f s waiting for %s" % (timeout, what)
            if detail:
                message += ": " + detail()
            raise WaitTimeout(message)
        time.sleep(POLL_INTERVAL)
