"""The page to assistive technologies: the window a region named by its caption, the canvas an
image named for what it shows, a polite status saying when a run starts and ends, the hint tied
to the picture controls, and no serious or critical finding of axe-core while the page is idle,
while a run plays and with the stop box up.

axe-core comes from npm, at the version tests/e2e/web/package-lock.json pins, installed once into
the build tree with `npm ci`; without npm, or offline with nothing installed yet, the tests that
need it are skipped, saying why."""

import fcntl
import filecmp
import os
import shutil
import subprocess

import pytest

from quenla_e2e import pictures, web
from quenla_e2e.waits import SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.web_only("the page's accessibility")

PACKAGE_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web")
PACKAGE_FILES = ("package.json", "package-lock.json")
AXE_SCRIPT = os.path.join("node_modules", "axe-core", "axe.min.js")
NPM_TIMEOUT = 300  # seconds for npm ci, offline or not
BAD_IMPACTS = ("serious", "critical")


def npm_folder():
    """Where axe-core is installed: beside the references' cache, in the build tree."""
    cache = os.environ.get("QUENLA_REFERENCE_CACHE", "")
    if not cache:
        pytest.skip("QUENLA_REFERENCE_CACHE unset: no build tree to install axe-core into")
    return os.path.join(os.path.dirname(os.path.abspath(cache)), "npm")


def installed(folder):
    return os.path.exists(os.path.join(folder, AXE_SCRIPT)) and all(
        os.path.exists(os.path.join(folder, name)) and
        filecmp.cmp(os.path.join(folder, name), os.path.join(PACKAGE_FOLDER, name), shallow=False)
        for name in PACKAGE_FILES)


@pytest.fixture(scope="module")
def axe_source():
    """axe-core's script, installed by `npm ci` when the lockfile's version is not there yet (one
    installer at a time: the engines' tests may start together)."""
    folder = npm_folder()
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not installed(folder):
            npm = shutil.which("npm")
            if npm is None:
                pytest.skip("npm is not installed: axe-core cannot be installed")
            for name in PACKAGE_FILES:
                shutil.copy(os.path.join(PACKAGE_FOLDER, name), os.path.join(folder, name))
            try:
                done = subprocess.run([npm, "ci", "--no-audit", "--no-fund", "--ignore-scripts",
                                       "--prefer-offline"], cwd=folder, capture_output=True,
                                      text=True, timeout=NPM_TIMEOUT)
            except subprocess.TimeoutExpired:
                pytest.skip("npm ci of axe-core took over %d s (offline?)" % NPM_TIMEOUT)
            if done.returncode != 0 or not os.path.exists(os.path.join(folder, AXE_SCRIPT)):
                tail = (done.stderr or done.stdout).strip().splitlines()[-3:]
                pytest.skip("npm ci of axe-core failed (offline?): %s" % " / ".join(tail))
    with open(os.path.join(folder, AXE_SCRIPT), encoding="utf-8") as f:
        return f.read()


# axe-core's run, started in the page and read back when done: a script the driver waits on,
# whatever the engine does with a script's promise.
AXE_START = """
window.quenlaAxe = null;
axe.run(document, {resultTypes: ["violations"]}).then(
    found => { window.quenlaAxe = {violations: found.violations.map(v => ({
        id: v.id, impact: v.impact, help: v.help,
        nodes: v.nodes.map(n => n.target.join(" "))}))}; },
    error => { window.quenlaAxe = {error: String(error)}; });
return document.documentElement.dataset.state;
"""
AXE_RESULT = "return window.quenlaAxe"


def bad_findings(program, axe):
    """The serious and critical findings of axe-core on the page as it stands, and the page's
    state when it started looking."""
    if not program.script("return typeof window.axe === 'object'"):
        program.script(axe)
    state = program.script(AXE_START)
    found = wait_for(lambda: program.script(AXE_RESULT), "axe-core's findings", SHORT_TIMEOUT)
    assert "error" not in found, found
    return [v for v in found["violations"] if v["impact"] in BAD_IMPACTS], state


NAMES_SCRIPT = """
const form = document.getElementById("form");
const label = document.getElementById(form.getAttribute("aria-labelledby") || "");
const canvas = document.getElementById("client");
const hint = document.querySelector("#pictures .hint");
const described = Array.from(document.querySelectorAll("#pictures input, #pictures button"))
    .map(control => control.getAttribute("aria-describedby"));
const status = document.getElementById("run-status");
return {region: form.getAttribute("role"), regionName: label ? label.textContent : "",
        canvas: [canvas.getAttribute("role"), canvas.getAttribute("aria-label") || ""],
        hint: hint.id, described: described,
        status: [status.getAttribute("role"), status.getAttribute("aria-live")]};
"""
STATUS_SCRIPT = "return document.getElementById('run-status').textContent"


def test_the_window_canvas_status_and_hint_are_named_and_tied(stage):
    program = stage.start()
    found = program.script(NAMES_SCRIPT)
    assert found["region"] == "region" and found["regionName"] == program.script(
        "return document.getElementById('caption').textContent"), found
    role, name = found["canvas"]
    assert role == "img" and name == program.script("return pageText('canvas')"), found
    assert found["described"] and all(d == found["hint"] for d in found["described"]), found
    assert found["status"] == ["status", "polite"], found
    assert program.script(STATUS_SCRIPT) == ""
    program.click_button()
    program.wait_for_opens(web.MID_RUN_LOADS)
    assert program.script(STATUS_SCRIPT) == program.script("return pageText('runStarted')")
    program.wait_for_page_runs(1)
    assert program.script(STATUS_SCRIPT) == program.script("return pageText('runEnded')")
    assert program.close_and_exit_code() == 0


@pytest.mark.parametrize("moment", ["idle", "running", "stop_box"])
def test_axe_finds_nothing_serious(stage, axe_source, moment):
    if moment == "stop_box":
        os.remove(stage.path(pictures.RISING_FILE))
    program = stage.start()
    if moment == "running":
        program.click_button()
        program.wait_for_opens(web.MID_RUN_LOADS)
    elif moment == "stop_box":
        program.click_button()
        box = program.wait_for_box()
        assert program.script("return document.getElementById('stop-box').lang") == "fr"
    findings, state = bad_findings(program, axe_source)
    assert state == {"idle": "idle", "running": "running", "stop_box": "stopped"}[moment]
    assert findings == [], findings
    if moment == "stop_box":
        program.dismiss_box(box)
    assert program.close_and_exit_code() == 0
