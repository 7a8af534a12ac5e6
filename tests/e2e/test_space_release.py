"""Space clicks the button once per press, when it is let go, and not when the focus leaves the
window first; Enter clicks on every key-down, auto-repeats included: on the Linux program and
on the page.

Held keys are driven as the keyboard's auto-repeat sends them: further presses of a key already
down, without a release in between, so the number of presses is exact."""

import pytest

from quenla_e2e import pictures

pytestmark = pytest.mark.held_keys(
    "key events sent to the window one by one; the Wine driver types through XTEST only")


def runs_after(stage, driver, program, actions):
    """Plays `actions()` with the focus on the started program's window, then Enter as a
    marker, and gives the number of runs the actions started: input is handled in order, so
    their runs come before the marker's, and the close request after it."""
    program.focus_window()
    actions()
    program.focus_window()
    program.held_keys("Return", 1)
    program.request_close()
    assert program.exit_code() == 0, "the program did not exit with 0"
    runs, rest = divmod(stage.opens.total(), pictures.RUN_LOADS)
    assert rest == 0 and stage.opens.runs() == pictures.RUN * runs, \
        "a run cut short: %r" % stage.opens.runs()
    if driver.name == "web":
        assert program.state()["runs"] == runs, "the page's own count of runs"
    return runs - 1


@pytest.mark.parametrize("key, presses, runs", [
    # key, presses while held (the first one's auto-repeats after it), runs
    ("space", 1, 1),
    ("space", 6, 1),
    ("Return", 3, 3),
])
def test_a_held_space_clicks_once_and_a_held_enter_on_every_press(stage, driver, key, presses,
                                                                   runs):
    program = stage.start()
    assert runs_after(stage, driver, program, lambda: program.held_keys(key, presses)) == runs


def test_space_let_go_after_the_focus_left_does_not_click(stage, driver):
    program = stage.start()

    def press_leave_release():
        program.key_down("space")
        program.focus_nowhere()
        program.key_up("space")

    assert runs_after(stage, driver, program, press_leave_release) == 0
