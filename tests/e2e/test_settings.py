"""The settings window as a person uses it: open it from the plaque, type, Save or Cancel."""

import time
import unittest

from harness import SETTINGS_TITLE, Session, wait_until
from looks import CANCEL, CHECK_BOX_TEXT, ENTRY, SAVE, SETTINGS_BUTTON


class SettingsWindow(unittest.TestCase):
    def open_settings(self, session):
        session.click(session.find_on_widget(SETTINGS_BUTTON))
        self.assertTrue(wait_until(lambda: session.window_ids(SETTINGS_TITLE), 10, 0.2), "no settings window")
        time.sleep(0.5)

    def replace_role(self, session, text):
        # The role entry is the topmost of the three. It may have the focus already, and then a
        # click puts the caret where it falls, as in every entry.
        x, y, w, h = session.geometry(SETTINGS_TITLE)
        entries = session.screenshot("settings-find").find(ENTRY, x, y, x + w, y + h)
        session.click((entries[0] + 8, entries[1] + 4))
        session.key("End")
        for _ in range(len(session.config()["role"])):
            session.xdotool("key", "BackSpace")
        session.type(text)

    def test_opens_one_window_and_save_writes_and_shows_the_role(self):
        with Session() as session:
            before = session.role_band()
            self.open_settings(session)
            self.open_settings(session)
            self.assertEqual(len(session.window_ids(SETTINGS_TITLE)), 1)

            self.replace_role(session, "Build server")
            # The lower of the two boxes: "Always on top".
            x, y, w, h = session.geometry(SETTINGS_TITLE)
            boxes = session.screenshot("settings-find").find(CHECK_BOX_TEXT, x, y, x + w, y + h)
            session.click((boxes[0] + 6, boxes[3] - 6))
            session.screenshot("settings")
            session.click(session.find_on_widget(SAVE, title=SETTINGS_TITLE))
            saved = time.monotonic()

            self.assertTrue(wait_until(lambda: not session.window_ids(SETTINGS_TITLE), 5, 0.1))
            self.assertEqual(session.config()["role"], "Build server")
            self.assertIs(session.config()["always_on_top"], True)
            self.assertTrue(wait_until(lambda: session.role_band() != before, 3, 0.2))
            self.assertLess(time.monotonic() - saved, 4, "the plaque waited for the reload")
            session.screenshot("plaque-after-save")

    def test_opens_just_above_the_plaque_inside_the_screen_at_96_and_144_dpi(self):
        for dpi in (96, 144):
            with self.subTest(dpi=dpi), Session(dpi=dpi) as session:
                self.open_settings(session)
                px, py, pw, ph = session.geometry()
                sx, sy, sw, sh = session.geometry(SETTINGS_TITLE)
                session.screenshot(f"settings-by-the-plaque-{dpi}")
                width, height = session.screen_size
                self.assertTrue(0 <= sx and sx + sw <= width and 0 <= sy and sy + sh <= height, (sx, sy, sw, sh))
                self.assertTrue(0 <= py - (sy + sh) <= 12 * dpi // 96, (py, sy + sh))
                self.assertEqual(sx + sw, px + pw)  # lined up with the plaque's right edge

    def test_cancel_changes_nothing(self):
        with Session() as session:
            file_before = session.config_bytes()
            self.open_settings(session)
            self.replace_role(session, "Not this")
            session.click(session.find_on_widget(CANCEL, title=SETTINGS_TITLE))
            self.assertTrue(wait_until(lambda: not session.window_ids(SETTINGS_TITLE), 5, 0.1))
            self.assertEqual(session.config_bytes(), file_before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
