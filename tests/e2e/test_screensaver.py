"""The show as a screensaver: drawing into a window that XSCREENSAVER_WINDOW names, the options
that screensavers take, and Debian's xscreensaver daemon running the installed display mode."""
import os
import re
import shutil
import signal
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

import harness
from harness import HANG_GUARD_S, rgb, settings_line, wait_until
from xwindow import TestWindow

BACKGROUND = rgb((5, 12, 40))
REPORT = re.compile(rb"^\nIllegal function call in module VORELLA5 at address [0-9A-F]{4}:[0-9A-F]{4}\n$")
BUILD = os.environ.get("VORELLA_BUILD_DIR", "")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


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
            self.program.send_signal(signal.SIGTERM)
            status, _, _ = self.finish()
            self.assertEqual(status, -signal.SIGTERM)  # killed by the signal, as daemons expect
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
        return wait_until(shot_with_stars, HANG_GUARD_S, 0.1, "stars in the screensaver window")


class OptionsScenario(harness.Scenario):
    def run_show(self, arguments, **env):
        return subprocess.run([harness.VORELLA, *arguments], cwd=self.dir, env=self.env(**env),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)

    def test_help_version_and_refusals(self):
        self.write("VORELLA.INI", settings_line(5, 12, 40))
        usage = b"usage: vorella [--root] [--window-id ID] [--help] [--version]\n"
        for arguments in (["--help"], ["-help"], ["--root", "--help"]):
            with self.subTest(arguments=arguments):
                result = self.run_show(arguments)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertTrue(result.stdout.startswith(usage), result.stdout)
                self.assertIn(b"--window-id ID", result.stdout)
        for arguments in (["--version"], ["-version"]):
            with self.subTest(arguments=arguments):
                result = self.run_show(arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, b"vorella 1.0.0\n", b""))
        for arguments, problem in ((["--fps"], b"unrecognised argument '--fps'"),
                                   (["--root", "extra"], b"unrecognised argument 'extra'"),
                                   (["--window-id"], b"option '--window-id' needs a window id"),
                                   (["-window-id", "0xnothex"], b"'0xnothex' is not a window id")):
            with self.subTest(arguments=arguments):
                result = self.run_show(arguments)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertEqual(result.stderr, b"vorella: " + problem + b"\n" + usage)
        self.assertEqual(self.window_ids(), [])

    def test_a_window_id_that_names_no_window_is_an_error_stop(self):
        self.write("VORELLA.INI", settings_line(5, 12, 40))
        # X gives out ids from a base per client; one this high is nobody's window.
        for arguments, env in ((["--window-id", "0x7ffffff0"], {}),
                               (["-window-id", str(0x7ffffff0)], {}),
                               (["--root"], {"XSCREENSAVER_WINDOW": "0x7ffffff0"})):
            with self.subTest(arguments=arguments, env=env):
                result = self.run_show(arguments, **env)
                self.assertEqual(result.returncode, 255)
                self.assertRegex(result.stdout, REPORT)
                self.assertIn(b"no window 0x7ffffff0", result.stderr)
        self.assertEqual(self.window_ids(), [])

    def test_a_window_that_cannot_be_drawn_in_is_an_error_stop(self):
        self.write("VORELLA.INI", settings_line(5, 12, 40))
        window = TestWindow(self.xvfb.display, 0, 0, 800, 600, input_only=True)
        try:
            for arguments, env in ((["--window-id", hex(window.id)], {}),
                                   (["--root"], {"XSCREENSAVER_WINDOW": hex(window.id)})):
                with self.subTest(arguments=arguments, env=env):
                    result = self.run_show(arguments, **env)
                    self.assertEqual(result.returncode, 255)
                    self.assertRegex(result.stdout, REPORT)
                    # One plain line: what the X server refused, not Xlib's own report.
                    self.assertRegex(result.stderr, rb"^vorella: the X server refused a request: "
                                                    rb"BadMatch [^\n]*\(X_[A-Za-z]+\)\n$")
        finally:
            window.close()


def installed_programs_line(prefix):
    """The programs: entry of ~/.xscreensaver for the installed XML, as xscreensaver-settings
    writes it: the label, then the name with the XML's command arguments."""
    root = ElementTree.parse(os.path.join(prefix, "share/xscreensaver/config/vorella.xml")).getroot()
    arguments = " ".join(c.get("arg") for c in root.findall("command"))
    return '"%s"  %s %s' % (root.get("_label"), root.get("name"), arguments)


@unittest.skipUnless(shutil.which("xscreensaver") and shutil.which("xscreensaver-command"),
                     "Debian's xscreensaver is not installed")
class DaemonScenario(harness.Scenario):
    screen_size = (1280, 960)  # the picture twice over, exactly
    cycle_s = 8

    def setUp(self):
        super().setUp()
        if not BUILD:
            self.skipTest("VORELLA_BUILD_DIR is not set")
        self.user = harness.unprivileged_user()  # the daemon runs no display mode as root
        harness.open_to(self.dir, self.user)  # the daemon's user reads the install
        self.prefix = os.path.join(self.dir, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\n"
                    "unfade: False\ntimeout: 0:30:00\ncycle: 0:00:%02d\n"
                    "programs: %s \\n\n" % (self.cycle_s, installed_programs_line(self.prefix)))
        if self.user:
            for folder, _, files in os.walk(self.home):
                for name in [folder] + [os.path.join(folder, f) for f in files]:
                    os.chown(name, self.user.pw_uid, self.user.pw_gid)
        self.log_path = os.path.join(self.dir, "daemon.log")

    def daemon_env(self):
        # What a desktop session gives the daemon: the installed screensaver programs on PATH.
        env = {"HOME": self.home, "DISPLAY": self.xvfb.display, "SDL_AUDIODRIVER": "dummy",
               "PATH": os.path.join(self.prefix, "libexec/xscreensaver") + ":/usr/bin:/bin"}
        if self.user:
            env.update(USER=self.user.pw_name, LOGNAME=self.user.pw_name)
        return env

    def as_user(self):
        if not self.user:
            return {}
        return {"user": self.user.pw_uid, "group": self.user.pw_gid, "extra_groups": []}

    def command(self, *arguments):
        return subprocess.run(["xscreensaver-command", *arguments], env=self.daemon_env(),
                              capture_output=True, timeout=30, **self.as_user())

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def show_pids(self):
        return [int(pid) for pid in re.findall(r'forked "vorella --root" in pid (\d+)', self.log())]

    def test_activate_runs_the_installed_mode_and_deactivate_ends_it(self):
        log = open(self.log_path, "wb")
        daemon = subprocess.Popen(["xscreensaver", "-no-splash", "-verbose"], cwd=self.home,
                                  env=self.daemon_env(), stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=log, **self.as_user())
        self.processes.append(daemon)
        log.close()
        wait_until(lambda: self.command("-time").returncode == 0, HANG_GUARD_S, 0.2, "the daemon")
        self.assertEqual(self.command("-activate").returncode, 0)
        wait_until(self.show_pids, HANG_GUARD_S, 0.2, "the daemon to start the display mode")
        # The show in the daemon's window: the default settings' background, and stars on it.
        background = rgb((0, 0, 20))
        self.wait_for_picture(lambda p: p.at(4, 4) == background and len(p.colours()) > 2,
                              HANG_GUARD_S,
                              "stars on the default background")
        # A cycle ends the mode with SIGTERM, and the daemon says how it ended.
        wait_until(lambda: "(vorella) exited" in self.log(), self.cycle_s + 30, 0.5, "a cycle")
        self.assertEqual(self.command("-deactivate").returncode, 0)
        pids = self.show_pids()
        wait_until(lambda: all(harness.has_ended(pid) for pid in pids), HANG_GUARD_S, 0.2,
                   "every show to end")
        gone = self.wait_for_picture(lambda p: p.count(background) == 0, HANG_GUARD_S,
                                     "the screen unblanked")
        self.assertNotIn(background, gone.colours())
        harness.stop_process(daemon)

        lines = [line for line in self.log().splitlines()
                 if '"vorella --root"' in line or "(vorella)" in line]
        print("\n".join(["daemon log:"] + lines))
        self.assertIn("(vorella) exited normally with SIGTERM", self.log())
        self.assertNotIn("abnormally", self.log())
        self.assertNotIn("crashed", self.log())
        # The mode ran in the user's own folder, made from the installed defaults.
        folder = os.path.join(self.home, ".config", "vorella")
        with open(os.path.join(folder, "VORELLA.INI"), "rb") as f:
            self.assertEqual(f.read(), settings_line(0, 0, 20))
        self.assertEqual(os.readlink(os.path.join(folder, "READVRL.TXT")),
                         os.path.join(self.prefix, "share/vorella/READVRL.TXT"))


if __name__ == "__main__":
    harness.run(__name__)
