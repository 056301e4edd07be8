#!/usr/bin/python3
"""Drives the web page in a headless browser, for one case of CASES.

usage: page_cases.py BROWSER CASE SITE   (BROWSER: chromium or firefox;
                                          SITE: the folder web/build.sh laid out)
       page_cases.py --list

Each case serves a copy of SITE (changed for the case) from a local server
of its own, and reads the browser's network log to see where the page's
requests went. Debian's python3, for python3-selenium, python3-websocket and
python3-pil.
"""
import base64
import io
import json
import math
import shutil
import sys
import tempfile
import threading
import time
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from PIL import Image

import browsers
from browsers import CONTROL, F10, F11, F12, PAUSE, RETURN, TAB

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tests"))
import transcript  # noqa: E402  (shared by every PC's tests)

RUN_TIMEOUT = 150  # seconds: eight of emulated time, on a loaded machine
ANSWER_WAIT = 20  # seconds: longer than the page waits for the emulator to answer
CELL_WIDTH, CELL_HEIGHT, COLUMNS, ROWS = 8, 16, 80, 25
SAMPLES = 4
PAGE_FILES = {"/", "/style.css", "/page.js", "/dos-run.js", "/keys.js", "/chart.js",
              "/screen-rows.js", "/screen-text.js", "/speeds.json", "/calibration.json", "/SPEEDTST.COM",
              "/SCRNTEXT.COM", "/emulators/emulators.js", "/emulators/wdosbox.js", "/emulators/wdosbox.wasm"}
EMULATOR_FILES = {"/emulators/emulators.js", "/emulators/wdosbox.js", "/emulators/wdosbox.wasm"}


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout} s for {what}")
        time.sleep(0.1)


# --- The local server ---------------------------------------------------------------


class Site:
    """Serves a folder on 127.0.0.1 and notes every request it answers."""

    def __init__(self, folder):
        self.requests = []  # (method, path, status)
        site = self

        class Handler(SimpleHTTPRequestHandler):
            def log_request(self, code="-", size="-"):
                site.requests.append((self.command, self.path.split("?")[0], int(code)))

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=folder))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_port}/"

    def paths(self, method="GET"):
        return [path for verb, path, _ in self.requests if verb == method]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Page:
    def __init__(self, browser, site):
        self.browser = browser
        self.site = site

    def open(self):
        self.browser.open(self.site.url)

    def js(self, expression):
        return self.browser.js(expression)

    def status(self):
        return self.js("[document.getElementById('status').textContent, document.getElementById('status').className]")

    def shown(self, name):
        return self.js(f"document.getElementById('{name}').checkVisibility()")

    def run_offered(self):
        return self.js("!document.getElementById('run').disabled")

    def wait_until_ready(self):
        wait_for(lambda: self.status()[0] not in ("", "Loading\u2026"), 30, "the page to load")

    def choose(self, cycles):
        self.js(f"(() => {{ const choice = document.getElementById('speed'); choice.value = '{cycles}';"
                " choice.dispatchEvent(new Event('change')); })()")

    def start_run(self, cycles):
        self.choose(cycles)
        self.browser.click("run")
        wait_for(lambda: "SPEEDTST.COM at" in self.status()[0], 60, "the run to start")

    def wait_for_end(self):
        wait_for(self.run_offered, RUN_TIMEOUT, "the run to end")
        text, kind = self.status()
        expect(kind == "done", f"the run did not end well: {text!r}")

    def transcript(self):
        return self.js("document.getElementById('transcript').textContent").encode("latin-1")

    def screen_cells(self):
        """What the emulated screen's canvas holds, as the set of lit pixels of each cell."""
        url = self.js("document.getElementById('screen').toDataURL('image/png')")
        shot = Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("L")
        expect(shot.size == (CELL_WIDTH * COLUMNS, CELL_HEIGHT * ROWS),
               f"the screen is drawn at {shot.size}, not 640x400")
        pixels = shot.load()
        return [[frozenset((x, y) for y in range(CELL_HEIGHT) for x in range(CELL_WIDTH)
                           if pixels[column * CELL_WIDTH + x, row * CELL_HEIGHT + y] > 96)
                 for column in range(COLUMNS)] for row in range(ROWS)]


def run_case(browser_name, case, folder):
    site = Site(folder)
    profile = tempfile.mkdtemp(prefix="page-profile-")
    browser = browsers.BROWSERS[browser_name](profile, javascript=getattr(case, "javascript", True))
    try:
        page = Page(browser, site)
        case(page)
        check_requests_stay_local(page)
    finally:
        browser.quit()
        site.close()
        shutil.rmtree(profile, ignore_errors=True)


# --- Checks ------------------------------------------------------------------------


def check_screen_shows(cells, lines, cursor_rows=(0,)):
    """Each cell of the screen shows the character the transcript puts there:
    blank cells dark, cells of one character alike, cells of different
    characters different. The cursor's cell, below the last line, is left
    out (and, while the program writes a count, at the start of its line:
    cursor_rows (-1, 0))."""
    expected = [line.ljust(COLUMNS) for line in lines] + [" " * COLUMNS] * (ROWS - len(lines))
    cursor = {(len(lines) + offset, 0) for offset in cursor_rows}
    glyphs = {}
    for row in range(ROWS):
        for column in range(COLUMNS):
            if (row, column) in cursor:
                continue
            character, cell = expected[row][column], cells[row][column]
            if character == " ":
                expect(not cell, f"row {row + 1} column {column + 1} should be blank")
                continue
            expect(cell, f"row {row + 1} column {column + 1} should show {character!r}")
            glyphs.setdefault(character, cell)
            expect(glyphs[character] == cell,
                   f"row {row + 1} column {column + 1} does not show {character!r}")
    shown = list(glyphs.values())
    expect(len(set(shown)) == len(shown), f"two characters drawn alike among {sorted(glyphs)}")


def rows_written(cells):
    """The rows down to the last one with something after its first column
    (where the cursor waits)."""
    used = [row for row in range(ROWS) if any(cells[row][1:])]
    return used[-1] + 1 if used else 0


def check_transcript(page):
    """The transcript exact to the byte, its rating the one the page shows."""
    data = page.transcript()
    problems = transcript.check(data)
    expect(problems == [], f"the transcript {data!r}: {problems}")
    lines = transcript.transcript_lines(data)
    rating = lines[-1].removeprefix("The Speed is About").strip()
    shown = page.js("document.getElementById('rating').textContent")
    expect(shown == rating, f"the page shows the rating {shown!r}, the transcript {rating!r}")
    return lines, int(rating)


def check_requests_stay_local(page):
    """Every request the page and its workers made, as the browser's network
    log has them, went to the local server (a blob: URL is the worker's own)."""
    urls = [url for url in page.browser.requested_urls() if not url.startswith(("data:", "about:"))]
    expect(urls, "the network log holds none of the page's requests")
    elsewhere = [url for url in urls if not url.startswith((page.site.url, "blob:" + page.site.url))]
    expect(elsewhere == [], f"requests that left the local server: {elsewhere}")


def check_loaded_from_site(page, also=frozenset()):
    paths = set(page.site.paths("GET")) | set(page.site.paths("HEAD"))
    expect(paths <= PAGE_FILES | also, f"requests for {sorted(paths - PAGE_FILES - also)}")
    failed = [request for request in page.site.requests if request[2] >= 400 and request[1] not in also]
    expect(failed == [], f"requests that failed: {failed}")


def check_no_console_errors(page):
    errors = page.browser.console_errors()
    expect(errors == [], f"errors in the console: {errors}")


def check_screen_blank(page):
    expect(all(not cell for row in page.screen_cells() for cell in row), "the screen is not blank")


def calibration():
    return json.loads((ROOT / "web" / "calibration.json").read_text())


def page_speeds():
    return json.loads((ROOT / "web" / "speeds.json").read_text())["speeds"]


def check_speeds(page):
    """Each speed is offered by its short label; beside the choice, the PC it
    stands for, its cycles and the calibration's figures."""
    measured = {run["cycles"]: run for run in calibration()["runs"]}
    labels = page.js("[...document.getElementById('speed').options].map((option) => option.text)")
    expect(labels == [speed["label"] for speed in page_speeds()], f"the speeds offered: {labels}")
    for speed in page_speeds():
        page.choose(speed["cycles"])
        facts = page.js("document.getElementById('speed-facts').textContent")
        run = measured[speed["cycles"]]
        for part in (speed["pc"], f"{speed['cycles']} cycles",
                     f"about {math.floor(run['average'] + 0.5)} a second", f"rated {run['rating']}"):
            expect(part in facts, f"beside {speed['label']!r}: {facts!r}, without {part!r}")


def slow_setting():
    """Of the page's speeds that rate below 100, the one whose calibrated
    average lies farthest inside its band, so that a count a little off in
    another DOSBox still rates the same."""
    speeds = {speed["cycles"] for speed in page_speeds()}
    runs = [run for run in calibration()["runs"] if run["cycles"] in speeds and 0 < run["rating"] < 100]
    expect(runs, "no speed of the page rates between 1 and 32")
    margin = lambda run: min(abs(run["average"] - limit) / run["average"] for limit in transcript.band_limits())  # noqa: E731
    return max(runs, key=margin)


def check_chart(page, cycles, average):
    """The chart has a point for each setting of the calibration, in the
    order of its cycles and averages, and this run's mark: at the point of
    its own setting, above each band limit that its average passes and below
    the others."""
    points = page.js("[...document.querySelectorAll('#chart .calibration-point')].map((point) => "
                     "[Number(point.dataset.cycles), Number(point.getAttribute('cx')), "
                     "Number(point.getAttribute('cy'))])")
    runs = calibration()["runs"]
    expect([cycles for cycles, _, _ in points] == [run["cycles"] for run in runs],
           f"the chart's points: {points}")
    for (_, x0, y0), (_, x1, y1), run0, run1 in zip(points, points[1:], runs, runs[1:]):
        expect(x0 < x1 and (y0 > y1) == (run0["average"] < run1["average"]), f"the chart's points: {points}")
    limits = page.js("[...document.querySelectorAll('#chart .band-limit')].map((line) => "
                     "[Number(line.dataset.limit), Number(line.getAttribute('y1'))])")
    within = [limit for limit in transcript.band_limits() if min(run["average"] for run in runs) <= limit
              <= max(run["average"] for run in runs)]
    expect(set(within) <= {limit for limit, _ in limits} <= set(transcript.band_limits()), f"the chart's band limits: {limits}")
    mark = page.js("(() => { const mark = document.querySelector('#chart .this-run');"
                   " return [Number(mark.getAttribute('cx')), Number(mark.getAttribute('cy'))]; })()")
    expect(mark[0] == next(x for c, x, _ in points if c == cycles), f"this run is marked at {mark}")
    for limit, y in limits:
        expect((mark[1] < y) == (average > limit), f"this run ({average}) is marked at {mark}, band limit {limit} at {y}")


# --- Recorders, set up before the page's own scripts --------------------------------

# The key messages the page sends to the emulator's worker, as [key, pressed],
# and each keydown as it reaches the window: [code, default prevented].
KEY_RECORDER = """
window.keysSentToEmulator = [];
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, ...rest) {
  if (message && message.name === "wc-add-key") {
    window.keysSentToEmulator.push([message.props.key, message.props.pressed]);
  }
  return post.call(this, message, ...rest);
};
window.keydowns = [];
window.addEventListener("keydown", (event) => window.keydowns.push([event.code, event.defaultPrevented]));
"""

# Each status the page gives, with where the screen's top then was.
STATUS_RECORDER = """
window.statuses = [];
document.addEventListener("DOMContentLoaded", () => {
  const status = document.getElementById("status");
  const screen = document.getElementById("screen");
  new MutationObserver(() => window.statuses.push([status.textContent,
      screen.getBoundingClientRect().top + window.scrollY]))
    .observe(status, { childList: true, characterData: true, subtree: true });
});
"""

# How many ImageData the page makes.
IMAGE_DATA_COUNTER = """
window.imageDataMade = 0;
const MadeHere = ImageData;
window.ImageData = class extends MadeHere {
  constructor(...rest) {
    super(...rest);
    window.imageDataMade += 1;
  }
};
"""

X, Y, Z, C, Q, ENTER_KEY, PAUSE_KEY, CONTROL_KEY = 88, 89, 90, 67, 81, 257, 284, 341
F10_KEY, F11_KEY, F12_KEY = 299, 300, 301


def press(*keys):
    """Each key pressed in turn and let go in the reverse order."""
    return [("down", key) for key in keys] + [("up", key) for key in reversed(keys)]


def hold_key_on_screen(repeats):
    """A key held down on the screen, never let go: the browser repeats its keydown."""
    return ("(() => { const screen = document.getElementById('screen');"
            f" for (let i = 0; i < {repeats}; i += 1) screen.dispatchEvent(new KeyboardEvent('keydown',"
            " { code: 'KeyQ', key: 'q', repeat: i > 0, bubbles: true, cancelable: true })); })()")


# --- The cases ---------------------------------------------------------------------


def slow_run(page):
    """A whole run at a slow speed: the counts arrive one by one on the
    screen as the progress goes on; with Run pressed again and keys typed
    (Ctrl+C, Ctrl+Break and Pause among them) and held down during it. Then
    the transcript, the rating on the chart of the calibration; the frames
    drawn through one ImageData."""
    setting = slow_setting()
    page.browser.add_init_script(KEY_RECORDER + STATUS_RECORDER + IMAGE_DATA_COUNTER)
    page.open()
    page.wait_until_ready()
    check_speeds(page)
    page.choose(setting["cycles"])
    page.browser.click("run")
    page.browser.click("run")
    wait_for(lambda: "SPEEDTST.COM at" in page.status()[0], 60, "the run to start")
    expect(page.js("document.getElementById('run').textContent") == "Running\u2026" and not page.run_offered(),
           "Run can be pressed during a run")
    page.js("document.getElementById('run').click()")
    page.browser.click("screen")
    page.browser.keys(press("x") + press("y") + press("z") + press(RETURN))
    page.browser.keys([("down", CONTROL)] + press("c") + press(PAUSE) + [("up", CONTROL)])
    page.browser.keys(press(PAUSE))  # would hold the PC for good
    page.js(hold_key_on_screen(40))
    snapshots = {}  # the screen, by how many rows it showed
    while not page.run_offered():
        cells = page.screen_cells()
        snapshots[rows_written(cells)] = cells
    page.wait_for_end()
    check_keys_sent(page.js("window.keysSentToEmulator"))
    lines, rating = check_transcript(page)
    expect(rating == setting["rating"],
           f"rated {rating} at {setting['cycles']} cycles; the calibration rated {setting['rating']}")
    partial_screens = sorted(rows for rows in snapshots if 0 < rows <= SAMPLES)
    expect(len(partial_screens) >= 3, f"the screen seen with {sorted(snapshots)} rows during the run")
    for rows in partial_screens:
        check_screen_shows(snapshots[rows], lines[:rows], cursor_rows=(-1, 0))
    check_screen_shows(page.screen_cells(), lines)
    check_progress([text for text, _ in page.js("window.statuses")], setting["cycles"], rating)
    size = page.js("(() => { const box = document.getElementById('screen').getBoundingClientRect();"
                   " return [box.width, box.height]; })()")
    expect(size == [640, 400], f"the screen is shown at {size}, not 640x400")
    check_chart(page, setting["cycles"], float(lines[SAMPLES]))
    made = page.js("window.imageDataMade")
    expect(0 < made <= 2, f"{made} ImageData made for the frames: one for each size of the screen")
    expect(page.site.paths().count("/SPEEDTST.COM") == 1,
           f"{page.site.paths().count('/SPEEDTST.COM')} runs were started")
    check_loaded_from_site(page)
    check_no_console_errors(page)


def check_progress(statuses, cycles, rating):
    """The status went through the four samples in order, and at the end
    said the rating (the status is the page's live region)."""
    steps = [f"sample {k} of {SAMPLES}" for k in range(1, SAMPLES + 1)]
    seen = [step for step in steps if any(step in text for text in statuses)]
    expect(seen == steps, f"the progress: {statuses}")
    firsts = [next(i for i, text in enumerate(statuses) if step in text) for step in steps]
    expect(firsts == sorted(firsts), f"the progress out of order: {statuses}")
    expect(f"rates {rating}" in statuses[-1], f"the last status: {statuses[-1]!r}")


def check_keys_sent(sent):
    """Each key typed went to the emulated PC pressed and let go; Ctrl+Break
    once, the bare Pause not; the held key pressed once and let go at the end."""
    typed = [[key, pressed] for key in (X, Y, Z, ENTER_KEY) for pressed in (True, False)]
    control = [[CONTROL_KEY, True], [C, True], [C, False], [PAUSE_KEY, True], [PAUSE_KEY, False],
               [CONTROL_KEY, False]]
    expect(sent == typed + control + [[Q, True], [Q, False]], f"keys sent to the emulator: {sent}")


# Keys the browser keeps while the screen has focus, as keydowns on it.
BROWSER_KEYS = [("KeyR", "ctrlKey"), ("ArrowLeft", "altKey"), ("KeyI", "ctrlKey", "shiftKey")]


def keys_on_the_screen_only(page):
    """One key of each kind during a run, on the screen, which has the
    focus once the run starts: F10 to F12 go to the PC; the browser's own
    keys (reload, back, developer tools) stay the browser's; Tab leaves the
    screen, and a key typed off it stays the page's."""
    page.browser.add_init_script(KEY_RECORDER)
    page.open()
    page.wait_until_ready()
    page.start_run(slow_setting()["cycles"])
    expect(page.js("document.activeElement === document.getElementById('screen')"), "the screen has no focus")
    page.browser.keys(press(F10) + press(F11) + press(F12))
    kept = [page.js(f"document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown',"
                    f" {{ code: '{code}', {', '.join(f'{flag}: true' for flag in flags)},"
                    " bubbles: true, cancelable: true }))") for code, *flags in BROWSER_KEYS]
    expect(kept == [True] * len(BROWSER_KEYS), f"the browser's keys taken from it: {BROWSER_KEYS}, {kept}")
    page.browser.keys(press(TAB))
    expect(page.js("document.activeElement !== document.getElementById('screen')"), "Tab left the screen in focus")
    page.browser.keys(press("a"))
    page.wait_for_end()
    sent = page.js("window.keysSentToEmulator")
    function_keys = [[key, pressed] for key in (F10_KEY, F11_KEY, F12_KEY) for pressed in (True, False)]
    expect(sent == function_keys, f"keys sent to the emulator: {sent}")
    keydowns = page.js("window.keydowns")
    expected = [["F10", True], ["F11", True], ["F12", True]] + [
        [code, False] for code, *_ in BROWSER_KEYS] + [["Tab", False], ["KeyA", False]]
    expect(keydowns == expected, f"the keydowns, as [code, taken from the browser]: {keydowns}")
    check_no_console_errors(page)


def reload_during_run(page):
    """A reload cuts the run short; the page says so, and Run gives a clean run."""
    page.open()
    page.wait_until_ready()
    page.start_run(slow_setting()["cycles"])
    time.sleep(2)  # well into the first samples
    page.browser.refresh()
    page.wait_until_ready()
    check_cut_short(page)
    check_loaded_from_site(page)
    check_no_console_errors(page)


def check_cut_short(page):
    """The cut-short notice, a blank screen, no result; then a clean run."""
    text, kind = page.status()
    expect(kind == "warning" and "cut short" in text, f"after the run was left: {text!r}")
    expect(page.run_offered(), "Run is not offered")
    expect(not page.shown("result"), "a result is shown")
    check_screen_blank(page)
    page.browser.click("run")
    page.wait_for_end()
    lines, _ = check_transcript(page)
    check_screen_shows(page.screen_cells(), lines)


def back_after_leaving(page):
    """Another page of the site opened during a run, then Back: the page
    comes back from the back/forward cache, says the run was cut short, and
    a new run works, without looking for the emulator's files again."""
    page.browser.add_init_script(
        "window.pageShows = []; window.addEventListener('pageshow', (event) => window.pageShows.push(event.persisted));")
    page.open()
    page.wait_until_ready()
    page.start_run(slow_setting()["cycles"])
    wait_for(lambda: "sample 2 of" in page.status()[0], 60, "the second sample")
    page.browser.open(page.site.url + OTHER_PAGE)
    page.browser.back()
    wait_for(lambda: page.js("window.pageShows && window.pageShows.length > 0 && document.readyState === 'complete'"),
             30, "the page to come back")
    expect(page.js("window.pageShows") == [False, True], f"pageshow's persisted: {page.js('window.pageShows')}")
    wait_for(lambda: page.status()[1] == "warning", 30, "the notice")
    check_cut_short(page)
    looked_for = sorted(path for path in page.site.paths("HEAD") if path in EMULATOR_FILES)
    expect(looked_for == sorted(EMULATOR_FILES), f"the emulator's files looked for: {looked_for}")
    # Firefox looks for /favicon.ico once it has shown the other page, though that names its icon.
    check_loaded_from_site(page, also={"/" + OTHER_PAGE, "/favicon.ico"} if page.browser.name == "firefox"
                           else {"/" + OTHER_PAGE})
    check_no_console_errors(page)


OTHER_PAGE = "other.html"
back_after_leaving.added = {OTHER_PAGE: '<!doctype html><html lang="en"><meta charset="utf-8"><title>Another page</title>'
                                         '<link rel="icon" href="data:,"><p>Another page of the site.</p>'}


# Every CommandInterface the emulator gives never answers exit().
EXIT_NEVER_ANSWERS = """
let emulators;
Object.defineProperty(window, "emulators", {
  configurable: true,
  get() { return emulators; },
  set(value) {
    emulators = value;
    const start = value.dosboxWorker.bind(value);
    value.dosboxWorker = async (...rest) => {
      const ci = await start(...rest);
      ci.exit = () => new Promise(() => {});
      return ci;
    };
  },
});
"""


def states_after_a_run(page):
    """A run that ends well stays ended well, though the emulator never
    answers when it is told to stop; and a reload after it says nothing of
    a run cut short."""
    page.browser.add_init_script(EXIT_NEVER_ANSWERS)
    page.open()
    page.wait_until_ready()
    page.start_run(slow_setting()["cycles"])
    page.wait_for_end()
    ended = page.status()
    time.sleep(ANSWER_WAIT)
    expect(page.status() == ended, f"after the run: {page.status()}, first {ended}")
    check_transcript(page)
    check_no_console_errors(page)
    page.browser.refresh()
    page.wait_until_ready()
    expect(page.status() == ["Choose a speed and press Run.", ""], f"after the reload: {page.status()}")


def phone(page):
    """At 390x844: short labels that fit, the screen as wide as the page and
    drawn crisp, and nothing moves during a run (at the fastest speed, which
    rates 100 after the line "More than 32")."""
    page.browser.set_viewport(390, 844)
    page.browser.add_init_script(STATUS_RECORDER)
    page.open()
    page.wait_until_ready()
    layout = page.js("""(() => {
        const main = document.querySelector('main'), style = getComputedStyle(main);
        const width = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const select = document.getElementById('speed').getBoundingClientRect();
        const screen = document.getElementById('screen');
        return { page: document.documentElement.scrollWidth, window: window.innerWidth, width,
                 select: select.width, screen: screen.getBoundingClientRect().width,
                 height: screen.getBoundingClientRect().height,
                 rendering: getComputedStyle(screen).imageRendering };
    })()""")
    expect(layout["page"] <= layout["window"], f"the page scrolls sideways: {layout}")
    expect(layout["select"] < layout["width"], f"the choice of speed is cut to the page's width: {layout}")
    expect(abs(layout["screen"] - layout["width"]) < 1, f"the screen is not as wide as the page: {layout}")
    expect(abs(layout["height"] - layout["screen"] * 400 / 640) < 1, f"the screen is out of shape: {layout}")
    expect(layout["rendering"] == "pixelated", f"the screen is drawn {layout['rendering']!r}")
    fastest = max(speed["cycles"] for speed in page_speeds())
    page.start_run(fastest)
    page.wait_for_end()
    tops = {top for _, top in page.js("window.statuses")}
    expect(len(tops) == 1, f"the screen moved during the run: {page.js('window.statuses')}")
    lines, rating = check_transcript(page)
    expect(rating == 100 and lines[-2] == "More than 32", f"at {fastest} cycles: {lines}")
    check_chart(page, fastest, float(lines[SAMPLES]))
    check_no_console_errors(page)


def without_javascript(page):
    """A browser without JavaScript: a message, and no control that looks usable."""
    page.open()
    state = page.js("""(() => {
        const noscript = document.querySelector('noscript');
        return { message: noscript && noscript.textContent.includes('needs JavaScript'),
                 disabled: ['speed', 'run'].map((name) => document.getElementById(name).disabled),
                 status: document.getElementById('status').textContent,
                 footer: document.getElementById('sources').hidden };
    })()""")
    expect(state == {"message": True, "disabled": [True, True], "status": "", "footer": True},
           f"without JavaScript: {state}")


without_javascript.javascript = False


def file_missing(name):
    """Without one of the emulator's files, or a program, Run says which is
    missing and leaves the screen blank."""
    def case(page):
        page.open()
        page.wait_until_ready()
        page.browser.click("run")
        wait_for(lambda: page.status()[1] == "error", 30, "a message")
        text = page.status()[0]
        expect("missing" in text and Path(name).name in text, f"the message: {text!r}")
        expect(page.run_offered(), "Run is not offered again")
        check_screen_blank(page)
        if name.startswith("emulators/"):
            expect("/SPEEDTST.COM" not in page.site.paths(), "the program was fetched")
        unexplained = [entry for entry in page.browser.console_errors() if Path(name).name not in entry]
        expect(unexplained == [], f"errors in the console: {unexplained}")
    case.removed = name
    return case


def no_webassembly(page):
    """A browser without WebAssembly: a message, and no Run."""
    page.browser.add_init_script("delete globalThis.WebAssembly;")
    page.open()
    page.wait_until_ready()
    text, kind = page.status()
    expect(kind == "error" and "WebAssembly" in text, f"the message: {text!r}")
    expect(not page.run_offered(), "Run is offered")
    check_no_console_errors(page)


CASES = {
    "slow_run": slow_run,
    "keys_on_the_screen_only": keys_on_the_screen_only,
    "reload_during_run": reload_during_run,
    "back_after_leaving": back_after_leaving,
    "states_after_a_run": states_after_a_run,
    "phone": phone,
    "without_javascript": without_javascript,
    "no_webassembly": no_webassembly,
    "emulators_js_missing": file_missing("emulators/emulators.js"),
    "wdosbox_js_missing": file_missing("emulators/wdosbox.js"),
    "wdosbox_wasm_missing": file_missing("emulators/wdosbox.wasm"),
    "program_missing": file_missing("SPEEDTST.COM"),
    "screen_text_missing": file_missing("SCRNTEXT.COM"),
}


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    browser_name, name, site = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    case = CASES[name]
    folder = Path(tempfile.mkdtemp(prefix=f"page-{name}-"))
    try:
        shutil.copytree(site, folder / "site")
        if hasattr(case, "removed"):
            (folder / "site" / case.removed).unlink()
        for added, text in getattr(case, "added", {}).items():
            (folder / "site" / added).write_text(text)
        run_case(browser_name, case, str(folder / "site"))
    except Failure as failure:
        print(f"{browser_name} {name}: {failure}")
        return 1
    finally:
        shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
