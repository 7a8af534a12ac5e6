"""Counts the program's opens of files in its folder, through inotify: how the tests see how many
frames, and so how many runs, the program played, without looking inside it."""

import ctypes
import os
import select
import struct
import threading

IN_OPEN = 0x20
# Watched too, though not counted: the kernel merges an event with an identical one still
# unread, and an open followed by a close never is.
IN_CLOSE_NOWRITE = 0x10
IN_Q_OVERFLOW = 0x4000
_EVENT = struct.Struct("iIII")
_libc = ctypes.CDLL(None, use_errno=True)


class EventsLost(AssertionError):
    pass


class FileOpens:
    """The opens of files in `folder`, in order, as runs of the same name ([name, count]).

    A thread drains the kernel's queue as events come, since a run makes more events than the
    queue holds; every reading method drains it too, so that whatever the program opened before
    the call is counted when it returns. A queue that overflowed anyway fails loudly."""

    def __init__(self, folder):
        self._fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if _libc.inotify_add_watch(self._fd, os.fsencode(folder), IN_OPEN | IN_CLOSE_NOWRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch " + folder)
        self._sequence = []
        self._overflowed = False
        self._lock = threading.Lock()
        self._stop_read, self._stop_write = os.pipe()
        self._reader = threading.Thread(target=self._follow, daemon=True)
        self._reader.start()

    def _follow(self):
        while True:
            ready, _, _ = select.select([self._fd, self._stop_read], [], [])
            if self._stop_read in ready:
                return
            self._drain()

    def _drain(self):
        with self._lock:
            self._read_queued()

    def _read_queued(self):
        while True:
            try:
                data = os.read(self._fd, 1 << 16)
            except BlockingIOError:
                return
            at = 0
            while at < len(data):
                _, mask, _, length = _EVENT.unpack_from(data, at)
                name = data[at + _EVENT.size:at + _EVENT.size + length].rstrip(b"\0")
                at += _EVENT.size + length
                if mask & IN_Q_OVERFLOW:
                    self._overflowed = True
                if not mask & IN_OPEN or not name:  # a close, or the folder itself
                    continue
                key = os.fsdecode(name)
                if self._sequence and self._sequence[-1][0] == key:
                    self._sequence[-1][1] += 1
                else:
                    self._sequence.append([key, 1])

    def runs(self):
        """The opens so far as (name, count) tuples, for comparing with RUN * n."""
        self._drain()
        with self._lock:
            if self._overflowed:
                raise EventsLost("the kernel's queue of file events overflowed: opens were lost")
            return [tuple(item) for item in self._sequence]

    def total(self):
        return sum(count for _, count in self.runs())

    def count(self, name):
        return sum(count for key, count in self.runs() if key == name)

    def reset(self):
        """Forgets the opens so far (those made before the call included)."""
        with self._lock:
            self._read_queued()
            self._sequence.clear()

    def close(self):
        os.write(self._stop_write, b"x")
        self._reader.join()
        for fd in (self._fd, self._stop_read, self._stop_write):
            os.close(fd)
