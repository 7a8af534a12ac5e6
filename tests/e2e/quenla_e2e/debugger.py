"""The Linux program under gdb, stopped at the first call of a chosen function, and what a
process holds of shared memory: System V segments and the program's image memory files (Debian's
gdb)."""

import os
import signal
import subprocess
import threading

from .linux import LinuxProgram
from .waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

STOPPED = "STOPPED-AT"
MEMORY_FILE = "/memfd:quenla-image"
SEGMENT = "/SYSV"  # how a System V segment shows among a process's mappings


def memory_files_mapped(pid):
    """How many of the program's image memory files process `pid` maps."""
    with open("/proc/%d/maps" % pid) as maps:
        return sum(1 for line in maps if MEMORY_FILE in line)


def shared_images_mapped(pid):
    """How many shared image memories, memory files or segments, process `pid` maps."""
    with open("/proc/%d/maps" % pid) as maps:
        return sum(1 for line in maps if MEMORY_FILE in line or SEGMENT in line)


def remove_segments(ids):
    """Removes segments a failing check found, so that they do not outlive the test."""
    for shmid in ids:
        subprocess.run(["ipcrm", "-m", shmid], check=False, timeout=SHORT_TIMEOUT)


def is_gone(pid):
    """Whether `pid` has ended (a zombie has given back all it held)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        # Reaped before the open, or between the open and the read (gdb reaps at once).
        return True


class DebuggedProgram(LinuxProgram):
    """The program started under gdb, which stops it at the first call of `stop_at` and holds it
    there; `stopped_pid` is set once it stopped. `pid` is the program's, `process` gdb's."""

    start_timeout = RUN_TIMEOUT  # gdb reads the program's symbols first

    def __init__(self, stage, stop_at, **options):
        self.stop_at = stop_at
        self.stopped_pid = None
        self.debugger_output = []
        super().__init__(stage, **options)

    def launch(self, command):
        self.process = subprocess.Popen(
            # Started without a shell: gdb's only child running the executable is the program.
            ["gdb", "-nx", "-batch", "-ex", "set startup-with-shell off",
             "-ex", "set breakpoint pending on",
             "-ex", "break " + self.stop_at, "-ex", "run",
             "-ex", "python print('%s', gdb.selected_inferior().pid, flush=True)" % STOPPED,
             # Holds the stopped program until the test closes gdb's input.
             "-ex", "python import sys; sys.stdin.readline()",
             "--args", *command],
            cwd=self.stage.folder, env=self.env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.pid = None
        try:
            self.pid = wait_for(self._inferior, "gdb to start the program", self.start_timeout)
        except BaseException:
            self.kill()
            raise

    def _inferior(self):
        """The program gdb started: its child that runs the executable. (gdb may start helpers
        of its own first, and a child appears before it has run the executable.)"""
        self.fail_if_exited("gdb started it")
        with open("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)) as f:
            children = [int(c) for c in f.read().split()]
        for child in children:
            try:
                if os.path.samefile("/proc/%d/exe" % child, self.executable):
                    return child
            except OSError:
                pass  # gone, or not yet readable
        return None

    def fail_if_exited(self, before):
        super().fail_if_exited(before)  # gdb
        if self.pid is not None and is_gone(self.pid):
            raise AssertionError("the program under gdb ended before %s: %s"
                                 % (before, self.output()))

    def _read(self):
        for line in self.process.stdout:
            self.debugger_output.append(line)
            if line.startswith(STOPPED):
                # gdb names pid 0 when the program ended without reaching the breakpoint.
                self.stopped_pid = int(line.split()[1]) or None

    def output(self):
        return "".join(self.debugger_output)

    def kill(self):
        if self.pid is not None and not is_gone(self.pid):
            os.kill(self.pid, signal.SIGKILL)
            wait_for(lambda: is_gone(self.pid), "the killed program to end")
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=SHORT_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._reader.join(timeout=SHORT_TIMEOUT)
        self.process.stdout.close()
        self._log.close()
