"""The show as a user sees it: title, stars, twinkles, the dissolve, and its ends."""
import os
import re
import signal
import subprocess
import time

from e2e import harness
from e2e.harness import HANG_GUARD_S, rgb, wait_until

BACKGROUND = (5, 12, 40)
REPORT = re.compile(rb"^\n(.+) in module VORELLA5 at address [0-9A-F]{4}:[0-9A-F]{4}\n$")


class TitleChecks:
    def check_title(self):
        title = self.wait_for_picture(lambda p: p.at(4, 4) == (0, 0, 97), HANG_GUARD_S, "the title")
        self.assert_title(title)
        return title

    def assert_title(self, title):
        blue = (0, 0, 97)
        self.assertEqual(title.colours() - {blue}, {rgb((63, 63, 21)), rgb((0, 42, 42))})
        for row, first, last, colour in ((7, 36, 42, rgb((63, 63, 21))), (14, 24, 56, rgb((0, 42, 42))),
                                         (27, 10, 71, rgb((0, 42, 42)))):
            self.assertEqual(title.cell_colours(row, first - 1), {blue}, row)
            self.assertIn(colour, title.cell_colours(row, first), row)
            self.assertIn(colour, title.cell_colours(row, last), row)
            self.assertEqual(title.cell_colours(row, last + 1), {blue}, row)


class SmallScreenScenario(TitleChecks, harness.ShowFolderScenario):
    screen_size = (1280, 1024)

    def test_title_then_the_saved_background(self):
        self.start()
        title = self.check_title()
        self.assertEqual((title.scale, title.offset), (2, (0, 32)))
        self.wait_for_picture(lambda p: p.at(4, 4) == rgb(BACKGROUND), HANG_GUARD_S,
                              "the saved background")
        self.wait_for_picture(lambda p: len(p.colours()) > 1, HANG_GUARD_S, "the first star")
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)


class ShowScenario(TitleChecks, harness.ShowFolderScenario):
    def test_title_then_stars_twinkles_dissolve_and_esc(self):
        self.start()
        self.check_title()
        background = rgb(BACKGROUND)
        self.wait_for_picture(lambda p: p.at(4, 4) == background, HANG_GUARD_S,
                              "the saved background")
        previous = None
        grew = twinkled = dissolved = False
        # The first dissolve comes after 13 stars, however long they take on this machine.
        deadline = time.monotonic() + harness.HANG_GUARD_S
        while time.monotonic() < deadline and not (grew and twinkled and dissolved):
            picture = self.screenshot()
            if previous is not None:
                counts = {"appeared": 0, "recoloured": 0, 0: 0, 1: 0}
                for y in range(480):
                    before_row, after_row = previous.rows[y], picture.rows[y]
                    for x in range(640):
                        before, after = before_row[x], after_row[x]
                        if before == after:
                            continue
                        if before == background:
                            counts["appeared"] += 1
                        elif after == background:
                            counts[(x + y) % 2] += 1
                        else:
                            counts["recoloured"] += 1
                grew |= counts["appeared"] > 0
                twinkled |= counts["recoloured"] > 20
                # The first dissolve erases the pixels whose column plus row is odd.
                dissolved |= counts[1] > 500 and counts[0] * 10 < counts[1]
            previous = picture
        self.assertTrue(grew, "stars appear")
        self.assertTrue(twinkled, "colours change by twinkles")
        self.assertTrue(dissolved, "the checkerboard dissolve happened")
        self.key("Escape")
        status, out, err = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")
        self.assertEqual(self.window_ids(), [])

    def test_escape_piped_in_ends_after_the_first_ring(self):
        status, out, _ = self.run_with_input(b"\x1b")  # a show that missed it never ends
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")

    def test_without_a_display(self):
        env = self.env()
        env.pop("DISPLAY")
        env.pop("WAYLAND_DISPLAY", None)
        self.start(env=env)
        status, out, err = self.finish()
        self.assertEqual(status, 255)
        match = REPORT.match(out)
        self.assertTrue(match, out)
        self.assertEqual(match.group(1), b"Illegal function call")
        self.assertEqual(len(err.splitlines()), 1, err)

    def test_missing_settings_file_after_the_title(self):
        os.remove(os.path.join(self.dir, "VORELLA.INI"))
        started = time.monotonic()
        self.start()
        self.wait_for_picture(lambda p: p.at(4, 4) == (0, 0, 97), HANG_GUARD_S, "the title")
        status, out, _ = self.finish()
        self.assertGreaterEqual(time.monotonic() - started, 2.0)
        self.assertEqual(status, 255)
        self.assertEqual(REPORT.match(out).group(1), b"File not found")

    def test_sigterm(self):
        # Each end signal closes the window and then kills the program with that same signal:
        # the parent's wait status says "killed by", and a shell's $? is 128 + n.
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                self.start()
                wait_until(self.window_ids, HANG_GUARD_S, what="the window")
                self.program.send_signal(number)
                status, out, _ = self.finish()
                self.assertEqual(status, -number)
                self.assertEqual(out, b"")
                self.assertEqual(self.window_ids(), [])
        script = '"$0" </dev/null & echo $! >pid; wait $!; echo $? >status'
        shell = subprocess.Popen(["sh", "-c", script, harness.VORELLA], cwd=self.dir,
                                 env=self.env())
        self.processes.append(shell)
        wait_until(self.window_ids, HANG_GUARD_S, what="the window")
        os.kill(int(self.read("pid")), signal.SIGTERM)
        self.assertEqual(shell.wait(timeout=HANG_GUARD_S), 0)
        self.assertEqual(self.read("status"), b"143\n")

    def test_window_closed(self):
        self.start()
        window = wait_until(self.window_ids, HANG_GUARD_S, what="the window")[0]
        subprocess.run(["xdotool", "windowclose", window], env=self.env(), timeout=10)
        status, _, _ = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(self.window_ids(), [])


if __name__ == "__main__":
    harness.run(__name__)
