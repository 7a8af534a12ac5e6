"""Input on the page: Escape, held keys and the focus leaving during a press, as the desktop
button has them, and clicks on the window while the stop box is up, which are lost."""

import os

import pytest

from quenla_e2e import pictures, web

pytestmark = pytest.mark.web_only("the page's keys, focus and dialog")

def test_escape_during_a_run_does_nothing(stage):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    program.click_button()
    program.wait_for_opens(web.MID_RUN_LOADS)
    program.keys("Escape")
    program.wait_for_page_runs(1)
    program.wait_for_picture(expected)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN
    assert program.state()["runs"] == 1


@pytest.mark.parametrize("by", ["mouse", "key", "Escape"])
def test_clicks_on_the_window_while_the_box_is_up_are_ignored(stage, by):
    os.remove(stage.path(pictures.RISING_FILE))
    program = stage.start()
    program.click_button()
    box = program.wait_for_box()
    program.click_button()
    program.click_at(program.client[0] + 400, program.client[1] + 300)
    program.wait_idle()
    assert program.box() is not None and program.state()["state"] == "stopped"
    program.dismiss_box(box, by=by)
    assert program.state()["runs"] == 1
    assert program.script("return document.activeElement.id") == "Button1"
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == []
    assert program.state()["runs"] == 1


def runs_after_keys(stage, program, actions):
    """Plays `actions()` with the focus on the button, then Enter as a marker, and gives the
    number of runs the actions started: input is handled in order, the marker's run last."""
    actions()
    # A press on the client area gives the button the focus back, as the desktop window does.
    program.click_at(program.client[0] + 400, program.client[1] + 300)
    program.keys("Return")
    assert program.close_and_exit_code() == 0
    runs, rest = divmod(stage.opens.total(), pictures.RUN_LOADS)
    assert rest == 0 and stage.opens.runs() == pictures.RUN * runs, \
        "a run cut short: %r" % stage.opens.runs()
    assert program.state()["runs"] == runs
    return runs - 1


@pytest.mark.parametrize("key, presses, runs", [
    # key, presses while held (the first one's auto-repeats after it), runs
    ("space", 1, 1),
    ("space", 6, 1),
    ("Return", 3, 3),
])
def test_a_held_space_clicks_once_and_a_held_enter_on_every_press(stage, key, presses, runs):
    program = stage.start()

    def held():
        for press in range(presses):
            program.key_down(key, repeat=press > 0)
        program.key_up(key)

    assert runs_after_keys(stage, program, held) == runs


def test_space_let_go_after_the_focus_left_does_not_click(stage):
    program = stage.start()

    def press_leave_release():
        program.key_down("space")
        program.click_element("#pictures .hint")  # the page's text: nothing there takes focus
        assert program.script("return document.activeElement.id") != "Button1"
        program.key_up("space")

    assert runs_after_keys(stage, program, press_leave_release) == 0
