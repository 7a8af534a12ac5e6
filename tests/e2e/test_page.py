"""The page's own behaviour in a browser: frames reach the screen while a run plays, density 2, a
narrow window and a hidden tab (the user's own pictures: test_page_pictures.py; keys and clicks:
test_page_input.py)."""

import pytest

from quenla_e2e import designed, pictures, web
from quenla_e2e.waits import RUN_TIMEOUT, wait_for

pytestmark = pytest.mark.web_only("the page's controls, the browser's density, tabs and touch")

# Shots of the client area while a run plays, each showing more of the trail than the one before.
GROWING_SHOTS = 3
NARROW_WIDTH = 400


def painted_masks(program):
    """What a screenshot of the client area is compared outside: the button, its focus shown
    inside it (the canvas's own pixels there are checked through its shots)."""
    return [program.button]


def trail_size(shot, background, masks):
    """How many pixels of a shot the leaves drew: those that differ from the run's
    background."""
    assert shot.shape == background.shape, "the client area shows at %s" % (shot.shape,)
    return pictures.differences(shot, background, masks)


def test_title_caption_and_the_button_focused_at_load(stage):
    program = stage.start()
    assert program.script("return document.title") == designed.CAPTION
    assert program.script("return document.getElementById('caption').textContent.trim()") \
        == designed.CAPTION
    assert program.script("return document.activeElement.id") == "Button1"
    assert program.script("return document.getElementById('Button1').textContent.trim()") \
        == "Start with Ti"
    assert program.script("return window.quenlaPage.readyMs") > 0
    # At zoom 1 each canvas pixel is one CSS pixel.
    assert program.shown_size == designed.CLIENT_SIZE


def test_frames_reach_the_screen_while_the_run_plays(stage):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    # The background a run paints before its first frame: what a run without its first picture
    # leaves.
    background, _ = stage.render(stage.reference_without(pictures.RISING_FILE), program.size)
    program.click_button()
    seen = []

    def another_bigger_shot():
        shot = program.screen_shot()
        if program.state()["state"] != "running":
            raise AssertionError("the run ended after %d growing shots: %s" % (len(seen), seen))
        count = trail_size(shot, background, painted_masks(program))
        if not seen or count > seen[-1]:
            seen.append(count)
        return len(seen) >= GROWING_SHOTS

    wait_for(another_bigger_shot, "%d shots of the run, each showing more" % GROWING_SHOTS,
             RUN_TIMEOUT, lambda: "%s" % seen)
    program.wait_for_page_runs(1)
    program.wait_for_picture(expected)
    # What the browser painted at the end is the canvas's last picture.
    painted = program.screen_shot()
    assert pictures.differences(painted, expected, painted_masks(program)) == 0, \
        pictures.describe_differences(painted, expected, painted_masks(program))
    last = program.script("return window.quenlaPage.lastRun")
    assert last["yields"] >= GROWING_SHOTS
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN
    # The page's own count of the opens, by name, agrees.
    assert program.state()["opens"] == dict(pictures.RUN)


def test_at_density_2_the_canvas_keeps_its_pixels_each_shown_as_a_square(stage):
    stage.set_viewport(*web.WINDOW_SIZE, scale=2)
    program = stage.start()
    assert program.script("return window.devicePixelRatio") == 2
    assert program.size == designed.CLIENT_SIZE and program.shown_size == designed.CLIENT_SIZE
    assert program.button == designed.BUTTON
    expected = stage.expected_after_run(program.size)
    program.play_counted_run(expected, 1)
    screen = program.screen_shot()
    width, height = designed.CLIENT_SIZE
    assert screen.shape == (2 * height, 2 * width, 3)
    for dy, dx in ((0, 0), (0, 1), (1, 0), (1, 1)):
        quarter = screen[dy::2, dx::2]
        assert pictures.differences(quarter, expected, painted_masks(program)) == 0, \
            "device pixels (%d, %d) of each square: %s" % (
                dx, dy, pictures.describe_differences(quarter, expected, painted_masks(program)))


def test_a_narrow_window_scales_the_window_down_and_a_tap_plays_a_run(stage):
    stage.set_viewport(NARROW_WIDTH, 800, mobile=True, touch=True)
    program = stage.start()
    width, height = designed.CLIENT_SIZE
    shown_width, shown_height = program.shown_size
    assert program.size == designed.CLIENT_SIZE
    assert program.client[0] >= 0 and program.client[0] + shown_width <= NARROW_WIDTH
    assert abs(shown_height - shown_width * height / width) <= 1, program.shown_size
    left, top, right, bottom = program.rect("#Button1")
    program.tap_at((left + right) / 2, (top + bottom) / 2)
    program.wait_for_page_runs(1)
    program.wait_for_picture(stage.expected_after_run(program.size))
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


def test_a_hidden_tab_finishes_its_run(stage):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    program.click_button()
    program.wait_for_opens(web.MID_RUN_LOADS)
    program.hide_page()
    assert program.state()["state"] == "running", "the run was over before the page was hidden"
    program.wait_for_page_runs(1)
    assert program.script("return document.hidden"), "the page was shown again during the run"
    program.show_page()
    program.wait_for_picture(expected)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN
