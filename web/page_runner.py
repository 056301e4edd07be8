"""Runs SPEEDTST.COM on the page, laid out in a folder, in Debian's headless
Chromium: one run after another on one page, as a visitor presses Run
again. Each run gives the emulated screen at its end as a PNG and the
transcript the page shows.

Debian's python3, with python3-selenium; tests/web/browsers.py drives the
browser as the page's tests do.
"""
import base64
import shutil
import sys
import tempfile
import threading
import time
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "web"))
import browsers  # noqa: E402

LOAD_TIMEOUT = 60  # seconds
RUN_TIMEOUT = 150  # seconds: eight of emulated time, on a loaded machine


class QuietHandler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"waited {timeout} s for {what}")
        time.sleep(0.2)


class PageRunner:
    """The page served from site and open in a browser of its own; use it
    in a with statement."""

    def __init__(self, site):
        self.server = ThreadingHTTPServer(("127.0.0.1", 0), partial(QuietHandler, directory=site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.profile = tempfile.mkdtemp(prefix="page-runner-")
        self.browser = None

    def __enter__(self):
        try:
            self.browser = browsers.Chromium(self.profile)
            self.browser.open(f"http://127.0.0.1:{self.server.server_port}/")
            wait_for(lambda: self.browser.js("!document.getElementById('run').disabled"), LOAD_TIMEOUT,
                     "the page to load")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exception):
        try:
            if self.browser:
                self.browser.quit()
        finally:
            self.server.shutdown()
            self.server.server_close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def run(self, cycles):
        """One run that ended well: the PNG of the screen and the transcript."""
        js = self.browser.js
        offered = js("[...document.getElementById('speed').options].map((option) => option.value)")
        if str(cycles) not in offered:
            raise RuntimeError(f"the page offers {', '.join(offered)} cycles, not {cycles}")
        js(f"(() => {{ const choice = document.getElementById('speed'); choice.value = '{cycles}';"
           " choice.dispatchEvent(new Event('change')); })()")
        self.browser.click("run")
        wait_for(lambda: js("document.getElementById('run').disabled"), LOAD_TIMEOUT, "the run to start")
        wait_for(lambda: js("!document.getElementById('run').disabled"), RUN_TIMEOUT, "the run to end")
        text, kind = js("[document.getElementById('status').textContent, document.getElementById('status').className]")
        if kind != "done":
            raise RuntimeError(f"the run at {cycles} cycles did not end well: {text}")
        png = base64.b64decode(js("document.getElementById('screen').toDataURL('image/png')").split(",", 1)[1])
        return png, js("document.getElementById('transcript').textContent").encode("latin-1")
