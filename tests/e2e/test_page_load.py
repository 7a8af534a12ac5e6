"""The page as it loads and as it is laid out: the window at its designed place before the
program runs, input made meanwhile played once it does, every failure to load said in the page,
the window fitted to the viewport and opened at the top, the focus drawn inside the button, and
the page's texts in the reader's language."""

import os
import pathlib

import pytest

from quenla_e2e import designed, pictures, web
from quenla_e2e.waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.web_only("the page's loading, layout and texts")

BUTTON_ID = "Button1"
# What a page that cannot run tells its reader to do: serve its folder.
SERVE_ADVICE = "make serve"

PAGE_FACTS = """
const form = document.getElementById("form");
const problem = document.getElementById("page-problem");
return {caption: document.getElementById("caption").textContent,
        title: document.title,
        focus: document.activeElement ? document.activeElement.id : "",
        scroll: [window.scrollX, window.scrollY],
        problem: problem.hidden ? "" : problem.textContent,
        state: document.documentElement.dataset.state};
"""


def page_facts(program):
    return program.script(PAGE_FACTS)


def page_runs_of(count):
    """The page's own count of opens after `count` whole runs."""
    return {name: loads * count for name, loads in pictures.RUN}


@pytest.mark.parametrize("held, inputs", [
    # The program's script ran, its module not yet compiled: the window queues its input, as
    # during a run; Enter with Shift clicks nothing there.
    ("quenla.wasm", ["click", "shift+Return", "Return", "space", "click"]),
    # The module compiled, its pictures not yet fetched.
    (pictures.RISING_FILE, ["space", "click"]),
])
def test_before_the_program_runs_the_window_stands_designed_and_keeps_its_input(stage, held,
                                                                                inputs):
    with stage.server.holding(held):
        program = web.LoadingProgram(stage)
        program.refresh()
        facts = page_facts(program)
        assert facts["state"] == "loading", facts
        assert (facts["caption"], facts["title"]) == (designed.CAPTION, designed.CAPTION)
        assert program.size == designed.CLIENT_SIZE and program.shown_size == designed.CLIENT_SIZE
        assert program.button == designed.BUTTON
        assert program.script("return document.getElementById(arguments[0]).textContent",
                              BUTTON_ID) == "Start with Ti"
        assert facts["focus"] == BUTTON_ID and facts["scroll"] == [0, 0], facts
        for action in inputs:
            if action == "click":
                program.click_button()
            else:
                program.keys(action)
        assert program.state()["state"] == "loading" and program.state()["runs"] == 0
        expected_runs = sum(action in ("click", "Return", "space") for action in inputs)
        assert program.state()["queued"] == expected_runs
    program.wait_ready()
    program.wait_for_page_runs(expected_runs)
    program.wait_for_picture(stage.expected_after_run(program.size))
    assert program.close_and_exit_code() == 0
    assert program.state()["runs"] == expected_runs
    assert program.state()["opens"] == page_runs_of(expected_runs)


# The page in a frame of another page of its folder: the driver waits for the outer page's load
# alone, so the frame's may be held back (its program's script held) while the test plays input
# and reads the frame's state.
FRAME_HOST = "frame.html"
FRAME_SCRIPT = """
const frame = document.createElement("iframe");
frame.style = "border: 0; width: 1000px; height: 800px";
frame.src = arguments[0];
document.body.appendChild(frame);
"""
FRAME_STATE = """
const page = document.querySelector("iframe").contentWindow;
const button = page.document.getElementById(arguments[0]);
if (!page.quenlaPage || !button || page.document.readyState === "loading") return null;
const r = button.getBoundingClientRect();
return {state: page.quenlaPage.state, runs: page.quenlaPage.runs, queued: page.quenlaPage.queued,
        opens: page.quenlaPage.opens, focus: page.document.activeElement.id,
        button: [(r.left + r.right) / 2, (r.top + r.bottom) / 2]};
"""


@pytest.mark.parametrize("inputs, runs", [
    (["click", "Return", "space"], 3),
    (["click", "shift+Return", "ctrl+Return", "alt+space", "Return"], 2),
])
def test_input_before_the_program_s_script_runs_is_kept_for_it(stage, inputs, runs):
    with open(stage.path(FRAME_HOST), "w", encoding="utf-8") as f:
        f.write("<!doctype html><title>frame</title><body style='margin: 0'></body>")
    host = web.LoadingProgram(stage, url=stage.server.url + FRAME_HOST)
    with stage.server.holding("quenla.js"):
        host.script(FRAME_SCRIPT, stage.server.url + web.PAGE)
        found = wait_for(lambda: host.script(FRAME_STATE, BUTTON_ID), "the framed page parsed",
                         SHORT_TIMEOUT)
        assert found["state"] == "loading" and found["focus"] == BUTTON_ID, found
        for action in inputs:
            if action == "click":
                host.click_at(*found["button"])
            else:
                host.keys(action)
        found = host.script(FRAME_STATE, BUTTON_ID)
        assert (found["state"], found["runs"]) == ("loading", 0), found

    def played():
        now = host.script(FRAME_STATE, BUTTON_ID)
        return now if now["state"] == "idle" and now["runs"] >= runs else None

    found = wait_for(played, "%d runs in the framed page" % runs, RUN_TIMEOUT,
                     lambda: "%s" % host.script(FRAME_STATE, BUTTON_ID))
    assert found["runs"] == runs and found["queued"] == 0, found
    assert found["opens"] == page_runs_of(runs), found


WINDOW_MARKUP_START = '<div id="form"'
WINDOW_MARKUP_END = '<p id="run-status"'
BUILT_WINDOW = """
const area = document.querySelector("#window-place > #form > .client-area");
const buttons = area ? area.querySelectorAll(":scope > button") : [];
const canvas = document.getElementById("client");
const r = buttons.length ? buttons[0].getBoundingClientRect() : null;
const c = canvas.getBoundingClientRect();
return {caption: (document.querySelector("#form > .title-bar > #caption") || {}).textContent,
        size: [canvas.width, canvas.height], buttons: buttons.length,
        button: r && [r.left - c.left, r.top - c.top, r.right - c.left, r.bottom - c.top],
        text: buttons.length ? buttons[0].textContent : "",
        focused: buttons.length > 0 && document.activeElement === buttons[0],
        region: document.getElementById("form").getAttribute("role")};
"""


def test_in_a_host_the_page_left_empty_the_program_builds_its_window(stage):
    with open(stage.path(web.PAGE), encoding="utf-8") as f:
        page = f.read()
    start, end = page.index(WINDOW_MARKUP_START), page.index(WINDOW_MARKUP_END)
    with open(stage.path(web.PAGE), "w", encoding="utf-8") as f:
        f.write(page[:start] + "</div>\n  " + page[end:])
    program = web.LoadingProgram(stage)
    wait_for(lambda: program.state()["state"] == "idle", "the program to be ready",
             SHORT_TIMEOUT, lambda: "%s" % program.state())
    built = program.script(BUILT_WINDOW)
    assert built == {"caption": designed.CAPTION, "size": list(designed.CLIENT_SIZE),
                     "buttons": 1, "button": list(designed.BUTTON), "text": "Start with Ti",
                     "focused": True, "region": "region"}, built
    program.keys("Return")
    program.wait_for_page_runs(1)
    program.wait_for_picture(stage.expected_after_run(designed.CLIENT_SIZE), [designed.BUTTON])
    assert program.state()["runs"] == 1 and program.state()["opens"] == page_runs_of(1)
    assert program.console_errors() == []


def corrupt_module(stage):
    with open(stage.path("quenla.wasm"), "wb") as f:
        f.write(b"\0asm not a module")


@pytest.mark.parametrize("fault, named", [
    ("script_missing", "quenla.js"),
    ("module_missing", "quenla.js"),  # the program's script aborts
    ("module_corrupt", "quenla.js"),
])
def test_a_program_that_fails_to_load_is_said_in_the_page(stage, fault, named):
    if fault == "script_missing":
        os.remove(stage.path("quenla.js"))
    elif fault == "module_missing":
        os.remove(stage.path("quenla.wasm"))
    else:
        corrupt_module(stage)
    program = web.LoadingProgram(stage)
    program.refresh()
    wait_for(lambda: page_facts(program)["state"] == "failed", "the page to say it failed",
             SHORT_TIMEOUT, lambda: "%s" % page_facts(program))
    facts = page_facts(program)
    assert named in facts["problem"] and SERVE_ADVICE in facts["problem"], facts
    # The window still stands where the program would have it.
    assert program.button == designed.BUTTON
    assert program.script("return document.getElementById('page-problem').getAttribute('role')") \
        == "alert"


# Loads the browser itself refuses, set up through Chromium's DevTools protocol before the page
# opens: what the page then says, and the state it is left in (a picture refused leaves the
# program running without it, as a missing one does).
REFUSED_LOADS = {
    "no_webassembly": ("Page.addScriptToEvaluateOnNewDocument",
                       {"source": "delete window.WebAssembly;"}, "WebAssembly", "failed"),
    "picture_refused": ("Network.setBlockedURLs", {"urls": ["*/" + pictures.RISING_FILE]},
                        pictures.RISING_FILE, "idle"),
}


@pytest.mark.parametrize("case", sorted(REFUSED_LOADS))
def test_a_load_the_browser_refuses_is_said_in_the_page(stage, case):
    command, parameters, named, state = REFUSED_LOADS[case]
    stage.cdp("Network.enable")
    stage.cdp(command, **parameters)
    program = web.LoadingProgram(stage)
    program.refresh()
    wait_for(lambda: page_facts(program)["problem"] and page_facts(program)["state"] == state,
             "the page to say what failed", SHORT_TIMEOUT, lambda: "%s" % page_facts(program))
    assert named in page_facts(program)["problem"], page_facts(program)
    assert program.button == designed.BUTTON


def test_opened_from_the_file_system_the_page_says_to_serve_its_folder(stage):
    program = web.LoadingProgram(stage, url=pathlib.Path(stage.path(web.PAGE)).as_uri())
    program.refresh()
    facts = page_facts(program)
    assert facts["state"] == "failed" and SERVE_ADVICE in facts["problem"], facts
    assert program.button == designed.BUTTON


def test_without_javascript_the_page_says_what_it_needs(stage):
    """The <noscript> note, read from the page as served: it names what is missing."""
    with open(stage.path(web.PAGE), encoding="utf-8") as f:
        page = f.read()
    note = page[page.index("<noscript>"):page.index("</noscript>")]
    assert "JavaScript" in note and "WebAssembly" in note


# Viewports, in CSS pixels: a phone upright and in landscape, a short laptop window, a roomy one.
VIEWPORTS = [(460, 800), (844, 390), (1280, 457), (1280, 900)]

FIT_FACTS = """
const rect = document.getElementById("form").getBoundingClientRect();
const root = document.documentElement;
window.scrollTo(10000, window.scrollY);
const sideways = window.scrollX;
window.scrollTo(0, 0);
return {rect: [rect.left, rect.top, rect.right, rect.bottom],
        form: [document.getElementById("form").offsetWidth,
               document.getElementById("form").offsetHeight],
        viewport: [root.clientWidth, window.innerHeight],
        overflow: root.scrollWidth - root.clientWidth, sideways: sideways};
"""


# A reload keeps a mark set on the page before it only if it did not reload.
RELOADED_SCRIPT = "return window.quenlaTestMark === undefined && " \
    "document.documentElement.dataset.state === 'idle'"


@pytest.mark.parametrize("width, height", VIEWPORTS)
def test_the_window_fits_the_viewport_scaled_down_only_opened_at_the_top(stage, width, height):
    stage.set_viewport(width, height)
    program = stage.start()
    for load in ("first", "reloaded scrolled down"):
        facts = page_facts(program)
        assert facts["scroll"] == [0, 0] and facts["focus"] == BUTTON_ID, (load, facts)
        fit = program.script(FIT_FACTS)
        left, top, right, bottom = fit["rect"]
        view_width, view_height = fit["viewport"]
        assert fit["overflow"] <= 0 and fit["sideways"] == 0, (load, fit)
        assert left >= 0 and right <= view_width and top >= 0 and bottom <= view_height, fit
        form_width, form_height = fit["form"]
        scale = (right - left) / form_width
        assert scale <= 1 and abs((bottom - top) / form_height - scale) < 0.01, fit
        if scale < 1:  # as large as the viewport allows: one of its sides is filled
            assert view_width - right <= left + 1 or view_height - bottom <= top + 1, fit
        program.script("window.quenlaTestMark = true; window.scrollTo(0, 10000); "
                       "location.reload()")
        wait_for(lambda: program.script(RELOADED_SCRIPT), "the page reloaded and idle")


FOCUS_SHOT_MARGIN = 3  # pixels around the button looked at


def test_the_focus_is_drawn_inside_the_button(stage):
    program = stage.start()
    assert page_facts(program)["focus"] == BUTTON_ID
    left, top, right, bottom = program.rect("#" + BUTTON_ID)
    m = FOCUS_SHOT_MARGIN
    shot = program.screen_shot((left - m, top - m, right + m, bottom + m))
    height, width = shot.shape[:2]
    inside = (m, m, width - m, height - m)
    assert pictures.differences(shot, pictures.filled((width, height), pictures.FORM_COLOUR),
                                [inside]) == 0, "the focus shows outside the button"


LANGUAGE_SCRIPT = "return pickLanguage(arguments[0])"


@pytest.mark.chromium_only("the page's own choice among the languages given to its script, the "
                            "same in every engine; the browser's languages play in all")
@pytest.mark.parametrize("listed, chosen", [
    (["fr-FR"], "fr"),
    (["en-US", "fr"], "en"),
    (["fr-CA", "en"], "fr"),
    (["de-DE"], "fr"),  # neither: the program's language
    (["de-DE", "en-GB", "fr"], "en"),
    ([], "fr"),
])
def test_the_page_s_language_is_the_first_of_its_own_the_browser_lists(stage, listed, chosen):
    program = stage.start()
    assert program.script(LANGUAGE_SCRIPT, listed) == chosen


TEXTS_SCRIPT = """
const texts = [];
document.querySelectorAll("[data-text], [data-text-label]").forEach(element => {
  texts.push([element.dataset.text ? element.textContent : element.getAttribute("aria-label"),
              element.lang]);
});
const button = document.getElementById(arguments[0]);
return {texts: texts, page: document.documentElement.lang,
        button: [button.textContent, button.lang],
        missing: Object.keys(kPageTexts.fr).filter(key => !(key in kPageTexts.en))
            .concat(Object.keys(kPageTexts.en).filter(key => !(key in kPageTexts.fr)))};
"""


@pytest.mark.parametrize("accept, chosen", [("de-DE,de", "fr"), ("en-US,en,fr", "en")])
def test_the_page_s_texts_are_in_its_language_the_button_in_english(stage, accept, chosen):
    stage.set_languages(accept)
    program = stage.start()
    found = program.script(TEXTS_SCRIPT, BUTTON_ID)
    assert found["page"] == "fr" and found["button"] == ["Start with Ti", "en"], found
    assert found["missing"] == [], "texts in one language only: %s" % found["missing"]
    assert found["texts"] and all(text and lang == chosen for text, lang in found["texts"]), found
    french = program.script("return kPageTexts.fr.bundledPictures")
    shown = program.script("return document.getElementById('bundled-pictures').textContent")
    assert (shown == french) == (chosen == "fr"), shown
