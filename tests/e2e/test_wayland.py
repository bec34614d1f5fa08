"""The show as a Wayland client, under each compositor that starts here (weston, sway, mutter,
GNOME Shell, kwin_wayland): the title then stars filling the output with the aspect kept, no GL
library mapped, the panel's keys, key repeat at the compositor's pace, the ends by Esc, by
SIGTERM and by the compositor going away, a redraw when the output is resized, and SDL's
Wayland window when it is asked for. A compositor that cannot start here is skipped with the
reason; and a compositor without xdg_wm_base is the error stop."""
import re
import shutil
import signal
import subprocess

from e2e import harness
from e2e import wayland
from e2e.harness import HANG_GUARD_S, layout_picture, rgb, settings_line, wait_until
from e2e.test_show import TitleChecks

BACKGROUND = rgb((5, 12, 40))
TITLE_BLUE = (0, 0, 97)
PANEL = rgb((55, 55, 0))
OUTPUT = (1920, 1080)
RESIZED = (1366, 768)
REPORT = re.compile(
    rb"^\nIllegal function call in module VORELLA5 at address [0-9A-F]{4}:[0-9A-F]{4}\n$")


class WaylandShow:
    """The scenarios, mixed into one scenario class for each compositor below."""

    compositor_class = None
    screen_size = OUTPUT

    def setUp(self):
        super().setUp()
        self.output = OUTPUT
        try:
            self.compositor = self.compositor_class(self.xvfb, *OUTPUT)
        except wayland.CannotStart as reason:
            self.skipTest("%s cannot start here: %s" % (self.compositor_class.name, reason))

    def tearDown(self):
        # Its log goes with the screenshots that a failing scenario keeps.
        shutil.copy(self.compositor.log_path, self.dir)
        super().tearDown()
        self.compositor.stop()

    def start_on_wayland(self, **extra):
        self.compositor.park_pointer()
        return self.start(env=self.compositor.client_env(self.env(**extra)))

    def key(self, *names):
        self.compositor.key(*names)

    def screenshot(self, layout=None):
        return super().screenshot(layout or layout_picture(*self.output))

    def assert_box(self, screen, colour):
        """The picture fills its box on the output with colour at its corners, and black lies
        beside it: the output's whole height (or width), the aspect kept."""
        x, y, w, h = layout_picture(*self.output)
        corners = [(x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)]
        beside = [(x - 1, y), (x - 1, y + h - 1), (x + w, y), (x + w, y + h - 1)] if x else \
            [(x, y - 1), (x + w - 1, y - 1), (x, y + h), (x + w - 1, y + h)] if y else []
        self.assertEqual([screen.rgb(*p) for p in corners], [colour] * 4, "the picture's box")
        self.assertEqual([screen.rgb(*p) for p in beside], [(0, 0, 0)] * len(beside),
                         "beside the picture")

    def wait_for_stars(self):
        return self.wait_for_picture(lambda p: p.at(4, 4) == BACKGROUND and len(p.colours()) > 1,
                                     HANG_GUARD_S, "stars on the saved background")

    def test_title_then_stars_fill_the_output_with_no_gl_mapped(self):
        self.start_on_wayland()
        layout = layout_picture(*self.output)
        # The title as it stands, in the first screenshot that holds all of it: a compositor
        # may fade the window in (mutter, GNOME Shell) and show it late in the title's two
        # seconds, so one exact screenshot is all a loaded machine can be sure to get.
        shots = []

        def title_whole():
            shot = self.screen()
            try:
                self.assert_title(shot.picture(layout))
            except AssertionError:
                return False
            shots.append(shot)
            return True
        wait_until(title_whole, HANG_GUARD_S, 0.05, "the whole title")
        self.assert_box(shots[-1], TITLE_BLUE)
        self.assert_title(shots[-1].picture(layout))
        self.wait_for_stars()
        self.assert_box(self.screen(), BACKGROUND)
        self.assertEqual(wayland.mapped_gl_libraries(self.program.pid), [])
        self.key("Escape")
        status, out, err = self.finish()
        self.assertEqual((status, out, err), (0, b"", b""))

    def test_k_opens_the_panel_enter_saves_and_esc_ends_with_0(self):
        self.start_on_wayland()
        self.wait_for_stars()
        self.key("k")
        self.wait_for_picture(lambda p: PANEL in p.cell_colours(29, 3), HANG_GUARD_S, "the panel")
        self.key("r")
        self.wait_for_picture(lambda p: p.at(0, 0) == rgb((6, 12, 40)), HANG_GUARD_S,
                              "red raised")
        self.key("Return")
        self.wait_for_picture(lambda p: PANEL not in p.colours(), HANG_GUARD_S,
                              "the panel to close")
        wait_until(lambda: self.read("VORELLA.INI") == settings_line(6, 12, 40), HANG_GUARD_S,
                   what="the saved levels")
        self.key("Escape")
        status, out, err = self.finish()
        self.assertEqual((status, out, err), (0, b"", b""))  # the beep's SDL audio says nothing

    def test_a_held_key_repeats_at_the_compositors_pace(self):
        # The X server's own repeat is off, so only the window's repeat, at the pace of the
        # compositor's repeat_info, can raise red more than once for one press.
        self.xdotool_or_xset("xset", "-r")
        try:
            self.start_on_wayland()
            self.wait_for_stars()
            self.key("k")
            self.xdotool_or_xset("xdotool", "keydown", "r")
            try:
                self.wait_for_picture(lambda p: p.at(0, 0)[0] >= rgb((9, 12, 40))[0],
                                      HANG_GUARD_S, "red raised by repeats")
            finally:
                self.xdotool_or_xset("xdotool", "keyup", "r")
            self.key("Return")
            wait_until(lambda: self.read("VORELLA.INI") != settings_line(5, 12, 40), HANG_GUARD_S,
                       what="the saved background")
            # More than one step for the one press; on a loaded machine the repeats may have
            # gone on past 63, where red wraps to 0.
            steps = (int(self.read("VORELLA.INI").split()[0]) - 5) % 64
            self.assertGreaterEqual(steps, 2)
            self.key("Escape")
            self.assertEqual(self.finish()[0], 0)
        finally:
            self.xdotool_or_xset("xset", "r", "on")

    def xdotool_or_xset(self, *command):
        subprocess.run(command, env=self.env(), check=True, timeout=10)

    def test_sdls_wayland_window_when_asked_for(self):
        # Which window it is shows in what it asks of the compositor (libwayland's trace on
        # standard error): the program's own puts the picture on a subsurface over its black
        # backdrop, SDL's draws into its one surface. (SDL 2.26 also maps EGL there, 2.32 not.)
        self.start_on_wayland(VORELLA_WAYLAND="sdl", WAYLAND_DEBUG="client")
        self.wait_for_stars()
        self.key("Escape")
        status, _, err = self.finish()
        trace = re.compile(rb"^\[ *[0-9.]+\] ")
        requests = [line for line in err.splitlines() if trace.match(line)]
        # Objects are named xdg_toplevel@N up to libwayland 1.22, xdg_toplevel#N since.
        toplevel = re.compile(rb"xdg_toplevel[@#]")
        self.assertTrue(any(toplevel.search(line) for line in requests), "no trace")
        self.assertFalse([line for line in requests if b".get_subsurface(" in line])
        self.assertEqual((status, [line for line in err.splitlines() if not trace.match(line)]),
                         (0, []))

    def test_sigterm_ends_it_by_the_signal(self):
        self.start_on_wayland()
        self.wait_for_stars()
        self.program.send_signal(signal.SIGTERM)
        status, out, err = self.finish()
        self.assertEqual((status, out, err), (-signal.SIGTERM, b"", b""))

    def test_the_compositor_killed_is_an_error_stop(self):
        for number in (signal.SIGKILL, signal.SIGTERM):
            with self.subTest(signal=signal.Signals(number).name):
                if self.compositor.process.poll() is not None:
                    self.compositor.stop()
                    self.compositor = self.compositor_class(self.xvfb, *OUTPUT)
                self.start_on_wayland()
                self.wait_for_stars()
                self.compositor.kill(number)
                status, out, err = self.finish()
                self.assertEqual(status, 255)
                self.assertRegex(out, REPORT)
                self.assertEqual(err, b"vorella: the Wayland display went away\n")

    def test_a_resize_redraws(self):
        if self.compositor.cannot_resize:
            self.skipTest("%s: %s" % (self.compositor.name, self.compositor.cannot_resize))
        self.start_on_wayland()
        self.wait_for_stars()
        self.compositor.resize(*RESIZED)
        self.output = RESIZED
        # The whole picture again in the smaller output's box, the stars it had on it.
        self.wait_for_stars()
        self.assert_box(self.screen(), BACKGROUND)
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)


class WestonWithoutXdgShell(harness.ShowFolderScenario):
    screen_size = OUTPUT

    def test_a_compositor_without_xdg_shell_is_an_error_stop(self):
        # weston's full-screen shell offers its own protocol instead of xdg_wm_base.
        try:
            weston = wayland.Weston(self.xvfb, *OUTPUT, shell="fullscreen-shell.so")
        except wayland.CannotStart as reason:
            self.skipTest("weston cannot start here: %s" % reason)
        try:
            self.start(env=weston.client_env(self.env()))
            status, out, err = self.finish()
        finally:
            weston.stop()
        self.assertEqual(status, 255)
        self.assertRegex(out, REPORT)
        self.assertEqual(err, b"vorella: the compositor offers no windows (xdg_wm_base)\n")


# One scenario class for each compositor, written out so that the test list can read them.
class WestonShow(WaylandShow, TitleChecks, harness.ShowFolderScenario):
    compositor_class = wayland.Weston


class SwayShow(WaylandShow, TitleChecks, harness.ShowFolderScenario):
    compositor_class = wayland.Sway


class MutterShow(WaylandShow, TitleChecks, harness.ShowFolderScenario):
    compositor_class = wayland.Mutter


class GnomeShellShow(WaylandShow, TitleChecks, harness.ShowFolderScenario):
    compositor_class = wayland.GnomeShell


class KwinShow(WaylandShow, TitleChecks, harness.ShowFolderScenario):
    compositor_class = wayland.Kwin


if __name__ == "__main__":
    harness.run(__name__)
