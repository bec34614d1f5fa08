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
import zlib
import struct

import browser
from browser import wait_until

browser.needs_browser()

sys.path.insert(0, os.path.join(browser.SOURCE, "tools", "icon"))
sys.path.insert(0, os.path.join(browser.SOURCE, "tests", "e2e"))
from png_indexed import read_indexed_png  # noqa: E402
from harness import HANG_GUARD_S, rgb, settings_line  # noqa: E402

RENDER = os.environ.get("VORELLA_RENDER", os.path.join(browser.SOURCE, "build", "vorella-render"))
TITLE = rgb((0, 0, 24))
YELLOW = rgb((63, 63, 21))
SAVED = rgb((5, 12, 40))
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


def data_file(name):
    with open(os.path.join(browser.SOURCE, "data", name), "rb") as f:
        return f.read()


def fill_layout(width, height):
    """The picture's rectangle on a surface, as the live program lays it out."""
    if width * 3 <= height * 4:
        w, h = width, width * 3 // 4
    else:
        w, h = height * 4 // 3, height
    return ((width - w) // 2, (height - h) // 2, w, h)


def read_rgb_png(data):
    """Rows of (r, g, b) from an 8-bit RGB or RGBA PNG, as Chromium's screenshots are."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, compressed = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour_type in (2, 6)
            channels = 3 if colour_type == 2 else 4
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else
                                      up if pb <= pc else up_left)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


class PageScenario(unittest.TestCase):
    """One site server per class, one fresh browser per test."""

    window = (1000, 750)
    before_page = None

    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.browser = browser.Browser(*self.window, before_page=self.before_page)

    def tearDown(self):
        self.browser.quit()

    def preset_settings(self, value):
        """The settings in the site's storage before the page first runs."""
        self.browser.open(self.server.url + "no-such-page")  # the site's origin, not the page
        self.browser.set_local_storage(value)

    def start(self, query=""):
        self.browser.open(self.server.url + query)
        self.browser.wait_for_state("running")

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

    def test_fills_the_window_crisply(self):
        # A render holds still for the screenshot.
        self.browser.open(self.server.url + "index.html?rings=300")
        self.browser.wait_for_state("rendered", 60)
        x, y, w, h = fill_layout(*self.page_size())
        self.assertEqual(self.canvas_box(), (x, y, w, h))
        # Each pixel on the screen is the picture's pixel under it, never a blend.
        shot = read_rgb_png(self.browser.driver.get_screenshot_as_png())
        rows = self.browser.picture().rows
        blended = 0
        for row in range(y, y + h):
            source_y = (row - y) * 480 // h
            for col in range(x, x + w):
                source_x = (col - x) * 640 // w
                near = {rows[min(sy, 479)][min(sx, 639)] for sy in (source_y, source_y + 1)
                        for sx in (source_x, source_x + 1)}
                if shot[row][col] not in near:
                    blended += 1
        self.assertEqual(blended, 0)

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
        self.assertEqual(self.browser.js("return window.vorellaTones.length"), 0)


class SettingsFaultScenario(PageScenario):
    """Settings the reader refuses, and storage that the browser refuses."""

    def expect_report(self, message):
        # The report and the prompt stay on the screen until a key.
        self.browser.wait_for_picture(lambda p: shows_line(p, PROMPT), HANG_GUARD_S, "the prompt")
        self.assertEqual(self.browser.state(), "running")
        self.browser.key("x", text="x")
        self.browser.wait_for_state("ended")
        self.assertEqual(self.browser.status(), 255)
        match = REPORT.match(self.browser.console_text())
        self.assertTrue(match, repr(self.browser.console_text()))
        self.assertEqual(match.group("message"), message)

    def test_values_the_reader_refuses(self):
        for value, message in (("32768", "Overflow"), ("5,12", "Input past end of file"),
                               ("", "Input past end of file"), ("1.5% 2 3", "Type mismatch"),
                               ("64 0 0", "Illegal function call")):
            with self.subTest(value=value):
                self.preset_settings(value)
                self.start()
                self.expect_report(message)
                self.assertEqual(self.browser.local_storage(), value)  # left as it was

    def test_storage_refused_at_start(self):
        self.browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            Storage.prototype.getItem = function () {
              throw new DOMException('storage is off', 'SecurityError');
            };"""})
        self.start()
        self.expect_report("Path/File access error")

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


class RenderScenario(PageScenario):
    """Render mode against vorella-render, pixel for pixel."""

    def render_png(self, arguments, keys):
        folder = tempfile.mkdtemp(prefix="vorella-web-render-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name in ("VORELLA.INI", "READVRL.TXT"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data_file(name))
        if keys is not None:
            with open(os.path.join(folder, "keys"), "wb") as f:
                f.write(keys)
            arguments = arguments + ["--keys", "keys"]
        result = subprocess.run([RENDER, *arguments, "--out", "out.png"], cwd=folder,
                                capture_output=True, timeout=120)
        _, _, palette, rows = read_indexed_png(os.path.join(folder, "out.png"))
        return result.returncode, [[palette[i] for i in row] for row in rows]

    def test_render_mode_equals_vorella_render(self):
        runs = (
            (["--rings", "1"], None),
            (["--rings", "38", "--time", "07:15:30.25"], None),  # ring 38 begins with the dissolve
            (["--rings", "400", "--time", "23:59:58.00", "--step", "7"], None),
            (["--time", "12:00:00.00"], b"abk" + b"rrrgbbB\r" + b"x" * 20),  # the adjuster
        )
        for arguments, keys in runs:
            with self.subTest(arguments=arguments, keys=keys):
                status, expected = self.render_png(arguments, keys)
                query = "&".join("%s=%s" % (name[2:], value)
                                 for name, value in zip(arguments[::2], arguments[1::2]))
                if keys is not None:
                    query += "&keys=" + "".join("%%%02X" % byte for byte in keys)
                self.browser.open(self.server.url + "index.html?" + query + "&scale=1")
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

    def test_bad_render_arguments_are_reported(self):
        self.browser.open(self.server.url + "index.html?time=noon")
        self.browser.wait_for_state("rendered")
        self.assertEqual(self.browser.status(), 2)
        self.assertIn("--time takes HH:MM:SS.CC", self.browser.console_text())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
