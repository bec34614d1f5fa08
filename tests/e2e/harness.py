"""Drives the real vorella binary in a real X server: Xvfb, xdotool key events, xwd screenshots.

Every process started here is stopped by its own id when the scenario ends, also when it fails.
A failing scenario keeps its folder (screenshots, logs) under the build tree and names it.
"""
import array
import ctypes
import os
import pwd
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

VORELLA = os.environ.get("VORELLA_BINARY", "")
ARTIFACTS = os.environ.get("VORELLA_E2E_ARTIFACTS", tempfile.gettempdir())


def _huge_files(folder, names):
    return [n for n in names
            if os.path.isfile(os.path.join(folder, n))
            and os.path.getsize(os.path.join(folder, n)) > 64 * 1024 * 1024]

DEFAULT_PALETTE = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42),
                   (42, 21, 0), (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21),
                   (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63)]


def widened(level):
    return (level << 2) | (level >> 4)


def rgb(levels):
    return tuple(widened(v) for v in levels)


def settings_line(red, green, blue):
    line = ""
    for value in (red, green, blue):
        if line:
            line += " " * (14 - len(line) % 14)
        line += ("-" if value < 0 else " ") + str(abs(value)) + " "
    return (line + "\r\n").encode("ascii")


# How long a wait for something that should happen may take before the test calls it hung: a
# wait ends as soon as its condition holds, so this only bounds a failing run, and a shared,
# loaded machine may take many times the usual.
HANG_GUARD_S = 60


def wait_until(condition, timeout_s, interval_s=0.1, what="condition"):
    deadline = time.monotonic() + timeout_s
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout_s, what))
        time.sleep(interval_s)


def status_kb(pid, field):
    """A size in kB from /proc/PID/status (VmRSS, VmHWM), or None when the process is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            return next((int(line.split()[1]) for line in f if line.startswith(field + ":")), None)
    except (FileNotFoundError, ProcessLookupError):
        return None


def has_ended(pid):
    """Whether the process is gone or has ended unreaped: a show whose parent died is left to
    the PID namespace's first process, which need not reap it (a test runner in a container)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):
        return True


def read_offset(pid, path):
    """How far the process has read into the file at path, or None while it has it not open."""
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == path:
                with open("/proc/%d/fdinfo/%s" % (pid, fd)) as f:
                    return next(int(line.split()[1]) for line in f if line.startswith("pos:"))
    except OSError:
        pass
    return None


_PTRACE_TRACEME, _PTRACE_CONT, _PTRACE_SETOPTIONS = 0, 7, 0x4200
_PTRACE_O_TRACEEXIT, _PTRACE_O_EXITKILL, _PTRACE_EVENT_EXIT = 0x40, 0x100000, 6


def _ptrace(request, pid=0, data=0):
    libc = ctypes.CDLL(None, use_errno=True)
    libc.ptrace.restype = ctypes.c_long
    libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
    return libc.ptrace(request, pid, None, ctypes.c_void_p(data))


def _trace_me():
    if _ptrace(_PTRACE_TRACEME) != 0:
        os._exit(126)


def run_with_peak_memory(args, timeout_s=600, **popen):
    """Runs the command to its end; returns its exit status (as Popen's returncode) and its
    peak resident memory in kB, read when it exits. The kernel's own per-child figure (wait4)
    would not do: it counts the memory of this Python process, which forked it. The timeout
    only guards against a hang."""
    process = subprocess.Popen(args, preexec_fn=_trace_me, **popen)
    guard = threading.Timer(timeout_s, process.kill)
    guard.start()
    peak_kb, status = None, 0
    try:
        _, status = os.waitpid(process.pid, 0)  # stopped at its exec
        if not os.WIFSTOPPED(status):
            # Not traced: this place refuses ptrace (Yama's level 3, or a seccomp filter).
            raise unittest.SkipTest("reading the peak memory at exit needs ptrace, which this "
                                    "place refuses")
        _ptrace(_PTRACE_SETOPTIONS, process.pid, _PTRACE_O_TRACEEXIT | _PTRACE_O_EXITKILL)
        _ptrace(_PTRACE_CONT, process.pid)
        while True:
            _, status = os.waitpid(process.pid, 0)
            if not os.WIFSTOPPED(status):
                break
            if status >> 8 == signal.SIGTRAP | _PTRACE_EVENT_EXIT << 8:
                peak_kb = status_kb(process.pid, "VmHWM")  # its memory is still there
                _ptrace(_PTRACE_CONT, process.pid)
            else:  # a signal for it: passed on
                _ptrace(_PTRACE_CONT, process.pid, os.WSTOPSIG(status))
    finally:
        timed_out = not guard.is_alive()
        guard.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    if timed_out:
        raise AssertionError("%s still running after %d s" % (args[0], timeout_s))
    if peak_kb is None:
        raise AssertionError("%s: no peak memory at its end (status %d)" % (
            args[0], process.returncode))
    return process.returncode, peak_kb


def layout_picture(width, height, whole=None):
    """The picture's rectangle (x, y, width, height) on a surface of that size, as the program
    lays it out: the largest 4:3 area, or with VORELLA_SCALE=whole the largest whole multiple
    of 640 x 480 where one fits; centred."""
    if whole is None:
        whole = os.environ.get("VORELLA_SCALE") == "whole"
    if width <= 0 or height <= 0:
        return None
    if whole and width >= 640 and height >= 480:
        factor = min(width // 640, height // 480)
        w, h = 640 * factor, 480 * factor
    elif width * 3 <= height * 4:
        w, h = width, width * 3 // 4
    else:
        w, h = height * 4 // 3, height
    w, h = max(w, 1), max(h, 1)
    return ((width - w) // 2, (height - h) // 2, w, h)


class Picture:
    """The 640 x 480 picture read back from a screenshot, as (r, g, b) per pixel."""

    def __init__(self, rows, scale, offset):
        self.rows = rows
        self.scale = scale
        self.offset = offset

    def at(self, x, y):
        return self.rows[y][x]

    def colours(self):
        return {pixel for row in self.rows for pixel in row}

    def count(self, colour):
        return sum(row.count(colour) for row in self.rows)

    def cell_colours(self, row, col):
        """Colours of the 8 x 16 text cell at row, col (from 1)."""
        return {self.rows[(row - 1) * 16 + y][(col - 1) * 8 + x] for y in range(16) for x in range(8)}


class Screenshot:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format, _, width, height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        ncolours = fields[19]
        assert pixmap_format == 2 and bits_per_pixel in (16, 24, 32) and byte_order == 0, fields
        self.masks = fields[14:17]
        start = header_size + ncolours * 12
        pixels = array.array("I")
        if bits_per_pixel in (16, 32):
            pixels = array.array("H" if bits_per_pixel == 16 else "I")
            pixels.frombytes(data[start:start + bytes_per_line * height])
            self.stride = bytes_per_line * 8 // bits_per_pixel
        else:
            # Three bytes a pixel (xwd gives these where windows of other visuals show):
            # widened to four.
            widened = bytearray(width * height * 4)
            for y in range(height):
                row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 3]
                base = y * width * 4
                for channel in range(3):
                    widened[base + channel:base + width * 4:4] = row[channel::3]
            pixels.frombytes(bytes(widened))
            self.stride = width
        self.width, self.height = width, height
        self.pixels = pixels

    def rgb(self, x, y):
        value = self.pixels[y * self.stride + x]
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def channels(self, x, y):
        """The red, green and blue values of a pixel as the screen holds them, each as wide
        as its mask (5 or 6 bits at depth 16, 10 at depth 30)."""
        value = self.pixels[y * self.stride + x]
        return tuple((value & mask) >> ((mask & -mask).bit_length() - 1) for mask in self.masks)

    def picture(self, layout=None):
        """The picture read back through its layout (by default the one for the whole
        screenshot): each picture pixel from the middle of the block it is scaled to, which
        at twice the size or more is one of its unblended pixels."""
        ox, oy, w, h = layout or layout_picture(self.width, self.height)
        columns = [ox + (2 * x + 1) * w // 1280 for x in range(640)]
        pixels, rows = self.pixels, []
        for y in range(480):
            start = (oy + (2 * y + 1) * h // 960) * self.stride
            line = [pixels[start + x] for x in columns]
            rows.append([((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) for v in line])
        return Picture(rows, w / 640, (ox, oy))


class Xvfb:
    """An X server of its own; prefix is a command it runs under (unshare, say), which must
    end by running Xvfb with the arguments after it."""

    def __init__(self, width, height, extra_args=(), depth=24, prefix=()):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [*prefix, "Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx%d" % (width, height, depth), "-nolisten", "tcp", "-noreset", *extra_args],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        stop_process(self.process)


def stop_process(process, timeout_s=5):
    if process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Scenario(unittest.TestCase):
    """One Xvfb per test class; one program folder per test."""

    screen_size = (1920, 1080)

    @classmethod
    def setUpClass(cls):
        if not VORELLA:
            raise unittest.SkipTest("VORELLA_BINARY is not set")
        cls.xvfb = Xvfb(*cls.screen_size)

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vorella-e2e-")
        # Also where the rest of a set-up skips the test, and tearDown is not run.
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.processes = []
        self.shots = 0
        self.program = None

    def tearDown(self):
        for process in self.processes:
            stop_process(process)
        failed = any(error for _, error in getattr(self._outcome, "errors", []) if error) or \
            (hasattr(self._outcome, "result") and
             any(test is self for test, _ in self._outcome.result.failures + self._outcome.result.errors))
        if failed:
            kept = os.path.join(ARTIFACTS, "e2e-" + self.id().split(".")[-1])
            shutil.rmtree(kept, ignore_errors=True)
            # Huge (often sparse) fixtures are not worth keeping: a copy would fill the disk.
            shutil.copytree(self.dir, kept, ignore=_huge_files)
            sys.stderr.write("\nscreenshots and logs kept in %s\n" % kept)
        shutil.rmtree(self.dir, ignore_errors=True)

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.xvfb.display
        env["SDL_AUDIODRIVER"] = "disk"
        env["SDL_DISKAUDIOFILE"] = os.path.join(self.dir, "audio.raw")
        env.pop("SDL_VIDEODRIVER", None)
        env.update(extra)
        return env

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def start(self, stdin=subprocess.DEVNULL, env=None, prefix=(), args=()):
        """The program, under the prefix command if one is given, with its own logs."""
        self.stdout = open(os.path.join(self.dir, "stdout.log"), "wb")
        self.stderr = open(os.path.join(self.dir, "stderr.log"), "wb")
        self.program = subprocess.Popen([*prefix, VORELLA, *args], cwd=self.dir, stdin=stdin,
                                        stdout=self.stdout, stderr=self.stderr,
                                        env=env or self.env())
        self.processes.append(self.program)
        return self.program

    def run_with_input(self, keys, timeout_s=HANG_GUARD_S):
        """Runs the program with the keys as its standard input, to its end."""
        self.start(stdin=subprocess.PIPE)
        self.program.stdin.write(keys)
        self.program.stdin.close()
        return self.finish(timeout_s=timeout_s)

    def finish(self, timeout_s=HANG_GUARD_S):
        status = self.program.wait(timeout=timeout_s)
        self.stdout.close()
        self.stderr.close()
        return status, self.read("stdout.log"), self.read("stderr.log")

    def key(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "30", *names], env=self.env(), check=True,
                       timeout=10)

    def screen(self):
        """The whole X screen, kept in the scenario's folder."""
        self.shots += 1
        path = os.path.join(self.dir, "shot-%03d.xwd" % self.shots)
        subprocess.run(["xwd", "-root", "-silent", "-out", path], env=self.env(), check=True,
                       timeout=20)
        return Screenshot(path)

    def screenshot(self, layout=None):
        return self.screen().picture(layout)

    def window_ids(self):
        result = subprocess.run(["xdotool", "search", "--name", "^Vorella$"], env=self.env(),
                                capture_output=True, timeout=10)
        return result.stdout.split()

    def wait_for_picture(self, condition, timeout_s, what):
        return wait_until(lambda: (lambda p: p if condition(p) else None)(self.screenshot()),
                          timeout_s, 0.05, what)


TEST_USER = "vorella-saver"


def unprivileged_user():
    """The user that a root test run starts the program as where root would change what is
    tested (a limit that root is exempt from, a daemon that refuses root): a system user of its
    own, made the first time. None when the tests do not run as root."""
    if os.geteuid() != 0:
        return None
    try:
        return pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--user-group", "--no-create-home",
                        "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", TEST_USER],
                       capture_output=True, timeout=60)  # may race another run: look again
        return pwd.getpwnam(TEST_USER)


def open_to(folder, user):
    """Lets the user (a pwd entry; None: this process's own) read and run what the folder holds:
    the folder, a private temporary one, goes to the user's group. Another user cannot reach
    the checkout wherever it lies (under /root, say), so what that user runs is copied into
    such a folder first. Skips the test where the user still cannot reach the folder (a
    temporary folder inside one that is closed to the user)."""
    if user is None:
        return
    os.chown(folder, -1, user.pw_gid)
    os.chmod(folder, 0o750)
    reached = subprocess.run(["test", "-r", folder, "-a", "-x", folder], user=user.pw_uid,
                             group=user.pw_gid, extra_groups=[], timeout=30)
    if reached.returncode != 0:
        raise unittest.SkipTest("the user %s cannot reach the temporary folder %s"
                                % (user.pw_name, folder))


# The exit status that CTest counts as a skipped test (SKIP_RETURN_CODE).
SKIPPED = 77


class ShowFolderScenario(Scenario):
    """A scenario whose folder holds the settings 5 12 40 and a one-line read-me."""

    def setUp(self):
        super().setUp()
        self.write("VORELLA.INI", settings_line(5, 12, 40))
        self.write("READVRL.TXT", b"line\r\n")


def run(module_name):
    """Runs the tests named on the command line; exits SKIPPED when every one was skipped."""
    result = unittest.main(module=module_name, verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped and len(result.skipped) >= result.testsRun:
        for reason in sorted({reason for _, reason in result.skipped}):
            print("SKIP: " + reason)  # what scripts/skip-reasons shows after CTest's summary
        sys.exit(SKIPPED)
    sys.exit(0)
