"""The browser site in headless Firefox ESR: the show starts, fills the window as the desktop
scales it, and renders an address exactly as vorella-render does.

usage: test_firefox.py Class.test_name   (one scenario, as CTest runs them), or no argument for all
"""
import sys
import unittest

from web import firefox

firefox.needs_firefox()

from web import browser  # noqa: E402
from e2e.harness import HANG_GUARD_S, settings_line  # noqa: E402
from web.page_checks import (SAVED, TITLE, YELLOW, desktop_scaled, fill_layout,  # noqa: E402
                         pixels_differing, read_rgb_png, render_png, render_query)


class FirefoxScenario(browser.SiteServerCase):
    """One site server for the scenarios, one fresh Firefox per test."""

    def firefox(self, width=1000, height=750, device_pixel_ratio=1):
        page = firefox.Firefox(width, height, device_pixel_ratio)
        self.addCleanup(page.quit)
        return page

    def canvas(self, page):
        """The canvas's box on the page (CSS pixels) and its size in canvas pixels."""
        return page.js("const c = document.getElementById('screen');"
                       "const r = c.getBoundingClientRect();"
                       "return [[r.left, r.top, r.width, r.height], [c.width, c.height]]")

    def test_title_then_stars_on_the_saved_background(self):
        page = self.firefox()
        page.open(self.server.url + "no-such-page")  # the site's origin, not the page
        page.set_local_storage(settings_line(5, 12, 40).decode())
        page.open(self.server.url)
        page.wait_for_state("running")
        title = page.wait_for_picture(lambda p: p.at(0, 0) == TITLE, HANG_GUARD_S, "the title")
        self.assertIn(YELLOW, title.cell_colours(7, 37))
        self.assertNotIn(SAVED, title.colours())
        stars = page.wait_for_picture(lambda p: p.at(4, 4) == SAVED and len(p.colours()) > 1,
                                      HANG_GUARD_S, "stars on the saved background")
        # What Firefox shows is the picture: its background around the laid-out rectangle's
        # corner, and as many colours in it as the picture has.
        shot = read_rgb_png(page.screenshot_png())
        x, y, w, h = fill_layout(len(shot[0]), len(shot))
        self.assertEqual(shot[y + 2][x + 2], SAVED)
        shown = {pixel for row in shot[y:y + h] for pixel in row[x:x + w]}
        self.assertLessEqual(len(stars.colours()), len(shown))

    def test_fills_the_window_as_the_desktop_scales_it(self):
        # Scales that are not whole (x1.5625, x1.6), also at a fractional device pixel ratio.
        for window, ratio in (((1000, 750), 1), ((1366, 768), 1), ((800, 600), 1.5)):
            with self.subTest(window=window, ratio=ratio):
                page = self.firefox(*window, device_pixel_ratio=ratio)
                # A render holds still for the screenshot.
                page.open(self.server.url + "index.html?rings=300")
                page.wait_for_state("rendered", 60)
                self.assertEqual(page.js("return window.devicePixelRatio"), ratio)
                x, y, w, h = fill_layout(round(window[0] * ratio), round(window[1] * ratio))
                box, size = self.canvas(page)
                self.assertEqual(size, [w, h])
                self.assertEqual([round(v * ratio) for v in box], [x, y, w, h])
                shot = read_rgb_png(page.screenshot_png())
                self.assertEqual((len(shot[0]), len(shot)),
                                 (round(window[0] * ratio), round(window[1] * ratio)))
                expected = desktop_scaled(page.picture(), w, h)
                self.assertEqual(pixels_differing(shot, (x, y), expected), 0)
                page.quit()

    def test_render_mode_equals_vorella_render(self):
        # Past the first dissolve, at a time and step of its own, given after "#".
        arguments = ["--rings", "400", "--time", "23:59:58.00", "--step", "7"]
        status, expected = render_png(arguments, None)
        page = self.firefox()
        page.open(self.server.url + "index.html#" + render_query(arguments, None) + "&scale=1")
        page.wait_for_state("rendered", 120)
        self.assertEqual(page.status(), status)
        box, size = self.canvas(page)
        self.assertEqual((box, size), ([0, 0, 640, 480], [640, 480]))
        self.assertEqual(pixels_differing(page.picture().rows, (0, 0), expected), 0)
        # And Firefox shows those pixels.
        self.assertEqual(pixels_differing(read_rgb_png(page.screenshot_png()), (0, 0), expected),
                         0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
