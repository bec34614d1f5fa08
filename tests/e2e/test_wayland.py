"""The show on Wayland under weston: its own Wayland window (and SDL's, when asked for), the
picture where the layout says, keys, and the ends by Esc, by SIGTERM and by the compositor."""
import os
import re
import signal
import subprocess
import time

from e2e import harness
from e2e.harness import HANG_GUARD_S, layout_picture, rgb, settings_line, wait_until
from e2e.wayland import Weston

BACKGROUND = rgb((5, 12, 40))
TITLE_BLUE = rgb((0, 0, 24))
OUTPUT = (1024, 768)
# Mesa's GL, EGL and their drivers, and the LLVM they bring.
GL_LIBRARY = re.compile(r"/lib(EGL|GL|GLX|GLES\w*|GLdispatch|gallium\S*|LLVM\S*)\.so|_dri\.so")


def mapped_gl_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return sorted({line.split()[-1] for line in f if GL_LIBRARY.search(line)})


class WaylandScenario(harness.ShowFolderScenario):
    screen_size = OUTPUT

    def setUp(self):
        super().setUp()
        self.weston = Weston(self.xvfb, *OUTPUT)

    def tearDown(self):
        super().tearDown()
        self.weston.stop()

    def start_on_wayland(self, **extra):
        return self.start(env=self.weston.client_env(self.env(**extra)))

    def wait_for_the_title(self):
        x, y, w, h = layout_picture(*OUTPUT)

        def shown():
            shot = self.weston.try_screenshot()
            return shot is not None and shot.rgb(x + w // 2, y + 2) == TITLE_BLUE
        wait_until(shown, HANG_GUARD_S, 0.05, "the title on the Wayland output")

    def wait_for_the_show(self):
        """The picture filling the output's height with the saved background and stars on it."""
        x, y, w, h = layout_picture(*OUTPUT)

        def shown():
            # A screenshot the compositor could not give this time is asked for again.
            shot = self.weston.try_screenshot()
            if shot is None:
                return False
            corners = [shot.rgb(x, y), shot.rgb(x + w - 1, y + h - 1)]
            beside = [shot.rgb(x - 1, y), shot.rgb(x + w, y + h - 1)] if x > 0 else []
            colours = {shot.rgb(px, py) for py in range(y, y + h, 8) for px in range(x, x + w, 8)}
            return corners == [BACKGROUND] * 2 and set(beside) <= {(0, 0, 0)} and len(colours) > 1
        wait_until(shown, HANG_GUARD_S, 0.2, "the show on the Wayland output")

    def test_the_picture_shows_and_esc_ends_with_0(self):
        self.start_on_wayland()
        self.wait_for_the_show()
        self.assertIsNone(self.program.poll())
        # Keys reach the Wayland window through weston's X11 window that holds the output.
        self.key("Escape")
        status, out, err = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")
        self.assertEqual(err, b"")

    def test_title_stars_the_panel_saves_and_no_gl_is_mapped(self):
        self.start_on_wayland()
        self.wait_for_the_title()
        self.wait_for_the_show()
        self.assertEqual(mapped_gl_libraries(self.program.pid), [])
        self.key("k", "r", "Return")
        wait_until(lambda: self.read("VORELLA.INI") == settings_line(6, 12, 40), HANG_GUARD_S,
                   what="the saved background")
        self.key("Escape")
        status, out, err = self.finish()
        self.assertEqual((status, out, err), (0, b"", b""))  # the beep's SDL audio says nothing

    def test_a_held_key_repeats_at_the_compositors_pace(self):
        # The X server's own repeat is off, so only the window's repeat, at the pace of the
        # compositor's repeat_info, can raise red more than once for one press.
        self.xset("-r")
        try:
            self.start_on_wayland()
            self.wait_for_the_show()
            x, y, _, _ = layout_picture(*OUTPUT)
            self.key("k")
            self.xdotool("keydown", "r")
            try:
                def raised(levels):
                    shot = self.weston.try_screenshot()
                    return shot is not None and shot.rgb(x, y)[0] >= rgb(levels)[0]
                wait_until(lambda: raised((9, 12, 40)), HANG_GUARD_S, 0.05, "red raised by repeats")
            finally:
                self.xdotool("keyup", "r")
            self.key("Return")
            wait_until(lambda: self.read("VORELLA.INI") != settings_line(5, 12, 40), HANG_GUARD_S,
                       what="the saved background")
            red = int(self.read("VORELLA.INI").split()[0])
            self.assertGreaterEqual(red, 9)
            self.key("Escape")
            self.assertEqual(self.finish()[0], 0)
        finally:
            self.xset("r", "on")

    def xset(self, *arguments):
        subprocess.run(["xset", *arguments], env=self.env(), check=True, timeout=10)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env(), check=True, timeout=10)

    def test_sdls_wayland_window_when_asked_for(self):
        # SDL's window is the one that loads EGL: that it does shows which window this is.
        self.start_on_wayland(VORELLA_WAYLAND="sdl")
        self.wait_for_the_show()
        self.assertNotEqual(mapped_gl_libraries(self.program.pid), [])
        self.key("Escape")
        status, _, err = self.finish()
        self.assertEqual((status, err), (0, b""))

    def test_sigterm_ends_it(self):
        self.start_on_wayland()
        self.wait_for_the_show()
        self.program.send_signal(15)
        status, _, err = self.finish()
        self.assertEqual(status, -signal.SIGTERM)  # dies by the signal after its closing
        self.assertEqual(err, b"")

    def test_a_compositor_without_xdg_shell_is_an_error_stop(self):
        # weston's full-screen shell offers its own protocol instead of xdg_wm_base.
        self.weston.stop()
        self.weston = Weston(self.xvfb, *OUTPUT, shell="fullscreen-shell.so")
        self.start_on_wayland()
        status, out, err = self.finish()
        self.assertEqual(status, 255)
        self.assertRegex(out, re.compile(
            rb"^\nIllegal function call in module VORELLA5 at address [0-9A-F]{4}:[0-9A-F]{4}\n$"))
        self.assertEqual(err, b"vorella: the compositor offers no windows (xdg_wm_base)\n")

    def test_the_compositor_going_away_is_an_error_stop(self):
        for number in (signal.SIGKILL, signal.SIGTERM):
            with self.subTest(signal=signal.Signals(number).name):
                if self.weston.process.poll() is not None:
                    self.weston.stop()
                    self.weston = Weston(self.xvfb, *OUTPUT)
                self.start_on_wayland()
                self.wait_for_the_show()
                self.weston.process.send_signal(number)
                status, out, err = self.finish()
                self.assertEqual(status, 255)
                self.assertRegex(out, re.compile(
                    rb"^\nIllegal function call in module VORELLA5 at address [0-9A-F]{4}:[0-9A-F]{4}\n$"))
                self.assertEqual(err, b"vorella: the Wayland display went away\n")


if __name__ == "__main__":
    harness.run(__name__)
