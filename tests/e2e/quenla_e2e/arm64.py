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

The off-screen renderer is slow under emulation (a whole run's frames): references.py keeps its
references from test to test."""

import os
import shlex

from .linux import LinuxDriver


class Arm64Driver(LinuxDriver):
    name = "arm64"

    def __init__(self):
        self.emulator = shlex.split(os.environ.get("QUENLA_EMULATOR", ""))
        if not self.emulator:
            raise AssertionError("QUENLA_EMULATOR is unset: the command that runs ARM64 programs")

    def command(self, program):
        return [*self.emulator, program]
