"""Nothing stuck: the error prompt under a terminal, input that has nothing yet, files that are
not regular files, a signal during a long read, a report that cannot be written, and a process
limit that leaves no thread to start."""
import os
import pty
import resource
import shutil
import signal
import subprocess
import threading
import time
import unittest

import harness
from harness import HANG_GUARD_S, rgb, settings_line, wait_until

BACKGROUND = rgb((5, 12, 40))
PANEL = rgb((55, 55, 0))
PROMPT = b"Press any key to return to system"


class Terminal:
    """A pseudo-terminal for the program's standard input and output; what the program writes
    is collected as it comes."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.output = bytearray()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def close(self):
        for fd in (self.slave, self.master):
            try:
                os.close(fd)
            except OSError:
                pass


class PromptScenario(harness.Scenario):
    """An error stop on the console: the report and the prompt, then what ends the prompt."""

    def setUp(self):
        super().setUp()
        self.write("VORELLA.INI", settings_line(5, 12, 40))  # and no READVRL.TXT: F1 fails
        self.terminal = Terminal()

    def tearDown(self):
        super().tearDown()
        self.terminal.close()

    def start_on_terminal(self):
        self.stderr = open(os.path.join(self.dir, "stderr.log"), "wb")
        self.program = subprocess.Popen([harness.VORELLA], cwd=self.dir, stdin=self.terminal.slave,
                                        stdout=self.terminal.slave, stderr=self.stderr,
                                        env=self.env(), start_new_session=True)
        self.processes.append(self.program)
        self.wait_for_picture(lambda p: p.at(4, 4) == BACKGROUND, HANG_GUARD_S, "the show")
        self.key("F1")
        wait_until(lambda: PROMPT in self.terminal.output, HANG_GUARD_S,
                   what="the prompt on the terminal")
        self.assertIn(b"File not found in module VORELLA5", bytes(self.terminal.output))

    def still_running_after(self, seconds):
        time.sleep(seconds)
        return self.program.poll() is None

    def test_lone_modifiers_do_not_dismiss_it(self):
        self.start_on_terminal()
        for modifier in ("Shift_L", "Control_L", "Alt_L", "Caps_Lock", "Caps_Lock", "Shift_R"):
            self.key(modifier)
            self.assertTrue(self.still_running_after(0.5), "%s dismissed the prompt" % modifier)
        self.key("a")
        self.assertEqual(self.program.wait(timeout=HANG_GUARD_S), 255)

    def test_window_closed_keeps_the_error_status(self):
        self.start_on_terminal()
        window = wait_until(self.window_ids, HANG_GUARD_S, what="the window")[0]
        subprocess.run(["xdotool", "windowclose", window], env=self.env(), timeout=10)
        self.assertEqual(self.program.wait(timeout=HANG_GUARD_S), 255)
        self.assertEqual(self.window_ids(), [])

    def test_sigterm_ends_it_as_a_signal(self):
        self.start_on_terminal()
        self.program.send_signal(signal.SIGTERM)
        # Dies by the signal after its closing sequence, as a shell's 128 + 15.
        self.assertEqual(self.program.wait(timeout=HANG_GUARD_S), -signal.SIGTERM)


class InputScenario(harness.ShowFolderScenario):
    def test_an_empty_pipe_does_not_hold_the_show(self):
        self.start(stdin=subprocess.PIPE)  # the writer never writes
        self.wait_for_picture(lambda p: p.at(4, 4) == BACKGROUND and len(p.colours()) > 1,
                              HANG_GUARD_S,
                              "the first ring")
        window = wait_until(self.window_ids, HANG_GUARD_S, what="the window")[0]
        subprocess.run(["xdotool", "windowclose", window], env=self.env(), timeout=10)
        self.assertEqual(self.finish()[0], 0)

    def test_the_panel_waiting_on_an_empty_pipe_sees_the_window_close(self):
        self.start(stdin=subprocess.PIPE)
        self.program.stdin.write(b"k")  # opens the panel, which then waits for the next byte
        self.program.stdin.flush()
        self.wait_for_picture(lambda p: PANEL in p.cell_colours(29, 3), HANG_GUARD_S, "the panel")
        window = wait_until(self.window_ids, HANG_GUARD_S, what="the window")[0]
        subprocess.run(["xdotool", "windowclose", window], env=self.env(), timeout=10)
        self.assertEqual(self.finish()[0], 0)
        self.assertEqual(self.read("VORELLA.INI"), settings_line(5, 12, 40))  # nothing saved

    def test_a_fifo_read_me_is_refused_at_once(self):
        path = os.path.join(self.dir, "READVRL.TXT")
        os.remove(path)
        os.mkfifo(path)  # with no writer
        try:
            self.fifo_read_me()
        finally:
            os.remove(path)  # a failed scenario's files are kept by copying: not a FIFO

    def fifo_read_me(self):
        self.start()
        self.wait_for_picture(lambda p: p.at(4, 4) == BACKGROUND, HANG_GUARD_S, "the show")
        self.key("F1")
        try:
            status = self.program.wait(timeout=HANG_GUARD_S)
        except subprocess.TimeoutExpired:
            self.program.send_signal(signal.SIGTERM)  # still opening it: a signal must end that
            status = self.program.wait(timeout=HANG_GUARD_S)
        status, out, err = self.finish()
        self.assertEqual(status, 255)
        self.assertTrue(out.startswith(b"\nPath/File access error in module VORELLA5"), out)
        self.assertIn(b"READVRL.TXT: not a regular file", err)

    def test_sigterm_during_the_read_of_a_huge_sparse_settings_file(self):
        path = os.path.join(self.dir, "VORELLA.INI")
        with open(path, "wb") as f:
            f.truncate(1 << 40)  # a terabyte of NUL bytes, all holes
        try:
            self.sigterm_during_the_read(path)
        finally:
            os.remove(path)  # never among the files a failed scenario keeps: it would fill the disk

    def sigterm_during_the_read(self, path):
        self.start()

        # Well into the file, by what it has read, not by a time.
        wait_until(lambda: (harness.read_offset(self.program.pid, path) or 0) >= 64 << 20,
                   harness.HANG_GUARD_S, 0.01, "the read of VORELLA.INI")
        sent = time.monotonic()
        self.program.send_signal(signal.SIGTERM)
        status = self.program.wait(timeout=HANG_GUARD_S)
        print("SIGTERM during the read: ended after %.0f ms" % ((time.monotonic() - sent) * 1000))
        self.assertEqual(status, -signal.SIGTERM)


class NoThreadScenario(harness.Scenario):
    """RLIMIT_NPROC at 0: no thread can start, so the picture is scaled without a worker, and
    the end signals still reach the show. Root is exempt from the limit, so a root run starts
    the show as an unprivileged user."""

    def setUp(self):
        super().setUp()
        self.write("VORELLA.INI", settings_line(5, 12, 40))
        self.write("READVRL.TXT", b"line\r\n")
        self.user = harness.unprivileged_user()
        harness.open_to(self.dir, self.user)  # the user reads the settings
        self.binary = harness.VORELLA
        if self.user:
            self.binary = shutil.copy(harness.VORELLA, os.path.join(self.dir, "vorella"))

    def start_without_threads(self):
        self.stdout = open(os.path.join(self.dir, "stdout.log"), "wb")
        self.stderr = open(os.path.join(self.dir, "stderr.log"), "wb")
        user = {"user": self.user.pw_uid, "group": self.user.pw_gid,
                "extra_groups": []} if self.user else {}
        # Set after the change of user (subprocess switches it before preexec_fn), so that the
        # program itself still starts.
        self.program = subprocess.Popen(
            [self.binary], cwd=self.dir, stdin=subprocess.DEVNULL, stdout=self.stdout,
            stderr=self.stderr, env=self.env(),
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NPROC, (0, 0)), **user)
        self.processes.append(self.program)

    def threads(self):
        with open("/proc/%d/status" % self.program.pid) as f:
            return int(next(line for line in f if line.startswith("Threads:")).split()[1])

    def test_draws_and_ends_by_sigterm(self):
        self.start_without_threads()
        # Stars on the saved background, scaled to the 1920 x 1080 screen in bands.
        self.wait_for_picture(lambda p: p.at(4, 4) == BACKGROUND and len(p.colours()) > 2, 20,
                              "stars on the saved background")
        self.assertEqual(self.threads(), 1, "the limit left a thread to start")
        self.program.send_signal(signal.SIGTERM)
        status, out, _ = self.finish()
        self.assertEqual(status, -signal.SIGTERM)
        self.assertEqual(out, b"")
        self.assertEqual(self.window_ids(), [])


class ClosedOutput(unittest.TestCase):
    def test_a_report_nobody_reads_keeps_the_error_status(self):
        if not harness.VORELLA:
            self.skipTest("VORELLA_BINARY is not set")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        read_end, write_end = os.pipe()
        os.close(read_end)  # as in `vorella | true`, once true has gone
        try:
            program = subprocess.Popen([harness.VORELLA], stdin=subprocess.DEVNULL,
                                       stdout=write_end, stderr=subprocess.DEVNULL, env=env)
        finally:
            os.close(write_end)
        self.assertEqual(program.wait(timeout=HANG_GUARD_S), 255)


if __name__ == "__main__":
    harness.run(__name__)
