"""Space clicks the button once per press, when it is let go, and not when the focus leaves the
window first; Enter clicks on every key-down, auto-repeats included.

Held keys are driven as the server's auto-repeat sends them: further presses of a key already
down, without a release in between, so the number of presses is exact."""

import pytest

from quenla_e2e import pictures
from quenla_e2e.keys import Keyboard

pytestmark = pytest.mark.linux_only(
    "key events sent to the X window one by one; the Wine driver types through XTEST only")


def runs_after(stage, program, actions):
    """Plays `actions(keyboard)` with the focus on the started program's window, then Enter as
    a marker, and gives the number of runs the actions started: input is handled in order, so
    their runs come before the marker's, and the close request after it."""
    with Keyboard(stage.env["DISPLAY"], program.main["id"]) as keyboard:
        keyboard.focus()
        actions(keyboard)
        keyboard.focus()
        keyboard.held("Return", 1)
        keyboard.sync()
    program.request_close()
    assert program.exit_code() == 0, "the program did not exit with 0"
    runs, rest = divmod(stage.opens.total(), pictures.RUN_LOADS)
    assert rest == 0 and stage.opens.runs() == pictures.RUN * runs, \
        "a run cut short: %r" % stage.opens.runs()
    return runs - 1


@pytest.mark.parametrize("key, presses, runs", [
    # key, presses while held, runs
    ("space", 1, 1),
    ("space", 6, 1),
    ("Return", 3, 3),
])
def test_a_held_space_clicks_once_and_a_held_enter_on_every_press(stage, key, presses, runs):
    program = stage.start()
    assert runs_after(stage, program, lambda k: k.held(key, presses)) == runs


def test_space_let_go_after_the_focus_left_does_not_click(stage):
    def press_leave_release(keyboard):
        keyboard.down("space")
        keyboard.focus_nowhere()
        keyboard.up("space")

    program = stage.start()
    assert runs_after(stage, program, press_leave_release) == 0
