"""A virtual X display, started with -displayfd so that the display's number comes once the
server accepts clients."""

import os
import select
import subprocess

from .waits import SHORT_TIMEOUT


def start(options, log, timeout=SHORT_TIMEOUT):
    """Starts Xvfb with `options`, its output to the open file `log`; returns the process and
    the display's name (":N")."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), *options],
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
