"""The widget in the user's display language, which Wine takes from LC_ALL: the plaque's controls
and the warning as a screen reader reads them, and English for a language without texts."""

import os
import re
import unittest

from harness import Session, wait_until
from looks import SHUTDOWN

PROBE = os.environ.get("MARQUELL_ACCESSIBLE_PROBE", "")

# locale: (the plaque's controls, the warning's spoken name while it counts)
LANGUAGES = {
    "de_DE.UTF-8": (["Autostart: EIN", "Einstellungen", "Herunterfahren", "Neu starten"],
                    r"Achtung, dieser Computer: WS-01 wird in \d+ Sekunden heruntergefahren"),
    "ja_JP.UTF-8": (["自動起動: オン", "設定", "シャットダウン", "再起動"],
                    r"電源操作の警告: \d+ 秒後に WS-01 をシャットダウンします"),
    # Portuguese has no texts: English.
    "pt_BR.UTF-8": (["Start: ON", "Settings", "Shutdown", "Restart"], r"Local power warning: Shutdown of WS-01 in \d+ seconds"),
}


class Languages(unittest.TestCase):
    def probe(self, session, *arguments):
        result = session.wine(PROBE, *arguments, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def test_the_plaque_and_the_warning_speak_the_users_language(self):
        if not PROBE:
            self.skipTest("run through ./dev test")
        for locale, (controls, spoken) in LANGUAGES.items():
            with self.subTest(locale), Session(locale=locale) as session:
                lines = self.probe(session, "controls")
                self.assertEqual(lines[:2], ["WS-01", "Computer"])
                self.assertEqual(sorted(lines[2:]), sorted(controls))
                session.screenshot("plaque-" + locale.split("_")[0])
                session.click(session.find_on_widget(SHUTDOWN))
                self.assertTrue(wait_until(lambda: re.fullmatch(spoken, self.probe(session)[0]), 10, 0.2),
                                self.probe(session)[0])
                session.screenshot("warning-" + locale.split("_")[0])
                session.key("Escape")
                self.assertTrue(wait_until(lambda: self.probe(session)[0] == "WS-01", 10, 0.2))


if __name__ == "__main__":
    unittest.main(verbosity=2)
