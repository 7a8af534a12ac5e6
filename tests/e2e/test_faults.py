"""Faults both programs meet the same way: a picture deleted while a run plays, an empty
picture."""

import os
import shutil

import pytest

from quenla_e2e import pictures
from quenla_e2e.waits import RUN_TIMEOUT, wait_for

# Loads of sweep 1 after which the picture of sweep 2 is deleted: well inside sweep 1.
CHANGE_AFTER_LOADS = 1000


@pytest.mark.desktop_only("the page holds its pictures in memory from its load on, and offers no "
                          "way to remove one: a file deleted on its server is still read")
def test_second_picture_deleted_during_sweep_one_stops_after_it_and_a_new_click_plays_whole(
        stage):
    program = stage.start()
    full_run = stage.expected_after_run(program.size)
    # Kept outside the program's folder, to be renamed back: the folder sees no reader but the
    # program.
    kept = stage.aside("falling.bmp")
    shutil.copy(os.path.join(stage.reference_folder, pictures.FALLING_FILE), kept)

    program.click_button()
    wait_for(lambda: stage.opens.count(pictures.RISING_FILE) >= CHANGE_AFTER_LOADS,
             "sweep 1 to be under way", RUN_TIMEOUT)
    os.remove(stage.path(pictures.FALLING_FILE))
    box = program.wait_for_box()

    # The box came after the whole of sweep 1 and the one failed open of sweep 2.
    assert stage.opens.runs() == [(pictures.RISING_FILE, pictures.RISING_LOADS)]
    stopped, message = stage.render(stage.reference_without(pictures.FALLING_FILE), program.size)
    assert message == "Impossible d'ouvrir le fichier quenla2f.bmp."
    # What was drawn stays (where the box does not cover it).
    program.wait_for_picture(stopped, masks=[program.button, program.box_area(box)])

    os.replace(kept, stage.path(pictures.FALLING_FILE))  # back, by a rename: no open of ours
    program.dismiss_box(box)
    program.click_button()
    program.wait_for_opens(pictures.RISING_LOADS + pictures.RUN_LOADS)
    program.wait_for_picture(full_run)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == [(pictures.RISING_FILE, 2 * pictures.RISING_LOADS),
                                  (pictures.FALLING_FILE, pictures.FALLING_LOADS)]


def test_zero_length_picture_plays_the_run_without_an_error(stage):
    # Made aside and renamed in: the program's folder sees no open but the program's.
    for folder in (stage.scratch, stage.reference_folder):
        open(os.path.join(folder, pictures.RISING_FILE), "wb").close()
    os.replace(stage.aside(pictures.RISING_FILE), stage.path(pictures.RISING_FILE))
    program = stage.start()
    expected, message = stage.render(size=program.size)
    assert message == ""
    program.click_button()
    program.wait_for_runs(1)
    program.wait_for_picture(expected)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN
