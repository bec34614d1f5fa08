"""The browser site in headless Chromium: the show, its keys and files, its ends, render mode.

usage: test_web.py Class.test_name   (one scenario, as CTest runs them), or no argument for all
"""
import os
import shutil
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request
import gzip
import json
import time

import browser
from browser import wait_until

browser.needs_browser()

from page_checks import (RENDER, SAVED, TITLE, YELLOW, data_file, desktop_scaled,  # noqa: E402
                         fill_layout, pixels_differing, read_rgb_png, render_png, render_query)
from harness import HANG_GUARD_S, rgb, settings_line  # noqa: E402

PAGE = rgb((0, 0, 29))
TEXT = rgb((0, 39, 55))
REPORT = re.compile(r"^\n(?P<message>[A-Za-z/ ]+) in module VORELLA5 at address "
                    r"[0-9A-F]{4}:[0-9A-F]{4}\n\nPress any key to return to system\n$")


PROMPT = "Press any key to return to system"


def shows_line(picture, text):
    """Whether some text row shows the text from column 1: one colour, not the background's,
    in every non-blank cell (text goes in slot 15, whatever colour the twinkle has given it)."""
    background = picture.at(0, 479)
    for row in range(1, 31):
        common = None
        for col, character in enumerate(text, start=1):
            if character != " ":
                cell = picture.cell_colours(row, col) - {background}
                common = cell if common is None else common & cell
        if common:
            return True
    return False


class PageScenario(browser.SiteServerCase):
    """One site server per class, one fresh browser per test."""

    window = (1000, 750)
    before_page = None
    phone = False

    def setUp(self):
        self.browser = browser.Browser(*self.window, before_page=self.before_page,
                                       phone=self.phone)

    def tearDown(self):
        self.browser.quit()

    def preset_settings(self, value):
        """The settings in the site's storage before the page first runs."""
        self.browser.open(self.server.url + "no-such-page")  # the site's origin, not the page
        self.browser.set_local_storage(value)

    def start(self, query=""):
        self.browser.open(self.server.url + query)
        self.browser.wait_for_state("running")

    def reason(self):
        return self.browser.js("return document.getElementById('reason').textContent")

    def default_offered(self):
        return self.browser.js("return document.getElementById('default').checkVisibility()")

    def wait_for_show(self, background):
        return self.browser.wait_for_picture(
            lambda p: p.at(4, 4) == background and len(p.colours()) > 1, HANG_GUARD_S, "stars")


class ShowScenario(PageScenario):
    def test_title_then_stars_on_the_saved_background(self):
        self.preset_settings(settings_line(5, 12, 40).decode())
        self.start()
        title = self.browser.wait_for_picture(lambda p: p.at(0, 0) == TITLE, HANG_GUARD_S,
                                              "the title")
        self.assertIn(YELLOW, title.cell_colours(7, 37))
        self.assertNotIn(SAVED, title.colours())
        self.wait_for_show(SAVED)

    def test_first_run_starts_from_the_default_settings(self):
        self.start()
        self.wait_for_show(rgb((0, 0, 20)))
        self.assertEqual(self.browser.local_storage().encode(), data_file("VORELLA.INI"))

    def canvas_box(self):
        return tuple(round(v) for v in self.browser.js(
            "const r = document.getElementById('screen').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height]"))

    def page_size(self):
        return tuple(self.browser.js("return [document.documentElement.clientWidth, "
                                     "document.documentElement.clientHeight]"))

    def test_fills_the_window_as_the_desktop_scales_it(self):
        # Sizes whose scale is not whole (x1.5625, x1.6, x2.25): each screen pixel is the
        # desktop scaler's pixel for that size.
        for window, ratio in (((1000, 750), 1), ((1366, 768), 1), ((1920, 1080), 1)):
            with self.subTest(window=window, ratio=ratio):
                self.browser.quit()
                self.browser = browser.Browser(*window)
                if ratio != 1:
                    self.browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": window[0], "height": window[1], "deviceScaleFactor": ratio,
                        "mobile": False})
                # A render holds still for the screenshot.
                self.browser.open(self.server.url + "index.html?rings=300")
                self.browser.wait_for_state("rendered", 60)
                width, height = self.page_size()
                x, y, w, h = fill_layout(width * ratio, height * ratio)
                self.assertEqual(self.canvas_box(), tuple(round(v / ratio) for v in (x, y, w, h)))
                self.assertEqual(tuple(self.browser.js(
                    "const c = document.getElementById('screen'); return [c.width, c.height]")),
                    (w, h))
                expected = desktop_scaled(self.browser.picture(), w, h)
                shot = read_rgb_png(self.browser.driver.get_screenshot_as_png())
                self.assertEqual((len(shot[0]), len(shot)), (width * ratio, height * ratio))
                self.assertEqual(pixels_differing(shot, (x, y), expected), 0)

    def test_full_screen_from_the_button_f11_and_a_double_click(self):
        self.start()
        self.wait_for_show(rgb((0, 0, 20)))
        window_size = self.page_size()
        from selenium.webdriver.common.action_chains import ActionChains
        full = lambda: self.browser.js("return !!document.fullscreenElement")  # noqa: E731
        button = self.browser.driver.find_element("id", "full")
        ActionChains(self.browser.driver).move_to_element(button).click().perform()
        wait_until(full, HANG_GUARD_S, "full screen from the button")
        wait_until(lambda: self.canvas_box() == fill_layout(*self.page_size()), HANG_GUARD_S,
                   "the picture laid out on the whole screen")
        self.browser.key("F11")
        wait_until(lambda: not full(), HANG_GUARD_S, "F11 to leave full screen")
        ActionChains(self.browser.driver).double_click(
            self.browser.driver.find_element("id", "screen")).perform()
        wait_until(full, HANG_GUARD_S, "full screen from a double click")
        self.browser.key("F11")
        wait_until(lambda: not full() and self.page_size() == window_size, HANG_GUARD_S,
                   "the window again")
        self.assertEqual(self.canvas_box(), fill_layout(*window_size))
        self.assertEqual(self.browser.state(), "running")


class AdjusterScenario(PageScenario):
    def test_k_r_enter_saves_the_writers_bytes_and_a_reload_starts_with_them(self):
        self.preset_settings(settings_line(5, 12, 40).decode())
        self.start()
        self.wait_for_show(SAVED)
        self.browser.type("kr")
        brighter = rgb((6, 12, 40))
        self.browser.wait_for_picture(lambda p: p.at(4, 4) == brighter, HANG_GUARD_S,
                                      "a redder background")
        self.assertEqual(self.browser.local_storage().encode(), settings_line(5, 12, 40))
        self.browser.type("\r")
        wait_until(lambda: self.browser.local_storage().encode() == settings_line(6, 12, 40),
                   HANG_GUARD_S,
                   "the saved levels")
        self.browser.driver.refresh()
        self.browser.wait_for_state("running")
        self.browser.wait_for_picture(lambda p: p.at(0, 0) == TITLE, HANG_GUARD_S, "the title")
        self.wait_for_show(brighter)


class ViewerScenario(PageScenario):
    # Every tone the page starts, as the page's audio gives it.
    before_page = """
        window.vorellaTones = [];
        const Context = window.AudioContext;
        window.AudioContext = function () {
          const audio = new Context();
          const create = audio.createOscillator.bind(audio);
          audio.createOscillator = function () {
            const oscillator = create();
            const start = oscillator.start.bind(oscillator);
            const stop = oscillator.stop.bind(oscillator);
            let started = 0;
            oscillator.start = (at) => { started = at; start(at); };
            oscillator.stop = (at) => {
              if (at !== undefined) window.vorellaTones.push(
                  [oscillator.type, oscillator.frequency.value, at - started]);
              stop(at);
            };
            return oscillator;
          };
          return audio;
        };"""

    def test_f1_shows_the_first_page_with_its_beep(self):
        self.preset_settings(settings_line(5, 12, 40).decode())
        self.start()
        self.wait_for_show(SAVED)
        self.browser.key("F1")
        page = self.browser.wait_for_picture(
            lambda p: p.at(0, 0) == PAGE and TEXT in p.cell_colours(30, 2), HANG_GUARD_S, "page 1")
        lines = data_file("READVRL.TXT").split(b"\r\n")[:29]
        for row, line in enumerate(lines, start=1):
            for col in range(1, 81):
                index = col - 8
                typed = 0 <= index < len(line) and line[index:index + 1] != b" "
                self.assertEqual(TEXT in page.cell_colours(row, col), typed, (row, col, line))
        tones = self.browser.js("return window.vorellaTones")
        self.assertEqual(len(tones), 1)
        kind, frequency, duration = tones[0]
        self.assertEqual(kind, "square")
        self.assertAlmostEqual(frequency, 1193180 / 1704, places=2)
        self.assertAlmostEqual(duration, 13 * 2048 / 1193180, places=4)

    def test_escape_ends_and_the_page_offers_to_start_again(self):
        self.start()
        self.wait_for_show(rgb((0, 0, 20)))
        self.browser.key("Escape")
        self.browser.wait_for_state("ended")
        self.assertEqual(self.browser.status(), 0)
        self.assertEqual(self.browser.console_text(), "")
        self.assertIn("Esc was pressed", self.reason())
        self.assertFalse(self.default_offered())
        self.assertTrue(self.browser.js("return document.getElementById('screen').hidden"))
        self.assertTrue(self.browser.js(
            "return document.getElementById('again').checkVisibility()"))
        self.browser.js("document.getElementById('again').click()")
        self.browser.wait_for_state("running")
        self.browser.wait_for_picture(lambda p: p.at(0, 0) == TITLE, HANG_GUARD_S,
                                      "the title again")

    def test_ctrl_break_stops_at_the_next_beep(self):
        self.start()
        self.wait_for_show(rgb((0, 0, 20)))
        self.browser.key("Pause", modifiers=2)
        self.browser.key("F1")
        self.browser.wait_for_picture(lambda p: shows_line(p, PROMPT), HANG_GUARD_S, "the prompt")
        self.assertEqual(self.browser.state(), "running")
        self.browser.key("x", text="x")
        self.browser.wait_for_state("ended")
        self.assertEqual(self.browser.status(), 0)
        self.assertEqual(self.browser.console_text(),
                         "*Break*\nPress any key to return to system\n")
        self.assertIn("Ctrl+Break", self.reason())
        self.assertEqual(self.browser.js("return window.vorellaTones.length"), 0)


class SettingsFaultScenario(PageScenario):
    """Settings the reader refuses, and storage that the browser refuses."""

    def expect_report(self, message, saved_colour_at_fault=False):
        # The report and the prompt stay on the screen until a key.
        self.browser.wait_for_picture(lambda p: shows_line(p, PROMPT), HANG_GUARD_S, "the prompt")
        self.assertEqual(self.browser.state(), "running")
        self.browser.key("x", text="x")
        self.browser.wait_for_state("ended")
        self.assertEqual(self.browser.status(), 255)
        match = REPORT.match(self.browser.console_text())
        self.assertTrue(match, repr(self.browser.console_text()))
        self.assertEqual(match.group("message"), message)
        # The end screen says what stopped the show, and offers the default colour only when
        # the saved one is what stops it.
        reason = self.reason()
        self.assertIn(message + " in module VORELLA5", reason)
        self.assertEqual(self.default_offered(), saved_colour_at_fault, reason)
        if saved_colour_at_fault:
            self.assertIn("saved in this browser", reason)
            self.assertIn("default", self.browser.js(
                "return document.getElementById('default').textContent"))

    def test_a_bad_saved_colour_offers_the_default_and_changes_nothing_unasked(self):
        for value, message in (("abc", "Input past end of file"), ("", "Input past end of file"),
                               ("\0\0\0", "Input past end of file"),
                               ("0 0", "Input past end of file"),
                               ("99 99 99", "Illegal function call"),
                               ("1" * 4_000_000, "Overflow")):
            with self.subTest(value=value[:20]):
                self.preset_settings(value)
                self.start()
                self.expect_report(message, saved_colour_at_fault=True)
                # Starting again meets the same stop, and nothing was rewritten.
                self.browser.js("document.getElementById('again').click()")
                self.browser.wait_for_state("running")
                self.expect_report(message, saved_colour_at_fault=True)
                self.assertEqual(self.browser.local_storage(), value)
        self.browser.js("document.getElementById('default').click()")
        self.browser.wait_for_state("running")
        self.wait_for_show(rgb((0, 0, 20)))
        self.assertEqual(self.browser.local_storage().encode(), data_file("VORELLA.INI"))

    def test_values_the_reader_refuses(self):
        for value, message in (("32768", "Overflow"), ("5,12", "Input past end of file"),
                               ("", "Input past end of file"), ("1.5% 2 3", "Type mismatch"),
                               ("64 0 0", "Illegal function call")):
            with self.subTest(value=value):
                self.preset_settings(value)
                self.start()
                self.expect_report(message, saved_colour_at_fault=True)
                self.assertEqual(self.browser.local_storage(), value)  # left as it was

    def test_storage_refused_at_start(self):
        # Each way a browser keeps its storage from a page: reads refused, the storage itself
        # refused (site data blocked), no storage at all.
        refusals = (
            ("reads", "Storage.prototype.getItem = function () {"
                      "  throw new DOMException('storage is off', 'SecurityError'); };"),
            ("site data blocked", "Object.defineProperty(window, 'localStorage', { get() {"
                                  "  throw new DOMException('access denied', 'SecurityError');"
                                  "} });"),
            ("none", "Object.defineProperty(window, 'localStorage', { value: null });"),
        )
        for name, script in refusals:
            with self.subTest(refused=name):
                self.browser.quit()
                self.browser = browser.Browser(before_page=script)
                self.start()
                self.expect_report("Path/File access error")
                reason = self.browser.driver.find_element("id", "end").text
                print("storage refused (%s), the page says: %r" % (name, reason))
                self.assertIn("the browser refuses its storage", reason)
                self.assertIn("Allow this site to store data", reason)

    def test_no_room_left_when_saving(self):
        self.start()
        self.wait_for_show(rgb((0, 0, 20)))
        self.browser.js("""
            Storage.prototype.setItem = function () {
              throw new DOMException('full', 'QuotaExceededError');
            };""")
        self.browser.type("k\r")
        self.expect_report("Disk full")
        self.assertEqual(self.browser.local_storage().encode(), data_file("VORELLA.INI"))


class StartFailureScenario(PageScenario):
    """A page that cannot start says in words what failed and what to do: never a black page."""

    def expect_failure(self, *words):
        self.browser.wait_for_state("failed")
        end = self.browser.driver.find_element("id", "end")
        self.assertTrue(end.is_displayed())
        self.assertTrue(self.browser.js("return document.getElementById('screen').hidden"))
        print("the page says: %r" % end.text)
        for word in words:
            self.assertIn(word, end.text)
        return end.text

    def broken_site(self, change):
        """A copy of the site (its plain files: the server would send a compressed copy as
        it was) with change(folder) made to it, served on its own."""
        folder = tempfile.mkdtemp(prefix="vorella-web-broken-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name in os.listdir(browser.SITE):
            if not name.endswith((".gz", ".br")):
                shutil.copy(os.path.join(browser.SITE, name), folder)
        change(folder)
        server = browser.SiteServer(folder)
        self.addCleanup(server.stop)
        return server.url

    @staticmethod
    def without_helper(name):
        def change(folder):
            path = os.path.join(folder, "vorella.js")
            with open(path) as f:
                script, count = re.subn(r"\b(function|var) %s\b" % name, r"\1 %s_left_out" % name,
                                        f.read())
            assert count == 1, "%s is defined %d times in vorella.js" % (name, count)
            with open(path, "w") as f:
                f.write(script)
        return change

    @staticmethod
    def without_file(name):
        return lambda folder: os.remove(os.path.join(folder, name))

    def test_a_site_that_cannot_start_its_program(self):
        for change, cause in ((self.without_helper("lengthBytesUTF8"),
                               "lengthBytesUTF8 is not defined"),
                              (self.without_file("vorella.wasm"), "fetching of the wasm failed"),
                              (self.without_file("vorella.js"), "vorella.js did not load")):
            with self.subTest(cause=cause):
                self.browser.open(self.broken_site(change))
                self.expect_failure("could not start the show", cause, "Reload the page",
                                    "build it again (make web)", "Start again")

    def test_opened_from_a_file(self):
        page = "file://" + os.path.join(browser.SITE, "index.html")
        self.browser.open(page)
        text = self.expect_failure("could not start the show", "opened from a file (%s)" % page,
                                   "make web-serve")
        self.assertNotIn("Start again", text)  # a reload cannot help

    def test_in_a_sandboxed_frame(self):
        self.browser.open(self.server.url + "no-such-page")
        self.browser.js("const frame = document.createElement('iframe');"
                        "frame.sandbox = 'allow-scripts'; frame.src = arguments[0];"
                        "frame.style.width = '800px'; frame.style.height = '600px';"
                        "document.body.append(frame);", self.server.url)
        self.browser.driver.switch_to.frame(
            self.browser.driver.find_element("tag name", "iframe"))
        text = self.expect_failure("could not start the show", "sandboxed frame",
                                   "Open the page on its own: " + self.server.url)
        self.assertNotIn("Start again", text)


class RenderScenario(PageScenario):
    """Render mode against vorella-render, pixel for pixel."""

    def test_render_mode_equals_vorella_render(self):
        runs = (
            (["--rings", "1"], None, "?"),
            (["--rings", "38", "--time", "07:15:30.25"], None, "?"),  # ring 38: the dissolve
            (["--rings", "400", "--time", "23:59:58.00", "--step", "7"], None, "#"),
            (["--time", "12:00:00.00"], b"abk" + b"rrrgbbB\r" + b"x" * 20, "?"),  # the adjuster
            (["--time", "12:00:00.00"], b"k" + b"rR" * 11000 + b"r\r", "#"),  # 66 kB: no request line
        )
        for arguments, keys, mark in runs:
            with self.subTest(arguments=arguments, keys=keys):
                status, expected = render_png(arguments, keys)
                self.browser.open(self.server.url + "index.html" + mark +
                                  render_query(arguments, keys) + "&scale=1")
                self.browser.wait_for_state("rendered", 120)
                self.assertEqual(self.browser.status(), status)
                box = self.browser.js("const r = document.getElementById('screen')"
                                      ".getBoundingClientRect(); return [r.left, r.top, "
                                      "r.width, r.height]")
                self.assertEqual([round(v) for v in box], [0, 0, 640, 480])
                shown = self.browser.picture().rows
                differing = sum(1 for y in range(480) for x in range(640)
                                if shown[y][x] != expected[y][x])
                self.assertEqual(differing, 0)

    def test_a_huge_render_answers_shows_its_progress_and_stops(self):
        self.browser.open(self.server.url + "index.html?rings=1000000000000000")
        self.browser.wait_for_state("rendering", 60)
        # A frozen page never answers a script: each call here would wait for the whole render.
        done, answers_ms = [], []
        for _ in range(10):
            asked = time.monotonic()
            done.append(int(self.browser.js("return document.documentElement.dataset.ringsDone")))
            answers_ms.append(1000 * (time.monotonic() - asked))
            time.sleep(0.05)
        print("script calls answered in at most %.1f ms while rendering" % max(answers_ms))
        self.assertGreater(done[-1], done[0])
        bar = self.browser.js("const bar = document.getElementById('rings');"
                              "return [bar.value, bar.max, bar.checkVisibility()]")
        self.assertEqual(bar[1], 1e15)
        self.assertGreaterEqual(bar[0], done[-1])
        self.assertTrue(bar[2])
        self.assertIn("of 1,000,000,000,000,000",
                      self.browser.js("return document.getElementById('rings-text').textContent"))
        self.browser.js("document.getElementById('stop').click()")
        self.browser.wait_for_state("rendered", 30)
        self.assertEqual(self.browser.status(), 1)
        self.assertRegex(self.browser.console_text(),
                         r"^Stopped at ring \d+ of 1000000000000000\.\n$")
        self.assertFalse(self.browser.js(
            "return document.getElementById('rendering').checkVisibility()"))

    def test_bad_render_arguments_are_reported(self):
        self.browser.open(self.server.url + "index.html?time=noon")
        self.browser.wait_for_state("rendered")
        self.assertEqual(self.browser.status(), 2)
        self.assertIn("--time takes HH:MM:SS.CC", self.browser.console_text())


class TouchScenario(PageScenario):
    """A phone's visitor, with fingers only: every key of the show from the key bar."""

    phone = True

    def press(self, name):
        button = self.browser.driver.find_element(
            "css selector", "#keys button[aria-label='%s']" % name)
        if not button.is_displayed():
            self.browser.tap(195, 300)  # a tap on the picture brings the keys up
            wait_until(button.is_displayed, 10, "the key bar")
        self.assertEqual(button.text, name)
        self.browser.tap_element(button)

    def keys_shown(self):
        return self.browser.js("return document.getElementById('keys').checkVisibility()")

    def test_keys_for_fingers_adjust_save_page_and_end(self):
        self.preset_settings(settings_line(5, 12, 40).decode())
        self.start()
        self.wait_for_show(SAVED)
        self.assertFalse(self.keys_shown())  # nothing over the picture until a tap
        for name in ("k", "r"):
            self.press(name)
        brighter = rgb((6, 12, 40))
        self.browser.wait_for_picture(lambda p: p.at(4, 4) == brighter, 10, "a redder background")
        self.press("Enter")
        wait_until(lambda: self.browser.local_storage().encode() == settings_line(6, 12, 40), 10,
                   "the saved levels")
        wait_until(lambda: not self.keys_shown(), 20, "the key bar to go when left alone")
        self.browser.driver.refresh()
        self.browser.wait_for_state("running")
        self.wait_for_show(brighter)
        self.press("F1")
        first = self.browser.wait_for_picture(
            lambda p: p.at(0, 0) == PAGE and TEXT in p.cell_colours(30, 2), 20, "page 1")
        self.press("Any key")
        self.browser.wait_for_picture(
            lambda p: p.at(0, 0) == PAGE and p.rows[:464] != first.rows[:464], 20, "page 2")
        # Esc pages on to the end of the read-me, stays queued, and ends the show there.
        for _ in range(20):
            if self.browser.state() == "ended":
                break
            self.press("Esc")
            time.sleep(0.5)
        self.browser.wait_for_state("ended")
        self.assertEqual(self.browser.status(), 0)
        self.assertIn("Esc was pressed", self.reason())


class SiteScenario(PageScenario):
    """What a web visitor expects of a site: a word without JavaScript, an icon, a manifest,
    compressed files that revalidate cheaply, and the page offline after its first visit."""

    def fetch(self, name, headers=None):
        request = urllib.request.Request(self.server.url + name, headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=30) as response:
                return response.status, dict(response.headers), response.read()
        except urllib.error.HTTPError as error:
            return error.code, dict(error.headers), b""

    def test_without_javascript_the_page_says_so(self):
        self.browser.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled",
                                            {"value": True})
        self.browser.open(self.server.url)
        body = self.browser.driver.find_element("tag name", "body").text
        self.assertIn("allow JavaScript", body)

    def test_icon_and_manifest_come_from_the_show(self):
        status, _, page = self.fetch("")
        self.assertEqual(status, 200)
        self.assertIn(b'rel="icon" type="image/png" href="icon-192.png"', page)
        self.assertIn(b'rel="manifest" href="manifest.webmanifest"', page)
        _, headers, body = self.fetch("manifest.webmanifest")
        self.assertEqual(headers["Content-Type"], "application/manifest+json")
        manifest = json.loads(body)
        self.assertEqual(manifest["start_url"], "./")
        folder = tempfile.mkdtemp(prefix="vorella-web-icon-")
        self.addCleanup(shutil.rmtree, folder, True)
        for icon in manifest["icons"]:
            size = int(icon["sizes"].split("x")[0])
            status, _, served = self.fetch(icon["src"])
            self.assertEqual(status, 200)
            made = os.path.join(folder, "%d.png" % size)
            subprocess.run([sys.executable, os.path.join(browser.SOURCE, "tools", "icon",
                                                         "make_icon.py"), RENDER,
                            os.path.join(browser.SOURCE, "data", "VORELLA.INI"), str(size), made],
                           check=True)
            with open(made, "rb") as f:
                self.assertEqual(served, f.read(), icon["src"])

    def test_files_come_compressed_and_revalidate_with_a_bare_304(self):
        names = sorted(n for n in os.listdir(browser.SITE) if not n.endswith((".gz", ".br")))
        self.assertIn("vorella.wasm", names)
        for name in names:
            with open(os.path.join(browser.SITE, name), "rb") as f:
                plain = f.read()
            for accepted, encoding in (("gzip, deflate, br", "br"), ("gzip", "gzip"),
                                       ("identity", None)):
                if encoding == "br" and not os.path.exists(os.path.join(browser.SITE,
                                                                        name + ".br")):
                    encoding = "gzip"  # Debian's brotli is not installed: gzip it is
                with self.subTest(name=name, accepted=accepted):
                    status, headers, body = self.fetch(name, {"Accept-Encoding": accepted})
                    self.assertEqual(status, 200)
                    self.assertEqual(headers.get("Content-Encoding"), encoding)
                    if encoding == "gzip":
                        body = gzip.decompress(body)
                    elif encoding == "br":
                        body = subprocess.run(["brotli", "-d", "-c"], input=body,
                                              capture_output=True, check=True).stdout
                    self.assertEqual(body, plain)
                    self.assertEqual(headers["Cache-Control"], "no-cache")
                    again, _, empty = self.fetch(name, {"Accept-Encoding": accepted,
                                                        "If-None-Match": headers["ETag"]})
                    self.assertEqual((again, empty), (304, b""))

    def test_offline_after_the_first_visit(self):
        server = browser.SiteServer()
        try:
            self.browser.open(server.url + "index.html")
            self.browser.wait_for_state("running")
            wait_until(lambda: self.browser.js(
                "return !!navigator.serviceWorker.controller"), 30, "the service worker")
            kept = self.browser.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                caches.open('vorella').then((c) => c.keys())
                  .then((keys) => done(keys.map((k) => new URL(k.url).pathname)));""")
            self.assertIn("/vorella.wasm", kept)
        finally:
            server.stop()
        self.assertRaises(Exception, urllib.request.urlopen, server.url, timeout=5)
        self.browser.driver.refresh()
        self.browser.wait_for_state("running")
        self.wait_for_show(rgb((0, 0, 20)))
        # A render's address works offline as well.
        self.browser.open(server.url + "index.html?rings=5&scale=1")
        self.browser.wait_for_state("rendered", 60)
        self.assertEqual(self.browser.status(), 0)


class ServeScenario(unittest.TestCase):
    """scripts/serve-web on the port asked for, and scripts/pack-site's budget."""

    def test_the_port_asked_for_or_a_plain_refusal(self):
        import socket
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        serve = [sys.executable, os.path.join(browser.SOURCE, "scripts", "serve-web"),
                 browser.SITE, str(port)]
        first = subprocess.Popen(serve, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 text=True, env=dict(os.environ, VORELLA_SERVE_QUIET="1"))
        try:
            self.assertIn("http://127.0.0.1:%d/" % port, first.stdout.readline())
            second = subprocess.run(serve, capture_output=True, text=True, timeout=30)
            self.assertNotEqual(second.returncode, 0)
            self.assertIn("port %d" % port, second.stderr)
        finally:
            browser.stop_process(first)

    def test_the_site_past_its_budget_fails(self):
        folder = tempfile.mkdtemp(prefix="vorella-web-pack-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name in os.listdir(browser.SITE):
            if not name.endswith((".gz", ".br")):
                shutil.copy(os.path.join(browser.SITE, name), folder)
        pack = [os.path.join(browser.SOURCE, "scripts", "pack-site"), folder]
        within = subprocess.run(pack, capture_output=True, text=True)
        self.assertEqual(within.returncode, 0, within.stderr)
        packed = int(re.search(r"(\d+) bytes gzip-compressed", within.stdout).group(1))
        self.assertLessEqual(packed, 409600)
        with open(os.path.join(folder, "index.html"), "rb") as f:
            with open(os.path.join(folder, "index.html.gz"), "rb") as g:
                self.assertEqual(gzip.decompress(g.read()), f.read())
        past = subprocess.run(pack, capture_output=True, text=True,
                              env=dict(os.environ, VORELLA_WEB_BUDGET_BYTES=str(packed - 1)))
        self.assertEqual(past.returncode, 1)
        self.assertIn("past its budget of %d" % (packed - 1), past.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
