"""A Wayland compositor for the end-to-end tests: weston with its X11 back end in an Xvfb
(headless weston has no seat, which SDL needs), and its screenshots read from PNG."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

import harness


class Weston:
    def __init__(self, xvfb, width, height):
        # A private runtime folder (mkdtemp makes it 0700), as a session's would be.
        self.runtime_dir = tempfile.mkdtemp(prefix="vorella-wayland-")
        self.socket = "vorella-%d" % os.getpid()
        self.log = open(os.path.join(self.runtime_dir, "weston.log"), "wb")
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--shell=kiosk-shell.so",
             "--socket=" + self.socket, "--use-pixman", "--debug",
             "--width=%d" % width, "--height=%d" % height],
            env=dict(os.environ, DISPLAY=xvfb.display, XDG_RUNTIME_DIR=self.runtime_dir),
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        socket_path = os.path.join(self.runtime_dir, self.socket)
        try:
            harness.wait_until(lambda: os.path.exists(socket_path) or self.process.poll() is not None,
                               harness.HANG_GUARD_S, what="the weston socket")
            if self.process.poll() is not None:
                raise RuntimeError("weston did not start: status %d" % self.process.returncode)
            # The output is made after the socket: wait until a client can take a screenshot.
            harness.wait_until(lambda: self.try_screenshot() is not None, harness.HANG_GUARD_S,
                               what="weston's first screenshot")
        except BaseException:
            self.stop()
            raise

    def client_env(self, env):
        """A client's environment: only Wayland, no X display to fall back on."""
        env = dict(env, WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("DISPLAY", None)
        return env

    def try_screenshot(self):
        folder = tempfile.mkdtemp(dir=self.runtime_dir)
        try:
            result = subprocess.run(["weston-screenshooter"], cwd=folder, timeout=20,
                                    env=self.client_env(os.environ), capture_output=True)
            names = [n for n in os.listdir(folder) if n.endswith(".png")]
            if result.returncode != 0 or not names:
                return None
            with open(os.path.join(folder, names[0]), "rb") as f:
                return Png(f.read())
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def screenshot(self):
        shot = self.try_screenshot()
        if shot is None:
            raise AssertionError("weston-screenshooter gave no picture")
        return shot

    def stop(self):
        harness.stop_process(self.process)
        self.log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Png:
    """An 8-bit RGB or RGBA PNG, as weston-screenshooter writes it, read as rgb per pixel."""

    def __init__(self, data):
        assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
        position, compressed = 8, b""
        while position < len(data):
            length, kind = struct.unpack(">I4s", data[position:position + 8])
            body = data[position + 8:position + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour_type, _, _, interlace = \
                    struct.unpack(">IIBBBBB", body)
                assert depth == 8 and colour_type in (2, 6) and interlace == 0
                self.channels = 3 if colour_type == 2 else 4
            elif kind == b"IDAT":
                compressed += body
            position += 12 + length
        raw = zlib.decompress(compressed)
        stride = self.width * self.channels
        rows, previous = [], bytearray(stride)
        for y in range(self.height):
            line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
            rows.append(self._unfiltered(line[0], bytearray(line[1:]), previous))
            previous = rows[-1]
        self.rows = rows

    def _unfiltered(self, kind, line, previous):
        step = self.channels
        if kind == 1:
            for i in range(step, len(line)):
                line[i] = (line[i] + line[i - step]) & 0xFF
        elif kind == 2:
            for i in range(len(line)):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(len(line)):
                left = line[i - step] if i >= step else 0
                line[i] = (line[i] + (left + previous[i]) // 2) & 0xFF
        elif kind == 4:
            for i in range(len(line)):
                a = line[i - step] if i >= step else 0
                b = previous[i]
                c = previous[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + predictor) & 0xFF
        return line

    def rgb(self, x, y):
        i = x * self.channels
        row = self.rows[y]
        return (row[i], row[i + 1], row[i + 2])
