"""Counts the opens of files in a folder, through inotify: how the tests see how many frames,
and so how many runs, the program played, without looking inside it."""

import ctypes
import os
import select
import struct
import threading

_IN_OPEN = 0x00000020
# Watched too, though not counted: identical events in a row would be merged into one, and a
# close between two opens keeps them apart.
_IN_CLOSE_NOWRITE = 0x00000010
_IN_NONBLOCK = 0o4000
_EVENT = struct.Struct("iIII")

_libc = ctypes.CDLL(None, use_errno=True)


class FileOpens:
    """Counts, per file name, the opens made in `folder` from start() on."""

    def __init__(self, folder):
        self._fd = _libc.inotify_init1(_IN_NONBLOCK)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if _libc.inotify_add_watch(self._fd, os.fsencode(folder),
                                   _IN_OPEN | _IN_CLOSE_NOWRITE) < 0:
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
        self._counts = {}
        self._lock = threading.Lock()
        self._stop = os.pipe()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            ready, _, _ = select.select([self._fd, self._stop[0]], [], [])
            if self._stop[0] in ready:
                return
            try:
                data = os.read(self._fd, 1 << 16)
            except BlockingIOError:
                continue
            at = 0
            with self._lock:
                while at < len(data):
                    _, mask, _, length = _EVENT.unpack_from(data, at)
                    name = data[at + _EVENT.size:at + _EVENT.size + length].rstrip(b"\0")
                    at += _EVENT.size + length
                    if mask & _IN_OPEN:
                        key = os.fsdecode(name)
                        self._counts[key] = self._counts.get(key, 0) + 1

    def count(self, name):
        with self._lock:
            return self._counts.get(name, 0)

    def reset(self):
        with self._lock:
            self._counts.clear()

    def close(self):
        os.write(self._stop[1], b"x")
        self._reader.join()
        for fd in (self._fd, *self._stop):
            os.close(fd)
