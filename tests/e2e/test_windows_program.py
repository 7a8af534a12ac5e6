"""What only the Windows program meets: a picture another process holds open for writing, and the
show command it is started with."""

import hashlib
import select
import subprocess

import pytest

from quenla_e2e import pictures, wine
from quenla_e2e.waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.wine_only("Win32 share modes and show commands")

SHOW_NORMAL, SHOW_MAXIMIZED, SHOW_MIN_NO_ACTIVE = 1, 3, 7
# (show command, zoomed, iconic); 0 (hidden), 2 and 6 (minimised) show a normal window.
SHOW_CASES = [(SHOW_MAXIMIZED, 1, 0), (SHOW_MIN_NO_ACTIVE, 0, 1), (SHOW_NORMAL, 0, 0),
              (0, 0, 0), (2, 0, 0), (6, 0, 0)]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def test_a_picture_held_open_for_writing_stops_the_run_and_nothing_is_lost(stage, driver):
    second = stage.path(pictures.FALLING_FILE)
    before = sha256(second)
    program = stage.start()
    holder = subprocess.Popen(["wine", wine.build_file("quenla_wine_probe.exe"), "hold",
                               pictures.FALLING_FILE], cwd=stage.folder,
                              env=driver.session.env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        ready, _, _ = select.select([holder.stdout], [], [], SHORT_TIMEOUT)
        assert ready, "the holder said nothing in %.0f s" % SHORT_TIMEOUT
        assert holder.stdout.readline().strip() == "held"
        stage.opens.reset()  # the holder's own open
        program.click_button()
        box = program.wait_for_box()
        assert box.text == "Impossible d'ouvrir le fichier quenla2f.bmp."
        # All of sweep 1 played (the refused open of sweep 2's picture may count as one).
        assert stage.opens.count(pictures.RISING_FILE) == pictures.RISING_LOADS
        stopped, message = stage.render(stage.reference_without(pictures.FALLING_FILE),
                                        program.size)
        assert message == box.text
        program.wait_for_picture(stopped, masks=[program.button, program.box_area(box)])
        program.dismiss_box(box)
        holder.stdin.write("\n")
        holder.stdin.flush()
        assert holder.wait(timeout=RUN_TIMEOUT) == 0
    finally:
        holder.kill()
        holder.wait()
        holder.stdout.close()
        holder.stdin.close()
    assert sha256(second) == before
    stage.opens.reset()
    program.play_whole_run(stage.expected_after_run(program.size))
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


@pytest.mark.parametrize("show, zoomed, iconic", SHOW_CASES)
def test_the_start_up_show_command_is_honoured_for_3_and_7_only(stage, show, zoomed, iconic):
    program = stage.start(show=show)
    state = {}
    wait_for(lambda: state.update(program.state()) or state["visible"] == 1, "the window shown")
    assert (state["zoomed"], state["iconic"]) == (zoomed, iconic)
    if show == SHOW_MIN_NO_ACTIVE:
        assert state["foreground"] == 0
    program.request_close()
    assert program.exit_code() == 0
