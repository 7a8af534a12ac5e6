"""Input on the page: Escape during a run, as the desktop button has it, and clicks on the window
while the stop box is up, which are lost. (Held keys and the focus leaving during a press:
test_space_release.py, shared with the Linux program.)"""

import os

import pytest

from quenla_e2e import pictures, web
from quenla_e2e.waits import wait_for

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


# What a page does wrong, scripted into it after a run: each must fail the exit check the shared
# scenarios end with, in every engine (its console read through the engine's own channel).
FAULTS = {
    "console_error": "console.error('quenla test: an error logged')",
    "uncaught_exception": "setTimeout(() => { throw new Error('quenla test: uncaught'); })",
    "unhandled_rejection": "Promise.reject(new Error('quenla test: unhandled'))",
}


@pytest.mark.parametrize("fault", sorted(FAULTS))
def test_an_error_in_the_page_fails_its_exit_check(stage, fault):
    program = stage.start()
    program.click_button()
    program.wait_for_page_runs(1)
    program.script(FAULTS[fault])
    with pytest.raises(AssertionError, match="quenla test"):
        wait_for(lambda: program.exit_code() is None, "an error to fail the exit check")


def test_an_aborted_program_exits_with_a_code_other_than_0(stage):
    program = stage.start()
    # The runtime's own abort, as a failed assertion in the program ends it.
    program.script("setTimeout(() => abort('quenla test: aborted'))")
    wait_for(lambda: not program.alive(), "the program to end")
    assert program.exit_code() != 0
