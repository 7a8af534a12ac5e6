"""Repaints: what a run drew survives until a repaint, which fills with the form colour only the
part it repaints; a window smaller than the button's extent gets scroll bars."""

import pytest

from quenla_e2e import designed, pictures
from quenla_e2e.waits import wait_for

pytestmark = pytest.mark.linux_only("resizes the bare X window, which has no frame to drag")

SCROLL_BAR = 17


def test_resizing_repaints_only_the_uncovered_strips_and_small_sizes_bring_scroll_bars(stage):
    program = stage.start()
    after_run = stage.expected_after_run()
    program.play_whole_run(after_run)
    width, height = designed.CLIENT_SIZE

    # Enlarged: the run's picture stays, the new strips take the form colour.
    program.resize(width + 112, height + 47)
    program.wait_for_picture(pictures.kept(after_run, (0, 0, width, height),
                                           (width + 112, height + 47)))

    # Narrower and lower than the button's extent (113 x 65): both scroll bars, and the client
    # area is what they leave.
    program.resize(100, 50)
    wait_for(lambda: program.client_size() == (100 - SCROLL_BAR, 50 - SCROLL_BAR),
             "the scroll bars")

    # Back to the designed size: the bars go, the part that stayed in view all along still
    # shows the run, the rest is repainted.
    program.resize(width, height)
    wait_for(lambda: program.client_size() == designed.CLIENT_SIZE, "the scroll bars to go")
    program.wait_for_picture(pictures.kept(after_run, (0, 0, 100 - SCROLL_BAR, 50 - SCROLL_BAR),
                                           (width, height)))
    left, top, right, bottom = program.button
    assert (left, top, right - left, bottom - top) == (24, 24, 89, 41)
