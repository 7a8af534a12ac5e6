"""Input made during a run is handled after it: a double-click plays two runs, a close made
during a run closes the window once the run is over."""

import unittest

import e2e_support as e2e

WHOLE_RUN = sum(n for _, n in e2e.RUN)


class QueuedInput(unittest.TestCase):
    def setUp(self):
        e2e.require_tools()

    def test_double_click_plays_two_whole_runs(self):
        with e2e.Session() as s:
            s.start()
            expected = s.expected_after_run()
            s.click_button(repeat=2)
            s.wait_for_opens(2 * WHOLE_RUN)
            s.wait_for_picture(expected)
            self.assertEqual(s.opens.runs(), e2e.RUN * 2)

    def test_close_during_a_run_waits_for_its_end_then_exits_with_0(self):
        with e2e.Session() as s:
            s.start()
            s.click_button()
            s.wait_for_opens(100)
            s.request_close()
            self.assertEqual(s.exit_code(), 0)
            self.assertEqual(s.opens.runs(), e2e.RUN)


if __name__ == "__main__":
    unittest.main()
