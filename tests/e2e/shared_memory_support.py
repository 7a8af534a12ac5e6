"""The program under gdb, stopped at the first call of a chosen function during a run, then
killed: what it leaves in System V shared memory. Debian's gdb; run with /usr/bin/python3."""

import os
import signal
import subprocess
import threading

import e2e_support as e2e

STOPPED = "STOPPED-AT"


def segments_of(pid):
    """The System V shared memory segments that process `pid` created and that still exist."""
    with open("/proc/sysvipc/shm") as table:
        header = table.readline().split()
        rows = [dict(zip(header, line.split())) for line in table]
    return [row for row in rows if int(row["cpid"]) == pid]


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


def remove(segments):
    """Removes segments a failing check found, so that they do not outlive the test."""
    for row in segments:
        subprocess.run(["ipcrm", "-m", row["shmid"]], check=False)


def program_pid(debugger):
    """The program gdb started: its only child."""
    with open("/proc/%d/task/%d/children" % (debugger.pid, debugger.pid)) as f:
        children = f.read().split()
    return int(children[0]) if children else None


def is_gone(pid):
    """Whether `pid` has ended (a zombie has given back all it held)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        # Reaped before the open, or between the open and the read.
        return True


class Debugged:
    """The program started under gdb on `session`'s display, stopping at `function`."""

    def __init__(self, session, function):
        self.stopped_pid = None
        self.debugger = subprocess.Popen(
            ["gdb", "-nx", "-batch", "-ex", "set breakpoint pending on",
             "-ex", "break " + function, "-ex", "run",
             "-ex", "python print('%s', gdb.selected_inferior().pid, flush=True)" % STOPPED,
             # Holds the stopped program until the test closes gdb's input.
             "-ex", "python import sys; sys.stdin.readline()",
             "--args", e2e.QUENLA],
            cwd=session.folder, env=session.env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.output = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.debugger.stdout:
            self.output.append(line)
            if line.startswith(STOPPED):
                # gdb names pid 0 when the program ended without reaching the breakpoint.
                self.stopped_pid = int(line.split()[1]) or None

    def close(self):
        self.debugger.stdin.close()
        self.debugger.wait(timeout=e2e.SHORT_TIMEOUT)
        self._reader.join(timeout=e2e.SHORT_TIMEOUT)
        self.debugger.stdout.close()


def segments_left_by_a_kill_at(session, function):
    """Starts the program under gdb, clicks the button, and kills it with SIGKILL at the first
    call of `function` during the run, or once the run is over when the run never calls it.
    Gives whether it stopped there, and the segments the killed program left."""
    debugged = Debugged(session, function)
    try:
        session.main = e2e.wait_for(lambda: session.top_window(e2e.MAIN_CAPTION),
                                    e2e.RUN_TIMEOUT, "the main window under gdb")
        e2e.wait_for(session.shows_only_form_colour, e2e.SHORT_TIMEOUT,
                     "the main window to be painted")
        pid = program_pid(debugged.debugger)
        session.click_button()
        total = sum(n for _, n in e2e.RUN)

        def run_given_back():
            # The run is over once its last picture was opened and, after that, the program
            # maps no shared image: the images are given back when the click's handler returns,
            # after the last open, and a function called on the way (XShmDetach) stops the
            # program before they are unmapped. The last open alone comes before those calls.
            # Read in this order: mappings seen gone before the last open could predate the
            # run's first image.
            return session.opens.total() >= total and shared_images_mapped(pid) == 0

        e2e.wait_for(lambda: debugged.stopped_pid or run_given_back(),
                     e2e.RUN_TIMEOUT * 2, "a stop at %s or the run's images given back"
                     % function)
        stopped = debugged.stopped_pid is not None
        os.kill(pid, signal.SIGKILL)
        e2e.wait_for(lambda: is_gone(pid), e2e.SHORT_TIMEOUT, "the killed program to end")
        left = segments_of(pid)
        remove(left)
        return stopped, left
    finally:
        debugged.close()
