"""Space clicks the button once per press, when it is let go, and not when the focus leaves the
window first; Enter clicks on every key-down, auto-repeats included.

Held keys are driven as the server's auto-repeat sends them: further presses of a key already
down, without a release in between, so the number of presses is exact."""

import unittest

import e2e_support as e2e
from keyboard_support import Keyboard

WHOLE_RUN = sum(n for _, n in e2e.RUN)


def runs_after(session, actions):
    """Plays `actions(keyboard)` with the focus on the started program's window, then Enter as
    a marker, and gives the number of runs the actions started: input is handled in order, so
    their runs come before the marker's, and the close request after it."""
    with Keyboard(session, session.main["id"]) as keyboard:
        keyboard.focus()
        actions(keyboard)
        keyboard.focus()
        keyboard.held("Return", 1)
        keyboard.sync()
    session.request_close()
    if session.exit_code() != 0:
        raise AssertionError("the program did not exit with 0")
    runs, rest = divmod(session.opens.total(), WHOLE_RUN)
    if rest or session.opens.runs() != e2e.RUN * runs:
        raise AssertionError("a run cut short: %r" % session.opens.runs())
    return runs - 1


class SpaceRelease(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_a_held_space_clicks_once_and_a_held_enter_on_every_press(self):
        cases = [
            # key, presses while held, runs
            ("space", 1, 1),
            ("space", 6, 1),
            ("Return", 3, 3),
        ]
        for key, presses, runs in cases:
            with self.subTest(key=key, presses=presses), e2e.Session() as s:
                s.start()
                self.assertEqual(runs_after(s, lambda k: k.held(key, presses)), runs)

    def test_space_let_go_after_the_focus_left_does_not_click(self):
        def press_leave_release(keyboard):
            keyboard.down("space")
            keyboard.focus_nowhere()
            keyboard.up("space")

        with e2e.Session() as s:
            s.start()
            self.assertEqual(runs_after(s, press_leave_release), 0)


if __name__ == "__main__":
    unittest.main()
