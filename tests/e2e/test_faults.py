"""Faults that the desktop brings: no sound device, the X server going away, a window hidden
and shown again, and a settings file of a gigabyte."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from e2e import harness
from e2e.harness import HANG_GUARD_S, rgb, settings_line, wait_until

PANEL = rgb((55, 55, 0))
BACKGROUND = rgb((5, 12, 40))


class DesktopFaults(harness.ShowFolderScenario):
    def test_no_sound_device(self):
        self.start(env=self.env(SDL_AUDIODRIVER="no-such-driver"))
        self.wait_for_picture(lambda p: p.at(4, 4) == (0, 0, 97), HANG_GUARD_S, "the title")
        self.key("k")
        self.wait_for_picture(lambda p: PANEL in p.cell_colours(29, 3), HANG_GUARD_S,
                              "the panel, silently")
        self.key("r", "Return")
        wait_until(lambda: self.read("VORELLA.INI") == settings_line(6, 12, 40), HANG_GUARD_S,
                   what="the saved levels")
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)

    def test_no_sound_card_says_nothing(self):
        # ALSA asked for a card that is not there, as on a machine without one.
        self.start(env=self.env(SDL_AUDIODRIVER="alsa", ALSA_CARD="vorella-no-such-card"))
        self.wait_for_picture(lambda p: p.at(4, 4) == (0, 0, 97), 10, "the title")
        self.key("k")  # the panel's beep opens the sound device
        self.wait_for_picture(lambda p: PANEL in p.cell_colours(29, 3), 10, "the panel, silently")
        self.key("Escape", "Escape")
        status, _, err = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(err, b"")

    def test_window_hidden_and_shown_again(self):
        self.start()
        window = wait_until(self.window_ids, HANG_GUARD_S, what="the window")[0]
        self.wait_for_picture(lambda p: p.at(4, 4) == BACKGROUND, HANG_GUARD_S, "the show")
        subprocess.run(["xdotool", "windowunmap", window], env=self.env(), check=True, timeout=10)
        self.wait_for_picture(lambda p: p.at(4, 4) != BACKGROUND, HANG_GUARD_S,
                              "the window hidden")
        time.sleep(1)  # the show goes on meanwhile
        subprocess.run(["xdotool", "windowmap", window], env=self.env(), check=True, timeout=10)
        subprocess.run(["xdotool", "windowfocus", window], env=self.env(), timeout=10)
        shown = self.wait_for_picture(lambda p: p.at(4, 4) == BACKGROUND, HANG_GUARD_S,
                                      "the picture again")
        self.assertGreater(len(shown.colours()), 1)  # the stars, not just an empty window
        self.assertIsNone(self.program.poll())
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)


class DisplayGoesAway(unittest.TestCase):
    def test_program_ends_when_the_x_server_goes(self):
        xvfb = harness.Xvfb(1280, 1024)
        folder = tempfile.mkdtemp(prefix="vorella-e2e-")
        with open(os.path.join(folder, "VORELLA.INI"), "wb") as f:
            f.write(settings_line(5, 12, 40))
        env = dict(os.environ, DISPLAY=xvfb.display, SDL_AUDIODRIVER="dummy")
        program = subprocess.Popen([harness.VORELLA], cwd=folder, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            # Only once the show is on the server does its going away test the ending.
            wait_until(lambda: program.poll() is not None or subprocess.run(
                ["xdotool", "search", "--name", "^Vorella$"], env=env, capture_output=True,
                timeout=30).stdout.split(), HANG_GUARD_S, what="the window")
            self.assertIsNone(program.poll())
            xvfb.stop()
            out, err = program.communicate(timeout=HANG_GUARD_S)
            self.assertEqual(program.returncode, 255)
            self.assertTrue(out.startswith(b"\nIllegal function call in module VORELLA5"), out)
            self.assertIn(b"the X display went away", err)
        finally:
            harness.stop_process(program)
            xvfb.stop()
            shutil.rmtree(folder, ignore_errors=True)


class HugeSettingsFile(unittest.TestCase):
    def test_a_gigabyte_of_spaces_is_input_past_end_in_bounded_memory(self):
        render = os.environ.get("VORELLA_RENDER")
        if not render:
            self.skipTest("VORELLA_RENDER is not set")
        folder = tempfile.mkdtemp(prefix="vorella-huge-")
        path = os.path.join(folder, "VORELLA.INI")
        try:
            block = b" " * (1 << 20)
            with open(path, "wb") as f:
                for _ in range(1024):
                    f.write(block)
            with tempfile.TemporaryFile() as out:
                status, peak_kb = harness.run_with_peak_memory(
                    [render, "--rings", "1", "--out", "out.png"], cwd=folder, stdout=out)
                out.seek(0)
                report = out.read()
            self.assertEqual(status, 255)
            self.assertTrue(report.startswith(b"\nInput past end of file in module VORELLA5"),
                            report)
            print("1 GiB of spaces: peak memory %.1f MB" % (peak_kb / 1024))
            self.assertLess(peak_kb, 32 * 1024)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run(__name__)
