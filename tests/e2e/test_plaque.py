"""The plaque on screen: first start, placement, transparency, dragging, reloads, scaling."""

import json
import time
import unittest

from harness import SAMPLE_FIRST_START, Session, wait_until

FACE = "#101317"
ACCENT = "#00ffff"
SHUTDOWN = "#5f1118"


class FirstStart(unittest.TestCase):
    def test_writes_the_file_and_stands_at_the_bottom_right(self):
        with Session() as session:
            self.assertEqual(session.config_bytes().decode("ascii"), SAMPLE_FIRST_START)
            with open(session.launcher_path, "rb") as launcher:
                self.assertTrue(launcher.read().startswith(b'Set shell = CreateObject("WScript.Shell")\r\n'))
            self.assertEqual(session.geometry(), (1608, 866, 292, 154))

            shot = session.screenshot("plaque")
            desktop = shot.pixel(5, 5)
            # Through the cut corners the desktop shows, not the key colour.
            for corner in [(1608 + 2, 866 + 2), (1608 + 289, 866 + 2), (1608 + 2, 866 + 151), (1608 + 289, 866 + 151)]:
                self.assertEqual(shot.pixel(*corner), desktop, corner)
            self.assertNotEqual(desktop, "#010203")
            self.assertEqual(shot.pixel(1608 + 3, 866 + 77), ACCENT)   # outer outline, left edge
            self.assertEqual(shot.pixel(1608 + 146, 866 + 6), ACCENT)  # top line
            self.assertEqual(shot.pixel(1608 + 146, 866 + 140), FACE)

    def test_enter_does_nothing_and_escape_rebuilds(self):
        with Session() as session:
            shutdown = session.find_on_widget(SHUTDOWN)
            session.xdotool("mousemove", shutdown[0], shutdown[1])
            session.key("Tab")  # the keyboard focus on a button
            session.key("Return")
            self.assertEqual(session.geometry()[2:], (292, 154))
            session.key("Escape")
            self.assertEqual(session.geometry(), (1608, 866, 292, 154))
            self.assertEqual(session.shutdown_log(), [])


class Dragging(unittest.TestCase):
    def test_a_drag_moves_without_a_jump_and_the_file_keeps_the_drop(self):
        with Session() as session:
            grip = (1608 + 40, 866 + 15)  # on the machine's name
            session.xdotool("mousemove", *grip)
            session.xdotool("mousedown", 1)
            # A hand's pace: small steps, each inside the plaque's last place.
            for step in range(1, 101):
                session.xdotool("mousemove", grip[0] - 6 * step, grip[1] - 4 * step)
                if step == 1:
                    # The pointer keeps its place on the plaque from the first move on.
                    moved = wait_until(lambda: session.geometry()[:2] == (1608 - 6, 866 - 4), 5)
                    self.assertTrue(moved, f"after the first move the plaque stands at {session.geometry()[:2]}")
            time.sleep(0.3)
            session.xdotool("mouseup", 1)
            time.sleep(0.5)
            self.assertEqual(session.geometry()[:2], (1008, 466))
            self.assertEqual(session.config()["custom_position"], {"enabled": True, "x": 1008, "y": 466})
            session.screenshot("plaque-dragged")

    def test_a_saved_position_is_used_and_clamped(self):
        record = json.loads(SAMPLE_FIRST_START)
        record["custom_position"] = {"enabled": True, "x": 5000, "y": 5000}
        with Session(config=json.dumps(record)) as session:
            self.assertEqual(session.geometry()[:2], (1628, 878))
            self.assertEqual(session.config()["custom_position"]["x"], 5000)


class Reload(unittest.TestCase):
    def test_an_edit_of_the_role_shows_within_ten_seconds(self):
        with Session() as session:
            x, y, w, h = session.geometry()
            before = session.screenshot("role-before")
            role_band = (x + 14, y + 40, x + 200, y + 60)
            session.edit_config(role="Build server", hostname="ELSEWHERE")
            edited = time.monotonic()

            def role_changed():
                shot = session.screenshot("role-after")
                return any(shot.pixel(px, py) != before.pixel(px, py)
                           for px in range(role_band[0], role_band[2]) for py in range(role_band[1], role_band[3]))

            self.assertTrue(wait_until(role_changed, 12, 0.5))
            self.assertLess(time.monotonic() - edited, 11.5)
            self.assertEqual(session.config()["role"], "Build server")
            self.assertEqual(session.config()["hostname"], "WS-01")


class Scaling(unittest.TestCase):
    def test_at_144_dpi_the_plaque_is_half_as_large_again(self):
        with Session(dpi=144) as session:
            x, y, w, h = session.geometry()
            self.assertEqual((w, h), (438, 231))
            self.assertEqual((x, y), (1920 - 438 - 30, 1080 - 231 - 90))
            shot = session.screenshot("plaque-144dpi")
            self.assertEqual(shot.pixel(x + 219, y + 9), ACCENT)  # the top line, 6 x 1.5 down


if __name__ == "__main__":
    unittest.main(verbosity=2)
