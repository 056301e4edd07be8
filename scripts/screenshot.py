#!/usr/bin/python3
"""Makes the README's picture of a run: lays out the page (web/build.sh),
runs SPEEDTST.COM on it in Debian's headless Chromium at one of the page's
speeds, and writes what the emulated screen shows at the end of the run,
pixel for pixel, as a PNG.

usage: scripts/screenshot.py [CYCLES [FILE]]   (750, the AT, and docs/run.png
                                                 when none are given)

Needs what the page's tests need: nodejs, npm, chromium, chromium-driver and
python3-selenium (Debian's python3).
"""
import base64
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browsers  # noqa: E402  (the page's tests drive Chromium the same way)

RUN_TIMEOUT = 150  # seconds: eight of emulated time, on a loaded machine


class QuietHandler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise SystemExit(f"scripts/screenshot.py: waited {timeout} s for {what}")
        time.sleep(0.2)


def screen_after_run(browser, url, cycles):
    """The PNG of the emulated screen's canvas once the run has ended well."""
    browser.open(url)
    status = "document.getElementById('status')"
    wait_for(lambda: browser.js("!document.getElementById('run').disabled"), 60, "the page to load")
    offered = browser.js("[...document.getElementById('speed').options].map((option) => option.value)")
    if str(cycles) not in offered:
        raise SystemExit(f"scripts/screenshot.py: the page offers {', '.join(offered)} cycles, not {cycles}")
    browser.js(f"(() => {{ const choice = document.getElementById('speed'); choice.value = '{cycles}';"
               " choice.dispatchEvent(new Event('change')); })()")
    browser.click("run")
    wait_for(lambda: browser.js("document.getElementById('run').disabled"), 60, "the run to start")
    wait_for(lambda: browser.js("!document.getElementById('run').disabled"), RUN_TIMEOUT, "the run to end")
    text, kind = browser.js(f"[{status}.textContent, {status}.className]")
    if kind != "done":
        raise SystemExit(f"scripts/screenshot.py: the run did not end well: {text}")
    print(text)
    data_url = browser.js("document.getElementById('screen').toDataURL('image/png')")
    return base64.b64decode(data_url.split(",", 1)[1])


def main():
    cycles = int(sys.argv[1]) if len(sys.argv) > 1 else 750
    target = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "docs" / "run.png"
    subprocess.run([ROOT / "web" / "build.sh"], check=True, stdout=subprocess.DEVNULL)
    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(QuietHandler, directory=ROOT / "build" / "web"))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="screenshot-profile-")
    browser = browsers.Chromium(profile)
    try:
        png = screen_after_run(browser, f"http://127.0.0.1:{server.server_port}/", cycles)
    finally:
        browser.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(png)
    print(f"the screen at the end of the run is in {target}")


main()
