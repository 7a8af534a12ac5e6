"""A virtual X display, started with -displayfd so that the display's number comes once the
server accepts clients."""

import os
import select
import subprocess

from .waits import SHORT_TIMEOUT


def start(options, log, timeout=SHORT_TIMEOUT):
    """Starts Xvfb with `options`, its output to the open file `log`; returns the process and
    the display's name (":N").

    Without auto-repeat (-r): xdotool holds a key for as long as it is scheduled away between
    press and release, which on a loaded machine can outlast the repeat delay, and a repeated
    Enter clicks again. Tests that want repeats send them themselves."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-r", *options],
                               pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        ready, _, _ = select.select([reader], [], [], timeout)
        number = reader.readline().strip() if ready else ""
    if not number:
        process.kill()
        process.wait()
        raise AssertionError("Xvfb gave no display within %.0f s (see %s)" % (timeout, log.name))
    return process, ":" + number
