"""The keyboard: Space and Enter click the focused button; nothing else does anything."""

import pytest

from quenla_e2e import pictures

RUN_KEYS = ("space", "Return")
IDLE_KEYS = ("Escape", "shift+Return", "ctrl+Return")


def test_space_enter_and_the_driver_s_other_enter_keys_each_start_a_run(stage, driver):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    keys = RUN_KEYS + driver.run_keys
    for runs, key in enumerate(keys, start=1):
        program.keys(key)
        program.wait_for_runs(runs)
        program.wait_for_picture(expected)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN * len(keys)


def test_escape_and_enter_with_modifiers_do_nothing(stage, driver):
    program = stage.start()
    # Keys are handled in order: the Space at the end plays the only run, and the window is still
    # there to play it; the close after it comes once every key before it was handled.
    program.keys(*IDLE_KEYS, *driver.idle_keys, "space")
    program.wait_for_runs(1)
    program.keys("Escape")
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


@pytest.mark.desktop_only("a page has no window of its own to close: the tab is the browser's")
def test_alt_f4_closes_the_window_and_the_program_exits_with_0(stage):
    program = stage.start()
    program.keys("alt+F4")
    assert program.exit_code() == 0
    assert stage.opens.runs() == []


@pytest.mark.wine_only("the Linux program's focus is the toolkit's, not visible from outside")
def test_the_button_has_the_focus_from_the_start(stage):
    assert stage.start().state()["focus_on_button"] == 1
