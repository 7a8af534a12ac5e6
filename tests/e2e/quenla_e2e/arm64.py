"""The `arm64` driver: the Linux program built for 64-bit ARM (the arm64 tree), run under qemu's
user-mode emulator on a native virtual X display. Everything else is the `linux` driver's: the
emulated program is an ordinary X client of the native Xvfb, its process is the emulator's (the
same pid, its file descriptors, mappings and system calls as /proc shows them), and its opens
reach the same inotify watch.

No binfmt handler runs ARM64 programs here, so every program of the arm64 tree is started through
the emulator explicitly: the program under test and the harness's helpers alike (x11_probe, the
off-screen renderer, the X resource probe), all built beside it, so that the tree needs nothing
of another build. Environment: the `linux` driver's, with the ARM64 programs, and
QUENLA_EMULATOR, the emulator's command line (the tree's CMAKE_CROSSCOMPILING_EMULATOR).

The off-screen renderer is slow under emulation (a whole run's frames), so its references are
kept for the session, keyed by the pictures' bytes and the size asked for."""

import hashlib
import os
import shlex

from .linux import LinuxDriver


def pictures_key(folder):
    """The files of `folder` by name and content, for telling two reference folders apart."""
    key = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                key.append((name, hashlib.sha256(f.read()).hexdigest()))
    return tuple(key)


class Arm64Driver(LinuxDriver):
    name = "arm64"

    def __init__(self):
        self.emulator = shlex.split(os.environ.get("QUENLA_EMULATOR", ""))
        if not self.emulator:
            raise AssertionError("QUENLA_EMULATOR is unset: the command that runs ARM64 programs")
        self._renders = {}

    def command(self, program):
        return [*self.emulator, program]

    def render(self, stage, folder, size):
        key = (pictures_key(folder), tuple(size))
        if key not in self._renders:
            self._renders[key] = super().render(stage, folder, size)
        image, message = self._renders[key]
        return image.copy(), message
