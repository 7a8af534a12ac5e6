"""The page's own behaviour in a browser: frames reach the screen while a run plays, a user's own
pictures through the file control and a drop, the bundled ones back, pictures the reader refuses,
density 2, a narrow window, a hidden tab, and the keys and clicks that must do nothing."""

import base64
import os

import pytest

from quenla_e2e import designed, pictures
from quenla_e2e.waits import RUN_TIMEOUT, wait_for

pytestmark = pytest.mark.web_only("the page's controls, the browser's density, tabs and touch")

# Loads into a run after which the tests act on it mid-run: well inside sweep 1.
MID_RUN_LOADS = 100
# Shots of the client area while a run plays, each showing more of the trail than the one before.
GROWING_SHOTS = 3
NARROW_WIDTH = 400
# How far outside the button the browser draws its focus ring, over what the canvas shows.
FOCUS_RING = 3


def own_picture(width, height, colours):
    """A picture of the user's: vertical bands of `colours`, none of the test pictures'."""
    return pictures.bmp24(width, height, lambda x, y: colours[x * len(colours) // width])


OWN_RISING = own_picture(17, 9, [(10, 90, 250), (250, 120, 0), (0, 0, 0)])
OWN_FALLING = own_picture(13, 19, [(140, 255, 140), (60, 0, 120)])


def folder_with(stage, replaced):
    """A reference folder: the test pictures, with `replaced` {name: PIL image or bytes}."""
    folder = stage.reference_without(*replaced)
    for name, picture in replaced.items():
        path = os.path.join(folder, name)
        if isinstance(picture, bytes):
            with open(path, "wb") as f:
                f.write(picture)
        else:
            pictures.write_bmp(path, picture)
    return folder


def bmp_bytes(stage, picture):
    path = stage.aside("own.bmp")
    pictures.write_bmp(path, picture)
    with open(path, "rb") as f:
        return f.read()


def painted_masks(program):
    """What a screenshot of the client area is compared outside: the button and its focus
    ring (the canvas's own pixels there are checked through its shots)."""
    left, top, right, bottom = program.button
    return [(left - FOCUS_RING, top - FOCUS_RING, right + FOCUS_RING, bottom + FOCUS_RING)]


def trail_size(shot, background, masks):
    """How many pixels of a shot the leaves drew: those that differ from the run's
    background."""
    assert shot.shape == background.shape, "the client area shows at %s" % (shot.shape,)
    return pictures.differences(shot, background, masks)


def play_and_compare(program, expected, runs):
    program.click_button()
    program.wait_for_page_runs(runs)
    program.wait_for_picture(expected)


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


def test_own_pictures_through_the_file_controls_then_the_bundled_ones_back(stage):
    program = stage.start()
    for number, picture in ((1, OWN_RISING), (2, OWN_FALLING)):
        path = stage.aside("leaf-%d.bmp" % number)
        pictures.write_bmp(path, picture)
        program.browser.find_element("id", "picture-%d" % number).send_keys(path)
    own, message = stage.render(folder_with(stage, {pictures.RISING_FILE: OWN_RISING,
                                                    pictures.FALLING_FILE: OWN_FALLING}),
                                program.size)
    assert message == ""
    play_and_compare(program, own, 1)
    program.click_element("#bundled-pictures")
    play_and_compare(program, stage.expected_after_run(program.size), 2)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN * 2


DROP_SCRIPT = """
const [selector, name, data] = arguments;
const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name, {type: "image/bmp"}));
const target = document.querySelector(selector);
const r = target.getBoundingClientRect();
const at = {clientX: r.left + r.width / 2, clientY: r.top + r.height / 2};
for (const type of ["dragenter", "dragover", "drop"])
  target.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, composed: true,
                                            dataTransfer: transfer, ...at}));
"""


@pytest.mark.parametrize("target, file_name, replaced", [
    ("#drop-2", "anything.bmp", pictures.FALLING_FILE),  # a leaf's own zone: any name
    ("#caption", pictures.RISING_FILE, pictures.RISING_FILE),  # elsewhere: by its name
])
def test_a_dropped_picture_replaces_its_leaf(stage, target, file_name, replaced):
    program = stage.start()
    picture = OWN_FALLING if replaced == pictures.FALLING_FILE else OWN_RISING
    data = base64.b64encode(bmp_bytes(stage, picture)).decode("ascii")
    program.script(DROP_SCRIPT, target, file_name, data)
    expected, message = stage.render(folder_with(stage, {replaced: picture}), program.size)
    assert message == ""
    play_and_compare(program, expected, 1)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


# Files the reader refuses, in a leaf's place through the file control's hook: the run stops at
# that leaf's first frame with the desktop's message, and the page carries on.
BIT_COUNT_AT = 28  # the info header's bits per pixel, after the 14 bytes of the file header
REFUSED = {
    "not_a_bmp": b"GIF89a" + bytes(58),
    "header_cut_short": None,  # the test picture's first 20 bytes
    "bit_count_7": None,  # the test picture, its bits per pixel 7
    "huge_size_claimed": pictures.huge_header_bmp(60000),
}


@pytest.mark.parametrize("case, number", [
    ("not_a_bmp", 1), ("header_cut_short", 1), ("bit_count_7", 2), ("huge_size_claimed", 1),
])
def test_a_refused_picture_gets_the_desktop_s_message_and_the_page_carries_on(stage, case,
                                                                             number):
    name = pictures.PICTURES[number - 1]
    with open(stage.path(name), "rb") as f:
        good = f.read()
    data = REFUSED[case] or (good[:20] if case == "header_cut_short"
                             else good[:BIT_COUNT_AT] + bytes([7, 0]) + good[BIT_COUNT_AT + 2:])
    program = stage.start()
    program.set_picture(number, data)
    stopped, message = stage.render(folder_with(stage, {name: data}), program.size)
    assert message, "the reference played the run through"
    program.click_button()
    box = program.wait_for_box()
    assert box.text == message
    program.wait_for_picture(stopped)
    program.dismiss_box(box)
    program.set_picture(number, good)
    play_and_compare(program, stage.expected_after_run(program.size), 2)
    assert program.close_and_exit_code() == 0


def test_at_density_2_the_canvas_keeps_its_pixels_each_shown_as_a_square(stage):
    stage.cdp("Emulation.setDeviceMetricsOverride", width=1100, height=900, deviceScaleFactor=2,
              mobile=False)
    program = stage.start()
    assert program.script("return window.devicePixelRatio") == 2
    assert program.size == designed.CLIENT_SIZE and program.shown_size == designed.CLIENT_SIZE
    assert program.button == designed.BUTTON
    expected = stage.expected_after_run(program.size)
    play_and_compare(program, expected, 1)
    screen = program.screen_shot()
    width, height = designed.CLIENT_SIZE
    assert screen.shape == (2 * height, 2 * width, 3)
    for dy, dx in ((0, 0), (0, 1), (1, 0), (1, 1)):
        quarter = screen[dy::2, dx::2]
        assert pictures.differences(quarter, expected, painted_masks(program)) == 0, \
            "device pixels (%d, %d) of each square: %s" % (
                dx, dy, pictures.describe_differences(quarter, expected, painted_masks(program)))


def test_a_narrow_window_scales_the_window_down_and_a_tap_plays_a_run(stage):
    stage.cdp("Emulation.setDeviceMetricsOverride", width=NARROW_WIDTH, height=800,
              deviceScaleFactor=1, mobile=True)
    stage.cdp("Emulation.setTouchEmulationEnabled", enabled=True)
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
    program.wait_for_opens(MID_RUN_LOADS)
    stage.browser.minimize_window()
    wait_for(lambda: program.script("return document.hidden"), "the page to be hidden")
    program.wait_for_page_runs(1)
    assert program.script("return document.hidden"), "the page was shown again during the run"
    stage.browser.set_window_rect(width=1100, height=900)
    wait_for(lambda: not program.script("return document.hidden"), "the page to be shown")
    program.wait_for_picture(expected)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


def test_escape_during_a_run_does_nothing(stage):
    program = stage.start()
    expected = stage.expected_after_run(program.size)
    program.click_button()
    program.wait_for_opens(MID_RUN_LOADS)
    program.keys("Escape")
    program.wait_for_page_runs(1)
    program.wait_for_picture(expected)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN
    assert program.state()["runs"] == 1


@pytest.mark.parametrize("by", ["mouse", "key", "Escape"])
def test_clicks_on_the_window_while_the_box_is_up_are_ignored(stage, by):
    os.remove(stage.path(pictures.RISING_FILE))
    program = stage.start()
    program.click_button()
    box = program.wait_for_box()
    program.click_button()
    program.click_at(program.client[0] + 400, program.client[1] + 300)
    program.wait_idle()
    assert program.box() is not None and program.state()["state"] == "stopped"
    program.dismiss_box(box, by=by)
    assert program.state()["runs"] == 1
    assert program.script("return document.activeElement.id") == "Button1"
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == []
    assert program.state()["runs"] == 1
