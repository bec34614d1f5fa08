"""Drives Debian's Firefox ESR, headless with a fresh profile, through its own remote protocol
(Marionette: JSON messages over a local TCP port, each prefixed by its length in bytes), since
Debian packages no geckodriver. Firefox is started and stopped here by its own id.

Tests call needs_firefox() first: without Firefox or the built site the test is skipped (exit
status 77).
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys

import browser
from browser import wait_until
import harness  # noqa: E402  (the hang guard)

FIREFOX = shutil.which("firefox-esr") or shutil.which("firefox") or "/usr/bin/firefox-esr"

# A profile that makes no network call of its own: no updates, telemetry, studies, remote
# settings, safe-browsing lists or first-run pages; the remote protocol on a free port, which
# Firefox writes to MarionetteActivePort in the profile.
PREFERENCES = {
    "marionette.port": 0,
    "app.update.disabledForTesting": True,
    "app.update.auto": False,
    "app.normandy.enabled": False,
    "app.shield.optoutstudies.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.newtabpage.activity-stream.feeds.system.topstories": False,
    "browser.newtabpage.activity-stream.feeds.topsites": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.provider.google4.updateURL": "",
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.search.update": False,
    "browser.region.network.url": "",
    "browser.region.update.enabled": False,
    "browser.sessionstore.resume_from_crash": False,
    "browser.tabs.warnOnClose": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False,
    "media.gmp-manager.updateEnabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "services.settings.server": "data:,#no-remote-settings",
}


def needs_firefox():
    """Skips unless Firefox is installed and the site is built."""
    if not os.path.exists(FIREFOX):
        print("SKIP: firefox-esr not installed (scripts/install-deps web)")
        sys.exit(browser.SKIP)
    if not os.path.isfile(os.path.join(browser.SITE, "index.html")):
        if not shutil.which("em++"):
            print("SKIP: em++ not installed, so the site is not built (scripts/install-deps web)")
            sys.exit(browser.SKIP)
        raise SystemExit("%s is not built: make web" % browser.SITE)


def read_text(path):
    with open(path) as f:
        return f.read()


class MarionetteError(RuntimeError):
    pass


class Marionette:
    """The remote protocol's client side: [0, id, command, parameters] sent, [1, id, error,
    result] back, each message "LENGTH:JSON"."""

    def __init__(self, port, timeout_s=60):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=timeout_s)
        self.buffer = b""
        self.next_id = 0
        hello = self.receive()
        if hello.get("applicationType") != "gecko":
            raise MarionetteError("not Firefox's remote protocol: %r" % hello)

    def receive(self):
        while b":" not in self.buffer:
            self.read_more()
        length, self.buffer = self.buffer.split(b":", 1)
        while len(self.buffer) < int(length):
            self.read_more()
        message, self.buffer = self.buffer[:int(length)], self.buffer[int(length):]
        return json.loads(message)

    def read_more(self):
        data = self.socket.recv(1 << 20)
        if not data:
            raise MarionetteError("Firefox closed the connection")
        self.buffer += data

    def command(self, name, parameters=None):
        self.next_id += 1
        data = json.dumps([0, self.next_id, name, parameters or {}]).encode()
        self.socket.sendall(b"%d:%s" % (len(data), data))
        while True:
            reply = self.receive()
            if reply[0] == 1 and reply[1] == self.next_id:
                break
        _, _, error, result = reply
        if error:
            raise MarionetteError("%s: %s: %s" % (name, error.get("error"), error.get("message")))
        return result

    def close(self):
        self.socket.close()


class Firefox(browser.PageDriver):
    """One headless Firefox with a fresh profile; its page (the viewport) of the given size in
    CSS pixels, at the given device pixels per CSS pixel."""

    def __init__(self, width=1000, height=750, device_pixel_ratio=1):
        self.home = browser.BrowserHome("vorella-web-firefox-")
        self.profile = self.home.profile
        preferences = dict(PREFERENCES, **{"browser.download.folderList": 2,
                                           "browser.download.dir": self.home.downloads})
        if device_pixel_ratio != 1:
            preferences["layout.css.devPixelsPerPx"] = str(device_pixel_ratio)
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in preferences.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.log = open(os.path.join(self.profile, "firefox.log"), "w")
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--marionette", "--no-remote", "--profile", self.profile,
             "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            env=dict(self.home.environment(), MOZ_CRASHREPORTER_DISABLE="1"))
        self.client = None
        try:
            port_file = os.path.join(self.profile, "MarionetteActivePort")
            wait_until(lambda: self.process.poll() is not None or os.path.exists(port_file), 60,
                       "Firefox's remote protocol port")
            if self.process.poll() is not None:
                raise RuntimeError("Firefox ended at start: %s" % self.log_text())
            port = wait_until(lambda: read_text(port_file).strip(), harness.HANG_GUARD_S,
                              "the port's number")
            self.client = Marionette(int(port))
            self.client.command("WebDriver:NewSession",
                                {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": False}}})
            self.set_page_size(width, height)
        except BaseException:
            self.quit()
            raise

    def log_text(self):
        with open(os.path.join(self.profile, "firefox.log"), errors="replace") as f:
            return f.read()[-2000:]

    def set_page_size(self, width, height):
        """The window made as large as the page of that size needs, with the browser's own
        frame around it."""
        for _ in range(3):
            inner = self.js("return [window.innerWidth, window.innerHeight, window.outerWidth, "
                            "window.outerHeight]")
            if inner[:2] == [width, height]:
                return
            self.client.command("WebDriver:SetWindowRect", {
                "width": width + inner[2] - inner[0], "height": height + inner[3] - inner[1]})
        raise RuntimeError("the page would not take the size %d x %d" % (width, height))

    def quit(self):
        try:
            if self.client:
                try:
                    self.client.command("Marionette:Quit", {"flags": ["eForceQuit"]})
                    self.process.wait(timeout=30)
                except (MarionetteError, OSError, subprocess.TimeoutExpired):
                    pass
                self.client.close()
        finally:
            browser.stop_process(self.process)
            self.log.close()
            self.home.remove()

    def js(self, script, *args):
        return self.client.command("WebDriver:ExecuteScript",
                                   {"script": script, "args": list(args)})["value"]

    def open(self, url):
        self.client.command("WebDriver:Navigate", {"url": url})

    def screenshot_png(self):
        """The page as shown, in device pixels."""
        encoded = self.client.command("WebDriver:TakeScreenshot", {"full": False})["value"]
        return base64.b64decode(encoded)
