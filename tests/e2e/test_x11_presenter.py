"""The X11 presenter on the X servers a user may meet: one in another IPC namespace, one reached
over TCP, depths of 16 and 30 bits, one without MIT-SHM, and windows as wide as X allows. The
show draws only its own pixels, shares them with no other user, and says nothing of its own
on standard error."""
import os
import signal
import subprocess
import sys

from e2e import harness
from e2e.harness import HANG_GUARD_S, wait_until
from e2e.xwindow import TestWindow

TITLE_BLUE_LEVELS = (0, 0, 24)  # the title's background, as 6-bit levels
BACKGROUND_LEVELS = (5, 12, 40)  # the scenario folder's saved background
BAIT = 0x41  # every byte of the other process's segment


def widened(level, bits):
    """A 6-bit level as a channel of the given width, its top bits repeated below: the
    program's 8-bit value first, then to 5, 6 or 10 bits as X narrows or widens it."""
    value = (level << 2) | (level >> 4)
    return value >> (8 - bits) if bits <= 8 else (value << (bits - 8)) | (value >> (16 - bits))


def mask_bits(mask):
    return bin(mask).count("1")


def shown_levels(shot, levels):
    return tuple(widened(level, mask_bits(mask)) for level, mask in zip(levels, shot.masks))


def system_v_segments(pid):
    """The ids of the System V shared memory segments a process has attached."""
    ids = []
    with open("/proc/%d/maps" % pid) as f:
        for line in f:
            if "/SYSV" in line:
                ids.append(int(line.split()[4]))
    return ids


# Attaches the segment whose id is the argument: status 0 when it could.
ATTACH = """
import ctypes, sys
libc = ctypes.CDLL(None, use_errno=True)
libc.shmat.restype = ctypes.c_void_p
address = libc.shmat(int(sys.argv[1]), None, ctypes.c_int(0o10000))  # SHM_RDONLY
sys.exit(0 if address not in (None, ctypes.c_void_p(-1).value) else 1)
"""

# Makes segment 0 of a fresh IPC namespace, every byte BAIT, and runs the rest of the command
# line in that namespace: the segment stays there for the X server to find by its id.
BAIT_THEN_EXEC = """
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
libc.shmat.restype = ctypes.c_void_p
size = 64 << 20
segment = libc.shmget(0, ctypes.c_size_t(size), 0o1000 | 0o600)  # IPC_PRIVATE, IPC_CREAT
if segment != 0:
    sys.exit("segment %d, not 0" % segment)
ctypes.memset(libc.shmat(segment, None, 0), int(sys.argv[1]), size)
os.execvp(sys.argv[2], sys.argv[2:])
"""


def can_unshare_ipc():
    return subprocess.run(["unshare", "--ipc", "true"], capture_output=True,
                          timeout=10).returncode == 0


class X11Scenario(harness.ShowFolderScenario):
    screen_size = (1024, 768)

    def shot(self):
        """A screenshot of the whole screen, in any depth; only the latest is kept."""
        path = os.path.join(self.dir, "shot.xwd")
        subprocess.run(["xwd", "-root", "-silent", "-out", path], env=self.env(), check=True,
                       timeout=30)
        return harness.Screenshot(path)


class AnotherIpcNamespace(X11Scenario):
    """The X server and the show each in an IPC namespace of its own, as in a container that
    shares /tmp/.X11-unix: a process in the server's namespace holds segment 0, the id of the
    show's own first segment in its namespace. Its bytes never reach the screen."""

    @classmethod
    def setUpClass(cls):
        if not harness.VORELLA:
            raise harness.unittest.SkipTest("VORELLA_BINARY is not set")
        if not can_unshare_ipc():
            raise harness.unittest.SkipTest("unshare --ipc is refused here")
        cls.xvfb = harness.Xvfb(*cls.screen_size, prefix=[
            "unshare", "--ipc", sys.executable, "-c", BAIT_THEN_EXEC, str(BAIT)])

    def test_only_the_shows_own_pixels_are_shown(self):
        self.start(prefix=["unshare", "--ipc"])
        bait = (BAIT, BAIT, BAIT)

        def title_without_bait():
            shot = self.screenshot()
            baited = shot.count(bait)
            self.assertEqual(baited, 0, "%d pixels of the other process's segment shown" % baited)
            return shot.at(4, 4) == harness.rgb(TITLE_BLUE_LEVELS)
        wait_until(title_without_bait, HANG_GUARD_S, 0.05, "the title")
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)


class OtherDisplays(X11Scenario):
    """X servers where the picture cannot be, or need not be, in memory shared with the server:
    the show draws there with the exact colours, any shared memory it has is refused to another
    user, and standard error stays empty (no Xlib line about a missing extension)."""
    # name, Xvfb's depth, its further arguments, whether the show reaches it over TCP
    DISPLAYS = [
        ("a display reached over TCP", 24, ["-listen", "tcp"], True),
        ("a 16-bit display", 16, [], False),
        ("a 30-bit display", 30, [], False),
        ("a display without MIT-SHM", 24, ["-extension", "MIT-SHM"], False),
    ]

    @classmethod
    def setUpClass(cls):
        if not harness.VORELLA:
            raise harness.unittest.SkipTest("VORELLA_BINARY is not set")

    @classmethod
    def tearDownClass(cls):
        pass

    def title_pixel(self):
        """The screen pixel of the picture's (4, 4), a pixel of the title's background."""
        x, y, w, h = harness.layout_picture(*self.screen_size)
        return x + 9 * w // 1280, y + 9 * h // 960

    def check_display(self, depth, args, tcp):
        xvfb = harness.Xvfb(*self.screen_size, args, depth=depth)
        try:
            self.xvfb = xvfb
            display = xvfb.display.replace(":", "127.0.0.1:") if tcp else xvfb.display
            program = self.start(env=self.env(DISPLAY=display))

            def title():
                if program.poll() is not None:
                    self.fail("the show ended: %s" % self.read("stderr.log").decode())
                shot = self.shot()
                return shot if shot.channels(*self.title_pixel()) == shown_levels(
                    shot, TITLE_BLUE_LEVELS) else None
            shot = wait_until(title, HANG_GUARD_S, 0.05, "the title in its exact colours")
            self.assertEqual(shot.masks, {16: (0xF800, 0x7E0, 0x1F),
                                          30: (0x3FF00000, 0xFFC00, 0x3FF)}.get(
                depth, (0xFF0000, 0xFF00, 0xFF)))
            wait_until(lambda: self.shot().channels(*self.title_pixel()) == shown_levels(
                shot, BACKGROUND_LEVELS), HANG_GUARD_S, 0.05, "the saved background")
            nobody = harness.pwd.getpwnam("nobody")
            for segment in system_v_segments(program.pid):
                attached = subprocess.run(
                    ["/usr/bin/python3", "-c", ATTACH, str(segment)], timeout=30,
                    preexec_fn=lambda: (os.setgid(nobody.pw_gid), os.setuid(nobody.pw_uid)))
                self.assertNotEqual(attached.returncode, 0,
                                    "user nobody attached the show's segment %d" % segment)
            self.key("Escape")
            status, _, errors = self.finish()
            self.assertEqual(status, 0)
            self.assertEqual(errors, b"")
        finally:
            xvfb.stop()

    def test_draws_in_exact_colours_shares_nothing_and_says_nothing(self):
        if os.geteuid() != 0:
            self.skipTest("attaching as user nobody needs root")
        for name, depth, args, tcp in self.DISPLAYS:
            with self.subTest(name):
                self.check_display(depth, args, tcp)


class WideWindows(X11Scenario):
    """--window-id windows as wide as X allows, placed so that the screen shows a corner or an
    edge of the picture: it is drawn, the bar beside it is black however far right it lies, and
    SIGTERM ends the show. A picture reaching rows that X cannot address is the error stop."""
    screen_size = (800, 600)
    WINDOW_COLOUR = (0x33, 0x66, 0x99)  # the test window's own background

    def run_in(self, window):
        return self.start(args=["--window-id", str(window.id)])

    def window(self, x, y, width, height):
        window = TestWindow(self.xvfb.display, x, y, width, height)
        self.addCleanup(window.close)
        return window

    def test_pictures_wider_than_32768_pixels(self):
        # window x, y, width, height; the screen column where the picture ends (None: past the
        # screen). A window lies no further left than -32768: there the screen's first column
        # is the window's 32768th, past the protocol's reach for where a request starts.
        cases = [(0, 0, 32772, 24579, None),  # the picture's top left corner
                 (-32768, 0, 32772, 24579, 4),  # its last columns
                 (-32768, 0, 65535, 349, 232)]  # the bar on its right
        picture = {harness.rgb(TITLE_BLUE_LEVELS), harness.rgb(BACKGROUND_LEVELS)}
        for x, y, width, height, edge in cases:
            with self.subTest(window=(width, height)):
                window = self.window(x, y, width, height)
                program = self.run_in(window)

                def drawn():
                    shot = self.shot()
                    inside = shot.rgb(edge - 1 if edge else 400, 300)
                    beside = shot.rgb(edge + 10, 300) if edge else (0, 0, 0)
                    return inside in picture and beside == (0, 0, 0)
                wait_until(drawn, HANG_GUARD_S, 0.2, "the picture and the black bar")
                program.terminate()
                self.assertEqual(program.wait(timeout=HANG_GUARD_S), -signal.SIGTERM)
                self.stdout.close()
                self.stderr.close()
                window.close()  # not to cover the next one

    def test_a_picture_past_row_32767_is_the_error_stop(self):
        self.run_in(self.window(0, -8192, 65535, 65535))
        status, out, _ = self.finish()
        self.assertEqual(status, 255)
        self.assertIn(b"Illegal function call", out)
        self.assertIn(b"32767", self.read("stderr.log"))


if __name__ == "__main__":
    harness.run(__name__)
