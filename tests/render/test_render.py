"""Runs vorella-render as a user would and checks the pictures it writes."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "icon"))
from png_indexed import read_indexed_png, widened  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from harness import settings_line  # noqa: E402

RENDER = os.environ["VORELLA_RENDER"]
DEFAULT_PALETTE = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42),
                   (42, 21, 0), (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21),
                   (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63)]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class RenderTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        with open(os.path.join(self.dir, "VORELLA.INI"), "wb") as f:
            f.write(settings_line(5, 12, 40))

    def tearDown(self):
        self.folder.cleanup()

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
        palette, rows = self.picture()[2:]
        self.assertEqual(palette[0], (0, 0, widened(24)))  # the title's dark blue, nothing drawn
        self.assertEqual({value for row in rows for value in row}, {0})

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

    def test_arguments(self):
        for args in ([], ["--rings", "0"], ["--rings", "3", "--keys", "k"], ["--time", "25:00:00.00"],
                     ["--step", "0"], ["--bogus", "1"]):
            result = subprocess.run([RENDER, *args] + (["--out", "x.png"] if args else []),
                                    cwd=self.dir, capture_output=True, timeout=30)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(b"usage: vorella-render", result.stderr)
        result = subprocess.run([RENDER, "--help"], capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"usage: vorella-render", result.stdout)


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
