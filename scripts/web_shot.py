"""Takes the README's picture of the page: the page in headless Chromium, served from a copy of
the web build's page folder on 127.0.0.1, after one whole run on its bundled pictures, cut to the page's
content (the window with its title bar, and the picture controls below it).

    web_shot.py WEB_SITE OUT.png

Debian's python3 with python3-selenium, Chromium and chromedriver; every wait is bounded and says
what it waited for.
"""

import base64
import os
import shutil
import sys
import tempfile

# The end-to-end harness's web driver: its server, browser and waits.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests",
                                "e2e"))
from quenla_e2e import web  # noqa: E402
from quenla_e2e.waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for  # noqa: E402

# The page's content: the window and the controls below it, with the page's margin around.
CONTENT_SCRIPT = """
const rects = ["#form", "#pictures"].map(s => document.querySelector(s).getBoundingClientRect());
const margin = 16;
return [Math.max(0, Math.min(...rects.map(r => r.left)) - margin),
        Math.max(0, Math.min(...rects.map(r => r.top)) - margin),
        Math.max(...rects.map(r => r.right)) + margin, Math.max(...rects.map(r => r.bottom)) + margin];
"""


def main(build, png):
    problem = web.missing_tools()
    if problem:
        sys.exit("web_shot: " + problem)
    folder = tempfile.mkdtemp(prefix="quenla-web-shot-")
    for name in os.listdir(build):
        if os.path.isfile(os.path.join(build, name)):
            shutil.copy(os.path.join(build, name), folder)
    server = web.FolderServer(folder)
    browser = web.open_browser()
    try:
        browser.get(server.url + web.PAGE)
        state = "return document.documentElement.dataset.state"
        wait_for(lambda: browser.execute_script(state) == "idle", "the page to be ready",
                 SHORT_TIMEOUT)
        left, top, right, bottom = browser.execute_script(web.RECT_SCRIPT, "#Button1")
        x, y = (left + right) / 2, (top + bottom) / 2
        for kind, buttons in (("mouseMoved", 0), ("mousePressed", 1), ("mouseReleased", 0)):
            browser.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "buttons": buttons,
                "clickCount": 1})
        wait_for(lambda: browser.execute_script(
            "const d = document.documentElement.dataset;"
            "return d.runs === '1' && d.state === 'idle'"), "the run to end", RUN_TIMEOUT)
        left, top, right, bottom = browser.execute_script(CONTENT_SCRIPT)
        shot = browser.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "clip": {"x": left, "y": top, "width": right - left,
                                      "height": bottom - top, "scale": 1}})
        with open(png, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
    finally:
        browser.quit()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("Screenshot of the page after one run: " + os.path.abspath(png))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
