"""The keyboard: Space and Enter click the focused button; nothing else does anything."""

import unittest

import e2e_support as e2e
from keyboard_support import turn_auto_repeat_off

WHOLE_RUN = sum(n for _, n in e2e.RUN)


class Keys(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_space_enter_and_keypad_enter_each_start_a_run(self):
        with e2e.Session() as s:
            s.start()
            turn_auto_repeat_off(s)
            expected = s.expected_after_run()
            for runs, key in enumerate(("space", "Return", "KP_Enter"), start=1):
                s.keys(key)
                s.wait_for_opens(runs * WHOLE_RUN)
                s.wait_for_picture(expected)
            self.assertEqual(s.opens.runs(), e2e.RUN * 3)

    def test_escape_and_enter_with_modifiers_do_nothing(self):
        with e2e.Session() as s:
            s.start()
            turn_auto_repeat_off(s)
            # Keys are handled in order: the Space at the end plays the only run, and the window
            # is still there to play it.
            s.keys("Escape", "shift+Return", "ctrl+Return", "alt+Return", "space")
            s.wait_for_opens(WHOLE_RUN)
            s.keys("Escape")
            s.request_close()
            self.assertEqual(s.exit_code(), 0)
            self.assertEqual(s.opens.runs(), e2e.RUN)

    def test_alt_f4_closes_the_window_and_the_program_exits_with_0(self):
        with e2e.Session() as s:
            s.start()
            turn_auto_repeat_off(s)
            s.keys("alt+F4")
            self.assertEqual(s.exit_code(), 0)
            self.assertEqual(s.opens.runs(), [])


if __name__ == "__main__":
    unittest.main()
