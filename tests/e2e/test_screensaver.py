"""Drawing into a window that XSCREENSAVER_WINDOW names, as under the xscreensaver daemon."""
import subprocess

import harness
from harness import rgb, settings_line, wait_until
from xwindow import TestWindow

BACKGROUND = rgb((5, 12, 40))


class ScreensaverScenario(harness.Scenario):
    def test_draws_into_the_named_window_and_leaves_it_on_sigterm(self):
        self.write("VORELLA.INI", settings_line(5, 12, 40))
        window = TestWindow(self.xvfb.display, 100, 100, 1000, 600)
        try:
            self.start(env=self.env(XSCREENSAVER_WINDOW=hex(window.id)))
            # 1000 x 600 holds the picture at 800 x 600, centred: from (200, 100) on the screen.
            shot = self.wait_for_stars(window)
            self.assertEqual(self.window_ids(), [])  # no window of its own
            self.assertEqual(shot.rgb(150, 120), (0, 0, 0))  # the picture centred on black
            self.program.send_signal(15)
            status, _, _ = self.finish()
            self.assertEqual(status, 143)
            alive = subprocess.run(["xdotool", "getwindowgeometry", str(window.id)],
                                   env=self.env(), capture_output=True, timeout=10)
            self.assertEqual(alive.returncode, 0, alive.stderr)
        finally:
            window.close()

    def wait_for_stars(self, window):
        def shot_with_stars():
            self.shots += 1
            path = "%s/shot-%03d.xwd" % (self.dir, self.shots)
            subprocess.run(["xwd", "-root", "-silent", "-out", path], env=self.env(), check=True,
                           timeout=20)
            shot = harness.Screenshot(path)
            colours = {shot.rgb(200 + x, 100 + y) for y in range(0, 600, 3) for x in range(0, 800, 3)}
            if shot.rgb(201, 101) == BACKGROUND and len(colours) > 1:
                return shot
            return None
        return wait_until(shot_with_stars, 15, 0.1, "stars in the screensaver window")


if __name__ == "__main__":
    harness.run(__name__)
