"""A click on the button plays one whole run straight onto the window."""

import pytest

from quenla_e2e import designed, pictures


def test_window_and_button_sit_where_the_layout_puts_them(stage):
    program = stage.start()
    assert program.size == designed.CLIENT_SIZE
    assert program.button == designed.BUTTON


@pytest.mark.linux_only("with no window manager the X window is the client area, at the place")
def test_client_area_sits_at_the_designed_place(stage):
    assert stage.start().client == designed.PLACE


@pytest.mark.wine_only("Win32 places the outer window, frame and caption bar included")
def test_outer_window_has_the_designed_place_and_size(stage):
    assert stage.start().outer == [*designed.PLACE, *designed.OUTER_SIZE]


def test_click_plays_every_frame_and_leaves_what_the_offscreen_window_shows(stage):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    left, top, right, bottom = program.button
    button_before = program.shot()[top:bottom, left:right]
    program.play_whole_run(expected)
    # The button came through the run untouched.
    assert (program.shot()[top:bottom, left:right] == button_before).all()
    assert program.alive()
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


def test_a_second_click_plays_a_fresh_run(stage):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    for runs in (1, 2):
        program.play_whole_run(expected, runs_before=runs - 1)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN * 2
