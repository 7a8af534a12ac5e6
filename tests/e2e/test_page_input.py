"""Input on the page: Escape during a run, as the desktop button has it, and clicks on the window
while the stop box is up, which are lost. (Held keys and the focus leaving during a press:
test_space_release.py, shared with the Linux program.)"""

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
