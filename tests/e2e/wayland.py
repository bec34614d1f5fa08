"""The Wayland compositors that the end-to-end tests and the benchmarks run the show under, each
nested in an Xvfb so that a screenshot is `xwd -root` and keys are xdotool's: weston, sway,
mutter, GNOME Shell and KDE's kwin_wayland.

Each runs as an unprivileged user when the tests run as root (sway refuses root), with a private
runtime folder; the show itself connects to it as the tests' own user."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from e2e import harness

# Mesa's GL, EGL and their drivers, and the LLVM they bring: none of them belongs in a client
# that draws into shared memory. (libgbm, Mesa's small buffer allocator without GL, comes with
# Debian's SDL library itself, which the program links for X11 and the tone.)
GL_LIBRARIES = ("libGL", "libEGL", "libglapi", "libgallium", "libLLVM", "_dri.so")


def mapped_gl_libraries(pid):
    """The GL, EGL or LLVM libraries in the process's memory map (file names, sorted)."""
    with open("/proc/%d/maps" % pid) as f:
        paths = {line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6}
    return sorted(os.path.basename(p) for p in paths if any(g in os.path.basename(p)
                                                              for g in GL_LIBRARIES))


def process_tree(pid):
    """pid and every process below it."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(name))
    tree, todo = [], [pid]
    while todo:
        current = todo.pop()
        tree.append(current)
        todo += children.get(current, [])
    return tree


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


class Compositor:
    """One compositor nested in the Xvfb, its output width x height at the Xvfb's top left."""

    name = None
    program = None  # the executable, for the reason of a skip when it is missing
    process_name = None  # its /proc/PID/comm, to tell it among its helpers
    dbus = False  # runs in a D-Bus session of its own

    def __init__(self, xvfb, width, height):
        if shutil.which(self.program) is None:
            raise CannotStart("%s is not installed" % self.program)
        self.xvfb, self.width, self.height = xvfb, width, height
        self.user = harness.unprivileged_user()
        # A private runtime folder and home (mkdtemp makes them 0700), as a session's would be.
        self.folder = tempfile.mkdtemp(prefix="vorella-%s-" % self.name)
        self.runtime_dir = os.path.join(self.folder, "runtime")
        self.home = os.path.join(self.folder, "home")
        for path in (self.runtime_dir, self.home):
            os.mkdir(path, 0o700)
        self.socket = "vorella-%s-%d" % (self.name, os.getpid())
        self.prepare()
        if self.user:
            for path in [self.folder] + [os.path.join(top, n) for top, dirs, files
                                         in os.walk(self.folder) for n in dirs + files]:
                os.chown(path, self.user.pw_uid, self.user.pw_gid)
            try:
                harness.open_to(self.folder, self.user)
            except unittest.SkipTest as reason:
                shutil.rmtree(self.folder, ignore_errors=True)
                raise CannotStart(str(reason)) from None
        self.log_path = os.path.join(self.folder, "compositor.log")
        self.helpers = []
        try:
            self.start()
        except BaseException:
            self.stop()
            raise

    def start(self):
        user = self.as_user()
        if self.dbus:
            # A session bus of their own (as dbus-run-session gives), and one that stands for
            # the system bus: without it GNOME Shell stops at its start where the machine has
            # logind's folders but no system bus to reach it by.
            for bus in ("session_bus", "system_bus"):
                path = os.path.join(self.runtime_dir, bus)
                self.helpers.append(subprocess.Popen(
                    ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--address=unix:path=" + path], env=self.env(), stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **user))
                harness.wait_until(lambda: os.path.exists(path), harness.HANG_GUARD_S, 0.05,
                                   "the compositor's " + bus.replace("_", " "))
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(self.command(), cwd=self.home, env=self.env(),
                                            stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, **user)
        harness.wait_until(lambda: self.socket_path() or self.process.poll() is not None,
                           harness.HANG_GUARD_S, 0.1, "the %s socket" % self.name)
        if self.process.poll() is not None:
            raise CannotStart("%s ended at its start with status %d: %s" % (
                self.name, self.process.returncode, self.log_tail()))
        harness.wait_until(self.ready, harness.HANG_GUARD_S, 0.2,
                           "%s's output on the X display" % self.name)
        self.after_start()

    # What each compositor has of its own.
    def prepare(self):
        pass

    def command(self):
        raise NotImplementedError

    def extra_env(self):
        return {}

    def after_start(self):
        pass

    # Why this compositor's output cannot be resized from outside, where it cannot.
    cannot_resize = None

    def resize(self, width, height):
        """Changes the output's size."""
        raise NotImplementedError

    # The rest is common.
    def as_user(self):
        """Popen's arguments that run a command as the compositor's user."""
        if not self.user:
            return {}
        return {"user": self.user.pw_uid, "group": self.user.pw_gid, "extra_groups": []}

    def env(self):
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.home,
               "DISPLAY": self.xvfb.display, "XDG_RUNTIME_DIR": self.runtime_dir,
               "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
               "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
               "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
               "LANG": "C.UTF-8"}
        if self.user:
            env.update(USER=self.user.pw_name, LOGNAME=self.user.pw_name)
        if self.dbus:
            for bus in ("session", "system"):
                env["DBUS_%s_BUS_ADDRESS" % bus.upper()] = "unix:path=" + os.path.join(
                    self.runtime_dir, bus + "_bus")
        env.update(self.extra_env())
        return env

    def socket_path(self):
        path = os.path.join(self.runtime_dir, self.socket)
        return path if os.path.exists(path) else None

    def log_tail(self, lines=3):
        try:
            with open(self.log_path, "rb") as f:
                text = f.read().decode(errors="replace").strip().splitlines()
        except OSError:
            return ""
        return " / ".join(text[-lines:])

    def x_window(self):
        """The X window that holds the output, once it is shown (its name may come later)."""
        def windows(depth):
            found = subprocess.run(["xdotool", "search", "--maxdepth", str(depth),
                                    "--onlyvisible", "--name", ""], env=self.x_env(),
                                   capture_output=True, timeout=10)
            return found.stdout.split()
        root = windows(0)
        shown = [w.decode() for w in windows(1) if w not in root]
        return shown[0] if shown else None

    def ready(self):
        if self.process.poll() is not None:
            raise CannotStart("%s ended at its start with status %d: %s" % (
                self.name, self.process.returncode, self.log_tail()))
        return self.x_window() is not None

    def x_env(self):
        return {"DISPLAY": self.xvfb.display}

    def client_env(self, env):
        """A client's environment: only Wayland, no X display to fall back on."""
        env = dict(env, WAYLAND_DISPLAY=self.socket_path() or self.socket,
                   XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("DISPLAY", None)
        return env

    def try_screenshot(self):
        fd, path = tempfile.mkstemp(suffix=".xwd", dir=self.folder)
        os.close(fd)
        try:
            result = subprocess.run(["xwd", "-root", "-silent", "-out", path], timeout=20,
                                    env=self.x_env(), capture_output=True)
            return harness.Screenshot(path) if result.returncode == 0 else None
        finally:
            os.remove(path)

    def screenshot(self):
        shot = self.try_screenshot()
        if shot is None:
            raise AssertionError("xwd gave no picture of %s's output" % self.name)
        return shot

    def key(self, *names):
        """Keys on the X display, where the compositor's window takes them."""
        self.park_pointer()
        subprocess.run(["xdotool", "key", "--delay", "30", *names], env=self.x_env(), check=True,
                       timeout=10)

    def park_pointer(self):
        """Puts the pointer in the output's top left corner, beside a picture that fills the
        height: in the compositor's window, so that keys reach it, and where a pointer that a
        compositor still draws over a new surface (GNOME Shell's, until it repaints there)
        hides nothing of the picture."""
        subprocess.run(["xdotool", "mousemove", "1", "1"], env=self.x_env(), check=True,
                       timeout=10)

    def main_pid(self):
        """The compositor's own process."""
        for pid in process_tree(self.process.pid):
            if command_name(pid) == self.process_name:
                return pid
        return None

    def pids(self):
        """The compositor and what it started, for their CPU use."""
        return process_tree(self.process.pid)

    def kill(self, number):
        """Sends the signal to the compositor itself; waits until the rest of it has gone."""
        os.kill(self.main_pid(), number)
        harness.wait_until(lambda: self.process.poll() is not None, harness.HANG_GUARD_S, 0.1,
                           "%s to end" % self.name)

    def stop(self):
        if hasattr(self, "process"):
            harness.stop_process(self.process)
        for helper in self.helpers:
            harness.stop_process(helper)
        shutil.rmtree(self.folder, ignore_errors=True)


class CannotStart(Exception):
    """The compositor cannot run here: the reason for the skip."""


class Weston(Compositor):
    name = program = process_name = "weston"

    def __init__(self, xvfb, width, height, shell="kiosk-shell.so"):
        # The kiosk shell shows a client's full-screen surface alone on the output.
        self.shell = shell
        super().__init__(xvfb, width, height)

    def command(self):
        return ["weston", "--backend=x11-backend.so", "--shell=" + self.shell,
                "--socket=" + self.socket, "--use-pixman",
                "--width=%d" % self.width, "--height=%d" % self.height]

    def resize(self, width, height):
        # Its X11 output follows the size of its X window.
        subprocess.run(["xdotool", "windowsize", self.x_window(), str(width), str(height)],
                       env=self.x_env(), check=True, timeout=10)
        return True


class Sway(Compositor):
    name = program = process_name = "sway"

    def prepare(self):
        self.config = os.path.join(self.folder, "sway.config")
        with open(self.config, "w") as f:
            f.write("xwayland disable\n"
                    "default_border none\n"
                    "output * bg #000000 solid_color\n"
                    "output * mode %dx%d\n" % (self.width, self.height))

    def command(self):
        return ["sway", "--config", self.config]

    def extra_env(self):
        # wlroots names its socket itself: WAYLAND_DISPLAY is only what it nests in (none).
        return {"WLR_BACKENDS": "x11", "WLR_RENDERER": "pixman", "WLR_X11_OUTPUTS": "1",
                "WLR_LIBINPUT_NO_DEVICES": "1"}

    def socket_path(self):
        names = [p for p in glob.glob(os.path.join(self.runtime_dir, "wayland-*"))
                 if not p.endswith(".lock")]
        return names[0] if names else None

    def client_env(self, env):
        env = super().client_env(env)
        env["WAYLAND_DISPLAY"] = os.path.basename(self.socket_path())
        return env

    def swaymsg(self, *arguments):
        sockets = glob.glob(os.path.join(self.runtime_dir, "sway-ipc.*.sock"))
        return subprocess.run(["swaymsg", "-s", sockets[0], *arguments], env=self.env(),
                              capture_output=True, timeout=20, **self.as_user())

    def resize(self, width, height):
        # The nested output takes a custom mode: its X window changes size with it.
        result = self.swaymsg("output * mode %dx%d" % (width, height))
        if result.returncode != 0:
            raise AssertionError("swaymsg could not resize the output: %r" % result.stdout)


class Mutter(Compositor):
    name = program = process_name = "mutter"
    dbus = True
    # The sizes its one nested monitor offers besides the start's: a laptop's, to resize to.
    other_sizes = ((1366, 768),)

    def prepare(self):
        # A desktop's settings of its own: no screen lock (none can work here, and GNOME Shell
        # would say so in a banner over the show), no banners, no animations.
        folder = os.path.join(self.home, ".config", "glib-2.0", "settings")
        os.makedirs(folder)
        with open(os.path.join(folder, "keyfile"), "w") as f:
            f.write("[org/gnome/desktop/screensaver]\nlock-enabled=false\n\n"
                    "[org/gnome/desktop/notifications]\nshow-banners=false\n\n"
                    "[org/gnome/desktop/interface]\nenable-animations=false\n")

    def command(self):
        return ["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display", self.socket]

    def extra_env(self):
        sizes = ((self.width, self.height),) + self.other_sizes
        return {"MUTTER_DEBUG_DUMMY_MODE_SPECS": ":".join("%dx%d" % size for size in sizes),
                "GSETTINGS_BACKEND": "keyfile"}

    def display_config(self, method, *arguments):
        result = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
             "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
             "org.gnome.Mutter.DisplayConfig." + method, *arguments], env=self.env(),
            capture_output=True, text=True, timeout=20, **self.as_user())
        if result.returncode != 0:
            raise AssertionError("%s: %s" % (method, result.stderr.strip()))
        return result.stdout

    def resize(self, width, height):
        # The monitor takes another of its modes, as the desktop's display settings would.
        state = self.display_config("GetCurrentState")
        serial = re.match(r"\(uint32 (\d+),", state).group(1)
        connector = re.search(r"\(\('([^']+)'", state).group(1)
        mode = re.search(r"'(%dx%d@[0-9.]+)'" % (width, height), state).group(1)
        self.display_config("ApplyMonitorsConfig", serial, "1",  # 1: for now, not stored
                            "[(0, 0, 1.0, 0, true, [('%s', '%s', @a{sv} {})])]" % (connector, mode),
                            "@a{sv} {}")


class GnomeShell(Mutter):
    name = program = "gnome-shell"
    process_name = "gnome-shell"

    def command(self):
        return ["gnome-shell", "--nested", "--wayland", "--no-x11",
                "--wayland-display", self.socket]

    def overview_active(self):
        """True or False as the shell says on its bus; None before it answers."""
        result = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
             "/org/gnome/Shell", "--method", "org.freedesktop.DBus.Properties.Get",
             "org.gnome.Shell", "OverviewActive"], env=self.env(), capture_output=True,
            timeout=20, **self.as_user())
        if result.returncode != 0:
            return None
        return b"true" in result.stdout

    def after_start(self):
        # GNOME Shell opens in its overview: one Esc to its window closes it, once it has
        # started; it says so in its log.
        def started():
            with open(self.log_path, "rb") as f:
                return b"GNOME Shell started" in f.read()
        harness.wait_until(started, harness.HANG_GUARD_S, 0.2, "GNOME Shell's start")
        harness.wait_until(lambda: self.overview_active() is not None, harness.HANG_GUARD_S,
                           0.2, "GNOME Shell's bus")
        if self.overview_active():
            self.key("Escape")
        harness.wait_until(lambda: self.overview_active() is False, harness.HANG_GUARD_S, 0.2,
                           "GNOME Shell's overview to close")


class Kwin(Compositor):
    name = "kwin"
    program = process_name = "kwin_wayland"
    dbus = True
    cannot_resize = ("resizing its nested X window does not resize its output, and Debian's "
                     "kwin-wayland brings no tool that sets an output's mode")

    def prepare(self):
        # Its file capability (cap_sys_resource) fails the exec where the bounding set lacks
        # it: a plain copy, without the capability, runs anywhere.
        self.binary = os.path.join(self.folder, "kwin_wayland")
        shutil.copy(shutil.which(self.program), self.binary)

    def command(self):
        return [self.binary, "--x11-display", self.xvfb.display, "--socket", self.socket,
                "--width", str(self.width), "--height", str(self.height),
                "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities"]

    def extra_env(self):
        return {"KWIN_COMPOSE": "Q"}  # its software compositing, as the others have


COMPOSITORS = {c.name: c for c in (Weston, Sway, Mutter, GnomeShell, Kwin)}
