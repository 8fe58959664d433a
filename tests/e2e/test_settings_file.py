"""The settings file when it is not as the widget left it: edited, invalid, held by another
program, read-only; and left alone while nothing happens."""

import json
import os
import stat
import time
import unittest

from harness import RELOAD_INTERVAL, SAMPLE_FIRST_START, SETTINGS_TITLE, SOON, Session, wait_until
from looks import SAVE, SETTINGS_BUTTON, WRITE_FAILURE_TEXT


def record(**changes):
    value = json.loads(SAMPLE_FIRST_START)
    value.update(changes)
    return value


class SettingsFile(unittest.TestCase):
    def assert_shown_soon(self, session, before, edited):
        seconds = session.role_change_seen(before, edited)
        self.assertIsNotNone(seconds, "the edit did not show")
        self.assertLess(seconds, SOON)

    def test_an_edit_shows_at_once(self):
        with Session() as session:
            before = session.role_band()
            session.edit_config(role="Build server")
            self.assert_shown_soon(session, before, time.monotonic())
            self.assertEqual(session.config()["role"], "Build server")

    def test_an_invalid_file_is_kept_and_nothing_is_written_over_the_reloads_that_follow(self):
        trailing_comma = b'{\r\n  "role": "Admin\'s edit",\r\n  "start_with_windows": false,\r\n}\r\n'
        with Session(config=trailing_comma) as session:
            # Refused once it has stood still long enough not to be an editor's save in progress.
            self.assertTrue(wait_until(lambda: os.path.exists(session.config_path + ".invalid"), 10, 0.1))
            time.sleep(0.5)
            with open(session.config_path + ".invalid", "rb") as kept:
                self.assertEqual(kept.read(), trailing_comma)
            self.assertEqual(session.config_bytes().decode("ascii"), SAMPLE_FIRST_START)

            # Each reload finds what the one before left: two of them show what a minute of them would.
            before = session.config_state()
            time.sleep(2 * RELOAD_INTERVAL + 1)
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

            before = session.role_band()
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
            self.assertTrue(session.find_on_widget(WRITE_FAILURE_TEXT, title=SETTINGS_TITLE, name="settings-not-written"))
            self.assertEqual(session.config_bytes().decode(), edited_text)
            os.chmod(session.config_path, stat.S_IRUSR | stat.S_IWUSR)


if __name__ == "__main__":
    unittest.main(verbosity=2)
