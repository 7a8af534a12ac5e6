"""A program killed while it makes, uses or gives back a shared image leaves no System V shared
memory segment behind. On a local display the image memory is a file passed to the server, with
no name, and no segment is ever made. Where files cannot be passed (a display over TCP) the
segment is marked for removal as soon as we have attached it, before the server is asked to
attach it: only the two calls in between (shmat, shmctl) are left exposed."""

import os
import signal

import pytest

from quenla_e2e import debugger, pictures
from quenla_e2e.linux import SHARED_IMAGES
from quenla_e2e.waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.linux_only("gdb, /proc and System V shared memory")


def segments_left_by_a_kill_at(stage, function):
    """Starts the program under gdb, clicks the button, and kills it with SIGKILL at the first
    call of `function` during the run, or once the run is over when the run never calls it.
    Gives whether it stopped there, and the segments the killed program left."""
    program = stage.start(program_class=debugger.DebuggedProgram, stop_at=function)
    program.click_button()

    def run_given_back():
        # The run is over once its last picture was opened and, after that, the program maps no
        # shared image: the images are given back when the click's handler returns, after the
        # last open, and a function called on the way (XShmDetach) stops the program before
        # they are unmapped. The last open alone comes before those calls. Read in this order:
        # mappings seen gone before the last open could predate the run's first image.
        return (stage.opens.total() >= pictures.RUN_LOADS
                and debugger.shared_images_mapped(program.pid) == 0)

    wait_for(lambda: program.stopped_pid or run_given_back(),
             "a stop at %s or the run's images given back" % function, RUN_TIMEOUT * 2)
    stopped = program.stopped_pid is not None
    os.kill(program.pid, signal.SIGKILL)
    wait_for(lambda: debugger.is_gone(program.pid), "the killed program to end", SHORT_TIMEOUT)
    left = program.shared_segments()
    debugger.remove_segments(left)
    return stopped, left


OVER_TCP = pytest.mark.display(tcp=True)


@pytest.mark.native_only("gdb would stop the emulator, not the ARM64 program it runs")
@pytest.mark.parametrize("function, stops", [
    # where the program is killed; whether a run calls it
    ("memfd_create", True),
    ("xcb_shm_attach_fd_checked", True),
    ("XShmPutImage", True),
    ("XShmDetach", True),
    ("shmget", False),
    ("XShmAttach", False),
    # The server refuses the segment over TCP; the program goes on with plain images.
    pytest.param("XShmAttach", True, marks=OVER_TCP, id="XShmAttach-True-over-tcp"),
])
def test_a_program_killed_while_sharing_leaves_no_segment(stage, function, stops):
    stopped, left = segments_left_by_a_kill_at(stage, function)
    assert stopped == stops, "stopped at " + function
    assert left == [], "segments left by a kill at " + function


def test_each_run_gives_its_memory_files_back_on_both_sides(stage):
    program = stage.start()
    expected = stage.expected_after_run()
    for run in range(2):
        program.click_button()
        # While the run plays (seconds), the program maps its images' files, and the server maps
        # them too: it was passed them, and attached them (MIT-SHM 1.2).
        wait_for(lambda: debugger.memory_files_mapped(program.pid) > 0,
                 "the run's images in memory files", RUN_TIMEOUT)
        wait_for(lambda: debugger.memory_files_mapped(stage.xvfb.pid) > 0,
                 "the server to map the images' memory files", RUN_TIMEOUT)
        assert debugger.memory_files_mapped(program.pid) <= SHARED_IMAGES
        program.wait_for_opens((run + 1) * pictures.RUN_LOADS)
        program.wait_for_picture(expected)
        # Once it is over, neither the program nor the server maps them.
        for pid in (program.pid, stage.xvfb.pid):
            wait_for(lambda: debugger.memory_files_mapped(pid) == 0,
                     "memory files given back after run %d" % (run + 1), SHORT_TIMEOUT)
    assert stage.opens.runs() == pictures.RUN * 2
