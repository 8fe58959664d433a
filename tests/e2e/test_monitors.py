"""The widget on two monitors (Xorg's dummy driver): which monitor the plaque, the warning and the
settings window go to, and what a monitor going away and coming back does to them."""

import json
import os
import time
import unittest

from harness import SAMPLE_FIRST_START, SETTINGS_TITLE, Session, start_click_probe, wait_until

POLICY_KEY = r"HKLM\Software\Policies\Tavrolen\Marquell"
ACCENT = "#00ffff"
FACE = "#101317"

SHUTDOWN = "#5f1118"
SETTINGS_BUTTON = "#1d2831"
PLAQUE = (292, 154)


def saved_at(x, y):
    record = json.loads(SAMPLE_FIRST_START)
    record["custom_position"] = {"enabled": True, "x": x, "y": y}
    return json.dumps(record, indent=2)


def inside(rect, area):
    left, top, width, height = rect
    return area[0] <= left and area[1] <= top and left + width <= area[2] and top + height <= area[3]


class TwoMonitors(unittest.TestCase):
    def windows_rect(self, session, title):
        x, y, w, h = session.geometry(title)
        return x - session.origin[0], y - session.origin[1], w, h

    def open_settings(self, session):
        session.click(session.find_on_widget(SETTINGS_BUTTON))
        self.assertTrue(wait_until(lambda: session.window_ids(SETTINGS_TITLE), 10, 0.2), "no settings window")
        # Until it stands where it was put: the same place twice in a row.
        places = []

        def standing():
            places.append(self.windows_rect(session, SETTINGS_TITLE))
            return len(places) > 1 and places[-1] == places[-2]
        self.assertTrue(wait_until(standing, 10, 0.2), places[-2:])
        return places[-1]

    def open_warning(self, session):
        session.click(session.find_on_widget(SHUTDOWN))
        self.assertTrue(wait_until(lambda: session.geometry()[2:] != PLAQUE, 10, 0.2), "no warning")
        return session.position()

    def test_windows_sees_both_monitors_as_placed(self):
        for placement, second in [("right", (1920, 0, 3840, 1080)), ("below", (0, 1080, 1920, 2160)),
                                  ("left", (-1920, 0, 0, 1080))]:
            with self.subTest(placement), Session(second_monitor=placement, start_widget=False) as session:
                self.assertEqual([(rect, primary) for _, rect, primary in session.monitors()],
                                 [((0, 0, 1920, 1080), True), (second, False)])

    def test_dropped_on_the_second_it_comes_back_there_with_its_warning_and_settings(self):
        with Session(second_monitor="right") as session:
            grip = session.to_x((1608 + 40, 866 + 15))
            session.xdotool("mousemove", *grip)
            session.xdotool("mousedown", 1)
            for step in range(1, 61):
                session.xdotool("mousemove", grip[0] + 15 * step, grip[1] - 8 * step)
            time.sleep(0.3)
            session.xdotool("mouseup", 1)
            dropped = (1608 + 900, 866 - 480)
            # The drop is saved as the event loop gets to it, later on a loaded machine.
            wait_until(lambda: session.config()["custom_position"]["x"] == dropped[0], 10, 0.1)
            self.assertEqual(session.position(), dropped)
            self.assertEqual(session.config()["custom_position"], {"enabled": True, "x": dropped[0], "y": dropped[1]})
            session.screenshot("monitors-dropped-on-the-second")

            session.end_widget()
            session._start_widget()
            self.assertEqual(session.position(), dropped)
            settings = self.open_settings(session)
            self.assertTrue(inside(settings, (1920, 0, 3840, 1040)), settings)
            session.screenshot("monitors-settings-on-the-second")
            session.key("Escape")
            warning = self.open_warning(session)
            self.assertEqual(warning, dropped)
            session.key("Escape")

    def test_a_plaque_straddling_the_edge_belongs_to_the_monitor_holding_most_of_it(self):
        # Its top-left corner on the primary, 272 of its 292 pixels on the second.
        with Session(second_monitor="right", config=saved_at(1900, 300)) as session:
            self.assertEqual(session.position(), (1920, 300))
            self.assertEqual(self.open_warning(session), (1920, 300))
            session.key("Escape")
            self.assertEqual(session.position(), (1920, 300))
            settings = self.open_settings(session)
            self.assertTrue(inside(settings, (1920, 0, 3840, 1040)), settings)
            self.assertEqual(session.config()["custom_position"]["x"], 1900)  # the record keeps the drop
        # And the other way: most of it on the primary.
        with Session(second_monitor="right", config=saved_at(1700, 300)) as session:
            self.assertEqual(session.position(), (1628, 300))

    def test_the_second_monitor_goes_away_and_comes_back(self):
        with Session(second_monitor="right", config=saved_at(2500, 300)) as session:
            self.assertEqual(session.position(), (2500, 300))
            settings = self.open_settings(session)
            self.assertTrue(inside(settings, (1920, 0, 3840, 1040)), settings)

            session.switch_second_monitor(False)
            self.assertTrue(wait_until(lambda: session.position() == (1628, 300), 5, 0.2), session.position())
            # The settings window comes along, beside the plaque on the primary.
            settings = self.windows_rect(session, SETTINGS_TITLE)
            self.assertTrue(inside(settings, (0, 0, 1920, 1080)), settings)
            session.screenshot("monitors-second-removed")

            session.switch_second_monitor(True)
            self.assertTrue(wait_until(lambda: session.position() == (2500, 300), 5, 0.2), session.position())
            self.assertEqual(session.config()["custom_position"]["x"], 2500)

    def test_a_second_monitor_below_the_primary(self):
        with Session(second_monitor="below", config=saved_at(400, 1060)) as session:
            # 134 of its 154 rows below the edge.
            self.assertEqual(session.position(), (400, 1080))
            self.assertEqual(self.open_warning(session), (400, 1080))
            session.key("Escape")
            settings = self.open_settings(session)
            self.assertTrue(inside(settings, (0, 1080, 1920, 2120)), settings)

    def test_the_primary_on_the_right_puts_the_second_at_negative_coordinates(self):
        with Session(second_monitor="left", config=saved_at(-1500, 200)) as session:
            self.assertEqual(session.position(), (-1500, 200))
            settings = self.open_settings(session)
            self.assertTrue(inside(settings, (-1920, 0, 0, 1040)), settings)
            session.key("Escape")
            session.end_widget()
        with Session(second_monitor="left", config=saved_at(-20, 200)) as session:
            self.assertEqual(session.position(), (0, 200))  # most of it on the primary
        with Session(second_monitor="left", config=saved_at(-272, 200)) as session:
            self.assertEqual(session.position(), (-292, 200))  # most of it on the second


class EnvironmentFrame(unittest.TestCase):
    def test_a_frame_along_every_monitors_edges_that_clicks_go_through(self):
        probe = []

        def before_start(session):
            session.wine("reg", "add", POLICY_KEY, "/v", "Frame", "/t", "REG_DWORD", "/d", "6", "/f", check=True)
            # A window under the frame's left band on the second monitor, there before the frame.
            probe.append(start_click_probe(session, 1920, 100, 400, 300))

        with Session(second_monitor="right", before_start=before_start) as session:
            try:
                # The frame comes after the plaque's first picture: until it stands over the probe.
                self.assertTrue(wait_until(lambda: session.screenshot("frame-wait").pixel(1922, 200) == ACCENT, 20),
                                "no frame over the probe")
                shot = session.screenshot("frame-two-monitors")
                for left in (0, 1920):
                    right = left + 1919
                    for x, y in [(left, 500), (left + 5, 500), (right, 500), (right - 5, 500), (left + 300, 0),
                                 (left + 300, 5), (left + 300, 1079), (left + 300, 1074)]:
                        self.assertEqual(shot.pixel(x, y), ACCENT, (x, y))
                    self.assertNotEqual(shot.pixel(left + 6, 500), ACCENT)
                    self.assertNotEqual(shot.pixel(left + 300, 6), ACCENT)
                    # The tab hangs from the middle of the top edge, with the machine's name in the face colour.
                    tab = shot.find(FACE, left + 700, 6, left + 1220, 40)
                    self.assertIsNotNone(tab, "no text on the tab")
                    self.assertLess(abs((tab[0] + tab[2]) // 2 - (left + 960)), 12)
                    below_the_band = shot.find(ACCENT, left + 400, 8, left + 1520, 40)
                    self.assertLess(abs((below_the_band[0] + below_the_band[2]) // 2 - (left + 960)), 2)
                self.assertEqual(shot.pixel(1922, 200), ACCENT)  # the band stands over the probe

                session.click((1922, 200))
                session.click((1950, 200))
            finally:
                clicks = probe[0].communicate(timeout=10)[0].split("\n")  # its input ends: it closes
            self.assertEqual([line.strip() for line in clicks if line.strip()], ["click 1922 200", "click 1950 200"])

            # The frame follows the monitors: the primary's alone, then both again.
            session.switch_second_monitor(False)
            shot = session.screenshot("frame-second-removed")
            self.assertEqual(shot.pixel(1919, 500), ACCENT)
            session.switch_second_monitor(True)
            self.assertTrue(wait_until(lambda: session.screenshot("frame-second-back").pixel(3839, 500) == ACCENT, 5,
                                       0.3), "no frame on the monitor that came back")


if __name__ == "__main__":
    unittest.main(verbosity=2)
