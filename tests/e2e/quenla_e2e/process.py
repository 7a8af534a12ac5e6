"""What the kernel says about a running program, from /proc: its memory (/proc/PID/status) and
the bytes it has read (/proc/PID/io). Linux only."""

import time


def status(pid, field):
    """A field of /proc/PID/status in bytes (VmRSS, VmHWM...)."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                value, unit = line.split()[1:3]
                assert unit == "kB"
                return int(value) * 1024
    raise AssertionError("no %s in /proc/%d/status" % (field, pid))


def bytes_read(pid):
    """Bytes the process has read through read() and its kin, files and sockets alike (rchar):
    what it asked for and got, whether from the disk or the page cache."""
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    raise AssertionError("no rchar in /proc/%d/io" % pid)


class Usage:
    """The time, the growth of the peak resident memory (VmHWM) and the bytes read of a process
    from when it is made until `stop()`."""

    def __init__(self, pid):
        self.pid = pid
        self._peak = status(pid, "VmHWM")
        self._read = bytes_read(pid)
        self._started = time.monotonic()

    def stop(self):
        self.seconds = time.monotonic() - self._started
        self.peak_growth = status(self.pid, "VmHWM") - self._peak
        self.read = bytes_read(self.pid) - self._read
        return self
