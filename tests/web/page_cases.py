#!/usr/bin/python3
"""Drives the web page in Debian's headless Chromium, for one case of CASES.

usage: page_cases.py CASE SITE    (SITE: the folder that web/build.sh laid out)
       page_cases.py --list

Each case serves a copy of SITE (changed for the case) from a local server
of its own, and reads the browser's network log to see where the page's
requests went. Debian's python3, for python3-selenium and python3-pil.
"""
import io
import json
import math
import os
import shutil
import sys
import tempfile
import threading
import time
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tests"))
import transcript  # noqa: E402  (shared by every PC's tests)

RUN_TIMEOUT = 150  # seconds: eight of emulated time, on a loaded machine
CELL_WIDTH, CELL_HEIGHT, COLUMNS, ROWS = 8, 16, 80, 25
PAGE_FILES = {"/", "/style.css", "/page.js", "/dos-run.js", "/keys.js", "/speeds.json",
              "/calibration.json", "/SPEEDTST.COM", "/emulators/emulators.js",
              "/emulators/wdosbox.js", "/emulators/wdosbox.wasm"}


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
        time.sleep(0.2)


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


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    arguments = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}",
                 "--window-size=1000,1400", "--force-device-scale-factor=1",
                 "--disable-default-apps", "--disable-extensions", "--no-pings"]
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    for argument in arguments:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Page:
    def __init__(self, driver, site):
        self.driver = driver
        self.site = site
        self.console = []

    def open(self):
        self.driver.get(self.site.url)

    def element(self, name):
        return self.driver.find_element(By.ID, name)

    def status(self):
        return self.element("status").text, self.element("status").get_attribute("class")

    def wait_until_ready(self):
        wait_for(lambda: self.status()[0] != "Loading\u2026", 30, "the page to load")

    def choose(self, cycles):
        Select(self.element("speed")).select_by_value(str(cycles))

    def wait_for_end(self):
        wait_for(lambda: self.element("run").is_enabled(), RUN_TIMEOUT, "the run to end")
        text, kind = self.status()
        expect(kind == "done", f"the run did not end well: {text!r}")

    def transcript(self):
        text = self.driver.execute_script("return document.getElementById('transcript').textContent")
        return text.encode("latin-1")

    def console_errors(self):
        self.console += [entry for entry in self.driver.get_log("browser")
                         if entry["level"] == "SEVERE"]
        return self.console

    def screen_cells(self):
        """The screenshot of the emulated screen, as the set of lit pixels of each cell."""
        shot = Image.open(io.BytesIO(self.element("screen").screenshot_as_png)).convert("L")
        expect(shot.size == (CELL_WIDTH * COLUMNS, CELL_HEIGHT * ROWS),
               f"the screen is drawn at {shot.size}, not 640x400")
        pixels = shot.load()
        return [[frozenset((x, y) for y in range(CELL_HEIGHT) for x in range(CELL_WIDTH)
                           if pixels[column * CELL_WIDTH + x, row * CELL_HEIGHT + y] > 96)
                 for column in range(COLUMNS)] for row in range(ROWS)]


def run_case(case, folder):
    site = Site(folder)
    profile = tempfile.mkdtemp(prefix="page-profile-")
    driver = browser(profile)
    try:
        page = Page(driver, site)
        case(page)
        check_requests_stay_local(page)
    finally:
        driver.quit()
        site.close()
        shutil.rmtree(profile, ignore_errors=True)


# --- Checks ------------------------------------------------------------------------


def check_screen_shows(page, lines):
    """Each cell of the screenshot shows the character the transcript puts
    there: blank cells dark, cells of one character alike, cells of different
    characters different. The cursor's cell, below the last line, is left out."""
    cells = page.screen_cells()
    expected = [line.ljust(COLUMNS) for line in lines] + [" " * COLUMNS] * (ROWS - len(lines))
    glyphs = {}
    for row in range(ROWS):
        for column in range(COLUMNS):
            if (row, column) == (len(lines), 0):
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


def check_transcript(page):
    """The transcript exact to the byte, its rating the one the page shows."""
    data = page.transcript()
    problems = transcript.check(data)
    expect(problems == [], f"the transcript {data!r}: {problems}")
    lines = transcript.transcript_lines(data)
    rating = lines[-1].removeprefix("The Speed is About").strip()
    expect(page.element("rating").text == rating,
           f"the page shows the rating {page.element('rating').text!r}, the transcript {rating!r}")
    return lines, int(rating)


def check_requests_stay_local(page):
    """Every request the page and its workers made, as the browser's network
    log has them, went to the local server (a blob: URL is the worker's own)."""
    events = [json.loads(entry["message"])["message"] for entry in page.driver.get_log("performance")]
    requests = [event["params"] for event in events if event["method"] == "Network.requestWillBeSent"]
    ours = [request["request"]["url"] for request in requests
            if request.get("documentURL", "").startswith((page.site.url, "blob:" + page.site.url))]
    expect(ours, "the network log holds none of the page's requests")
    elsewhere = [url for url in ours if not url.startswith((page.site.url, "blob:" + page.site.url))]
    expect(elsewhere == [], f"requests that left the local server: {elsewhere}")


def check_loaded_from_site(page):
    paths = set(page.site.paths("GET")) | set(page.site.paths("HEAD"))
    expect(paths <= PAGE_FILES, f"requests for {sorted(paths - PAGE_FILES)}")
    failed = [request for request in page.site.requests if request[2] >= 400]
    expect(failed == [], f"requests that failed: {failed}")


def check_no_console_errors(page):
    expect(page.console_errors() == [], f"errors in the console: {page.console_errors()}")


def calibration():
    return json.loads((ROOT / "web" / "calibration.json").read_text())


def check_labels(page):
    """Each speed is labelled by its kind of PC and by the calibration's figures."""
    measured = {run["cycles"]: run for run in calibration()["runs"]}
    speeds = json.loads((ROOT / "web" / "speeds.json").read_text())["speeds"]
    labels = [option.text for option in Select(page.element("speed")).options]
    expected = [f"{speed['pc']} ({speed['cycles']} cycles): counts about "
                f"{math.floor(measured[speed['cycles']]['average'] + 0.5)} a second, "
                f"rates {measured[speed['cycles']]['rating']}" for speed in speeds]
    expect(labels == expected, f"the speeds offered: {labels}, not {expected}")


def slow_setting():
    """Of the page's speeds that rate below 100, the one whose calibrated
    average lies farthest inside its band, so that a count a little off in
    another DOSBox still rates the same."""
    speeds = {speed["cycles"] for speed in json.loads((ROOT / "web" / "speeds.json").read_text())["speeds"]}
    limits = sorted({limit for band in transcript.BANDS for limit in band[0:3:2]} - {float("inf")})
    runs = [run for run in calibration()["runs"] if run["cycles"] in speeds and 0 < run["rating"] < 100]
    expect(runs, "no speed of the page rates between 1 and 32")
    margin = lambda run: min(abs(run["average"] - limit) / run["average"] for limit in limits)  # noqa: E731
    return max(runs, key=margin)


# --- The cases ---------------------------------------------------------------------


def slow_run(page):
    """A whole run at a slow speed, with Run pressed again and keys typed
    (Ctrl+C, Ctrl+Break and Pause among them) and held down during it."""
    setting = slow_setting()
    page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": KEY_RECORDER})
    page.open()
    page.wait_until_ready()
    check_labels(page)
    page.choose(setting["cycles"])
    ActionChains(page.driver).double_click(page.element("run")).perform()
    wait_for(lambda: "Running SPEEDTST" in page.status()[0], 60, "the run to start")
    run = page.element("run")
    expect(not run.is_enabled() and run.text == "Running\u2026", "Run can be pressed during a run")
    page.driver.execute_script("arguments[0].click()", run)
    screen = page.element("screen")
    ActionChains(page.driver).send_keys_to_element(screen, "xyz", Keys.RETURN).perform()
    ActionChains(page.driver).key_down(Keys.CONTROL).send_keys("c", Keys.PAUSE).key_up(Keys.CONTROL).perform()
    ActionChains(page.driver).send_keys(Keys.PAUSE).perform()  # would hold the PC for good
    for repeat in range(40):  # a key held down, never let go: the browser repeats its keydown
        page.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyDown", "key": "q", "code": "KeyQ", "text": "q",
            "windowsVirtualKeyCode": 81, "autoRepeat": repeat > 0})
    page.wait_for_end()
    check_keys_sent(page.driver.execute_script("return window.keysSentToEmulator"))
    lines, rating = check_transcript(page)
    expect(rating < 100, f"rated {rating} at {setting['cycles']} cycles")
    expect(rating == setting["rating"],
           f"rated {rating} at {setting['cycles']} cycles; the calibration rated {setting['rating']}")
    check_screen_shows(page, lines)
    expect(page.site.paths().count("/SPEEDTST.COM") == 1,
           f"{page.site.paths().count('/SPEEDTST.COM')} runs were started")
    check_loaded_from_site(page)
    check_no_console_errors(page)


# The key messages the page sends to the emulator's worker, as [key, pressed].
KEY_RECORDER = """
window.keysSentToEmulator = [];
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, ...rest) {
  if (message && message.name === "wc-add-key") {
    window.keysSentToEmulator.push([message.props.key, message.props.pressed]);
  }
  return post.call(this, message, ...rest);
};
"""
X, Y, Z, C, Q, ENTER, PAUSE, CONTROL = 88, 89, 90, 67, 81, 257, 284, 341


def check_keys_sent(sent):
    """Each key typed went to the emulated PC pressed and let go; Ctrl+Break
    once, the bare Pause not; the held key pressed once and let go at the end."""
    typed = [[key, pressed] for key in (X, Y, Z, ENTER) for pressed in (True, False)]
    control = [[CONTROL, True], [C, True], [C, False], [PAUSE, True], [PAUSE, False], [CONTROL, False]]
    expect(sent == typed + control + [[Q, True], [Q, False]], f"keys sent to the emulator: {sent}")


def reload_during_run(page):
    """A reload cuts the run short; the page says so, and Run gives a clean run."""
    page.open()
    page.wait_until_ready()
    page.choose(slow_setting()["cycles"])
    page.element("run").click()
    wait_for(lambda: "Running SPEEDTST" in page.status()[0], 60, "the run to start")
    time.sleep(2)  # well into the first samples
    page.driver.refresh()
    page.wait_until_ready()
    text, kind = page.status()
    expect(kind == "warning" and "cut short" in text, f"after the reload: {text!r}")
    expect(page.element("run").is_enabled(), "Run is not offered after the reload")
    expect(not page.element("result").is_displayed(), "a result is shown after the reload")
    expect(all(not cell for row in page.screen_cells() for cell in row),
           "the screen is not blank after the reload")
    page.element("run").click()
    page.wait_for_end()
    lines, _ = check_transcript(page)
    check_screen_shows(page, lines)
    check_loaded_from_site(page)
    check_no_console_errors(page)


def file_missing(name):
    """Without one of the emulator's files, or the program, Run says which is
    missing and leaves the screen blank."""
    def case(page):
        page.open()
        page.wait_until_ready()
        page.element("run").click()
        wait_for(lambda: page.status()[1] == "error", 30, "a message")
        text = page.status()[0]
        expect("missing" in text and Path(name).name in text, f"the message: {text!r}")
        expect(page.element("run").is_enabled(), "Run is not offered again")
        expect(all(not cell for row in page.screen_cells() for cell in row), "the screen is not blank")
        if name != "SPEEDTST.COM":
            expect("/SPEEDTST.COM" not in page.site.paths(), "the program was fetched")
        unexplained = [entry for entry in page.console_errors() if Path(name).name not in entry["message"]]
        expect(unexplained == [], f"errors in the console: {unexplained}")
    case.removed = name
    return case


def no_webassembly(page):
    """A browser without WebAssembly: a message, and no Run."""
    page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                {"source": "delete globalThis.WebAssembly;"})
    page.open()
    page.wait_until_ready()
    text, kind = page.status()
    expect(kind == "error" and "WebAssembly" in text, f"the message: {text!r}")
    expect(not page.element("run").is_enabled(), "Run is offered")
    check_no_console_errors(page)


CASES = {
    "slow_run": slow_run,
    "reload_during_run": reload_during_run,
    "no_webassembly": no_webassembly,
    "emulators_js_missing": file_missing("emulators/emulators.js"),
    "wdosbox_js_missing": file_missing("emulators/wdosbox.js"),
    "wdosbox_wasm_missing": file_missing("emulators/wdosbox.wasm"),
    "program_missing": file_missing("SPEEDTST.COM"),
}


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    name, site = sys.argv[1], Path(sys.argv[2])
    case = CASES[name]
    folder = Path(tempfile.mkdtemp(prefix=f"page-{name}-"))
    try:
        shutil.copytree(site, folder / "site")
        if hasattr(case, "removed"):
            (folder / "site" / case.removed).unlink()
        run_case(case, str(folder / "site"))
    except Failure as failure:
        print(f"{name}: {failure}")
        return 1
    finally:
        shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
