"""The settings file when it is not as the widget left it: edited, invalid, held by another
program, read-only; and left alone while nothing happens."""

import json
import os
import stat
import time
import unittest

from harness import SAMPLE_FIRST_START, SETTINGS_TITLE, Session, wait_until

SETTINGS_BUTTON = "#1d2831"
SAVE = "#164030"
WARNING_TEXT = "#f59e0b"


def role_band(session):
    x, y, w, h = session.geometry()
    shot = session.screenshot("settings-file-role")
    return [shot.pixel(px, py) for px in range(x + 14, x + 200) for py in range(y + 40, y + 60)]


def record(**changes):
    value = json.loads(SAMPLE_FIRST_START)
    value.update(changes)
    return value


class SettingsFile(unittest.TestCase):
    def assert_shown_soon(self, session, before, edited):
        self.assertTrue(wait_until(lambda: role_band(session) != before, 5, 0.1), "the edit did not show")
        self.assertLess(time.monotonic() - edited, 1.5)

    def test_an_edit_shows_at_once(self):
        with Session() as session:
            before = role_band(session)
            session.edit_config(role="Build server")
            self.assert_shown_soon(session, before, time.monotonic())
            self.assertEqual(session.config()["role"], "Build server")

    def test_an_invalid_file_is_kept_and_nothing_is_written_over_a_minute_of_idle(self):
        trailing_comma = b'{\r\n  "role": "Admin\'s edit",\r\n  "start_with_windows": false,\r\n}\r\n'
        with Session(config=trailing_comma) as session:
            with open(session.config_path + ".invalid", "rb") as kept:
                self.assertEqual(kept.read(), trailing_comma)
            self.assertEqual(session.config_bytes().decode("ascii"), SAMPLE_FIRST_START)

            before = session.config_state()
            time.sleep(61)
            self.assertEqual(session.config_state(), before)

    def test_a_file_held_at_start_changes_nothing_until_it_can_be_read(self):
        mine = json.dumps(record(role="Held", start_with_windows=False, safe_shutdown_delay_seconds=7))
        holders = []
        with Session(config=mine, before_start=lambda s: holders.append(s.hold_config())) as session:
            time.sleep(2)  # a few tries at reading it
            self.assertIsNone(session.run_value(), "the launcher was made against the file")
            self.assertEqual(session.config_bytes().decode(), mine)
            session.screenshot("settings-file-held")

            holders[0].stdin.close()
            holders[0].wait(timeout=30)
            released = time.monotonic()
            self.assertTrue(wait_until(lambda: session.config_bytes().decode() != mine, 5, 0.1))
            self.assertLess(time.monotonic() - released, 3)
            self.assertEqual(session.config(), record(role="Held", start_with_windows=False,
                                                      safe_shutdown_delay_seconds=7))
            self.assertIsNone(session.run_value())

    def test_a_read_only_file_is_followed_and_a_save_says_it_could_not_be_written(self):
        locked = json.dumps(record(role="Locked by the admin", start_with_windows=False))

        def make_read_only(session):
            os.chmod(session.config_path, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)

        with Session(config=locked, before_start=make_read_only) as session:
            self.assertEqual(session.config_bytes().decode(), locked)
            self.assertIsNone(session.run_value())

            before = role_band(session)
            os.chmod(session.config_path, stat.S_IRUSR | stat.S_IWUSR)
            edited_text = json.dumps(record(role="Edited by the admin", start_with_windows=False))
            with open(session.config_path, "w") as file:
                file.write(edited_text)
            os.chmod(session.config_path, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
            self.assert_shown_soon(session, before, time.monotonic())

            session.click(session.find_on_widget(SETTINGS_BUTTON))
            self.assertTrue(wait_until(lambda: session.window_ids(SETTINGS_TITLE), 10, 0.2), "no settings window")
            time.sleep(0.5)
            height = session.geometry(SETTINGS_TITLE)[3]
            session.click(session.find_on_widget(SAVE, title=SETTINGS_TITLE))
            time.sleep(1)
            self.assertTrue(session.window_ids(SETTINGS_TITLE), "the window closed on a save that failed")
            self.assertGreater(session.geometry(SETTINGS_TITLE)[3], height)
            self.assertTrue(session.find_on_widget(WARNING_TEXT, title=SETTINGS_TITLE, name="settings-not-written"))
            self.assertEqual(session.config_bytes().decode(), edited_text)
            os.chmod(session.config_path, stat.S_IRUSR | stat.S_IWUSR)


if __name__ == "__main__":
    unittest.main(verbosity=2)
