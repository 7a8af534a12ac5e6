"""A picture that cannot be loaded stops the run and brings up the stop box; the window stays
usable after it."""

import os

from quenla_e2e import designed, pictures
from quenla_e2e.waits import wait_for
from quenla_e2e.xconnection import XConnection

STOP_RED = (200, 0, 0)
IDOK = 1
# The application's window class, the main window's and the box's: the desktop entry's.
APPLICATION_CLASS = ("quenla", "org.quenla.Quenla")


def is_stop_red(shot):
    """Where a picture shows the stop icon's red, or near it once a browser has scaled it."""
    red, green, blue = (shot[..., i].astype(int) for i in range(3))
    return (red > 150) & (green < 60) & (blue < 60)


def check_stop_box(driver, program, box, message):
    """What each driver can see of the box: the Windows one and the page's read it, the Linux one
    looks."""
    if driver.name == "web":
        # The page's dialog, modal, with the icon, the program's name and OK focused.
        assert box.text == message
        assert (box.fields["caption"], box.fields["focus"]) == ("quenla", "stop-ok")
        assert box.fields["modal"] and box.fields["icon"]
        wait_for(lambda: is_stop_red(program.box_shot(box)).any(), "the stop box's stop icon")
    elif driver.name == "wine":
        assert box.text == message
        assert [int(b) for b in box.fields["buttons"].split()] == [IDOK]
        assert box.fields["icon"] == "stop"
        assert box.fields["owner"] == designed.CAPTION
        assert box.fields["owner_enabled"] == "0"  # the window is disabled while the box is up
    else:
        # Mapped and idle may still come before the box's first Expose is handled: the icon is
        # waited for, not taken from the first shot.
        wait_for(lambda: (program.box_shot(box) == STOP_RED).all(axis=2).any(),
                 "the stop box's stop icon")
        with XConnection(program.stage.env["DISPLAY"]) as x:
            assert x.window(box.window["id"]).get_wm_class() == APPLICATION_CLASS


def test_missing_first_picture_brings_the_box_and_the_window_stays_usable(stage, driver):
    os.rename(stage.path(pictures.RISING_FILE), stage.aside(pictures.RISING_FILE))
    program = stage.start()
    program.click_button()
    box = program.wait_for_box()
    stopped, message = stage.render(stage.reference_without(pictures.RISING_FILE), program.size)
    assert message == "Impossible d'ouvrir le fichier quenla1f.bmp."
    check_stop_box(driver, program, box, message)
    # The background was painted just before the failing load; nothing after it.
    program.wait_for_picture(stopped, masks=[program.button, program.box_area(box)])
    assert stopped[300, 300].tolist() == list(pictures.TURQUOISE)
    # While the box is up the main window takes no input: this click is lost. (Moved back in, not
    # written, so the program's folder sees no open but its own.)
    os.rename(stage.aside(pictures.RISING_FILE), stage.path(pictures.RISING_FILE))
    program.click_button()
    program.dismiss_box(box, by="mouse")
    assert stage.opens.runs() == []
    # Afterwards the window carries on: a click plays a whole run, and only one.
    program.play_whole_run(stage.expected_after_run(program.size))
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


def test_missing_second_picture_plays_the_first_sweep_then_shows_the_box(stage, driver):
    os.remove(stage.path(pictures.FALLING_FILE))
    program = stage.start()
    program.click_button()
    box = program.wait_for_box()
    assert stage.opens.runs() == pictures.RUN[:1]
    stopped, message = stage.render(stage.reference_without(pictures.FALLING_FILE), program.size)
    assert message == "Impossible d'ouvrir le fichier quenla2f.bmp."
    check_stop_box(driver, program, box, message)
    program.wait_for_picture(stopped, masks=[program.button, program.box_area(box)])
    program.dismiss_box(box)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN[:1]
