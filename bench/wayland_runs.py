"""What the live benchmarks compare on Wayland: the show's two Wayland windows (SDL's, kept with
VORELLA_WAYLAND=sdl, and the program's own) under each compositor that starts here; and the
picture's size that the shared-memory buffers are held to."""
import os

from e2e import harness
from e2e import wayland

# (label, the value of VORELLA_WAYLAND or None for the program's own window)
WINDOWS = (("SDL's Wayland window", "sdl"), ("our Wayland window", None))


def window_env(env, value):
    env = dict(env)
    env.pop("VORELLA_WAYLAND", None)
    if value is not None:
        env["VORELLA_WAYLAND"] = value
    return env


def compositor_names():
    """WAYLAND_COMPOSITORS in the environment (names, comma-separated), else all five."""
    names = os.environ.get("WAYLAND_COMPOSITORS")
    return names.split(",") if names else list(wayland.COMPOSITORS)


def started(name, xvfb, width, height):
    """The compositor started on the Xvfb, or None after saying why it cannot start here."""
    try:
        return wayland.COMPOSITORS[name](xvfb, width, height)
    except wayland.CannotStart as reason:
        print("    %s: skipped, it cannot start here: %s" % (name, reason), flush=True)
        return None


def buffers_mb(width, height, count=2):
    """count shared-memory buffers of the picture's own size (4 bytes a pixel) on the output."""
    _, _, w, h = harness.layout_picture(width, height)
    return count * w * h * 4 / (1024 * 1024)
