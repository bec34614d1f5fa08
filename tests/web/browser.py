"""Drives the browser site in Debian's headless Chromium through chromedriver (Selenium), against
the site served on 127.0.0.1 by scripts/serve-web, started and stopped here by its own id.

Tests and benchmarks call needs_browser() first: without emscripten's build or the browser the
test is skipped (exit status 77), and under an interpreter without Selenium it runs again under
Debian's own python3, where python3-selenium lives.
"""
import base64
import os
import shutil
import subprocess
import unittest
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402  (the e2e picture reader)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
SITE = os.environ.get("VORELLA_WEB_SITE", os.path.join(SOURCE, "build-web", "site"))
SKIP = 77
SETTINGS_KEY = "vorella/VORELLA.INI"
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


def sandbox_refused():
    """Why Chromium's sandbox cannot start here, or None. A user who is not root gets it from
    unprivileged user namespaces (with PID and network ones inside), which a kernel setting or a
    container may refuse; the tests never run the browser without its sandbox for such a user."""
    if os.geteuid() == 0:
        return None  # root runs it with --no-sandbox
    probe = subprocess.run(["unshare", "--user", "--pid", "--net", "--fork", "true"],
                           capture_output=True, text=True, timeout=30)
    if probe.returncode == 0:
        return None
    return ("Chromium's sandbox needs unprivileged user namespaces, which this place refuses "
            "(%s)" % (probe.stderr.strip() or "unshare --user failed"))


def browser_missing():
    """Why Chromium cannot be driven here (not installed, or its sandbox refused), or None. Under
    an interpreter without Selenium the script runs again under Debian's python3, where
    python3-selenium lives."""
    missing = [name for name, path in (("chromium", CHROMIUM), ("chromedriver", CHROMEDRIVER))
               if not path or not os.path.exists(path)]
    if missing:
        return "%s not installed (scripts/install-deps web)" % ", ".join(missing)
    refused = sandbox_refused()
    if refused:
        return refused
    try:
        import selenium  # noqa: F401
    except ImportError:
        debian_python = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(debian_python) and \
                os.path.exists(debian_python):
            os.execv(debian_python, [debian_python] + sys.argv)
        return "python3-selenium not installed (scripts/install-deps web)"
    return None


def needs_browser():
    """Skips unless the site is built and Chromium with its driver is installed."""
    missing = "em++ not installed (scripts/install-deps web)" if not shutil.which("em++") \
        else browser_missing()
    if missing:
        print("SKIP: " + missing)
        sys.exit(SKIP)
    if not os.path.isfile(os.path.join(SITE, "index.html")):
        raise SystemExit("%s is not built: make web" % SITE)


stop_process = harness.stop_process


class BrowserHome:
    """A browser's own folder, removed at the end: its profile, and a home with a download
    folder, so that nothing the browser writes (crash reports, caches, downloads) lands in the
    home of the user who runs the tests."""

    def __init__(self, prefix):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.profile = os.path.join(self.folder, "profile")
        self.home = os.path.join(self.folder, "home")
        self.downloads = os.path.join(self.home, "Downloads")
        for path in (self.profile, self.downloads):
            os.makedirs(path)

    def environment(self):
        environment = {name: value for name, value in os.environ.items()
                       if not name.startswith("XDG_") or name == "XDG_RUNTIME_DIR"}
        environment["HOME"] = self.home
        return environment

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class SiteServer:
    """scripts/serve-web on a free port of 127.0.0.1."""

    def __init__(self, site=SITE):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE, "scripts", "serve-web"), site, "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            env=dict(os.environ, VORELLA_SERVE_QUIET="1"))
        line = self.process.stdout.readline()
        if "http://" not in line:
            self.stop()
            raise RuntimeError("the site server did not start: %r" % line)
        self.url = line[line.index("http://"):].split()[0]

    def stop(self):
        stop_process(self.process)


class SiteServerCase(unittest.TestCase):
    """A test class with one site server for all its tests."""

    @classmethod
    def setUpClass(cls):
        cls.server = SiteServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()


def wait_until(condition, timeout_s, what, interval_s=0.1):
    return harness.wait_until(condition, timeout_s, interval_s, what)


class PageDriver:
    """What the tests ask of the page in any browser, through the driver's js(script, *args),
    which runs a function body with its arguments."""

    def state(self):
        return self.js("return document.documentElement.dataset.state || ''")

    def wait_for_state(self, state, timeout_s=harness.HANG_GUARD_S):
        wait_until(lambda: self.state() == state, timeout_s, "the page to be " + state)

    def status(self):
        return int(self.js("return document.documentElement.dataset.status"))

    def console_text(self):
        return self.js("return document.getElementById('console').textContent")

    def local_storage(self, key=SETTINGS_KEY):
        return self.js("return window.localStorage.getItem(arguments[0])", key)

    def set_local_storage(self, value, key=SETTINGS_KEY):
        self.js("window.localStorage.setItem(arguments[0], arguments[1])", key, value)

    def picture(self):
        """The picture last shown on the canvas, 640 x 480 as rows of (r, g, b), whatever size
        the canvas is scaled to."""
        encoded = self.js("""
            const data = vorellaPage.picture() || new Uint8Array(640 * 480 * 4);
            let text = '';
            for (let i = 0; i < data.length; i += 8192)
              text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
            return btoa(text);""")
        data = base64.b64decode(encoded)
        return Picture([[tuple(data[(y * 640 + x) * 4:(y * 640 + x) * 4 + 3]) for x in range(640)]
                        for y in range(480)])

    def wait_for_picture(self, condition, timeout_s, what):
        last = [None]

        def check():
            last[0] = self.picture()
            return last[0] if condition(last[0]) else None
        return wait_until(check, timeout_s, what, interval_s=0.2)


class Browser(PageDriver):
    """One headless Chromium with a fresh profile, its window of the given size."""

    def __init__(self, width=1000, height=750, before_page=None, phone=False):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.home = BrowserHome("vorella-web-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--disable-breakpad",
                         "--user-data-dir=" + self.home.profile,
                         "--window-size=%d,%d" % (width, height)):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "download.default_directory": self.home.downloads,
            "download.prompt_for_download": False})
        if os.getuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.service = Service(CHROMEDRIVER, env=self.home.environment())
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
        except BaseException:
            self.home.remove()
            raise
        if phone:
            # A phone held upright: 390 x 844 at three device pixels to the CSS pixel, touch only.
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                        {"enabled": True, "maxTouchPoints": 5})
        if before_page:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": before_page})

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.home.remove()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, url):
        self.driver.get(url)

    def key(self, key, code=None, modifiers=0, text=None):
        """A key press and release as the keyboard gives it (modifiers: 1 Alt, 2 Ctrl, 4 Meta,
        8 Shift)."""
        down = {"type": "keyDown" if text is None else "keyDown", "key": key,
                "code": code or key, "modifiers": modifiers}
        if text is not None:
            down["text"] = text
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent",
                                    {"type": "keyUp", "key": key, "code": code or key,
                                     "modifiers": modifiers})

    def type(self, characters):
        for character in characters:
            if character == "\r":
                self.key("Enter", text="\r")
            else:
                self.key(character, code="Key" + character.upper() if character.isalpha() else None,
                         text=character)

    def tap(self, x, y):
        """A finger's tap at a point of the page (CSS pixels)."""
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})

    def tap_element(self, element):
        box = self.js("const r = arguments[0].getBoundingClientRect();"
                      "return [r.left + r.width / 2, r.top + r.height / 2]", element)
        self.tap(*box)



class Picture(harness.Picture):
    """The canvas read back at one canvas pixel per picture pixel."""

    def __init__(self, rows):
        super().__init__(rows, 1, (0, 0))
