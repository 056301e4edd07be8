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


def _first_match(lines, pattern, what, process):
    """The first match of pattern in lines, read in a thread of its own, which
    goes on reading the rest so that the process never blocks on its output.
    A process that ends or says nothing that matches within a minute did not
    start: what it said and how it ended are told."""
    found = queue.Queue()
    said = []

    def read():
        for line in lines:
            said.append(line.rstrip())
            match = re.search(pattern, line)
            if match and found.empty():
                found.put(match.group(1))
        found.put(None)  # its output ended

    threading.Thread(target=read, daemon=True).start()
    try:
        value = found.get(timeout=60)
    except queue.Empty:
        value = None
    if value is None:
        try:
            ended = process.wait(timeout=1)
        except subprocess.TimeoutExpired:
            ended = None
        _stop(process)
        how = f"ended with status {ended}" if ended is not None else "still running"
        raise RuntimeError(f"{what} did not start ({how}); it said: {said[-6:]}")
    return value


class Chromium:
    name = "chromium"
    hears_blur = True

    def __init__(self, profile, javascript=True, text=16, reduced_motion=False):
        from selenium import webdriver
        from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection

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
        self.service = _start([CHROMEDRIVER, "--port=0"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              env=_chromium_environment())
        port = _first_match(self.service.stdout, r"started successfully on port (\d+)", "chromedriver",
                            self.service)
        try:
            connection = ChromiumRemoteConnection(f"http://127.0.0.1:{port}", vendor_prefix="goog",
                                                  browser_name="chrome")
            self.driver = webdriver.Remote(command_executor=connection, options=options)
        except BaseException:
            _stop(self.service)
            raise
        self.errors = []
        self.urls = []
        if reduced_motion:
            self.cdp("Emulation.setEmulatedMedia",
                     {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})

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
        environment = dict(os.environ, MOZ_HEADLESS_WIDTH=str(WINDOW[0]), MOZ_HEADLESS_HEIGHT=str(WINDOW[1]))
        self.process = _start(
            [FIREFOX, "--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0",
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment)
        url = _first_match(self.process.stderr, r"WebDriver BiDi listening on (ws://\S+)",
                           "Firefox's WebDriver BiDi", self.process)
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
