"""The plaque on screen: first start, placement, transparency, dragging, reloads, scaling."""

import json
import os
import sys
import time
import unittest

from harness import SAMPLE_FIRST_START, TITLE, Session, wait_until
from looks import ACCENT, COLOUR_KEY, FACE, PLAQUE_AT, PLAQUE_SIZE, SHUTDOWN
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
from x_screen import Display  # noqa: E402

X, Y = PLAQUE_AT
W, H = PLAQUE_SIZE[96]


class FirstStart(unittest.TestCase):
    def test_writes_the_file_and_stands_at_the_bottom_right(self):
        with Session() as session:
            self.assertEqual(session.config_bytes().decode("ascii"), SAMPLE_FIRST_START)
            self.assertEqual(session.run_value(), f'"{session.exe_windows_path}"')
            self.assertEqual(session.geometry(), (X, Y, W, H))

            shot = session.screenshot("plaque")
            desktop = shot.pixel(5, 5)
            # Through the cut corners the desktop shows, not the key colour.
            for corner in [(X + 2, Y + 2), (X + W - 3, Y + 2), (X + 2, Y + H - 3), (X + W - 3, Y + H - 3)]:
                self.assertEqual(shot.pixel(*corner), desktop, corner)
            self.assertNotEqual(desktop, COLOUR_KEY)
            self.assertEqual(shot.pixel(X + 3, Y + H // 2), ACCENT)  # outer outline, left edge
            self.assertEqual(shot.pixel(X + W // 2, Y + 6), ACCENT)  # top line
            self.assertEqual(shot.pixel(X + W // 2, Y + H - 14), FACE)

    def test_the_first_picture_is_the_finished_plaque(self):
        # A record unlike the defaults in what the plaque shows and in where it stands.
        record = json.loads(SAMPLE_FIRST_START)
        record.update(role="Build server", accent_mode="manual", accent="amber",
                      custom_position={"enabled": True, "x": 400, "y": 300})
        amber = 0xF59E0B
        with Session(config=json.dumps(record), start_widget=False) as session:
            screen = Display(session.env["DISPLAY"])
            frames = []  # (where the window stands, the colours it shows), as fast as they can be read
            try:
                session.widget = session.run_in_profile("start", f'"{session.exe_windows_path}"')
                deadline, seen = time.monotonic() + 60, None
                while time.monotonic() < (seen + 3 if seen else deadline):
                    box = screen.window(TITLE)
                    if box:
                        seen = seen or time.monotonic()
                        frames.append((box, set(screen.pixels(box))))
            finally:
                screen.close()
        self.assertTrue(frames, "the window did not show")
        finished_box, finished = frames[-1]
        self.assertEqual(finished_box, (400, 300, W, H))
        self.assertIn(amber, finished)
        # Any frame on the way may be unfinished, but shows nothing the finished plaque does not:
        # no default accent or role, no colour key, and it never moves or changes size.
        for number, (box, colours) in enumerate(frames):
            self.assertEqual(box, finished_box, f"frame {number} of {len(frames)}")
            extra = sorted(f"#{colour:06x}" for colour in colours - finished)
            self.assertEqual(extra, [], f"frame {number} of {len(frames)}")

    def test_enter_does_nothing_and_escape_rebuilds(self):
        with Session() as session:
            shutdown = session.find_on_widget(SHUTDOWN)
            session.xdotool("mousemove", shutdown[0], shutdown[1])
            session.key("Tab")  # the keyboard focus on a button
            session.key("Return")
            self.assertEqual(session.geometry()[2:], (W, H))
            session.key("Escape")
            self.assertEqual(session.geometry(), (X, Y, W, H))
            self.assertEqual(session.shutdown_log(), [])


class Dragging(unittest.TestCase):
    def test_a_drag_moves_without_a_jump_and_the_file_keeps_the_drop(self):
        with Session() as session:
            grip = (X + 40, Y + 15)  # on the machine's name
            session.xdotool("mousemove", *grip)
            session.xdotool("mousedown", 1)
            # A hand's pace: small steps, each inside the plaque's last place.
            for step in range(1, 101):
                session.xdotool("mousemove", grip[0] - 6 * step, grip[1] - 4 * step)
                if step == 1:
                    # The pointer keeps its place on the plaque from the first move on.
                    moved = wait_until(lambda: session.geometry()[:2] == (X - 6, Y - 4), 5)
                    self.assertTrue(moved, f"after the first move the plaque stands at {session.geometry()[:2]}")
            time.sleep(0.3)
            session.xdotool("mouseup", 1)
            # The drop is saved as the event loop gets to it, later on a loaded machine.
            dropped = {"enabled": True, "x": 1008, "y": 466}
            wait_until(lambda: session.config()["custom_position"] == dropped, 10, 0.1)
            self.assertEqual(session.geometry()[:2], (1008, 466))
            self.assertEqual(session.config()["custom_position"], dropped)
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
            before = session.role_band("role-before")
            session.edit_config(role="Build server", hostname="ELSEWHERE")
            edited = time.monotonic()
            self.assertTrue(wait_until(lambda: session.role_band("role-after") != before, 12, 0.5))
            self.assertLess(time.monotonic() - edited, 11.5)
            self.assertEqual(session.config()["role"], "Build server")
            self.assertEqual(session.config()["hostname"], "WS-01")


class Scaling(unittest.TestCase):
    def test_at_144_dpi_the_plaque_is_half_as_large_again(self):
        with Session(dpi=144) as session:
            x, y, w, h = session.geometry()
            self.assertEqual((w, h), PLAQUE_SIZE[144])
            self.assertEqual((x, y), (1920 - w - 30, 1080 - h - 90))
            shot = session.screenshot("plaque-144dpi")
            self.assertEqual(shot.pixel(x + 219, y + 9), ACCENT)  # the top line, 6 x 1.5 down


if __name__ == "__main__":
    unittest.main(verbosity=2)
