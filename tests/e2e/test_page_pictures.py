"""The user's own pictures on the page: through the file controls and a drop, the bundled ones
back, and files the reader refuses, each getting the desktop's message while the page carries
on; choices made while the page loads or during a run, reads that end in any order, files the
browser cannot read and drops the page cannot take whole, each leaf showing what is in place."""

import base64
import io
import os

import pytest

from quenla_e2e import pictures, web
from quenla_e2e.waits import SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.web_only("the page's picture controls")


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


def test_own_pictures_through_the_file_controls_then_the_bundled_ones_back(stage):
    program = stage.start()
    for number, picture in ((1, OWN_RISING), (2, OWN_FALLING)):
        path = stage.aside("leaf-%d.bmp" % number)
        pictures.write_bmp(path, picture)
        program.choose_file("#picture-%d" % number, path)
        program.wait_for_page_file(pictures.PICTURES[number - 1], os.path.getsize(path))
    own, message = stage.render(folder_with(stage, {pictures.RISING_FILE: OWN_RISING,
                                                    pictures.FALLING_FILE: OWN_FALLING}),
                                program.size)
    assert message == ""
    program.play_counted_run(own, 1)
    program.click_element("#bundled-pictures")
    for name in pictures.PICTURES:
        program.wait_for_page_file(name, os.path.getsize(stage.path(name)))
    program.play_counted_run(stage.expected_after_run(program.size), 2)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN * 2


@pytest.mark.parametrize("target, file_name, replaced", [
    ("#drop-2", "anything.bmp", pictures.FALLING_FILE),  # a leaf's own zone: any name
    ("#caption", pictures.RISING_FILE, pictures.RISING_FILE),  # elsewhere: by its name
])
def test_a_dropped_picture_replaces_its_leaf(stage, target, file_name, replaced):
    program = stage.start()
    picture = OWN_FALLING if replaced == pictures.FALLING_FILE else OWN_RISING
    os.mkdir(stage.aside("dropped"))
    path = os.path.join(stage.aside("dropped"), file_name)
    pictures.write_bmp(path, picture)
    program.drop_files(target, path)
    program.wait_for_page_file(replaced, os.path.getsize(path))
    expected, message = stage.render(folder_with(stage, {replaced: picture}), program.size)
    assert message == ""
    program.play_counted_run(expected, 1)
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


@pytest.mark.chromium_only("the reader is the program's own WebAssembly, the same in every "
                            "engine; the file controls and drops, the engines' own, play in all")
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
    program.play_counted_run(stage.expected_after_run(program.size), 2)
    assert program.close_and_exit_code() == 0



# The pictures as the user chooses them, through page scripts alike in every browser engine: a
# file made in the page and set on a leaf's control, reads of the page held or failed as the test
# says, and what the page holds and shows.

CHOOSE_SCRIPT = """
const [number, name, data] = arguments;
const transfer = new DataTransfer();
transfer.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], name));
const input = document.getElementById("picture-" + number);
input.files = transfer.files;
input.dispatchEvent(new Event("change", {bubbles: true}));
"""
# The page reads a chosen file with Blob.arrayBuffer(). A read of a file named in the plan is
# held until the test ends it ("hold"), or fails at once with the error the plan names, as the
# browser fails a file it cannot read (gone or changed on disk, too large for it).
READS_HOOK_SCRIPT = """
if (!window.quenlaReads) {
  const read = Blob.prototype.arrayBuffer;
  const failure = name => name === "RangeError" ? new RangeError("Array buffer allocation failed")
                                                : new DOMException("The file cannot be read", name);
  const reads = window.quenlaReads = {plan: {}, held: []};
  Blob.prototype.arrayBuffer = function() {
    const plan = this instanceof File ? reads.plan[this.name] : undefined;
    if (plan === undefined) return read.call(this);
    if (plan !== "hold") return Promise.reject(failure(plan));
    return new Promise((resolve, reject) => reads.held.push({
      name: this.name,
      release: () => read.call(this).then(resolve, reject),
      fail: name => reject(failure(name)),
    }));
  };
}
Object.assign(window.quenlaReads.plan, arguments[0]);
"""
# Ends the first held read of a file: let through, or failed with the error named.
END_READ_SCRIPT = """
const [name, error] = arguments;
const at = window.quenlaReads.held.findIndex(read => read.name === name);
if (at < 0) return false;
const [read] = window.quenlaReads.held.splice(at, 1);
if (error) read.fail(error); else read.release();
return true;
"""
HELD_READS_SCRIPT = "return window.quenlaReads.held.map(read => read.name)"
# What the page holds as a picture, base64, null when it has no such file: from the file's node,
# as an open would count as one of the program's.
IN_PLACE_SCRIPT = """
let node;
try { node = window.Module.FS.lookupPath(arguments[0]).node; } catch (missing) { return null; }
const bytes = node.contents.subarray(0, node.usedBytes);
let text = "";
for (let at = 0; at < bytes.length; at += 0x8000)
  text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
return btoa(text);
"""
SHOWN_SCRIPT = """
const text = id => document.getElementById(id).textContent;
return {inPlace: [text("chosen-1"), text("chosen-2")],
        messages: Array.from(document.querySelectorAll("#picture-messages p"), p => p.textContent),
        reading: [1, 2].filter(n => document.getElementById("drop-" + n)
                                        .getAttribute("aria-busy") === "true"),
        controls: [1, 2].map(n => document.getElementById("picture-" + n).value)};
"""
# Marks, among the opens the driver counts, where the page writes a picture in place.
MARK_WRITES_SCRIPT = """
const FS = window.Module.FS;
const write = FS.writeFile;
FS.writeFile = function(path) {
  window.quenlaPage.openRuns.push(["written " + path, 1]);
  return write.apply(this, arguments);
};
"""

FIRST, SECOND = "first.bmp", "second.bmp"


def bmp_bytes(image):
    found = io.BytesIO()
    image.save(found, format="BMP")
    return found.getvalue()


OWN = {FIRST: bmp_bytes(OWN_RISING), SECOND: bmp_bytes(OWN_FALLING)}


def choose(program, number, name, data):
    """Chooses a file `name` holding `data` through leaf `number`'s file control."""
    program.script(CHOOSE_SCRIPT, number, name, base64.b64encode(data).decode("ascii"))


def drop(stage, program, selector, files):
    """Drops files of the disk, {name: bytes} in order, on an element of the page."""
    folder = stage.aside("dropped-%d" % len(os.listdir(stage.scratch)))
    os.mkdir(folder)
    paths = []
    for name, data in files.items():
        paths.append(os.path.join(folder, name))
        with open(paths[-1], "wb") as f:
            f.write(data)
    program.drop_files(selector, *paths)


def plan_reads(program, plan):
    """Holds ("hold") or fails (an error's name) the page's reads of the files named."""
    program.script(READS_HOOK_SCRIPT, plan)


def end_read(program, name, error=None):
    wait_for(lambda: name in program.script(HELD_READS_SCRIPT), "the page to read %s" % name,
             SHORT_TIMEOUT, lambda: "reads held: %s" % program.script(HELD_READS_SCRIPT))
    assert program.script(END_READ_SCRIPT, name, error)


def in_place(program, name):
    found = program.script(IN_PLACE_SCRIPT, name)
    return None if found is None else base64.b64decode(found)


def settled(program, messages=0):
    """What the page shows once no read is under way and it says `messages` things."""
    def done():
        found = program.script(SHOWN_SCRIPT)
        return not found["reading"] and len(found["messages"]) >= messages and found

    return wait_for(done, "the page's reads to end, with %d messages" % messages, SHORT_TIMEOUT,
                    lambda: str(program.script(SHOWN_SCRIPT)))


def bundled(stage, name):
    with open(stage.path(name), "rb") as f:
        return f.read()


def assert_names(messages, names):
    """Each message names its file, in order."""
    assert len(messages) == len(names), messages
    for message, name in zip(messages, names):
        assert name in message, messages


# Held back by the server while the page loads: the program (its file system not there yet), or
# a bundled picture (the program waiting for it, to put it in place).
@pytest.mark.parametrize("held", ["quenla.wasm", pictures.RISING_FILE])
def test_pictures_chosen_while_the_page_loads_are_the_ones_played(stage, held):
    program = stage.start()

    def choose_both(page):
        assert page.state()["state"] == "loading"
        choose(page, 1, FIRST, OWN[FIRST])
        choose(page, 2, SECOND, OWN[SECOND])
        found = settled(page)
        assert FIRST in found["inPlace"][0] and SECOND in found["inPlace"][1], found
        assert found["messages"] == []
        assert page.state()["state"] == "loading"

    program.reopen(held=(held,), while_loading=choose_both)
    assert in_place(program, pictures.RISING_FILE) == OWN[FIRST]
    assert in_place(program, pictures.FALLING_FILE) == OWN[SECOND]
    found = settled(program)
    assert FIRST in found["inPlace"][0] and SECOND in found["inPlace"][1], found
    own, message = stage.render(folder_with(stage, {pictures.RISING_FILE: OWN_RISING,
                                                    pictures.FALLING_FILE: OWN_FALLING}),
                                program.size)
    assert message == ""
    program.play_counted_run(own, 1)
    assert program.close_and_exit_code() == 0


# Choices on the rising leaf whose reads the test ends in its own order: ("choose", file) through
# the control, ("drop", file) on the leaf's box, ("bundled",), ("let", file) a held read through,
# ("fail", file, error). Then what is in place (None: the bundled picture) and the files named in
# the page's messages.
LATEST_CHOICE = {
    "the later read ends first": (
        [("choose", FIRST), ("choose", SECOND), ("let", SECOND), ("let", FIRST)], SECOND, []),
    "the earlier read ends first": (
        [("choose", FIRST), ("drop", SECOND), ("let", FIRST), ("let", SECOND)], SECOND, []),
    "the bundled pictures chosen meanwhile": (
        [("choose", FIRST), ("bundled",), ("let", FIRST)], None, []),
    "the later read fails": (
        [("choose", FIRST), ("choose", SECOND), ("fail", SECOND, "NotReadableError"),
         ("let", FIRST)], None, [SECOND]),
}


@pytest.mark.parametrize("case", LATEST_CHOICE)
def test_the_latest_choice_on_a_leaf_is_what_is_in_place_and_shown(stage, case):
    steps, expected, named = LATEST_CHOICE[case]
    program = stage.start()
    shown_bundled = settled(program)["inPlace"][0]
    plan_reads(program, {FIRST: "hold", SECOND: "hold"})
    for step in steps:
        if step[0] == "choose":
            choose(program, 1, step[1], OWN[step[1]])
        elif step[0] == "drop":
            drop(stage, program, "#drop-1", {step[1]: OWN[step[1]]})
        elif step[0] == "bundled":
            program.click_element("#bundled-pictures")
        else:
            end_read(program, step[1], step[2] if step[0] == "fail" else None)
    found = settled(program, len(named))
    assert_names(found["messages"], named)
    if expected is None:
        assert in_place(program, pictures.RISING_FILE) == bundled(stage, pictures.RISING_FILE)
        assert found["inPlace"][0] == shown_bundled
    else:
        assert in_place(program, pictures.RISING_FILE) == OWN[expected]
        assert expected in found["inPlace"][0], found
    assert program.script(HELD_READS_SCRIPT) == []
    assert program.close_and_exit_code() == 0


def test_the_same_file_chosen_again_is_read_again(stage):
    program = stage.start()
    for data in (OWN[FIRST], OWN[SECOND]):  # the file as it was, then as it is after a change
        choose(program, 2, "leaf.bmp", data)
        found = settled(program)
        assert in_place(program, pictures.FALLING_FILE) == data
        assert "leaf.bmp" in found["inPlace"][1], found
        # The control is empty again: choosing the same file again is a change it reports.
        assert found["controls"] == ["", ""]
    assert program.close_and_exit_code() == 0


# Files the browser cannot read, on the falling leaf that holds one of the user's: how each comes
# (through the control, dropped on the leaf's box, dropped on the page under the leaf's name) and
# how its read fails (None: a real folder dropped, which the browser lists as a file).
UNREADABLE = [
    ("control", "NotReadableError"),  # gone, or changed on disk since it was chosen
    ("control", "RangeError"),  # too large for the browser's memory
    ("box", "NotFoundError"),
    ("page", "NotReadableError"),
    ("box", None),
]


@pytest.mark.parametrize("how, error", UNREADABLE)
def test_a_file_that_cannot_be_read_is_named_and_changes_nothing(stage, how, error):
    program = stage.start()
    choose(program, 2, "mine.bmp", OWN[SECOND])
    settled(program)
    name = pictures.FALLING_FILE if how == "page" else "unreadable.bmp"
    if error is not None:
        plan_reads(program, {name: error})
    if how == "control":
        choose(program, 2, name, OWN[FIRST])
    elif error is None:
        name = "a folder"
        os.makedirs(os.path.join(stage.aside(name), "inside"))
        program.drop_files("#drop-2", stage.aside(name))
    else:
        drop(stage, program, "#drop-2" if how == "box" else "#caption", {name: OWN[FIRST]})
    found = settled(program, 1)
    assert_names(found["messages"], [name])
    assert in_place(program, pictures.FALLING_FILE) == OWN[SECOND]
    assert "mine.bmp" in found["inPlace"][1], found
    assert program.close_and_exit_code() == 0  # no error left uncaught in the page's console


# Drops the page cannot take whole: where, the files in the drop, what each leaf holds after it
# (the leaf's number: the file's name; the others keep the bundled ones) and the files the page's
# messages name.
PARTLY_TAKEN = [
    ("#drop-1", [FIRST, SECOND], {1: FIRST}, [SECOND]),  # one file per leaf
    ("#caption", [pictures.FALLING_FILE, FIRST], {2: pictures.FALLING_FILE}, [FIRST]),
    ("#caption", [SECOND], {}, [SECOND]),  # named as neither picture, off the leaves' boxes
    ("#caption", [pictures.RISING_FILE, pictures.FALLING_FILE],
     {1: pictures.RISING_FILE, 2: pictures.FALLING_FILE}, []),
]


@pytest.mark.parametrize("target, names, taken, named", PARTLY_TAKEN)
def test_a_drop_shows_what_it_put_in_place_and_says_what_it_did_not_take(stage, target, names,
                                                                         taken, named):
    data = {name: OWN[FIRST if at == 0 else SECOND] for at, name in enumerate(names)}
    program = stage.start()
    shown_bundled = settled(program)["inPlace"]
    drop(stage, program, target, data)

    def placed():
        found = settled(program, len(named))
        return all(found["inPlace"][n - 1] != shown_bundled[n - 1] for n in taken) and found

    found = wait_for(placed, "the dropped files to be in place", SHORT_TIMEOUT,
                     lambda: str(program.script(SHOWN_SCRIPT)))
    assert_names(found["messages"], named)
    for number, name in enumerate(pictures.PICTURES, start=1):
        if number in taken:
            assert in_place(program, name) == data[taken[number]]
            assert taken[number] in found["inPlace"][number - 1], found
        else:
            assert in_place(program, name) == bundled(stage, name)
            assert found["inPlace"][number - 1] == shown_bundled[number - 1]
    assert program.close_and_exit_code() == 0


def test_a_picture_chosen_during_a_run_is_read_from_the_next_frame(stage):
    refused = REFUSED["not_a_bmp"]
    program = stage.start()
    _, message = stage.render(folder_with(stage, {pictures.RISING_FILE: refused}), program.size)
    program.script(MARK_WRITES_SCRIPT)
    program.click_button()
    program.wait_for_opens(web.MID_RUN_LOADS)  # well inside the rising leaf's frames
    choose(program, 1, "refused.bmp", refused)
    box = program.wait_for_box()
    assert box.text == message
    runs = program.open_runs()
    written = runs.index(("written /page/" + pictures.RISING_FILE, 1))
    # Each frame opens the picture again: the first after the write read the new one, and stopped.
    assert runs[written + 1:] == [(pictures.RISING_FILE, 1)], runs[written - 1:]
    assert "refused.bmp" in settled(program)["inPlace"][0]
    program.dismiss_box(box)
