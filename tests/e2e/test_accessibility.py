"""The widget as a screen reader and a keyboard user meet it: a probe in another process reads the
accessible objects, and the settings window answers to the keys of a dialog."""

import os
import time
import unittest

from harness import SETTINGS_TITLE, Session, wait_until
from looks import SAVE, SETTINGS_BUTTON, SHUTDOWN

PROBE = os.environ.get("MARQUELL_ACCESSIBLE_PROBE", "")


class Accessibility(unittest.TestCase):
    def probe(self, session):
        """The name and the description of the widget's face, as another process reads them."""
        result = session.wine(PROBE, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def open_settings(self, session):
        session.click(session.find_on_widget(SETTINGS_BUTTON))
        self.assertTrue(wait_until(lambda: session.window_ids(SETTINGS_TITLE), 10, 0.2), "no settings window")
        time.sleep(0.5)

    def test_another_process_reads_the_plaque_and_the_warning(self):
        if not PROBE:
            self.skipTest("run through ./dev test")
        with Session() as session:
            self.assertEqual(self.probe(session), ["WS-01", "Computer"])
            session.click(session.find_on_widget(SHUTDOWN))
            self.assertRegex(self.probe(session)[0], r"^Local power warning: Shutdown of WS-01 in \d+ seconds$")
            session.key("Escape")
            self.assertEqual(self.probe(session)[0], "WS-01")

    def test_the_settings_window_answers_to_the_keys_of_a_dialog(self):
        with Session() as session:
            self.open_settings(session)
            session.key("alt+p")
            session.type(" two")
            session.key("alt+t")
            session.key("Return")
            self.assertTrue(session.window_ids(SETTINGS_TITLE), "Enter closed the window")
            session.click(session.find_on_widget(SAVE, title=SETTINGS_TITLE))
            self.assertTrue(wait_until(lambda: not session.window_ids(SETTINGS_TITLE), 5, 0.1))
            self.assertEqual(session.config()["purpose"], "Local machine two")
            self.assertIs(session.config()["always_on_top"], True)

            saved = session.config_bytes()
            self.open_settings(session)
            session.type("not kept")
            session.key("Escape")
            self.assertTrue(wait_until(lambda: not session.window_ids(SETTINGS_TITLE), 5, 0.1), "Escape kept it")
            self.assertEqual(session.config_bytes(), saved)
            self.assertTrue(session.window_ids("Tavrolen Marquell"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
