"""Input made during a run is handled after it: a double-click plays two runs, a close made
during a run closes the window once the run is over."""

from quenla_e2e import pictures

CLOSE_AFTER_LOADS = 100


def test_double_click_plays_two_whole_runs(stage):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    program.click_button(repeat=2)
    program.wait_for_runs(2)
    program.wait_for_picture(expected)
    # Closed after both clicks: a third run would show in the count.
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN * 2


def test_close_during_a_run_waits_for_its_end_then_exits_with_0(stage):
    program = stage.start()
    program.click_button()
    program.wait_for_opens(CLOSE_AFTER_LOADS)
    # Queued: the window handles nothing until the run is over.
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN
