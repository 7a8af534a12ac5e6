"""A whole run of the page in headless Chromium against a whole run of the Linux program on a
virtual X display, both on the bundled pictures, in turns in one sitting (the order swapped each
round); then the page's own figures: yields a second during the run and their share of it, its
ready time from 127.0.0.1, and the size of what a visitor downloads, gzipped; last, the tab's
memory for a picture file the user chooses (ChosenFileMemory says how it is measured).

A yield's time is all the time the run is away in it (lastRun.yieldMs: presenting, unwinding and
winding back the stack, the wait for the next refresh's callback, the browser's frame, the task
the run resumes in): the run is held for all of it, so the goal is on all of it. The part of it
spent waiting for the refresh's callback (lastRun.frameWaitMs) is shown beside, and what is left
without it: the yields' own work.

    web_bench.py WEB_BUILD NATIVE_BUILD [ROUNDS]

Each run is timed from outside alike: from the click sent to the program's going idle again.
The Linux program's is polled every millisecond from /proc (back in select(2)), which takes
nothing from it. The page's is one script waiting in the page for data-runs to count the run: a
poll would be a script run on the page's own thread, which it can only run while the run
yields, and so would be counted as the yields' time. The page's own measure of its run
(window.quenlaPage.lastRun.ms) is shown beside.
Every figure is the median of the rounds with their range. Prints whether each goal is met."""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
from quenla_e2e import designed, linux, pictures, web  # noqa: E402

ASSETS = os.path.join(HERE, os.pardir, "assets")
POLL = 0.001
RUN_BOUND = 120.0  # seconds: a run a hundred times its usual length is a failure, not a figure
# The goals.
RATIO_GOAL = 1.25
YIELDS_PER_SECOND_GOAL = 55
YIELD_SHARE_GOAL = 0.10
READY_GOAL_MS = 500
DOWNLOAD_GOAL_BYTES = 150 * 1024
DOWNLOADED = ("index.html", "quenla.js", "quenla.wasm")
MB = 1000 * 1000
CHOSEN_FILE_BYTES = 300 * MB
CHOSEN_FILE_SIDE = 60000  # pixels a side its header claims: more than the reader takes
# What the tab may hold beyond the file's one copy: the browser's own reading takes some 10 to
# 40 MB beside the bytes whatever the file's size (a bare page's Blob.arrayBuffer() of 1 MB to
# 600 MB in Chromium 156), and the run its stop box.
CHOSEN_FILE_ALLOWANCE = 64 * MB
# Returns once the page's first run is over, woken by its state's change, not polling.
RUN_OVER_SCRIPT = """
const done = arguments[arguments.length - 1];
const state = document.documentElement.dataset;
const over = () => state.runs === "1" && state.state === "idle";
if (over()) done(true);
else new MutationObserver((changes, observer) => {
  if (over()) { observer.disconnect(); done(true); }
}).observe(document.documentElement, {attributes: true});
"""


def until(condition, what, bound=RUN_BOUND):
    deadline = time.monotonic() + bound
    while not condition():
        if time.monotonic() > deadline:
            raise SystemExit("web-bench: timed out after %.0f s waiting for %s" % (bound, what))
        time.sleep(POLL)


def figure(values, unit="", scale=1.0, digits=1):
    values = [v * scale for v in values]
    return "%.*f%s (%.*f to %.*f)" % (digits, statistics.median(values), unit, digits,
                                      min(values), digits, max(values))


class NativeRun:
    """The Linux program in a folder of the bundled pictures, on a display of its own."""

    def __init__(self, build):
        os.environ["QUENLA_BIN"] = os.path.join(build, "quenla")
        os.environ["QUENLA_X11_PROBE"] = os.path.join(build, "tests", "e2e", "x11_probe")
        self.stage = linux.LinuxDriver().open_stage(pictures_present=False)
        for name in pictures.PICTURES:
            shutil.copy(os.path.join(ASSETS, name), self.stage.path(name))
        self.program = self.stage.start()
        self.runs = 0

    def idle(self):
        with open("/proc/%d/syscall" % self.program.pid) as f:
            return f.read().split(" ")[0] in linux.SELECT_CALLS

    def run(self):
        self.runs += 1
        loads = self.runs * pictures.RUN_LOADS
        started = time.perf_counter()
        self.program.click_button()
        until(lambda: self.program.opens.total() >= loads and self.idle(), "the native run")
        return time.perf_counter() - started

    def close(self):
        self.program.request_close()
        self.program.exit_code()
        self.stage.close()


class PageRun:
    """The page served from a copy of the web build on 127.0.0.1, in a browser of its own."""

    def __init__(self, build):
        self.folder = tempfile.mkdtemp(prefix="quenla-web-bench-")
        for name in os.listdir(build):
            if os.path.isfile(os.path.join(build, name)):
                shutil.copy(os.path.join(build, name), self.folder)
        self.server = web.FolderServer(self.folder)
        self.browser = web.open_browser()
        self.browser.set_script_timeout(RUN_BOUND)
        self.ready_ms = []

    def script(self, source):
        return self.browser.execute_script(source)

    def load(self):
        """Opens the page afresh; its ready time, from the navigation's start."""
        self.browser.get(self.server.url + web.PAGE)
        until(lambda: self.script("return document.documentElement.dataset.state") == "idle",
              "the page to be ready")
        self.ready_ms.append(self.script("return window.quenlaPage.readyMs"))
        left, top, right, bottom = self.script(
            "const r = document.getElementById('Button1').getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom]")
        self.button = ((left + right) / 2, (top + bottom) / 2)

    def run(self):
        self.load()
        x, y = self.button
        cdp = self.browser.execute_cdp_cmd
        cdp("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        started = time.perf_counter()
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                             "buttons": buttons, "clickCount": 1})
        from selenium.common.exceptions import TimeoutException
        try:
            self.browser.execute_async_script(RUN_OVER_SCRIPT)
        except TimeoutException:
            raise SystemExit("web-bench: timed out after %.0f s waiting for the page's run"
                             % RUN_BOUND)
        elapsed = time.perf_counter() - started
        return elapsed, self.script("return window.quenlaPage.lastRun")

    def close(self):
        self.browser.quit()
        self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class ChosenFileMemory:
    """What a chosen picture file costs the tab: a file of CHOSEN_FILE_BYTES whose header claims
    more pixels than the reader takes, chosen through the rising leaf's file control, in place in
    the page's file system, then a run whose first frame the reader refuses from the header. The
    figure is the peak resident memory of the browser's renderers over that, less what they held
    before: each renderer's peak is reset first (/proc/PID/clear_refs), so the copies a read
    makes on its way count even once they are collected. Every round is a browser of its own:
    in one that has held the file before, the memory its allocator kept would hide a copy."""

    def __init__(self, build):
        self.build = build
        self.folder = tempfile.mkdtemp(prefix="quenla-web-bench-chosen-")
        self.picture = os.path.join(self.folder, "chosen.bmp")
        with open(self.picture, "wb") as f:
            f.write(pictures.huge_header_bmp(CHOSEN_FILE_SIDE))
            f.truncate(CHOSEN_FILE_BYTES)  # the rest reads as zeros, without using the disk

    @staticmethod
    def descendants(root):
        """(pid, command line) of every process under `root`."""
        children = {}
        for name in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/stat" % name) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                with open("/proc/%s/cmdline" % name) as f:
                    line = f.read().replace("\0", " ")
            except (FileNotFoundError, ProcessLookupError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append((int(name), line))
        found, pending = [], [root]
        while pending:
            for child in children.get(pending.pop(), []):
                found.append(child)
                pending.append(child[0])
        return found

    @staticmethod
    def status_kib(pid, field):
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise SystemExit("web-bench: no %s in /proc/%d/status" % (field, pid))

    def round(self):
        """The renderers' peak over a chosen file and its refused run, beyond their resident
        memory before, and what the page's JavaScript heap keeps after a collection (its
        buffers' contents included), in bytes."""
        page = PageRun(self.build)
        try:
            return self.measure(page)
        finally:
            page.close()

    def measure(self, page):
        page.load()
        driver = page.browser.service.process.pid  # chromedriver, the browser's parent
        renderers = [pid for pid, line in self.descendants(driver) if "--type=renderer" in line]
        before = 0
        for pid in renderers:
            with open("/proc/%d/clear_refs" % pid, "w") as f:
                f.write("5")  # the peak resident size starts again from the resident size
            before += self.status_kib(pid, "VmRSS")
        page.browser.find_element("id", "picture-1").send_keys(self.picture)
        until(lambda: page.browser.execute_script(web.FILE_SIZE_SCRIPT, pictures.RISING_FILE)
              == CHOSEN_FILE_BYTES,
              "the chosen file to be in place")
        x, y = page.button
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            page.browser.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "buttons": buttons,
                "clickCount": 1})
        until(lambda: page.script("return document.documentElement.dataset.state") == "stopped",
              "the reader to refuse the chosen file")
        peak = sum(self.status_kib(pid, "VmHWM") for pid in renderers)
        page.browser.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        heap = page.browser.execute_cdp_cmd("Runtime.getHeapUsage", {})
        return (peak - before) * 1024, heap["usedSize"] + heap.get("backingStorageSize", 0)

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def chosen_file_memory(web_build, rounds):
    memory = ChosenFileMemory(web_build)
    grown, heaps = [], []
    try:
        for _ in range(rounds):
            tab, heap = memory.round()
            grown.append(tab)
            heaps.append(heap)
    finally:
        memory.close()
    bound = CHOSEN_FILE_BYTES + CHOSEN_FILE_ALLOWANCE
    print("a chosen file of %d MB, refused from its header: the tab's peak grows by %s "
          "(goal <= the file + %d MB: %s); the JavaScript heap keeps %s"
          % (CHOSEN_FILE_BYTES // MB, figure(grown, " MB", 1 / MB, 0),
             CHOSEN_FILE_ALLOWANCE // MB, goal(statistics.median(grown) <= bound),
             figure(heaps, " MB", 1 / MB, 0)))


def gzipped_size(build):
    sizes = {}
    for name in DOWNLOADED:
        with open(os.path.join(build, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 9))
    return sizes


def goal(met):
    return "met" if met else "NOT met"


def main(web_build, native_build, rounds=5):
    web_build, native_build, rounds = os.path.abspath(web_build), os.path.abspath(native_build), \
        int(rounds)
    for path in [os.path.join(web_build, n) for n in DOWNLOADED] + [
            os.path.join(native_build, "quenla")]:
        if not os.path.exists(path):
            raise SystemExit("web-bench: %s is missing (make web, make build)" % path)
    problem = web.missing_tools()
    if problem:
        raise SystemExit("web-bench: " + problem)
    native, page = NativeRun(native_build), PageRun(web_build)
    native_s, page_s, inside_ms, yields_per_s, yield_share = [], [], [], [], []
    frame_wait_share, work_share = [], []
    try:
        for round_number in range(rounds):
            order = (native, page) if round_number % 2 == 0 else (page, native)
            for player in order:
                if player is native:
                    native_s.append(native.run())
                else:
                    elapsed, last = page.run()
                    page_s.append(elapsed)
                    inside_ms.append(last["ms"])
                    yields_per_s.append(last["yields"] / (last["ms"] / 1000))
                    yield_share.append(last["yieldMs"] / last["ms"])
                    frame_wait_share.append(last["frameWaitMs"] / last["ms"])
                    work_share.append((last["yieldMs"] - last["frameWaitMs"]) / last["ms"])
            print("round %d: native %.3f s, page %.3f s (its own %.0f ms, %d yields)"
                  % (round_number + 1, native_s[-1], page_s[-1], inside_ms[-1], last["yields"]),
                  flush=True)
    finally:
        native.close()
        page.close()
    ratios = [p / n for p, n in zip(page_s, native_s)]
    sizes = gzipped_size(web_build)
    total = sum(sizes.values())
    print("%d rounds, client %dx%d, the bundled pictures" % ((rounds,) + designed.CLIENT_SIZE))
    print("whole run, native Linux program (Xvfb): %s" % figure(native_s, " s", digits=3))
    print("whole run, page in headless Chromium:   %s; its own timing %s"
          % (figure(page_s, " s", digits=3), figure(inside_ms, " ms", digits=0)))
    print("page / native: %s (goal <= %.2f: %s)"
          % (figure(ratios, digits=3), RATIO_GOAL, goal(statistics.median(ratios) <= RATIO_GOAL)))
    print("yields a second during the run: %s (goal >= %d: %s)"
          % (figure(yields_per_s), YIELDS_PER_SECOND_GOAL,
             goal(statistics.median(yields_per_s) >= YIELDS_PER_SECOND_GOAL)))
    print("share of the run spent in yields: %s (goal <= %.0f %%: %s)"
          % (figure(yield_share, " %", 100), YIELD_SHARE_GOAL * 100,
             goal(statistics.median(yield_share) <= YIELD_SHARE_GOAL)))
    print("  of it waiting for the refresh's callback: %s; the yields' work without it: %s"
          % (figure(frame_wait_share, " %", 100), figure(work_share, " %", 100)))
    print("page ready from 127.0.0.1 (wasm compiled, pictures fetched): %s (goal <= %d ms: %s)"
          % (figure(page.ready_ms, " ms", digits=0), READY_GOAL_MS,
             goal(statistics.median(page.ready_ms) <= READY_GOAL_MS)))
    print("gzipped: %s; together %.1f KB (goal <= %d KB: %s)"
          % (", ".join("%s %.1f KB" % (n, s / 1024) for n, s in sizes.items()), total / 1024,
             DOWNLOAD_GOAL_BYTES // 1024, goal(total <= DOWNLOAD_GOAL_BYTES)))
    chosen_file_memory(web_build, rounds)
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
