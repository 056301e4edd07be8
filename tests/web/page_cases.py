#!/usr/bin/python3
"""Drives the web page in a headless browser, for one case of CASES.

usage: page_cases.py BROWSER CASE SITE   (BROWSER: chromium or firefox;
                                          SITE: a folder that holds the page,
                                          as web/build.sh lays it out)
       page_cases.py --list

Each case serves a copy of SITE (changed for the case) from a local server
of its own, and reads the browser's network log to see where the page's
requests went. Everything a case makes (the copy, the browser's profile)
is in one folder of the temporary folder (TMPDIR), which goes when the case
ends, however it ends. Debian's python3, for python3-selenium,
python3-websocket and python3-pil.
"""
import base64
import io
import json
import math
import re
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
from browsers import CONTROL, F10, F12, PAUSE, RETURN, TAB

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tests"))
import transcript  # noqa: E402  (shared by every PC's tests)

RUN_TIMEOUT = 150  # seconds: eight of emulated time, on a loaded machine
ANSWER_WAIT = 20  # seconds: longer than the page waits for the emulator to answer
CELL_WIDTH, CELL_HEIGHT, COLUMNS, ROWS = 8, 16, 80, 25
GLYPH_LINES = 13  # of a cell's 16; the cursor blinks on the lines below
SAMPLES = 4
LARGE_TEXT = 32  # CSS px: text at 200%
PAGE_MODULES = ["page.js", "chart.js", "keys.js", "screen-reader.js", "screen-text.js", "dos-run.js",
                "dos-config.js", "emulator-files.js"]
EMULATOR_FILES = {"/emulators/emulators.js", "/emulators/wdosbox.js", "/emulators/wdosbox.wasm"}
PAGE_FILES = {"/", "/style.css", "/start.js", "/calibration.json", "/GLYPHS.COM", "/SPEEDTST.COM", "/SCRNTEXT.COM",
              *(f"/{name}" for name in PAGE_MODULES), *EMULATOR_FILES}
HEARD_MS = 1400  # a count stays in the live region at least this long (the page holds it 1500 ms)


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
    """Serves a folder on 127.0.0.1 and notes every request it answers.
    While `down`, or for a path in `refused`, it closes the connection
    without an answer, as a server that cannot be reached; a path in `gone`
    it answers 410; of a path in `cut` it sends half and closes."""

    def __init__(self, folder):
        self.requests = []  # (method, path, status)
        self.down = False
        self.refused = set()
        self.gone = set()  # paths answered 410 Gone
        self.cut = set()  # paths whose body stops after its first half
        site = self

        class Handler(SimpleHTTPRequestHandler):
            def parse_request(self):
                if not super().parse_request():
                    return False
                path = self.path.split("?")[0]
                if site.down or path in site.refused:
                    self.close_connection = True
                    return False
                if path in site.gone:
                    self.send_error(410)
                    return False
                return True

            def copyfile(self, source, outputfile):
                if self.path.split("?")[0] not in site.cut:
                    return super().copyfile(source, outputfile)
                body = source.read()
                outputfile.write(body[:len(body) // 2])
                self.close_connection = True
                return None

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
        """The page as a visitor sees it. A new Chromium paints the first
        frames of its first document before the profile's text size holds
        (at 200%, the heading grows fourfold after the first paint): there
        the page is opened twice."""
        if self.browser.name == "chromium" and not self.browser.driver.current_url.startswith("http"):
            self.browser.open(self.site.url)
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

    def started(self):
        """The emulated PC has started: it takes keys from here on."""
        return re.search(r"DOS is starting|Sample|Average", self.status()[0])

    def start_run(self, cycles):
        self.choose(cycles)
        self.browser.click("run")
        wait_for(self.started, 60, "the run to start")

    def wait_for_end(self):
        wait_for(self.run_offered, RUN_TIMEOUT, "the run to end")
        text, kind = self.status()
        expect(kind == "done", f"the run did not end well: {text!r}")

    def transcript(self):
        return self.js("document.getElementById('transcript').textContent").encode("latin-1")

    def screen_shot(self):
        url = self.js("document.getElementById('screen').toDataURL('image/png')")
        shot = Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("L")
        expect(shot.size == (CELL_WIDTH * COLUMNS, CELL_HEIGHT * ROWS),
               f"the screen is drawn at {shot.size}, not 640x400")
        return shot.load()

    def screen_cells(self):
        """What the emulated screen's canvas holds, as the set of lit pixels
        of each cell, above the lines where the cursor blinks."""
        pixels = self.screen_shot()
        return [[frozenset((x, y) for y in range(GLYPH_LINES) for x in range(CELL_WIDTH)
                           if pixels[column * CELL_WIDTH + x, row * CELL_HEIGHT + y] > 96)
                 for column in range(COLUMNS)] for row in range(ROWS)]

    def cursor_shown(self):
        """Whether a cell shows the cursor: its two lines below the glyph lit across."""
        pixels = self.screen_shot()
        return any(all(pixels[column * CELL_WIDTH + x, row * CELL_HEIGHT + line] > 96
                       for line in (GLYPH_LINES, GLYPH_LINES + 1) for x in range(CELL_WIDTH))
                   for row in range(ROWS) for column in range(COLUMNS))

    def written_lines(self):
        """The lines of the screen as the page's text gives them."""
        return self.js("[...document.querySelectorAll('#lines li samp')].map((line) => line.textContent)")


def run_case(browser_name, case, folder):
    site = Site(str(folder / "site"))
    profile = folder / "profile"
    profile.mkdir()
    browser = browsers.BROWSERS[browser_name](str(profile), **getattr(case, "browser_options", {}))
    try:
        page = Page(browser, site)
        case(page)
        check_requests_stay_local(page)
    finally:
        browser.quit()
        site.close()


# --- Checks ------------------------------------------------------------------------


def check_screen_shows(cells, lines):
    """Each cell of the screen shows the character the lines put there:
    blank cells dark, cells of one character alike, cells of different
    characters different."""
    expected = [line.ljust(COLUMNS) for line in lines] + [" " * COLUMNS] * (ROWS - len(lines))
    glyphs = {}
    for row in range(ROWS):
        for column in range(COLUMNS):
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
    """The rows down to the last one that shows anything."""
    used = [row for row in range(ROWS) if any(cells[row])]
    return used[-1] + 1 if used else 0


def check_screen_during_run(cells, lines):
    """The screen as the program writes: each row as far as it has been
    written (a frame is drawn row by row, so a row may show less of its line
    than the row below it), no row beyond the lines."""
    shown = []
    for row in range(ROWS):
        used = [column for column in range(COLUMNS) if cells[row][column]]
        expect(not used or row < len(lines), f"row {row + 1} shows what the program did not write")
        shown.append(lines[row][:used[-1] + 1] if used else "")
    check_screen_shows(cells, shown)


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


SITE = None  # the folder of the page under test, as given


def calibration():
    return json.loads((SITE / "calibration.json").read_text())


def page_speeds():
    return json.loads((ROOT / "web" / "speeds.json").read_text())["speeds"]


def calibrated(cycles):
    return next(entry for entry in calibration()["settings"] if entry["cycles"] == cycles)


def check_speeds(page):
    """Each speed is offered by its short label; beside the choice, and as
    its description, the PC it stands for, its cycles and the calibration's
    spread of averages and its ratings there, in the same room for every
    choice; "at the edge" where the spread comes within 1 % of a band limit."""
    labels = page.js("[...document.getElementById('speed').options].map((option) => option.text)")
    expect(labels == [speed["label"] for speed in page_speeds()], f"the speeds offered: {labels}")
    room = page.js("document.getElementById('speed-facts').getBoundingClientRect().height")
    for speed in page_speeds():
        page.choose(speed["cycles"])
        facts, shown, described, height = page.js("""(() => {
            const choice = document.getElementById('speed');
            const shown = [...document.querySelectorAll('#speed-facts p')].filter((p) => p.checkVisibility({ visibilityProperty: true }));
            const described = document.getElementById(choice.getAttribute('aria-describedby'));
            return [shown.map((p) => p.textContent).join(' | '), shown.length, described === shown[0],
                    document.getElementById('speed-facts').getBoundingClientRect().height];
        })()""")
        expect(shown == 1 and described, f"beside {speed['label']!r}: {shown} paragraphs shown, described {described}")
        expect(height == room, f"the room beside the choice: {height} px for {speed['label']!r}, first {room} px")
        runs = calibrated(speed["cycles"])["runs"]
        figure = lambda value: transcript.number_text(value).strip()  # noqa: E731
        span = lambda values: figure(min(values)) if min(values) == max(values) else \
            f"{figure(min(values))} to {figure(max(values))}"  # noqa: E731
        counts = [count for run in runs for count in run["counts"]]
        # The averages a run can give: its samples span 19 ticks in none, one or two.
        lowest, highest = min(counts), max((min(counts) + max(counts)) / 2, *(run["average"] for run in runs))
        near = [limit for limit in transcript.band_limits() if lowest <= 1.01 * limit and highest >= 0.99 * limit]
        parts = [speed["pc"], f"{speed['cycles']} cycles", f"{len(runs)} runs", *{str(run["rating"]) for run in runs},
                 f"average of {span([run['average'] for run in runs])} (counts {span(counts)})"]
        parts += ["at the edge of"] * bool(near)
        for part in parts:
            expect(part in facts, f"beside {speed['label']!r}: {facts!r}, without {part!r}")
        expect(bool(near) == ("edge" in facts), f"beside {speed['label']!r}: {facts!r}; band limits near: {near}")


def slow_setting():
    """Of the page's speeds that rate below 100, the one whose calibrated
    averages lie farthest inside their band, so that a count a little off
    still rates the same."""
    speeds = {speed["cycles"] for speed in page_speeds()}
    settings = [entry for entry in calibration()["settings"] if entry["cycles"] in speeds
                and len({run["rating"] for run in entry["runs"]}) == 1 and 0 < entry["runs"][0]["rating"] < 100]
    expect(settings, "no speed of the page rates one rating between 1 and 32 in every run")
    margin = lambda entry: min(abs(run["average"] - limit) / run["average"]  # noqa: E731
                               for run in entry["runs"] for limit in transcript.band_limits())
    return {"cycles": max(settings, key=margin)["cycles"]}


def check_chart(page, cycles, average, rating):
    """The chart has a point for each setting of the calibration, in the
    order of its cycles and averages; this run's mark at the point of its own
    setting and at its average on the scale of the band limits; the run's
    rating and 100's beside their bands; a legend; text at least 12 px.
    To assistive technology, one image with a name and a description."""
    points = page.js("[...document.querySelectorAll('#chart svg .calibration-point')].map((point) => "
                     "[Number(point.dataset.cycles), Number(point.getAttribute('cx')), "
                     "Number(point.getAttribute('cy'))])")
    runs = [{"cycles": entry["cycles"], "average": sum(run["average"] for run in entry["runs"]) / len(entry["runs"])}
            for entry in calibration()["settings"]]
    expect([cycles for cycles, _, _ in points] == [run["cycles"] for run in runs],
           f"the chart's points: {points}")
    for (_, x0, y0), (_, x1, y1), run0, run1 in zip(points, points[1:], runs, runs[1:]):
        expect(x0 < x1 and (y0 > y1) == (run0["average"] < run1["average"]), f"the chart's points: {points}")
    limits = page.js("[...document.querySelectorAll('#chart svg .band-limit')].map((line) => "
                     "[Number(line.dataset.limit), Number(line.getAttribute('y1'))])")
    within = [limit for limit in transcript.band_limits() if min(run["average"] for run in runs) <= limit
              <= max(run["average"] for run in runs)]
    expect(set(within) <= {limit for limit, _ in limits} <= set(transcript.band_limits()),
           f"the chart's band limits: {limits}")
    mark = page.js("(() => { const mark = document.querySelector('#chart svg .this-run');"
                   " return [Number(mark.getAttribute('cx')), Number(mark.getAttribute('cy'))]; })()")
    expect(mark[0] == next(x for c, x, _ in points if c == cycles), f"this run is marked at {mark}")
    (low, y_low), (high, y_high) = min(limits), max(limits)
    scale = (y_high - y_low) / math.log(high / low)
    at = y_low + scale * math.log(average / low)
    expect(abs(mark[1] - at) <= 0.25, f"this run ({average}) is marked at y {mark[1]}, its average is at {at:.2f}")
    labels = page.js("[...document.querySelectorAll('#chart svg .band-rating')].map((label) => "
                     "[Number(label.dataset.rating), label.textContent, label.classList.contains('own')])")
    expect([rating, str(rating), True] in labels and [100, "100", rating == 100] in labels,
           f"the ratings beside the bands: {labels}, this run's {rating}")
    legend = page.js("document.querySelector('#chart .legend').innerText")
    for entry in ("calibration", "band limit", "this run"):
        expect(entry in legend, f"the legend: {legend!r}, without {entry!r}")
    sizes, text = page.js("""(() => {
        const svg = document.querySelector('#chart svg');
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        return [[...svg.querySelectorAll('text')].map((text) => parseFloat(getComputedStyle(text).fontSize) * scale)
          .concat(parseFloat(getComputedStyle(document.querySelector('#chart .legend')).fontSize)),
          parseFloat(getComputedStyle(document.body).fontSize)];
    })()""")
    expect(min(sizes) >= 0.75 * text, f"the chart's text at {min(sizes)} px, the page's at {text} px")
    check_ticks_apart(page)
    described = page.js("document.querySelector('#chart svg desc').textContent")
    match = re.search(r"counted (\S+) a second on average", described)
    expect(match and float(match.group(1)) == average, f"the chart's description: {described!r}, average {average}")
    check_chart_is_one_image(page)


def check_ticks_apart(page):
    """The labels of each axis, as drawn, stand apart: none overlaps the
    next, and each stands at a place on the plot's side."""
    frame = page.js("(() => { const box = document.querySelector('#chart svg .plot-frame').getBoundingClientRect();"
                    " return [box.left, box.right, box.top, box.bottom]; })()")
    for axis in ("middle", "end"):  # across, then up
        boxes = page.js(f"""[...document.querySelectorAll('#chart svg .tick[text-anchor={axis}]')].map((tick) => {{
            const box = tick.getBoundingClientRect();
            return [tick.textContent, box.left, box.right, box.top, box.bottom]; }})""")
        expect(len(boxes) >= 2, f"the chart's ticks ({axis}): {boxes}")
        for name, left, right, top, bottom in boxes:
            at = (left + right) / 2 if axis == "middle" else (top + bottom) / 2
            low, high = frame[:2] if axis == "middle" else frame[2:]
            expect(low - 0.5 <= at <= high + 0.5, f"the chart's tick {name} beside the plot {frame}: {boxes}")
        for (name0, left0, right0, top0, bottom0), (name1, left1, right1, top1, bottom1) in zip(boxes, boxes[1:]):
            apart = right0 <= left1 if axis == "middle" else top0 >= bottom1 or bottom0 <= top1
            expect(apart, f"the chart's ticks {name0} and {name1} overlap: {boxes}")


def check_chart_is_one_image(page):
    shape = page.js("""(() => {
        const svg = document.querySelector('#chart svg');
        const drawing = [...svg.children].filter((child) => !['title', 'desc'].includes(child.localName));
        return { images: document.querySelectorAll('#chart [role=img]').length, role: svg.getAttribute('role'),
                 named: svg.querySelectorAll('title').length, described: svg.querySelectorAll('desc').length,
                 hidden: drawing.every((child) => child.getAttribute('aria-hidden') === 'true') };
    })()""")
    expect(shape == {"images": 1, "role": "img", "named": 1, "described": 1, "hidden": True},
           f"the chart to assistive technology: {shape}")
    if page.browser.name == "chromium":
        name, description = page.js("[document.querySelector('#chart svg title').textContent,"
                                    " document.querySelector('#chart svg desc').textContent]")
        seen = page.browser.accessible_image("#chart svg")
        expect(seen == ["image", name, description, 0], f"the chart in the accessibility tree: {seen}")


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

# Each status the page gives (what the live region says), and when.
STATUS_RECORDER = """
window.statuses = [];
window.statusTimes = [];
document.addEventListener("DOMContentLoaded", () => {
  const status = document.getElementById("status");
  new MutationObserver(() => {
    window.statuses.push(status.textContent);
    window.statusTimes.push(performance.now());
  }).observe(status, { childList: true, characterData: true, subtree: true });
});
"""

# Every place the screen's top has been on the page, from before the first
# paint on; the layout shifts not caused by input (Chromium notes them).
LAYOUT_RECORDER = """
window.screenTops = [];
window.layoutShifts = [];
if (PerformanceObserver.supportedEntryTypes.includes("layout-shift")) {
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.hadRecentInput) continue;
      const moved = entry.sources.map(({ node, previousRect, currentRect }) =>
        `${node ? node.id || node.nodeName : "?"} ${Math.round(previousRect.y)}+${Math.round(previousRect.height)}` +
        ` to ${Math.round(currentRect.y)}+${Math.round(currentRect.height)}`);
      window.layoutShifts.push([entry.value, ...moved]);
    }
  }).observe({ type: "layout-shift", buffered: true });
}
window.belowTops = [];
document.addEventListener("DOMContentLoaded", () => {
  const screen = document.getElementById("screen");
  const below = document.getElementById("keys-help"); // below every room that may grow
  const noteTop = (element, tops) => {
    const top = element.getBoundingClientRect().top + window.scrollY;
    const last = tops[tops.length - 1];
    if (last === undefined || Math.abs(last - top) > 0.5) tops.push(top);
  };
  const note = () => {
    noteTop(screen, window.screenTops);
    noteTop(below, window.belowTops);
    requestAnimationFrame(note);
  };
  note();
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
F10_KEY, F12_KEY = 299, 301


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
    screen and as page text, each said once; with Run pressed again and keys
    typed (Ctrl+C, Ctrl+Break and Pause among them) and held down during it.
    Then the transcript, the rating on the chart of the calibration; the
    frames drawn through one ImageData; the download's progress said;
    nothing moved; the chart drawn again at a new width."""
    setting = slow_setting()
    page.browser.add_init_script(KEY_RECORDER + STATUS_RECORDER + IMAGE_DATA_COUNTER + LAYOUT_RECORDER)
    page.open()
    page.wait_until_ready()
    check_speeds(page)
    page.choose(setting["cycles"])
    page.browser.click("run")
    page.browser.click("run")
    wait_for(page.started, 60, "the run to start")
    expect(page.js("document.getElementById('run').textContent") == "Running\u2026" and not page.run_offered(),
           "Run can be pressed during a run")
    page.js("document.getElementById('run').click()")
    page.browser.click("screen")
    page.browser.keys(press("x") + press("y") + press("z") + press(RETURN))
    page.browser.keys([("down", CONTROL)] + press("c") + press(PAUSE) + [("up", CONTROL)])
    page.browser.keys(press(PAUSE))  # would hold the PC for good
    page.js(hold_key_on_screen(40))
    snapshots = []  # the screen, and the page's text of it just before
    while not page.run_offered():
        written = page.written_lines()
        snapshots.append((page.screen_cells(), written))
    page.wait_for_end()
    check_keys_sent(page.js("window.keysSentToEmulator"))
    lines, rating = check_transcript(page)
    check_counts_calibrated(setting["cycles"], lines, rating)
    whole = [line.strip() for line in lines]
    # The emulator's own lines stay on the screen until the program clears
    # it: the run's screen begins with the last blank one before the page
    # reads a line (which it does only after the clearing), or with that
    # line; the emulator's screen is blank too before it draws its own lines.
    first_text = next((i for i, (_, written) in enumerate(snapshots) if written), len(snapshots))
    blank = [i for i in range(first_text) if rows_written(snapshots[i][0]) == 0]
    snapshots = snapshots[blank[-1] if blank else first_text:]
    for cells, written in snapshots:
        check_screen_during_run(cells, lines)
        expect(written == whole[:len(written)], f"the page's text of the screen {written}, the transcript {whole}")
        expect(len(written) <= rows_written(cells), f"the page's text {written} ahead of the screen")
    partial_screens = {rows_written(cells) for cells, _ in snapshots} & set(range(1, SAMPLES + 1))
    expect(len(partial_screens) >= 3, f"the screen seen with {sorted(partial_screens)} rows during the run")
    partial_texts = {len(written) for _, written in snapshots} & set(range(1, SAMPLES + 1))
    expect(len(partial_texts) >= 3, f"the page's text seen with {sorted(partial_texts)} lines during the run")
    check_screen_shows(page.screen_cells(), lines)
    expect(page.written_lines() == whole, f"the page's text of the screen: {page.written_lines()}")
    check_progress(page, lines, rating)
    size = page.js("(() => { const box = document.getElementById('screen').getBoundingClientRect();"
                   " return [box.width, box.height]; })()")
    expect(size == [640, 400], f"the screen is shown at {size}, not 640x400")
    check_chart(page, setting["cycles"], float(lines[SAMPLES]), rating)
    made = page.js("window.imageDataMade")
    expect(0 < made <= 2, f"{made} ImageData made for the frames: one for each size of the screen")
    expect(page.site.paths().count("/SPEEDTST.COM") == 1,
           f"{page.site.paths().count('/SPEEDTST.COM')} runs were started")
    check_download_said(page)
    check_nothing_moved(page)
    check_chart_follows_width(page)
    check_loaded_from_site(page)
    check_no_console_errors(page)


def check_counts_calibrated(cycles, lines, rating):
    """The run counted as the calibration did at its cycles, and rated the
    same; or, on a machine too busy to keep the emulated PC's pace (the
    emulator then runs fewer instructions a millisecond), fewer: never more."""
    runs = calibrated(cycles)["runs"]
    counts = [transcript.value_of(line) for line in lines[:SAMPLES]]
    highest = max(count for run in runs for count in run["counts"])
    lowest = min(count for run in runs for count in run["counts"])
    expect(max(counts) <= highest * 1.005,  # a count of the same ticks varies by a poll or two
           f"counted {counts} at {cycles} cycles; the calibration at most {highest}")
    expect(rating in {run["rating"] for run in runs} or float(lines[SAMPLES]) < lowest,
           f"rated {rating} at {cycles} cycles ({lines[SAMPLES].strip()}); the calibration rated "
           f"{sorted({run['rating'] for run in runs})}, its counts {lowest} to {highest}")


def check_download_said(page):
    """The status told the emulator's download in KB of its whole, to its end."""
    whole = round((SITE / "emulators" / "wdosbox.wasm").stat().st_size / 1024)
    said = [text for text in page.js("window.statuses") if text.startswith("Downloading the emulator")]
    expect(said and said[-1] == f"Downloading the emulator: {whole} of {whole} KB\u2026",
           f"the download said as {said}, of {whole} KB")


def check_chart_follows_width(page):
    """A narrower window (a phone turned) gets the chart drawn at its width."""
    page.browser.set_viewport(390, 844)
    wait_for(lambda: page.js("(() => { const svg = document.querySelector('#chart svg');"
                             " return svg && Number(svg.getAttribute('width')) === Math.floor("
                             "document.getElementById('chart').clientWidth); })()"), 10, "the chart at the new width")
    check_ticks_apart(page)


def check_progress(page, lines, rating):
    """The live region said each count once, in order, as it arrived, and
    the average; at the end, the rating. None of them was taken from it
    sooner than HEARD_MS after it came, even where the next line followed
    at once: the last count and the average are both heard."""
    statuses, times = page.js("[window.statuses, window.statusTimes]")
    said = [f"Sample {k} of {SAMPLES}: {lines[k - 1].strip()}." for k in range(1, SAMPLES + 1)]
    said.append(f"Average: {lines[SAMPLES].strip()}.")
    pattern = re.compile(r"(?:Sample \d+ of \d+|Average): \S+\.")
    heard = []
    came = {}
    for at, (text, time_said) in enumerate(zip(statuses, times)):
        pieces = pattern.findall(text)
        for piece in pieces:
            if piece not in came:
                heard.append(piece)
                came[piece] = time_said
        following = statuses[at + 1] if at + 1 < len(statuses) else None
        for piece in pieces:
            if following is not None and piece not in following:
                expect(times[at + 1] - came[piece] >= HEARD_MS,
                       f"{piece!r} left the live region {times[at + 1] - came[piece]:.0f} ms after it came: {statuses}")
    expect(heard == said, f"the live region said {heard}, not {said}, in {statuses}")
    during = [text for text in statuses[:-1] if pattern.search(text)]
    expect(len(during) >= 3, f"the counts said only at the end: {statuses}")
    expect(f"rates {rating}." in statuses[-1], f"the last status: {statuses[-1]!r}")


def check_keys_sent(sent):
    """Each key typed went to the emulated PC pressed and let go; Ctrl+Break
    once, the bare Pause not; the held key pressed once and let go at the end."""
    typed = [[key, pressed] for key in (X, Y, Z, ENTER_KEY) for pressed in (True, False)]
    control = [[CONTROL_KEY, True], [C, True], [C, False], [PAUSE_KEY, True], [PAUSE_KEY, False],
               [CONTROL_KEY, False]]
    expect(sent == typed + control + [[Q, True], [Q, False]], f"keys sent to the emulator: {sent}")


# Keys the browser keeps while the screen has focus, as keydowns on it:
# (code, key, modifiers...), on US, German, French and Dvorak layouts.
BROWSER_KEYS = [
    ("KeyR", "r", "ctrlKey"), ("ArrowLeft", "ArrowLeft", "altKey"), ("KeyI", "I", "ctrlKey", "shiftKey"),  # reload, back, tools
    ("Equal", "+", "ctrlKey", "shiftKey"), ("Minus", "-", "ctrlKey"), ("Digit0", "0", "ctrlKey"),
    ("NumpadAdd", "+", "ctrlKey"),  # zoom
    ("KeyF", "f", "ctrlKey"), ("F3", "F3"),  # find
    ("KeyL", "l", "ctrlKey"), ("KeyD", "d", "altKey"), ("F6", "F6"),  # the address bar
    ("F11", "F11"),  # full screen
    ("BracketRight", "+", "ctrlKey"), ("Slash", "-", "ctrlKey"),  # German: zoom
    ("Digit6", "-", "ctrlKey"), ("Equal", "=", "ctrlKey"),  # French: zoom
    ("KeyY", "f", "ctrlKey"), ("KeyP", "l", "ctrlKey"), ("KeyO", "r", "ctrlKey"), ("KeyU", "g", "metaKey"),  # Dvorak
]
# The keys whose characters are the browser's with Ctrl, typed alone, on
# those layouts: each goes to the PC, by its place (the emulator's key).
KEYS_ALONE = [("KeyF", "f", 70), ("KeyG", "g", 71), ("KeyL", "l", 76), ("KeyR", "r", 82), ("Digit0", "0", 48),
              ("Minus", "-", 45), ("Equal", "=", 61), ("BracketRight", "+", 93), ("Digit6", "-", 54),
              ("KeyY", "f", 89), ("KeyP", "l", 80)]


def dispatch_key(page, kind, code, key, *flags):
    """Whether the page left the key event on the screen to the browser."""
    return page.js(f"document.getElementById('screen').dispatchEvent(new KeyboardEvent('{kind}',"
                   f" {{ code: '{code}', key: {json.dumps(key)}, {''.join(f'{flag}: true, ' for flag in flags)}"
                   " bubbles: true, cancelable: true }))")


def check_screen_named_shortly(page):
    """The screen has the focus under a short name and description; the
    keys help is the next thing on the page, behind a link."""
    name, description, link = page.js("""(() => {
        const screen = document.getElementById('screen');
        const described = document.getElementById(screen.getAttribute('aria-describedby'));
        const next = screen.nextElementSibling.querySelector('a');
        return [screen.getAttribute('aria-label'), described.textContent, next && next.getAttribute('href')]; })()""")
    words = len(f"{name} {description}".split())
    expect(words <= 20 and link == "#keys-help", f"the screen: {name!r}, {description!r} ({words} words), then {link}")


def keys_on_the_screen_only(page):
    """One key of each kind during a run, on the screen, which has the
    focus once the run starts: F10 and F12 go to the PC; the browser's own
    keys stay the browser's, on every layout; the same keys without Ctrl go
    to the PC; a key held as the screen loses the focus is let go in the PC
    at once (where the browser tells the page of it: see browsers.Firefox);
    Tab leaves the screen; a key typed off the screen stays the page's."""
    page.browser.add_init_script(KEY_RECORDER)
    page.open()
    page.wait_until_ready()
    page.start_run(slow_setting()["cycles"])
    expect(page.js("document.activeElement === document.getElementById('screen')"), "the screen has no focus")
    check_screen_named_shortly(page)
    page.browser.keys(press(F10) + press(F12))
    kept = [dispatch_key(page, "keydown", *key) for key in BROWSER_KEYS]
    taken = [key for key, kept_by_browser in zip(BROWSER_KEYS, kept) if not kept_by_browser]
    expect(taken == [], f"the browser's keys taken from it: {taken}")
    alone = [[dispatch_key(page, kind, code, key) for kind in ("keydown", "keyup")] for code, key, _ in KEYS_ALONE]
    expect(alone == [[False, False]] * len(KEYS_ALONE), f"keys alone left to the browser: {alone}")
    page.js(hold_key_on_screen(1))
    page.browser.click("written-heading")  # the page's text: the screen loses the focus, the window keeps it
    if page.browser.hears_blur:
        wait_for(lambda: page.js("window.keysSentToEmulator")[-2:] == [[Q, True], [Q, False]] or page.run_offered(),
                 10, "the held key to be let go")
        expect(not page.run_offered(),
               f"the held key let go only as the run ended: {page.js('window.keysSentToEmulator')}")
    page.browser.click("screen")
    page.browser.keys(press(TAB))
    expect(page.js("document.activeElement !== document.getElementById('screen')"), "Tab left the screen in focus")
    page.browser.keys(press("a"))
    page.wait_for_end()
    sent = page.js("window.keysSentToEmulator")
    function_keys = [[key, pressed] for key in (F10_KEY, F12_KEY) for pressed in (True, False)]
    alone_keys = [[key, pressed] for _, _, key in KEYS_ALONE for pressed in (True, False)]
    expect(sent == function_keys + alone_keys + [[Q, True], [Q, False]], f"keys sent to the emulator: {sent}")
    keydowns = page.js("window.keydowns")
    expected = [["F10", True], ["F12", True]] + [[code, False] for code, *_ in BROWSER_KEYS] + [
        [code, True] for code, _, _ in KEYS_ALONE] + [["KeyQ", True], ["Tab", False], ["KeyA", False]]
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


CUT_SHORT = "The last run was cut short when the page was left; press Run for a new one."


def check_cut_short_notice(page):
    """The notice alone: no count of the run left is said with it."""
    text, kind = page.status()
    expect(kind == "warning" and text == CUT_SHORT, f"after the run was left: {text!r}")
    expect(page.run_offered(), "Run is not offered")
    expect(not page.shown("result"), "a result is shown")
    expect(page.written_lines() == [], f"the page's text of the screen: {page.written_lines()}")
    check_screen_blank(page)


def check_cut_short(page):
    """The cut-short notice, a blank screen, no result; then a clean run."""
    check_cut_short_notice(page)
    page.browser.click("run")
    page.wait_for_end()
    lines, _ = check_transcript(page)
    check_screen_shows(page.screen_cells(), lines)


def leave_and_come_back(page):
    """A run left for another page of the site, then Back: the page comes
    back from the back/forward cache."""
    page.browser.add_init_script(
        "window.pageShows = []; window.addEventListener('pageshow', (event) => window.pageShows.push(event.persisted));")
    page.open()
    page.wait_until_ready()
    page.start_run(slow_setting()["cycles"])
    wait_for(lambda: "Sample 2 of" in page.status()[0], 60, "the second sample")
    page.browser.open(page.site.url + OTHER_PAGE)
    page.browser.back()
    wait_for(lambda: page.js("window.pageShows && window.pageShows.length > 0 && document.readyState === 'complete'"),
             30, "the page to come back")
    expect(page.js("window.pageShows") == [False, True], f"pageshow's persisted: {page.js('window.pageShows')}")
    wait_for(lambda: page.status()[1] == "warning", 30, "the notice")


def check_loaded_with_other_page(page):
    # Firefox looks for /favicon.ico once it has shown the other page, though that names its icon.
    check_loaded_from_site(page, also={"/" + OTHER_PAGE, "/favicon.ico"} if page.browser.name == "firefox"
                           else {"/" + OTHER_PAGE})


def back_after_leaving(page):
    """Another page of the site opened during a run, then Back: the page
    says the run was cut short, and a new run works, without looking for
    the emulator's files again."""
    leave_and_come_back(page)
    check_cut_short(page)
    fetched = sorted(path for path in page.site.paths() if path in EMULATOR_FILES)
    expect(fetched == sorted(EMULATOR_FILES), f"the emulator's files fetched: {fetched}")
    check_loaded_with_other_page(page)
    check_no_console_errors(page)


def back_then_reload(page):
    """Back on the page whose run was cut short, then a reload: the notice
    was said once, and the reloaded page says nothing of it."""
    leave_and_come_back(page)
    check_cut_short_notice(page)
    page.browser.refresh()
    page.wait_until_ready()
    expect(page.status() == ["Choose a PC and press Run.", ""], f"after the reload: {page.status()}")
    check_loaded_with_other_page(page)
    check_no_console_errors(page)


OTHER_PAGE = "other.html"
for case in (back_after_leaving, back_then_reload):
    case.added = {OTHER_PAGE: '<!doctype html><html lang="en"><meta charset="utf-8"><title>Another page</title>'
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
    expect(page.status() == ["Choose a PC and press Run.", ""], f"after the reload: {page.status()}")


def layout(page):
    return page.js("""(() => {
        const main = document.querySelector('main'), style = getComputedStyle(main);
        const width = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const screen = document.getElementById('screen').getBoundingClientRect();
        const lines = document.getElementById('lines');
        return { page: document.documentElement.scrollWidth, window: window.innerWidth, width,
                 select: document.getElementById('speed').getBoundingClientRect().width,
                 screen: screen.width, height: screen.height,
                 rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
                 text: parseFloat(getComputedStyle(document.body).fontSize),
                 lines: Math.min(...[...lines.querySelectorAll('li, samp')].map((line) => parseFloat(getComputedStyle(line).fontSize))),
                 linesFit: lines.scrollWidth <= lines.clientWidth };
    })()""")


def check_fits(page, text):
    """Nothing wider than the window; the screen as wide as the page and
    drawn crisp; the page's text of the screen at the body's size, large."""
    shape = layout(page)
    expect(shape["page"] <= shape["window"], f"the page scrolls sideways: {shape}")
    expect(shape["select"] < shape["width"], f"the choice of speed is cut to the page's width: {shape}")
    expect(abs(shape["screen"] - shape["width"]) < 1, f"the screen is not as wide as the page: {shape}")
    expect(abs(shape["height"] - shape["screen"] * 400 / 640) < 1, f"the screen is out of shape: {shape}")
    expect(shape["rendering"] == "pixelated", f"the screen is drawn {shape['rendering']!r}")
    expect(shape["text"] == text, f"the text is not at {text} px: {shape}")
    expect(shape["lines"] is None or (shape["lines"] >= shape["text"] and shape["linesFit"]),
           f"the page's text of the screen is smaller than the page's or cut: {shape}")


def check_nothing_moved(page):
    """Neither the screen nor what is below the rooms of the status and the
    lines has moved; Chromium has noted no layout shift."""
    tops = page.js("window.screenTops")
    expect(len(tops) == 1, f"the screen moved, its tops on the page: {tops}")
    below = page.js("window.belowTops")
    expect(len(below) == 1, f"the keys help below the rooms moved, its tops on the page: {below}")
    shifts = page.js("window.layoutShifts")
    expect(shifts == [], f"layout shifts: {shifts}")
    return tops[0]


def phone(page):
    """At 390x844 with text at 200%: short labels that fit, the screen as
    wide as the page and drawn crisp, nothing wider than the window, and
    nothing moves from the first paint to the end of a run (at the fastest
    speed, which rates 100 after the line "More than 32"; its last count
    and the lines after it reach the screen at once)."""
    page.browser.set_viewport(390, 844)
    page.browser.add_init_script(LAYOUT_RECORDER + STATUS_RECORDER)
    page.open()
    page.wait_until_ready()
    check_fits(page, LARGE_TEXT)
    fastest = max(speed["cycles"] for speed in page_speeds())
    page.start_run(fastest)
    page.wait_for_end()
    check_fits(page, LARGE_TEXT)
    check_nothing_moved(page)
    lines, rating = check_transcript(page)
    expect(rating == 100 and lines[-2] == "More than 32", f"at {fastest} cycles: {lines}")
    expect(page.written_lines() == [line.strip() for line in lines], f"the page's text: {page.written_lines()}")
    check_progress(page, lines, rating)
    check_chart(page, fastest, float(lines[SAMPLES]), rating)
    check_no_console_errors(page)


phone.browser_options = {"text": LARGE_TEXT}


def small_phone(page):
    """At 320x568 with text at 200% and reduced motion: the cursor does not
    blink; after a run cut short by a reload, the notice, then Run: nothing
    moves, and the page's text of the screen is at the body's size."""
    page.browser.set_viewport(320, 568)
    page.browser.add_init_script(LAYOUT_RECORDER)
    page.open()
    page.wait_until_ready()
    check_fits(page, LARGE_TEXT)
    page.start_run(slow_setting()["cycles"])
    wait_for(lambda: "Sample 1 of" in page.status()[0], 60, "the first sample")
    shown = []
    for _ in range(12):
        shown.append(page.cursor_shown())
        time.sleep(0.1)
    expect(all(shown), f"the cursor blinks: {shown}")
    before = check_nothing_moved(page)
    page.browser.refresh()
    page.wait_until_ready()
    check_cut_short_notice(page)
    page.choose(slow_setting()["cycles"])
    page.browser.click("run")
    page.wait_for_end()
    check_fits(page, LARGE_TEXT)
    expect(check_nothing_moved(page) == before, "the screen is elsewhere after the reload")
    lines, rating = check_transcript(page)
    check_chart(page, slow_setting()["cycles"], float(lines[SAMPLES]), rating)
    check_no_console_errors(page)


small_phone.browser_options = {"text": LARGE_TEXT, "reduced_motion": True}


def seven_lines(sizes):
    """At each window size, a run at the fastest speed, which writes seven
    lines ("More than 32" and the rating last): nothing moves from the first
    paint to the end of the run."""
    def case(page):
        page.browser.add_init_script(LAYOUT_RECORDER)
        fastest = max(speed["cycles"] for speed in page_speeds())
        for width, height in sizes:
            page.browser.set_viewport(width, height)
            page.open()
            page.wait_until_ready()
            page.start_run(fastest)
            page.wait_for_end()
            lines, _ = check_transcript(page)
            expect(len(lines) == 7, f"at {fastest} cycles: {lines}")
            check_nothing_moved(page)
        check_no_console_errors(page)
    return case


WINDOWS = [(1000, 1400), (390, 844), (320, 568)]
seven_lines_large_text = seven_lines([WINDOWS[0], WINDOWS[2]])  # 390 px: the phone case
seven_lines_large_text.browser_options = {"text": LARGE_TEXT}


def without_javascript(page):
    """A browser without JavaScript: a message, the speeds and what they
    stand for, no control that looks usable, no screen to focus and no
    help on keys."""
    page.open()
    state = page.js("""(() => {
        const noscript = document.querySelector('noscript');
        return { message: noscript && noscript.textContent.includes('needs JavaScript'),
                 disabled: ['speed', 'run'].map((name) => document.getElementById(name).disabled),
                 speeds: document.getElementById('speed').options.length,
                 facts: document.querySelector('#speed-facts .chosen').checkVisibility(),
                 status: document.getElementById('status').textContent,
                 focusable: document.getElementById('screen').tabIndex >= 0,
                 help: document.getElementById('keys-help').checkVisibility() };
    })()""")
    expected = {"message": True, "disabled": [True, True], "speeds": len(page_speeds()), "facts": True,
                "status": "", "focusable": False, "help": False}
    expect(state == expected, f"without JavaScript: {state}")


without_javascript.browser_options = {"javascript": False}


def status_room(page):
    return page.js("document.getElementById('status').parentElement.getBoundingClientRect().height")


def check_error_says(page, *words, unwanted=()):
    """A message of error that fits the status's room, with Run offered again."""
    room = status_room(page)
    wait_for(lambda: page.status()[1] == "error", 60, "a message")
    text = page.status()[0]
    expect(all(word in text for word in words) and not any(word in text for word in unwanted),
           f"the message: {text!r}")
    expect(status_room(page) == room, f"the status's room grew from {room} px to {status_room(page)} px: {text!r}")
    expect(page.run_offered(), "Run is not offered again")
    return text


def network_failure(page):
    """Run while the server cannot be reached: the page says so and to try
    again, not that a file is missing; once it can be reached, Run works."""
    page.open()
    page.wait_until_ready()
    page.site.down = True
    page.browser.click("run")
    check_error_says(page, "could not be reached", "try again", unwanted=["missing"])
    page.site.down = False
    page.browser.click("run")
    page.wait_for_end()
    check_transcript(page)


def emulator_unreached(page):
    """The emulator's download fails (wdosbox.wasm does not come): the page
    says so and to try again; once the server answers, the next Run fetches
    it again and runs. In a small window with large text the message fits
    the status's room and nothing moves."""
    page.browser.set_viewport(320, 568)
    page.browser.add_init_script(LAYOUT_RECORDER)
    page.site.refused = {"/emulators/wdosbox.wasm"}
    page.open()
    page.wait_until_ready()
    page.browser.click("run")
    check_error_says(page, "emulators/wdosbox.wasm", "could not be reached", "try again")
    check_nothing_moved(page)
    page.site.refused = set()
    page.browser.click("run")
    page.wait_for_end()
    check_transcript(page)
    expect(page.site.paths().count("/emulators/wdosbox.wasm") == 1, f"requests: {page.site.paths()}")
    check_nothing_moved(page)


emulator_unreached.browser_options = {"text": LARGE_TEXT}


def emulator_cut_off(page):
    """The emulator's download stops half way: the page says so and to try
    again; the next Run fetches it whole and runs."""
    page.site.cut = {"/emulators/wdosbox.wasm"}
    page.open()
    page.wait_until_ready()
    page.browser.click("run")
    check_error_says(page, "emulators/wdosbox.wasm", "stopped coming", "try again")
    page.site.cut = set()
    page.browser.click("run")
    page.wait_for_end()
    check_transcript(page)


def emulator_gone(page):
    """A file the server answers 410 Gone for is missing, as one it does
    not have."""
    page.site.gone = {"/emulators/wdosbox.wasm"}
    page.open()
    page.wait_until_ready()
    page.browser.click("run")
    check_error_says(page, "emulators/wdosbox.wasm", "missing", "410")
    check_screen_blank(page)


def calibration_unreached(page):
    """The calibration not reached as the page loads: Run asks for it
    again, and the run ends on its chart."""
    page.site.refused = {"/calibration.json"}
    page.open()
    page.wait_until_ready()
    page.site.refused = set()
    page.start_run(slow_setting()["cycles"])
    page.wait_for_end()
    lines, rating = check_transcript(page)
    check_chart(page, slow_setting()["cycles"], float(lines[SAMPLES]), rating)


def calibration_missing(page):
    """Without calibration.json a run works to its end; where the chart
    would be, the page says that the calibration is missing."""
    speed = page_speeds()[0]["cycles"]
    page.open()
    page.wait_until_ready()
    page.start_run(speed)
    page.wait_for_end()
    lines, rating = check_transcript(page)
    said = page.js("document.getElementById('chart').innerText")
    expect("calibration.json is missing" in said, f"where the chart would be: {said!r}")
    expect(page.js("document.querySelectorAll('#chart svg').length") == 0, "a chart is drawn")


calibration_missing.removed = "calibration.json"


def file_missing(name):
    """Without one of the emulator's files, or a program, Run says which is
    missing and leaves the screen blank."""
    def case(page):
        page.open()
        page.wait_until_ready()
        page.browser.click("run")
        check_error_says(page, "missing", Path(name).name)
        check_screen_blank(page)
        if name.startswith("emulators/"):
            expect("/SPEEDTST.COM" not in page.site.paths(), "the program was fetched")
        unexplained = [entry for entry in page.browser.console_errors() if Path(name).name not in entry]
        expect(unexplained == [], f"errors in the console: {unexplained}")
    case.removed = name
    return case


def module_missing(name):
    """Without one of the page's modules, the status names it, and the
    controls stay disabled."""
    def case(page):
        page.open()
        wait_for(lambda: page.status()[1] == "error", 30, "a message")
        text = page.status()[0]
        expect(f"could not load {name} (the server answered 404)" in text, f"the message: {text!r}")
        expect(page.js("['speed', 'run'].map((name) => document.getElementById(name).disabled)") == [True, True],
               "a control is enabled")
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
    "back_then_reload": back_then_reload,
    "states_after_a_run": states_after_a_run,
    "phone": phone,
    "small_phone": small_phone,
    "seven_lines": seven_lines(WINDOWS),
    "seven_lines_large_text": seven_lines_large_text,
    "without_javascript": without_javascript,
    "no_webassembly": no_webassembly,
    "network_failure": network_failure,
    "emulator_unreached": emulator_unreached,
    "emulator_gone": emulator_gone,
    "emulator_cut_off": emulator_cut_off,
    "calibration_unreached": calibration_unreached,
    "calibration_missing": calibration_missing,
    "emulators_js_missing": file_missing("emulators/emulators.js"),
    "wdosbox_js_missing": file_missing("emulators/wdosbox.js"),
    "wdosbox_wasm_missing": file_missing("emulators/wdosbox.wasm"),
    "program_missing": file_missing("SPEEDTST.COM"),
    "glyphs_missing": file_missing("GLYPHS.COM"),
    "screen_text_missing": file_missing("SCRNTEXT.COM"),
    **{f"module_missing_{name.removesuffix('.js').replace('-', '_')}": module_missing(name) for name in PAGE_MODULES},
}


def main():
    global SITE
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    browser_name, name, SITE = sys.argv[1], sys.argv[2], Path(sys.argv[3]).resolve()
    case = CASES[name]
    folder = Path(tempfile.mkdtemp(prefix=f"page-{browser_name}-{name}-"))
    try:
        shutil.copytree(SITE, folder / "site")
        if hasattr(case, "removed"):
            (folder / "site" / case.removed).unlink()
        for added, text in getattr(case, "added", {}).items():
            (folder / "site" / added).write_text(text)
        run_case(browser_name, case, folder)
    except Failure as failure:
        print(f"{browser_name} {name}: {failure}")
        return 1
    finally:
        shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
