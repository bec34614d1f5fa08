"""The picture laid out on every surface: screensaver windows of any size, a window resized
while the show runs, the whole screen, and one monitor of several."""
import os
import signal
import subprocess

from e2e import harness
from e2e.harness import HANG_GUARD_S, layout_picture, rgb, wait_until
from e2e.xwindow import TestWindow

BACKGROUND = rgb((5, 12, 40))
BLACK = (0, 0, 0)
WINDOW_COLOUR = (0x33, 0x66, 0x99)  # the test window's own background


def layout_problems(shot, window, whole=False):
    """What is wrong with the picture in a window (x, y, width, height on the screen): it
    must lie where the layout says, black around it, the saved background in its corners and
    stars inside. An empty list when all is well."""
    wx, wy, ww, wh = window
    lx, ly, lw, lh = layout_picture(ww, wh, whole)
    left, top, right, bottom = wx + lx, wy + ly, wx + lx + lw - 1, wy + ly + lh - 1
    problems = []
    if lw * lh == 1:
        # One pixel: the average of the whole picture, but drawn.
        if shot.rgb(left, top) in (WINDOW_COLOUR, BLACK):
            problems.append("the single pixel is %s" % (shot.rgb(left, top),))
        return problems
    for x, y in ((left, top), (right, top), (left, bottom), (right, bottom)):
        if shot.rgb(x, y) != BACKGROUND:
            problems.append("corner %d, %d is %s" % (x, y, shot.rgb(x, y)))
    outside = []
    if left > wx:
        outside += [(left - 1, y) for y in range(wy, wy + wh)]
    if right < wx + ww - 1:
        outside += [(right + 1, y) for y in range(wy, wy + wh)]
    if top > wy:
        outside += [(x, top - 1) for x in range(wx, wx + ww)]
    if bottom < wy + wh - 1:
        outside += [(x, bottom + 1) for x in range(wx, wx + ww)]
    lit = [point for point in outside if shot.rgb(*point) != BLACK]
    if lit:
        problems.append("%d pixels beside the picture are not black, first %s: %s"
                        % (len(lit), lit[0], shot.rgb(*lit[0])))
    step_x, step_y = max(1, lw // 60), max(1, lh // 60)
    colours = {shot.rgb(x, y) for y in range(top, bottom + 1, step_y)
               for x in range(left, right + 1, step_x)}
    if len(colours) < 2:
        problems.append("no stars yet: only %s" % colours)
    return problems


class DisplayScenario(harness.ShowFolderScenario):
    def setUp(self):
        super().setUp()
        self.logs = []

    def start_in(self, window_id, name):
        """Another program, drawing into the given window, with its own logs."""
        out = open(os.path.join(self.dir, name + ".out"), "wb")
        err = open(os.path.join(self.dir, name + ".err"), "wb")
        self.logs += [out, err]
        process = subprocess.Popen([harness.VORELLA], cwd=self.dir, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=err,
                                   env=self.env(XSCREENSAVER_WINDOW=hex(window_id)))
        self.processes.append(process)
        return process

    def tearDown(self):
        super().tearDown()
        for log in self.logs:
            log.close()

    def shot(self):
        """A screenshot; only the latest is kept (at 3840 x 2160 each takes 33 MB)."""
        self.shots += 1
        path = os.path.join(self.dir, "shot-%03d.xwd" % self.shots)
        previous = os.path.join(self.dir, "shot-%03d.xwd" % (self.shots - 1))
        if os.path.exists(previous):
            os.remove(previous)
        subprocess.run(["xwd", "-root", "-silent", "-out", path], env=self.env(), check=True,
                       timeout=30)
        return harness.Screenshot(path)

    def wait_for_layouts(self, windows, timeout_s=harness.HANG_GUARD_S, whole=False):
        """Polls screenshots until every window's picture is where its layout says."""
        last = {}

        def all_laid_out():
            shot = self.shot()
            for window in windows:
                last[window] = layout_problems(shot, window, whole)
            return all(not problems for problems in last.values())
        try:
            wait_until(all_laid_out, timeout_s, 0.2, "the pictures where the layout says")
        except AssertionError:
            self.fail("; ".join("%s: %s" % (w, p) for w, p in last.items() if p))


class ScreensaverSizes(DisplayScenario):
    """XSCREENSAVER_WINDOW windows of every size: the picture where the layout says, each show
    still running then, and no X error. Windows that fit side by side run at the same time."""
    screen_size = (3840, 2160)

    def run_sizes(self, sizes):
        windows, programs = [], []
        x = 0
        try:
            for width, height in sizes:
                window = TestWindow(self.xvfb.display, x, 0, width, height)
                windows.append(window)
                programs.append((self.start_in(window.id, "%dx%d" % (width, height)),
                                 (x, 0, width, height)))
                x += width + 10
            self.wait_for_layouts([rect for _, rect in programs])
            for process, rect in programs:
                self.assertIsNone(process.poll(), "the show in %s ended" % (rect,))
            for process, rect in programs:
                process.terminate()
                self.assertEqual(process.wait(timeout=HANG_GUARD_S), -signal.SIGTERM, rect)
                name = "%dx%d" % rect[2:]
                with open(os.path.join(self.dir, name + ".err"), "rb") as f:
                    errors = f.read()
                self.assertNotIn(b"X Error", errors, name)
                self.assertEqual(errors, b"", name)
        finally:
            for window in windows:
                window.close()

    def test_windows_smaller_than_the_picture(self):
        self.run_sizes([(1, 1), (100, 75), (320, 240), (639, 479), (640, 479), (640, 480),
                        (725, 407)])

    def test_windows_of_laptop_and_desktop_screens(self):
        self.run_sizes([(1366, 768), (1920, 1080)])

    def test_window_of_a_4k_screen(self):
        self.run_sizes([(3840, 2160)])


class ResizedWindows(DisplayScenario):
    def test_own_window_resized_while_the_show_runs(self):
        self.start()
        window = wait_until(self.window_ids, HANG_GUARD_S, what="the window")[0]
        self.wait_for_layouts([(0, 0) + self.screen_size])
        for width, height in ((800, 500), (1000, 1000), (300, 200)):
            subprocess.run(["xdotool", "windowsize", window, str(width), str(height)],
                           env=self.env(), check=True, timeout=10)
            self.wait_for_layouts([(0, 0, width, height)])
        self.assertIsNone(self.program.poll())
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)

    def test_screensaver_window_resized_while_the_show_runs(self):
        window = TestWindow(self.xvfb.display, 100, 100, 800, 600)
        try:
            program = self.start_in(window.id, "screensaver")
            self.wait_for_layouts([(100, 100, 800, 600)])
            for width, height in ((400, 500), (900, 400)):
                window.resize(width, height)
                self.wait_for_layouts([(100, 100, width, height)])
            program.terminate()
            self.assertEqual(program.wait(timeout=HANG_GUARD_S), -signal.SIGTERM)
        finally:
            window.close()


class FullScreenLaptop(DisplayScenario):
    screen_size = (1366, 768)

    def test_fill_on_a_1366x768_screen(self):
        self.start()
        self.wait_for_layouts([(0, 0) + self.screen_size])
        self.assertEqual(layout_picture(*self.screen_size), (171, 0, 1024, 768))
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)


class FullScreenDesktop(DisplayScenario):
    screen_size = (1920, 1080)

    def test_fill_on_a_1920x1080_screen(self):
        self.start()
        self.wait_for_layouts([(0, 0) + self.screen_size])
        self.assertEqual(layout_picture(*self.screen_size), (240, 0, 1440, 1080))
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)

    def test_whole_multiples_when_asked_for(self):
        self.start(env=self.env(VORELLA_SCALE="whole"))
        self.wait_for_layouts([(0, 0) + self.screen_size], whole=True)
        self.assertEqual(layout_picture(1920, 1080, True), (320, 60, 1280, 960))
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)


class TwoMonitors(DisplayScenario):
    """One X screen split into RandR monitors: the window covers one monitor, the one that
    holds the pointer, else the primary one, and the picture is centred on it."""
    screen_size = (3840, 1080)

    def xrandr(self, *arguments):
        subprocess.run(["xrandr", *arguments], env=self.env(), check=True, timeout=10,
                       stdout=subprocess.DEVNULL)

    def show_on(self, monitor, pointer):
        subprocess.run(["xdotool", "mousemove", str(pointer[0]), str(pointer[1])],
                       env=self.env(), check=True, timeout=10)
        self.start()
        window = wait_until(self.window_ids, HANG_GUARD_S, what="the window")[0]
        self.wait_for_layouts([monitor])
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                  env=self.env(), capture_output=True, text=True, timeout=10)
        values = dict(line.split("=") for line in geometry.stdout.split())
        self.assertEqual(tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")), monitor)
        self.key("Escape")
        self.assertEqual(self.finish()[0], 0)
        wait_until(lambda: not self.window_ids(), HANG_GUARD_S, what="the window gone")

    def test_the_monitor_with_the_pointer_else_the_primary(self):
        self.xrandr("--setmonitor", "left", "1920/508x1080/286+0+0", "screen")
        self.xrandr("--setmonitor", "right", "1920/508x1080/286+1920+0", "none")
        self.show_on((0, 0, 1920, 1080), (100, 100))
        self.show_on((1920, 0, 1920, 1080), (3000, 500))
        # The pointer on no monitor: the primary one.
        self.xrandr("--delmonitor", "right")
        self.xrandr("--setmonitor", "*right", "1280/338x1024/270+1920+0", "none")
        self.show_on((1920, 0, 1280, 1024), (3800, 1070))


def shared_segments(pid):
    """The sizes of the memory a process may share with the X server: its System V segments
    and the memory file it hands to the server."""
    sizes = []
    with open("/proc/%d/maps" % pid) as f:
        for line in f:
            if "/SYSV" in line or "/memfd:vorella-x11" in line:
                start, end = (int(a, 16) for a in line.split()[0].split("-"))
                sizes.append(end - start)
    return sizes


class SharedMemoryOrNot(DisplayScenario):
    """The window shown through MIT-SHM images of a few rows, and where the X server has no
    MIT-SHM through images sent in the requests: the same pixels, every one of them, bars included.
    At 1366 x 768 the picture has blended rows and columns, which a band's edge could spoil."""
    screen_size = (1366, 768)

    def settled_title(self, display):
        """A screenshot of the title, once two in a row are the same."""
        TITLE_BLUE = (0, 0, 97)
        last = [None]

        def settled():
            path = os.path.join(self.dir, "title.xwd")
            subprocess.run(["xwd", "-root", "-silent", "-out", path],
                           env=self.env(DISPLAY=display), check=True, timeout=30)
            shot = harness.Screenshot(path)
            pixels = [value & 0xFFFFFF for value in shot.pixels]
            same = pixels == last[0] and shot.rgb(200, 10) == TITLE_BLUE
            last[0] = pixels
            return pixels if same else None
        return wait_until(settled, 10, 0.05, "the title, settled")

    def title_on(self, display):
        program = self.start(env=self.env(DISPLAY=display))
        try:
            return self.settled_title(display), shared_segments(program.pid)
        finally:
            self.key("Escape")
            program.terminate()
            program.wait(timeout=10)

    def test_the_same_pixels_with_and_without_mit_shm(self):
        width, height = self.screen_size
        window_bytes = width * height * 4
        shared, segments = self.title_on(self.xvfb.display)
        self.assertTrue(segments, "no shared memory with an X server that has MIT-SHM")
        self.assertLess(max(segments), window_bytes // 4, "an image of the whole window")
        plain = harness.Xvfb(width, height, ["-extension", "MIT-SHM"])
        try:
            unshared, segments = self.title_on(plain.display)
        finally:
            plain.stop()
        self.assertEqual(segments, [], "shared memory with an X server that has no MIT-SHM")
        self.assertEqual(len(shared), len(unshared))
        differ = [i for i, (a, b) in enumerate(zip(shared, unshared)) if a != b]
        if differ:
            self.fail("%d pixels differ, first at %d, %d"
                      % (len(differ), differ[0] % width, differ[0] // width))


if __name__ == "__main__":
    harness.run(__name__)
