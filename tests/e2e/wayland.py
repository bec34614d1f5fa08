"""A Wayland compositor for the end-to-end tests: weston with its X11 back end in an Xvfb
(headless weston has no seat, which SDL needs), and its screenshots read from PNG."""
import os
import shutil
import subprocess
import tempfile
import time

from e2e import harness

from png_read import Png  # weston-screenshooter writes RGB or RGBA


class Weston:
    def __init__(self, xvfb, width, height, shell="kiosk-shell.so"):
        # A private runtime folder (mkdtemp makes it 0700), as a session's would be.
        self.runtime_dir = tempfile.mkdtemp(prefix="vorella-wayland-")
        self.socket = "vorella-%d" % os.getpid()
        self.log = open(os.path.join(self.runtime_dir, "weston.log"), "wb")
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--shell=" + shell,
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
