"""A start that cannot reach a usable display ends with one line naming the program and the
display, and exit code 1, never the toolkit's bare message nor an abort; a start with many
descriptors inherited open, but one below FD_SETSIZE left, is an ordinary start."""

import os
import resource
import subprocess

import pytest

from quenla_e2e import linux
from quenla_e2e.waits import SHORT_TIMEOUT

pytestmark = pytest.mark.linux_only("X displays and POSIX descriptors")

FD_SETSIZE = 1024  # glibc's, which the toolkit's select(2) waits within
ABSENT_DISPLAY = ":9999"  # no server listens there (Xvfb's numbers here start low)


def open_inherited(count):
    """In the child, before exec: opens descriptors 3 to 3 + count - 1 on /dev/null, kept open
    across exec, the limit raised so that all of them fit with room for the program's own."""
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = count + FD_SETSIZE
    resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, max(hard, wanted)))
    null = os.open(os.devnull, os.O_RDONLY)
    for fd in range(3, 3 + count):
        if fd != null:
            os.dup2(null, fd, inheritable=True)
    if null < 3 + count:
        os.set_inheritable(null, True)
    else:
        os.close(null)


def run_to_exit(stage, environment, inherited=0):
    """Runs the program to its end in the stage's folder with `environment`, `inherited`
    descriptors open (on /dev/null, from 3 up) besides the standard ones; its exit code and
    what it wrote."""
    done = subprocess.run([linux.tool("QUENLA_BIN")], cwd=stage.folder, env=environment,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=SHORT_TIMEOUT, close_fds=False,
                          preexec_fn=(lambda: open_inherited(inherited)) if inherited else None)
    return done.returncode, done.stderr


def without(environment, name):
    return {k: v for k, v in environment.items() if k != name}


@pytest.mark.parametrize("display, message", [
    (None, "quenla: cannot open display (DISPLAY is not set)\n"),
    ("", "quenla: cannot open display (DISPLAY is empty)\n"),
    (ABSENT_DISPLAY, "quenla: cannot open display %s\n" % ABSENT_DISPLAY),
])
def test_no_display_to_open_says_which_and_exits_1(stage, display, message):
    environment = without(stage.env, "DISPLAY")
    if display is not None:
        environment["DISPLAY"] = display
    assert run_to_exit(stage, environment) == (1, message)


def test_a_connection_past_fd_setsize_says_why_and_exits_1(stage):
    # Every descriptor below FD_SETSIZE taken: the connection gets the first one past it.
    inherited = FD_SETSIZE + 10
    code, output = run_to_exit(stage, stage.env, inherited)
    assert (code, output) == (1, "quenla: cannot use display %s: its connection got file "
                              "descriptor %d, and only those below %d can be waited on (too many "
                              "descriptors were inherited open)\n"
                              % (stage.env["DISPLAY"], 3 + inherited, FD_SETSIZE))


class ManyDescriptorsProgram(linux.LinuxProgram):
    """The program started with descriptors 3 to 3 + INHERITED - 1 open: the connection still
    gets one below FD_SETSIZE."""

    INHERITED = FD_SETSIZE - 3 - 8

    def launch(self, command):
        self.process = subprocess.Popen(command, cwd=self.stage.folder, env=self.env,
                                        stdout=self._log, stderr=subprocess.STDOUT,
                                        close_fds=False,
                                        preexec_fn=lambda: open_inherited(self.INHERITED))
        self.pid = self.process.pid


def test_many_inherited_descriptors_below_fd_setsize_start_and_play_normally(stage):
    program = stage.start(program_class=ManyDescriptorsProgram)
    assert len(os.listdir("/proc/%d/fd" % program.pid)) > ManyDescriptorsProgram.INHERITED
    program.play_whole_run(stage.expected_after_run(program.size))
    assert program.close_and_exit_code() == 0
