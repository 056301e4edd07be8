"""The two browsers the page's cases run in, behind one set of calls:
Debian's Chromium through chromedriver (python3-selenium), and Debian's
Firefox ESR through WebDriver BiDi, which it serves itself (Debian has no
geckodriver), over a WebSocket (python3-websocket).

Each browser runs headless with a profile of its own and notes the page's
console errors and the URLs of the requests it made. Each listens on a port
it picks itself and names: a port picked here and handed to it could be
taken by another case before it binds it.

Options: javascript (on or off), text (the default text size in CSS px;
16 is the browsers' own), reduced_motion (prefers-reduced-motion: reduce).
"""
import json
import os
import queue
import re
import signal
import subprocess
import tempfile
import threading
from pathlib import Path

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FIREFOX = "/usr/bin/firefox-esr"
WINDOW = (1000, 1400)

# WebDriver's key values (Selenium's Keys have the same).
CONTROL = "\ue009"
TAB, RETURN, PAUSE = "\ue004", "\ue006", "\ue00b"
F10, F11, F12 = "\ue03a", "\ue03b", "\ue03c"


def _start(command, **options):
    """The process in a process group of its own, with all it starts."""
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, text=True, start_new_session=True, **options)


def _stop(process):
    """Ends the process, then whatever it started and left: a browser that
    failed to start may still be writing to its profile."""
    process.terminate()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


# Chromium keeps its singleton socket in a folder of TMPDIR
# (.org.chromium.Chromium.XXXXXX/SingletonSocket), and a socket's path holds
# at most 107 bytes: with a longer TMPDIR it would not start.
SOCKET_PATH_MAX = 107
CHROMIUM_SOCKET_TAIL = len("/.org.chromium.Chromium.XXXXXX/SingletonSocket")


def _chromium_environment():
    environment = dict(os.environ)
    if len(tempfile.gettempdir()) > SOCKET_PATH_MAX - CHROMIUM_SOCKET_TAIL:
        environment["TMPDIR"] = "/tmp"
    return environment


class NotStarted(RuntimeError):
    def __init__(self, message, said, ended):
        super().__init__(message)
        self.said = said
        self.ended = ended


class StartCrash(RuntimeError):
    """A start that failed for the driver's or the browser's own fault,
    before any page was opened."""


# The faults of a start that are the driver's or the browser's own:
# chromedriver that takes a port on one address family and cannot bind the
# same number on the other, and a browser that dies of a signal at start
# (Chromium reports it itself). Such a start is made again, STARTS in all.
STARTS = 3
PORT_TAKEN = re.compile(r"port not available|Address already in use")
CHROMIUM_CRASHED = "Received signal"


def _retried(start, what):
    for attempt in range(1, STARTS + 1):
        try:
            return start()
        except StartCrash as crash:
            if attempt == STARTS:
                raise RuntimeError(f"{what}: {crash}, at each of {STARTS} starts") from crash
            print(f"{what}: {crash}: starting it again ({attempt + 1} of {STARTS})", flush=True)


class _Reader:
    """Reads the lines in a thread of its own, to their end, so that the
    process never blocks on its output; said holds them."""

    def __init__(self, lines, pattern):
        self.found = queue.Queue()
        self.said = []
        self.thread = threading.Thread(target=self._read, args=(lines, pattern), daemon=True)
        self.thread.start()

    def _read(self, lines, pattern):
        for line in lines:
            self.said.append(line.rstrip())
            match = re.search(pattern, line)
            if match and self.found.empty():
                self.found.put(match.group(1))
        self.found.put(None)  # its output ended

    def all_said(self):
        """What it said, once its output has ended (the process stopped)."""
        self.thread.join(timeout=10)
        return self.said


def _first_match(lines, pattern, what, process):
    """The first match of pattern in lines, and the reader that goes on
    reading the rest. A process that ends or says nothing that matches within
    a minute did not start: what it said and how it ended are told."""
    reader = _Reader(lines, pattern)
    try:
        value = reader.found.get(timeout=60)
    except queue.Empty:
        value = None
    if value is None:
        try:
            ended = process.wait(timeout=1)
        except subprocess.TimeoutExpired:
            ended = None
        _stop(process)
        said = reader.all_said()
        how = f"ended with status {ended}" if ended is not None else "still running"
        raise NotStarted(f"{what} did not start ({how}); it said: {said[-6:]}", said, ended)
    return value, reader


class Chromium:
    name = "chromium"
    hears_blur = True

    def __init__(self, profile, javascript=True, text=16, reduced_motion=False):
        from selenium import webdriver

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        arguments = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={profile}", f"--window-size={WINDOW[0]},{WINDOW[1]}",
                     "--force-device-scale-factor=1", "--disable-default-apps", "--disable-extensions",
                     "--no-pings"]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        for argument in arguments:
            options.add_argument(argument)
        preferences = {"webkit.webprefs.default_font_size": text,
                       "webkit.webprefs.default_fixed_font_size": round(text * 13 / 16)}
        if not javascript:
            preferences["profile.managed_default_content_settings.javascript"] = 2
        options.add_experimental_option("prefs", preferences)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.service, self.driver = _retried(lambda: self._session(options), "Chromium")
        self.errors = []
        self.urls = []
        if reduced_motion:
            self.cdp("Emulation.setEmulatedMedia",
                     {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})

    @staticmethod
    def _session(options):
        """chromedriver, and the browser it starts."""
        from selenium import webdriver
        from selenium.common.exceptions import SessionNotCreatedException
        from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection

        # The browser's own output too, where it reports a crash.
        service = _start([CHROMEDRIVER, "--port=0", "--enable-chrome-logs"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=_chromium_environment())
        try:
            port, reader = _first_match(service.stdout, r"started successfully on port (\d+)", "chromedriver",
                                        service)
        except NotStarted as fault:
            taken = [line for line in fault.said if PORT_TAKEN.search(line)]
            if fault.ended is not None and taken:
                raise StartCrash(f"chromedriver could not bind its port ({taken[-1]})") from fault
            raise
        try:
            connection = ChromiumRemoteConnection(f"http://127.0.0.1:{port}", vendor_prefix="goog",
                                                  browser_name="chrome")
            return service, webdriver.Remote(command_executor=connection, options=options)
        except SessionNotCreatedException as error:
            _stop(service)
            crash = [line for line in reader.all_said() if CHROMIUM_CRASHED in line]
            if "Chrome instance exited" in str(error) and crash:
                raise StartCrash(f"Chromium crashed at start ({crash[0]})") from error
            raise
        except BaseException:
            _stop(service)
            raise

    def cdp(self, command, parameters):
        return self.driver.execute("executeCdpCommand", {"cmd": command, "params": parameters})["value"]

    def add_init_script(self, source):
        self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def open(self, url):
        self.driver.get(url)

    def refresh(self):
        self.driver.refresh()

    def back(self):
        self.driver.back()

    def js(self, expression):
        return json.loads(self.driver.execute_script(f"return JSON.stringify([{expression}])"))[0]

    def click(self, element_id):
        from selenium.webdriver.common.by import By

        self.driver.find_element(By.ID, element_id).click()

    def keys(self, steps):
        """steps: ("down" or "up", key) in order, to the element with focus."""
        from selenium.webdriver.common.action_chains import ActionChains

        chain = ActionChains(self.driver)
        for kind, key in steps:
            (chain.key_down if kind == "down" else chain.key_up)(key)
        chain.perform()

    def set_viewport(self, width, height):
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": True})

    def accessible_image(self, selector):
        """The accessibility tree's view of the element: [role, name,
        description, how many of its descendants it exposes]."""
        document = self.cdp("DOM.getDocument", {})
        node = self.cdp("DOM.querySelector", {"nodeId": document["root"]["nodeId"], "selector": selector})
        backend = self.cdp("DOM.describeNode", {"nodeId": node["nodeId"]})["node"]["backendNodeId"]
        nodes = self.cdp("Accessibility.getFullAXTree", {})["nodes"]
        by_id = {entry["nodeId"]: entry for entry in nodes}
        own = next(entry for entry in nodes if entry.get("backendDOMNodeId") == backend)
        exposed, waiting = 0, list(own.get("childIds", []))
        while waiting:
            entry = by_id.get(waiting.pop())
            if entry is not None:
                exposed += 0 if entry.get("ignored") else 1
                waiting += entry.get("childIds", [])
        value = lambda key: own.get(key, {}).get("value")  # noqa: E731
        return [value("role"), value("name"), value("description"), exposed]

    def console_errors(self):
        self.errors += [entry["message"] for entry in self.driver.get_log("browser")
                        if entry["level"] == "SEVERE"]
        return self.errors

    def requested_urls(self):
        """The requests of documents and workers from http: (not the
        browser's own pages), as the network log has them."""
        for entry in self.driver.get_log("performance"):
            event = json.loads(entry["message"])["message"]
            if event["method"] == "Network.requestWillBeSent" and \
                    event["params"].get("documentURL", "").startswith(("http", "blob:http")):
                self.urls.append(event["params"]["request"]["url"])
        return self.urls

    def quit(self):
        try:
            self.driver.quit()
        finally:
            _stop(self.service)


# Firefox's own requests are turned off, so that its network stays quiet.
FIREFOX_PREFERENCES = {
    "app.update.disabledForTesting": True, "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore", "browser.startup.page": 0,
    "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.enabled": False,
    "browser.safebrowsing.malware.enabled": False, "browser.safebrowsing.phishing.enabled": False,
    "network.captive-portal-service.enabled": False, "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False, "services.settings.server": "http://127.0.0.1:9/",
    "browser.newtabpage.enabled": False, "network.dns.disablePrefetch": True,
}


class Firefox:
    """Headless, its window never has the focus (document.hasFocus() is
    false, whatever browsingContext.activate or focusmanager.testmode), so
    a page there hears no focus or blur events."""

    name = "firefox"
    hears_blur = False

    def __init__(self, profile, javascript=True, text=16, reduced_motion=False):
        import websocket

        preferences = dict(FIREFOX_PREFERENCES, **{
            "font.size.variable.x-western": text, "font.size.monospace.x-western": round(text * 13 / 16)})
        if not javascript:
            preferences["javascript.enabled"] = False
        if reduced_motion:
            preferences["ui.prefersReducedMotion"] = 1
        Path(profile, "user.js").write_text(
            "".join(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
                    for name, value in preferences.items()))
        self.process, url = _retried(lambda: self._process(profile), "Firefox")
        self.socket = None
        self.next_id = 0
        self.errors = []
        self.urls = []
        try:
            # Firefox refuses a WebSocket that names an origin.
            self.socket = websocket.create_connection(url + "/session", timeout=120, suppress_origin=True)
            self.command("session.new", {"capabilities": {}})
            self.context = self.command("browsingContext.getTree", {})["contexts"][0]["context"]
            self.command("session.subscribe", {"events": ["log.entryAdded", "network.beforeRequestSent"]})
            self.command("browsingContext.setViewport",
                         {"context": self.context, "viewport": {"width": WINDOW[0], "height": WINDOW[1]}})
        except BaseException:
            self.quit()
            raise

    @staticmethod
    def _process(profile):
        environment = dict(os.environ, MOZ_HEADLESS_WIDTH=str(WINDOW[0]), MOZ_HEADLESS_HEIGHT=str(WINDOW[1]))
        process = _start(
            [FIREFOX, "--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0",
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment)
        try:
            url, _ = _first_match(process.stderr, r"WebDriver BiDi listening on (ws://\S+)",
                                  "Firefox's WebDriver BiDi", process)
        except NotStarted as fault:
            if fault.ended is not None and fault.ended < 0:
                raise StartCrash(f"Firefox died of signal {-fault.ended} at start") from fault
            raise
        return process, url

    def command(self, method, params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("type") == "event":
                self._note(message["method"], message["params"])
            elif message.get("id") == self.next_id:
                if message["type"] == "error":
                    raise RuntimeError(f"{method}: {message['error']}: {message.get('message')}")
                return message["result"]

    def _note(self, method, params):
        if method == "log.entryAdded" and params.get("level") == "error":
            self.errors.append(params.get("text", ""))
        elif method == "network.beforeRequestSent":
            self.urls.append(params["request"]["url"])

    def add_init_script(self, source):
        self.command("script.addPreloadScript", {"functionDeclaration": f"() => {{ {source} }}"})

    def open(self, url):
        self.command("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def refresh(self):
        self.command("browsingContext.reload", {"context": self.context, "wait": "complete"})

    def back(self):
        self.command("browsingContext.traverseHistory", {"context": self.context, "delta": -1})

    def _evaluate(self, expression):
        result = self.command("script.evaluate", {
            "expression": expression, "target": {"context": self.context}, "awaitPromise": True})
        if result["type"] == "exception":
            raise RuntimeError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"]

    def js(self, expression):
        return json.loads(self._evaluate(f"JSON.stringify([{expression}])")["value"])[0]

    def click(self, element_id):
        # Firefox moves the pointer to an element only inside the viewport.
        element = self._evaluate(f"(() => {{ const element = document.getElementById({json.dumps(element_id)});"
                                 " element.scrollIntoView({ block: 'center' }); return element; })()")
        self.command("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "mouse", "actions": [
                {"type": "pointerMove", "x": 0, "y": 0,
                 "origin": {"type": "element", "element": {"sharedId": element["sharedId"]}}},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})

    def keys(self, steps):
        actions = [{"type": "keyDown" if kind == "down" else "keyUp", "value": key} for kind, key in steps]
        self.command("input.performActions", {
            "context": self.context, "actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def set_viewport(self, width, height):
        self.command("browsingContext.setViewport",
                     {"context": self.context, "viewport": {"width": width, "height": height}})

    def console_errors(self):
        self.command("session.status", {})  # reads the events sent so far
        return self.errors

    def requested_urls(self):
        self.command("session.status", {})
        return self.urls

    def quit(self):
        try:
            if self.socket:
                self.socket.close()
        finally:
            _stop(self.process)


BROWSERS = {"chromium": Chromium, "firefox": Firefox}
