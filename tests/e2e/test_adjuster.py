"""The background panel: opened with k, levels changed live, Enter saves, Esc ends."""
import os

from e2e import audio
from e2e import harness
from e2e.harness import HANG_GUARD_S, rgb, settings_line, wait_until

PANEL = rgb((55, 55, 0))


class AdjusterScenario(harness.ShowFolderScenario):
    def background_is(self, levels):
        return lambda p: p.at(0, 0) == rgb(levels) and p.at(639, 240) == rgb(levels)

    def test_keys_change_the_background_enter_saves_esc_does_not(self):
        self.start()
        self.wait_for_picture(lambda p: p.at(4, 4) == (0, 0, 97), HANG_GUARD_S, "the title")
        self.key("k")  # typed during the title: the panel opens at the first key poll
        panel = self.wait_for_picture(lambda p: PANEL in p.cell_colours(29, 3), HANG_GUARD_S,
                                      "the panel")
        audio_file = os.path.join(self.dir, "audio.raw")
        first_beep = wait_until(lambda: audio.tones(audio_file), HANG_GUARD_S,
                                what="the first beep")
        self.assertIn(PANEL, panel.cell_colours(30, 3))  # "5" of red in column 3
        self.assertIn(PANEL, panel.cell_colours(29, 14))  # help line 1
        star_rows = [y for y in range(448) if any(c != rgb((5, 12, 40)) for c in panel.rows[y])]
        for levels, key in (((6, 12, 40), "r"), ((7, 12, 40), "r"), ((8, 12, 40), "r"),
                            ((8, 13, 40), "g"), ((8, 13, 39), "B")):
            self.key(key)
            self.wait_for_picture(self.background_is(levels), HANG_GUARD_S,
                                  "background %s" % (levels,))
        self.key("Return")
        after = self.wait_for_picture(lambda p: PANEL not in p.colours(), HANG_GUARD_S,
                                      "the panel to close")
        if star_rows and max(star_rows) < 440:
            # The first star did not reach the strip: it shows only background again.
            for y in range(448, 480):
                self.assertEqual(set(after.rows[y]), {rgb((8, 13, 39))}, y)
        wait_until(lambda: self.read("VORELLA.INI") == settings_line(8, 13, 39), HANG_GUARD_S,
                   what="the saved levels")

        self.key("k")
        self.wait_for_picture(lambda p: PANEL in p.cell_colours(29, 3), HANG_GUARD_S,
                              "the panel again")
        self.key("r")
        self.wait_for_picture(self.background_is((9, 13, 39)), HANG_GUARD_S, "red raised")
        self.key("Escape")
        status, out, _ = self.finish()
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")
        self.assertEqual(self.read("VORELLA.INI"), settings_line(8, 13, 39))
        # The sound device is closed between tones far apart, and the disk driver starts its
        # file again when it is reopened.
        final = audio.tones(audio_file)
        beeps = first_beep + (final[1:] if len(final) == 2 else final)
        self.assertEqual(len(beeps), 2, (first_beep, final))
        for frequency, length_ms in beeps:
            self.assertAlmostEqual(frequency, 700.2, delta=7.0)
            self.assertAlmostEqual(length_ms, 22.3, delta=1.0)

    def test_keys_piped_in(self):
        status, out, _ = self.run_with_input(b"kr\r\x1b")
        self.assertEqual(status, 0)
        self.assertEqual(out, b"")
        self.assertEqual(self.read("VORELLA.INI"), settings_line(6, 12, 40))


if __name__ == "__main__":
    harness.run(__name__)
