"""The read-me viewer: pages, prompts, the return to a cleared show, and its errors."""
import os
import re

from e2e import harness
from e2e.harness import HANG_GUARD_S, rgb, settings_line

PAGE = rgb((0, 0, 29))
TEXT = rgb((0, 39, 55))
SAVED = rgb((5, 12, 40))


def read_me(lines):
    return b"".join(b"read-me line %d\r\n" % n for n in range(1, lines + 1))


class ViewerScenario(harness.Scenario):
    def setUp(self):
        super().setUp()
        self.write("VORELLA.INI", settings_line(5, 12, 40))
        self.write("READVRL.TXT", read_me(40))

    def open_viewer(self):
        self.key("F1")
        return self.wait_for_picture(
            lambda p: p.at(0, 0) == PAGE and TEXT in p.cell_colours(30, 2), HANG_GUARD_S, "page 1")

    def test_pages_prompts_and_return(self):
        self.start()
        self.wait_for_picture(lambda p: p.at(4, 4) == SAVED, HANG_GUARD_S, "the show")
        first = self.open_viewer()
        self.assertIn(TEXT, first.cell_colours(1, 8))
        self.assertNotIn(TEXT, first.cell_colours(1, 7))
        self.assertIn(TEXT, first.cell_colours(29, 8))
        self.key("space")
        second = self.wait_for_picture(lambda p: TEXT in p.cell_colours(30, 25), HANG_GUARD_S,
                                       "page 2")
        self.assertNotIn(TEXT, second.cell_colours(30, 2))
        self.assertIn(TEXT, second.cell_colours(11, 8))  # lines 30 to 40
        self.assertNotIn(TEXT, second.cell_colours(12, 8))
        self.key("x")
        back = self.wait_for_picture(lambda p: p.at(0, 0) == SAVED, HANG_GUARD_S, "the show again")
        self.assertGreater(back.count(SAVED), 640 * 480 // 2)  # a cleared picture, new stars only

        # Esc at the last prompt reaches the show one ring later and ends it.
        self.open_viewer()
        self.key("space")
        self.wait_for_picture(lambda p: TEXT in p.cell_colours(30, 25), HANG_GUARD_S, "page 2")
        self.key("Escape")
        status, out, _ = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")

    def test_missing_read_me(self):
        os.remove(os.path.join(self.dir, "READVRL.TXT"))
        self.start()
        self.wait_for_picture(lambda p: p.at(4, 4) == SAVED, HANG_GUARD_S, "the show")
        self.key("F1")
        status, out, _ = self.finish()
        self.assertEqual(status, 255)
        self.assertRegex(out.decode(), r"^\nFile not found in module VORELLA5 at address "
                                       r"[0-9A-F]{4}:[0-9A-F]{4}\n$")


if __name__ == "__main__":
    harness.run(__name__)
