"""Under a window manager that reports its frame extents (openbox), the outer frame, frame
included, is where the layout puts it, 696 x 480 at 192,114, and the client area gets what the
frame leaves; a whole run there shows what the off-screen window of that size shows, and the
frame's close box ends the program with exit code 0. A manager that says it reports extents
but never does is not waited for beyond a bound: the classic frame is assumed."""

import pytest

from quenla_e2e import designed, pictures, window_manager

pytestmark = pytest.mark.linux_only(
    "a window manager of the test's own on its display; the Wine display is shared")

OUTER_FRAME = (192, 114, 696, 480)  # x, y, width, height on the screen


def client_size_inside(extents):
    left, right, top, bottom = extents
    return (OUTER_FRAME[2] - left - right, OUTER_FRAME[3] - top - bottom)


def test_the_frame_is_the_designed_one():
    assert OUTER_FRAME == designed.PLACE + designed.OUTER_SIZE


def test_frame_run_and_close_box_under_openbox(stage):
    with window_manager.openbox(stage):
        program = stage.start(program_class=window_manager.ManagedProgram)
        frame, extents = program.frame_geometry()
        assert extents != (0, 0, 0, 0), "openbox gave the window no frame"
        assert frame == OUTER_FRAME, "frame extents %r" % (extents,)
        size = client_size_inside(extents)
        assert program.size == size
        client = program.client_window
        assert (client["x"], client["y"], client["w"], client["h"]) == program.client + size

        program.click_button()
        program.wait_for_opens(pictures.RUN_LOADS)
        program.wait_for_picture(stage.expected_after_run(size))

        program.xdotool("mousemove", *program.close_box_centre(), "click", 1)
        assert program.exit_code() == 0
        assert stage.opens.runs() == pictures.RUN


def test_a_manager_that_never_reports_extents_leaves_the_classic_frame(stage):
    with window_manager.silent_manager(stage):
        program = stage.start()
        assert (program.main["x"], program.main["y"]) == designed.PLACE
        assert program.size == designed.CLIENT_SIZE
        program.request_close()
        assert program.exit_code() == 0
