"""Runs vorella-render as a user would and checks the pictures it writes."""
import errno
import os
import resource
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import threading
import unittest

from icon.png_indexed import read_indexed_png, widened

from e2e.harness import DEFAULT_PALETTE, settings_line

RENDER = os.environ["VORELLA_RENDER"]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class RenderFolderCase(unittest.TestCase):
    """A test in a folder of its own that holds the settings 5, 12, 40; removed afterwards."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        with open(os.path.join(self.dir, "VORELLA.INI"), "wb") as f:
            f.write(settings_line(5, 12, 40))

    def tearDown(self):
        self.folder.cleanup()


class RenderTest(RenderFolderCase):
    def render(self, *args, out="out.png"):
        result = subprocess.run([RENDER, *args, "--out", out], cwd=self.dir,
                                capture_output=True, timeout=120)
        return result

    def picture(self, name="out.png"):
        return read_indexed_png(os.path.join(self.dir, name))

    def test_same_arguments_give_identical_files(self):
        for out in ("one.png", "two.png"):
            self.assertEqual(self.render("--rings", "200", "--time", "07:15:30.25", out=out).returncode, 0)
        one = read_bytes(os.path.join(self.dir, "one.png"))
        two = read_bytes(os.path.join(self.dir, "two.png"))
        self.assertEqual(one, two)
        self.render("--rings", "200", "--time", "07:15:30.26", out="three.png")
        self.assertNotEqual(one, read_bytes(os.path.join(self.dir, "three.png")))

    def test_first_ring_on_the_saved_background(self):
        result = self.render("--rings", "1")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"")
        width, height, palette, rows = self.picture()
        self.assertEqual((width, height), (640, 480))
        self.assertEqual(palette[0], (widened(5), widened(12), widened(40)))
        self.assertEqual(palette[1:], [tuple(widened(v) for v in c) for c in DEFAULT_PALETTE[1:]])
        colours = {value for row in rows for value in row} - {0}
        self.assertLessEqual(len(colours), 1)  # one ring, one colour

    def test_dissolve_leaves_the_other_parity(self):
        # Star 1 has one ring and stars 2 to 13 three: ring 38 is the first of star 14.
        self.assertEqual(self.render("--rings", "37", out="before.png").returncode, 0)
        self.assertEqual(self.render("--rings", "38", out="after.png").returncode, 0)
        before = self.picture("before.png")[3]
        after = self.picture("after.png")[3]
        # What the new ring drew shows in the pixels that the dissolve does not touch.
        new = [(x, y) for y in range(480) for x in range(640)
               if (x + y) % 2 == 0 and after[y][x] != before[y][x]]
        self.assertTrue(new)
        left = min(x for x, _ in new) - 1
        right = max(x for x, _ in new) + 1
        top = min(y for _, y in new) - 1
        bottom = max(y for _, y in new) + 1
        erased = 0
        for y in range(480):
            for x in range(640):
                if (x + y) % 2 == 1 and not (left <= x <= right and top <= y <= bottom):
                    self.assertEqual(after[y][x], 0, (x, y))
                    erased += before[y][x] != 0
        self.assertGreater(erased, 1000)

    def test_keys_file_raises_red_and_saves(self):
        with open(os.path.join(self.dir, "keys"), "wb") as f:
            f.write(b"kr\r")
        result = self.render("--keys", "keys")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.dir, "VORELLA.INI"), "rb") as f:
            self.assertEqual(f.read(), settings_line(6, 12, 40))
        self.assertEqual(self.picture()[2][0], (widened(6), widened(12), widened(40)))

    def test_missing_settings_file(self):
        os.remove(os.path.join(self.dir, "VORELLA.INI"))
        result = self.render("--rings", "5")
        self.assertEqual(result.returncode, 255)
        self.assertRegex(result.stdout.decode(),
                         r"^\nFile not found in module VORELLA5 at address [0-9A-F]{4}:[0-9A-F]{4}\n$")
        self.assertEqual(result.stderr, b"vorella-render: VORELLA.INI: No such file or directory\n")
        palette, rows = self.picture()[2:]
        self.assertEqual(palette[0], (0, 0, widened(24)))  # the title's dark blue, nothing drawn
        self.assertEqual({value for row in rows for value in row}, {0})

    def test_error_stop_into_a_closed_pipe_keeps_its_status(self):
        os.remove(os.path.join(self.dir, "VORELLA.INI"))
        read_end, write_end = os.pipe()
        os.close(read_end)  # as after `| true`: the report meets no reader
        try:
            result = subprocess.run([RENDER, "--rings", "5", "--out", "out.png"], cwd=self.dir,
                                    stdout=write_end, stderr=subprocess.PIPE, timeout=120)
        finally:
            os.close(write_end)
        self.assertEqual(result.returncode, 255, result.stderr)

    def test_start_just_before_midnight(self):
        result = self.render("--rings", "10", "--time", "23:59:59.00")
        self.assertEqual(result.returncode, 0)
        rows = self.picture()[3]
        self.assertNotEqual({value for row in rows for value in row}, {0})

    def test_frames_at_every_key_poll(self):
        os.mkdir(os.path.join(self.dir, "frames"))
        self.assertEqual(self.render("--rings", "4", "--frames", "frames").returncode, 0)
        self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "frames"))),
                         ["frame-%06d.png" % n for n in range(1, 5)])
        last = read_bytes(os.path.join(self.dir, "frames", "frame-000004.png"))
        self.assertEqual(last, read_bytes(os.path.join(self.dir, "out.png")))

    def test_progress_on_a_terminal_and_silence_elsewhere(self):
        import pty
        import re
        import select
        # A terminal of type dumb gets no control sequence: the line is wiped by spaces.
        for term, wiped in (("xterm", rb"\r\x1b\[K"), ("dumb", rb"\r +\r")):
            with self.subTest(TERM=term):
                leader, follower = pty.openpty()
                try:
                    run = subprocess.Popen([RENDER, "--rings", "400000", "--out", "tty.png"],
                                           cwd=self.dir, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=follower,
                                           env=dict(os.environ, TERM=term))
                    os.close(follower)
                    shown = b""
                    while True:
                        ready, _, _ = select.select([leader], [], [], 120)
                        if not ready:
                            break
                        try:
                            part = os.read(leader, 4096)
                        except OSError:  # the terminal's last writer has gone
                            break
                        if not part:
                            break
                        shown += part
                    self.assertEqual(run.wait(timeout=120), 0)
                finally:
                    os.close(leader)
                lines = re.findall(rb"\rvorella-render: ring (\d+) of 400000 \([0-9.]+ %\)",
                                   shown)
                self.assertTrue(lines, shown[:200])
                counts = [int(n) for n in lines]
                self.assertEqual(counts, sorted(counts))
                self.assertRegex(shown, wiped + rb"\Z")  # the line wiped at the end
                if term == "dumb":
                    self.assertNotIn(b"\x1b", shown)
        quiet = self.render("--rings", "400000", out="quiet.png")
        self.assertEqual((quiet.returncode, quiet.stderr), (0, b""))
        self.assertEqual(read_bytes(os.path.join(self.dir, "tty.png")),
                         read_bytes(os.path.join(self.dir, "quiet.png")))

    def test_arguments(self):
        for args in ([], ["--rings", "0"], ["--rings", "3", "--keys", "k"], ["--time", "25:00:00.00"],
                     *(["--rings", "1", "--time", time] for time in ("-0:00:00.00", "12:-0:-0.-0", "00:00:00.-0")),
                     ["--step", "0"], ["--bogus", "1"]):
            result = subprocess.run([RENDER, *args] + (["--out", "x.png"] if args else []),
                                    cwd=self.dir, capture_output=True, timeout=30)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(b"usage: vorella-render", result.stderr)
            self.assertTrue(result.stderr.startswith(b"vorella-render: "), result.stderr)
        # The show's own answers: help and version on standard output, status 0, in any folder.
        result = subprocess.run([RENDER, "--help"], capture_output=True, timeout=30)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertTrue(result.stdout.startswith(b"usage: vorella-render"), result.stdout)
        self.assertIn(b"--rings N ", result.stdout)
        self.assertIn(b"--version ", result.stdout)
        result = subprocess.run([RENDER, "--version"], capture_output=True, timeout=30)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertRegex(result.stdout, rb"^vorella-render [0-9]+\.[0-9]+\.[0-9]+\n$")


PNG_END = b"IEND\xaeB`\x82"
PAGE = (0, 0, 29)
TEXT = (0, 39, 55)
READ_ME_LINES = b"".join(b"Line %02d of the read-me\r\n" % n for n in range(1, 41))


def nonzero(rows, top=0, bottom=480):
    return [(x, y) for y in range(top, bottom) for x, value in enumerate(rows[y]) if value]


class KeyScriptTest(RenderFolderCase):
    """Key scripts that reach the read-me viewer and the background panel."""

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.dir, "READVRL.TXT"), "wb") as f:
            f.write(READ_ME_LINES)

    def run_keys(self, keys, *args, out="out.png"):
        with open(os.path.join(self.dir, "keys"), "wb") as f:
            f.write(keys)
        result = subprocess.run([RENDER, "--keys", "keys", *args, "--out", out], cwd=self.dir,
                                capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        return read_indexed_png(os.path.join(self.dir, out))

    def test_f1_shows_the_first_page_and_the_run_ends_at_its_wait(self):
        _, _, palette, rows = self.run_keys(b"\0;")
        self.assertEqual(palette[0], tuple(widened(v) for v in PAGE))
        self.assertEqual(palette[1], tuple(widened(v) for v in TEXT))
        # 29 lines from column 8, "Press any key" from column 2 of row 30.
        lines = nonzero(rows, 0, 464)
        self.assertEqual({y // 16 for _, y in lines}, set(range(29)))
        self.assertGreaterEqual(min(x for x, _ in lines), 7 * 8)
        prompt = nonzero(rows, 464, 480)
        self.assertGreaterEqual(min(x for x, _ in prompt), 8)
        self.assertLess(max(x for x, _ in prompt), 8 + 13 * 8)

    def test_a_key_at_the_page_prompt_shows_the_last_page(self):
        rows = self.run_keys(b"\0;a")[3]
        self.assertEqual({y // 16 for _, y in nonzero(rows, 0, 464)}, set(range(11)))
        prompt = nonzero(rows, 464, 480)
        self.assertGreaterEqual(min(x for x, _ in prompt), 24 * 8)  # the end prompt, column 25
        self.assertLess(max(x for x, _ in prompt), (24 + 31) * 8)

    def test_after_the_viewer_the_show_goes_on_a_cleared_screen(self):
        os.mkdir(os.path.join(self.dir, "frames"))
        self.run_keys(b"\0;ab", "--frames", "frames")
        frames = sorted(os.listdir(os.path.join(self.dir, "frames")))
        # Polls: F1 after the first ring; then the keys left by the two waits, one a ring;
        # the run ends at the next poll.
        self.assertEqual(len(frames), 4)
        first = read_indexed_png(os.path.join(self.dir, "frames", frames[0]))[3]
        palette, after = read_indexed_png(os.path.join(self.dir, "frames", frames[1]))[2:]
        self.assertEqual(palette[0], (widened(5), widened(12), widened(40)))
        # The next ring is the one that a run without the viewer draws, without the first.
        result = subprocess.run([RENDER, "--rings", "2", "--out", "two.png"], cwd=self.dir,
                                capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0)
        two = self.picture_rows("two.png")
        erased = 0
        for y in range(480):
            for x in range(640):
                if after[y][x] != two[y][x]:
                    self.assertEqual(after[y][x], 0, (x, y))
                    self.assertNotEqual(first[y][x], 0, (x, y))
                    erased += 1
        self.assertGreater(erased, 0)
        self.assertTrue(nonzero(after))

    def picture_rows(self, name):
        return read_indexed_png(os.path.join(self.dir, name))[3]

    def test_key_that_ends_a_wait_stays_queued(self):
        # Esc ends the page prompt's wait and z the end prompt's; back in the show, the first
        # poll takes the queued Esc and the program ends: two polls in all.
        os.mkdir(os.path.join(self.dir, "frames"))
        self.run_keys(b"\0;\x1bz", "--frames", "frames")
        self.assertEqual(len(os.listdir(os.path.join(self.dir, "frames"))), 2)

    def test_extended_key_in_the_panel_is_one_key(self):
        # k opens the panel; 0 and r are one extended key, which matches nothing; Enter saves.
        self.run_keys(b"k\0r\r")
        with open(os.path.join(self.dir, "VORELLA.INI"), "rb") as f:
            self.assertEqual(f.read(), settings_line(5, 12, 40))
        self.run_keys(b"kr\r")
        with open(os.path.join(self.dir, "VORELLA.INI"), "rb") as f:
            self.assertEqual(f.read(), settings_line(6, 12, 40))

    def test_keys_are_read_as_the_run_takes_them(self):
        # A pipe that stays open after its keys: the run must end at the Esc without its end.
        fifo = os.path.join(self.dir, "keys.fifo")
        os.mkfifo(fifo)
        render = subprocess.Popen([RENDER, "--keys", fifo, "--out", "out.png"], cwd=self.dir)
        writer = open(fifo, "wb")
        try:
            writer.write(b"xyz\x1b")
            writer.flush()
            self.assertEqual(render.wait(timeout=60), 0)
        finally:
            render.kill()
            writer.close()


class HostileArgumentsTest(RenderFolderCase):
    """Arguments that name what cannot be read or written: a reason, status 1, nothing left."""

    def render(self, *args, **popen):
        return subprocess.run([RENDER, *args], cwd=self.dir, capture_output=True, timeout=120,
                              **popen)

    def left_in_folder(self):
        return sorted(os.listdir(self.dir))

    def test_refused_before_the_run(self):
        os.mkdir(os.path.join(self.dir, "folder"))
        with open(os.path.join(self.dir, "file"), "wb") as f:
            f.write(b"x")
        cases = [
            (["--keys", "folder", "--out", "out.png"], b"--keys folder: Is a directory"),
            (["--keys", "missing", "--out", "out.png"], b"--keys missing: No such file or directory"),
            (["--rings", "2000000", "--frames", "", "--out", "out.png"],
             b"--frames: the folder name is empty"),
            (["--rings", "2000000", "--frames", "missing", "--out", "out.png"],
             b"--frames missing: no file can be made there: No such file or directory"),
            (["--rings", "2000000", "--frames", "file", "--out", "out.png"],
             b"--frames file: no file can be made there: Not a directory"),
            (["--rings", "2000000", "--frames", "/proc", "--out", "out.png"],
             b"--frames /proc: no file can be made there"),
            (["--rings", "2000000", "--out", "missing/out.png"],
             b"--out missing/out.png: no file can be made in missing: No such file or directory"),
            (["--rings", "2000000", "--out", "folder"], b"--out folder: Is a directory"),
            (["--rings", "2000000", "--out", "sock"], b"--out sock: a socket, which takes no file"),
        ]
        listening = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listening.bind(os.path.join(self.dir, "sock"))
        self.addCleanup(listening.close)
        for args, message in cases:
            with self.subTest(args):
                result = self.render(*args)
                self.assertEqual(result.returncode, 1)
                self.assertIn(b"vorella-render: " + message, result.stderr)
                self.assertEqual(self.left_in_folder(), ["VORELLA.INI", "file", "folder", "sock"])
                self.assertEqual(os.listdir(os.path.join(self.dir, "folder")), [])

    def test_standard_output_as_the_out_file(self):
        # A pipe takes the picture; a socket or a closed descriptor is refused, saying what.
        result = self.render("--rings", "3", "--out", "/dev/stdout")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(b"\x89PNG\r\n\x1a\n"))
        one, other = socket.socketpair()
        self.addCleanup(one.close)
        self.addCleanup(other.close)
        for stdout, message in ((one.fileno(), b"a socket, which takes no file"),
                                (None, b"it leads to /proc/self/fd/1: no file can be made")):
            with self.subTest(message):
                result = subprocess.run(
                    [RENDER, "--rings", "3", "--out", "/dev/stdout"], cwd=self.dir, stdout=stdout,
                    stderr=subprocess.PIPE, timeout=120,
                    preexec_fn=None if stdout else lambda: os.close(1))
                self.assertEqual(result.returncode, 1)
                self.assertIn(b"vorella-render: --out /dev/stdout: " + message, result.stderr)
        self.assertEqual(self.left_in_folder(), ["VORELLA.INI"])

    def test_full_disk_gives_the_reason_and_leaves_the_old_picture(self):
        with open(os.path.join(self.dir, "out.png"), "wb") as f:
            f.write(b"the old picture")

        def small_file_limit():
            # Past the limit a write fails with "File too large" instead of the signal.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))

        result = self.render("--rings", "30", "--out", "out.png", preexec_fn=small_file_limit)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"vorella-render: out.png: File too large", result.stderr)
        self.assertEqual(self.left_in_folder(), ["VORELLA.INI", "out.png"])
        self.assertEqual(read_bytes(os.path.join(self.dir, "out.png")), b"the old picture")
        result = self.render("--rings", "3", "--out", "/dev/full")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"vorella-render: /dev/full: No space left on device", result.stderr)

    def test_frame_that_cannot_be_written_ends_the_run(self):
        os.mkdir(os.path.join(self.dir, "frames"))

        def small_file_limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))

        result = self.render("--rings", "2000000", "--frames", "frames", "--out", "out.png",
                             preexec_fn=small_file_limit)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, rb"^vorella-render: frames/frame-0000\d\d.png: File too large\n$")
        # The frames before it are whole, the failed one is not left half written.
        frames = sorted(os.listdir(os.path.join(self.dir, "frames")))
        self.assertEqual(frames, ["frame-%06d.png" % n for n in range(1, len(frames) + 1)])
        for frame in frames:
            self.assertTrue(read_bytes(os.path.join(self.dir, "frames", frame)).endswith(PNG_END))
        self.assertEqual(self.left_in_folder(), ["VORELLA.INI", "frames"])

    def test_replaced_picture_keeps_its_mode_and_links_are_written_through(self):
        os.mkdir(os.path.join(self.dir, "pictures"))
        target = os.path.join(self.dir, "pictures", "stars.png")
        with open(target, "wb") as f:
            f.write(b"old")
        os.chmod(target, 0o640)
        os.symlink("pictures/stars.png", os.path.join(self.dir, "link.png"))
        self.assertEqual(self.render("--rings", "3", "--out", "link.png").returncode, 0)
        self.assertTrue(os.path.islink(os.path.join(self.dir, "link.png")))
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)
        self.assertEqual(read_indexed_png(target)[:2], (640, 480))
        self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "pictures"))), ["stars.png"])


    def test_dangling_link_makes_its_target(self):
        os.mkdir(os.path.join(self.dir, "pictures"))
        os.symlink("pictures/new.png", os.path.join(self.dir, "link.png"))
        result = self.render("--rings", "3", "--out", "link.png")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.readlink(os.path.join(self.dir, "link.png")), "pictures/new.png")
        self.assertEqual(read_indexed_png(os.path.join(self.dir, "pictures", "new.png"))[:2], (640, 480))
        self.assertEqual(os.listdir(os.path.join(self.dir, "pictures")), ["new.png"])

    def test_block_device_is_written_into_not_replaced(self):
        node = os.path.join(self.dir, "disk")
        try:
            os.mknod(node, 0o600 | stat.S_IFBLK, os.makedev(0, 0))  # a block device with no driver
        except PermissionError:
            self.skipTest("making a device node needs root")
        result = self.render("--rings", "3", "--out", "disk")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"vorella-render: disk: No such device or address", result.stderr)
        self.assertTrue(stat.S_ISBLK(os.lstat(node).st_mode))
        self.assertEqual(self.left_in_folder(), ["VORELLA.INI", "disk"])

    def test_sigterm_while_frames_are_written_leaves_no_temporary(self):
        os.mkdir(os.path.join(self.dir, "frames"))
        frames = os.path.join(self.dir, "frames")
        for run in range(20):
            for name in os.listdir(frames):
                os.remove(os.path.join(frames, name))
            render = subprocess.Popen([RENDER, "--rings", "2000000", "--frames", "frames",
                                       "--out", "out.png"], cwd=self.dir)
            try:
                # The signal goes as soon as a temporary name shows, or at a later frame each run.
                while True:
                    names = os.listdir(frames)
                    if any(name.startswith(".") for name in names) or len(names) >= 3 + run:
                        break
                    self.assertIsNone(render.poll())
                render.send_signal(signal.SIGTERM)
                self.assertEqual(render.wait(timeout=60), -signal.SIGTERM)
            finally:
                render.kill()
                render.wait()
            names = sorted(os.listdir(frames))
            self.assertEqual(names, ["frame-%06d.png" % n for n in range(1, len(names) + 1)])
            for name in names:
                self.assertTrue(read_bytes(os.path.join(frames, name)).endswith(PNG_END), name)
            self.assertEqual(self.left_in_folder(), ["VORELLA.INI", "frames"])


class FatFolderTest(unittest.TestCase):
    """Saves into a FAT file system through FUSE, which keeps no mode, owner or group: fchmod
    and fchown there fail with ENOSYS. A save goes through; a full disk still stops it."""

    def setUp(self):
        for tool in ("mkfs.fat", "fusefat"):
            if not shutil.which(tool, path=os.environ["PATH"] + ":/usr/sbin:/sbin"):
                self.skipTest("%s is not installed (scripts/install-deps installs it)" % tool)
        if not os.path.exists("/dev/fuse"):
            self.skipTest("no /dev/fuse here: FUSE file systems cannot be mounted")
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        image = os.path.join(self.folder.name, "fat.img")
        self.dir = os.path.join(self.folder.name, "mount")
        os.mkdir(self.dir)
        with open(image, "wb") as f:
            f.truncate(1 << 20)
        subprocess.run([shutil.which("mkfs.fat", path=os.environ["PATH"] + ":/usr/sbin:/sbin"),
                        image], check=True, capture_output=True, timeout=60)
        mounted = subprocess.run(["fusefat", "-o", "rw+", image, self.dir], capture_output=True,
                                 timeout=60)
        if mounted.returncode != 0 or not os.path.ismount(self.dir):
            self.skipTest("fusefat cannot mount here: %s" % mounted.stderr.decode().strip())
        self.addCleanup(self.unmount)
        with open(os.path.join(self.dir, "VORELLA.INI"), "wb") as f:
            f.write(settings_line(5, 12, 40))

    def unmount(self):
        for command in (["fusermount", "-u"], ["fusermount3", "-u"], ["umount"]):
            if shutil.which(command[0]) and subprocess.run(
                    [*command, self.dir], capture_output=True, timeout=60).returncode == 0:
                return

    def save(self):
        with open(os.path.join(self.folder.name, "keys"), "wb") as f:
            f.write(b"kr\r")
        return subprocess.run([RENDER, "--keys", os.path.join(self.folder.name, "keys"), "--out",
                               os.path.join(self.folder.name, "out.png")], cwd=self.dir,
                              capture_output=True, timeout=120)

    def test_a_save_goes_through(self):
        with self.assertRaises(OSError) as refused:
            os.chmod(os.path.join(self.dir, "VORELLA.INI"), 0o644)
        self.assertEqual(refused.exception.errno, errno.ENOSYS)  # the file system as meant
        result = self.save()
        self.assertEqual((result.returncode, result.stdout), (0, b""), result.stderr)
        self.assertEqual(read_bytes(os.path.join(self.dir, "VORELLA.INI")),
                         settings_line(6, 12, 40))
        self.assertEqual(os.listdir(self.dir), ["VORELLA.INI"])

    def test_a_full_disk_still_stops_the_save(self):
        # fusefat tells a full disk as EPERM (Debian 12) or EIO (Debian 13), at a write or at
        # the close; the save reports it as it comes.
        filler = open(os.path.join(self.dir, "filler"), "wb")
        with self.assertRaises(OSError):
            try:
                while True:
                    filler.write(b"\0" * 4096)
                    filler.flush()
            finally:
                try:
                    filler.close()
                except OSError:
                    pass
        result = self.save()
        self.assertEqual(result.returncode, 255, result.stderr)
        self.assertRegex(result.stdout.decode(), r"^\n[A-Za-z/ ]+ in module VORELLA5 ")
        self.assertIn(b"VORELLA.INI: ", result.stderr)
        self.assertEqual(read_bytes(os.path.join(self.dir, "VORELLA.INI")),
                         settings_line(5, 12, 40))
        self.assertEqual(sorted(os.listdir(self.dir)), ["VORELLA.INI", "filler"])


GOLDEN = os.path.join(os.path.dirname(__file__), "golden")


class GoldenPictureTest(unittest.TestCase):
    """Runs whose pictures were kept from the renderer before its drawing was made fast."""
    CASES = [
        ("rings-30000-noon", (0, 0, 20), ["--time", "12:00:00.00", "--step", "1", "--rings", "30000"]),
        ("rings-2000-midnight-step-55", (0, 0, 20),
         ["--time", "00:00:00.00", "--step", "55", "--rings", "2000"]),
        ("rings-9000-step-100", (0, 0, 20), ["--time", "18:30:00.99", "--step", "100", "--rings", "9000"]),
        ("keys-adjuster-twice", (1, 2, 3), ["--step", "13", "--keys", os.path.join(GOLDEN, "keys-adjuster-twice.keys")]),
    ]

    def test_pictures_and_settings_unchanged(self):
        for name, levels, args in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "VORELLA.INI"), "wb") as f:
                    f.write(settings_line(*levels))
                result = subprocess.run([RENDER, *args, "--out", "out.png"], cwd=folder,
                                        capture_output=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read_indexed_png(os.path.join(folder, "out.png")),
                                 read_indexed_png(os.path.join(GOLDEN, name + ".png")))
                kept_settings = os.path.join(GOLDEN, name + ".ini")
                if os.path.exists(kept_settings):
                    self.assertEqual(read_bytes(os.path.join(folder, "VORELLA.INI")),
                                     read_bytes(kept_settings))


if __name__ == "__main__":
    unittest.main(verbosity=2)
