"""The logon launcher as Windows runs it: the user's Run value, which the shell starts at logon (under
Wine, wineboot does), the start toggle that adds and removes it, and an older version's script in
the Startup folder moved over to it."""

import os
import unittest

from harness import PROFILE, SAMPLE_FIRST_START, SCRIPT_LAUNCHER, TITLE, Session, wait_until

TOGGLE, ACCENT = "#08242b", "#00ffff"  # the start toggle and its ring for the fallback accent


def old_script(exe_path):
    """The script older versions wrote, in the prefix's ANSI code page (1252)."""
    return (f'Set shell = CreateObject("WScript.Shell")\r\nshell.Run """{exe_path}""", 0, False\r\n').encode("cp1252")


def toggle_ring_shown(session, name):
    """Whether the start toggle shows its ring, the mark of "Start: ON"; and the toggle's centre."""
    x, y, w, h = session.geometry()
    picture = session.screenshot(name)
    box = picture.find(TOGGLE, x, y, x + w, y + h)
    middle = (box[1] + box[3]) // 2
    return picture.pixel(box[0] - 1, middle) == ACCENT, ((box[0] + box[2]) // 2, middle)


class RunValue(unittest.TestCase):
    def test_a_first_start_writes_the_run_value_and_the_next_logon_starts_the_widget_from_it(self):
        with Session(install_folder="J\u00fcrgen") as session:
            exe = f"C:\\{PROFILE}\\J\u00fcrgen\\marquell.exe"
            self.assertEqual(session.run_value(), f'"{exe}"')
            self.assertFalse(os.path.exists(os.path.join(session.startup_folder, SCRIPT_LAUNCHER)))
            self.assertFalse(os.path.exists(os.path.join(session.profile, "Roaming")))  # nothing under %APPDATA%
            self.assertEqual(session.config_bytes().decode("ascii"), SAMPLE_FIRST_START)

            session.end_widget()
            session.logon()
            self.assertTrue(wait_until(lambda: session.window_ids(TITLE), 60, 0.2), "the logon did not start it")
            self.assertEqual(session.window_ids("Error"), [])
            session.screenshot("after-logon-run-value")

    def test_a_click_on_the_toggle_removes_the_run_value_and_the_next_puts_it_back(self):
        with Session() as session:
            first = session.run_value()
            self.assertTrue(first)
            shown, toggle = toggle_ring_shown(session, "launcher-start-on")
            self.assertTrue(shown)

            # A busy machine may take a while to paint the click.
            session.click(toggle)
            self.assertTrue(wait_until(lambda: not toggle_ring_shown(session, "launcher-start-off")[0], 10, 0.2))
            self.assertIsNone(session.run_value())
            self.assertIs(session.config()["start_with_windows"], False)

            session.click(toggle)
            self.assertTrue(wait_until(lambda: toggle_ring_shown(session, "launcher-start-on-again")[0], 10, 0.2))
            self.assertEqual(session.run_value(), first)
            # Back where it started, the file holds the bytes of a first start.
            self.assertEqual(session.config_bytes().decode("ascii"), SAMPLE_FIRST_START)


class OlderScript(unittest.TestCase):
    def test_an_older_versions_script_gives_way_to_the_run_value_at_the_next_start(self):
        scripts = []

        def put_old_script(session):
            # A user whose widget never looked: the look is made once per user.
            session.wine("reg", "delete", r"HKCU\Software\Tavrolen\Marquell", "/v", "ScriptLauncherRetired", "/f")
            scripts.append(os.path.join(session.startup_folder, SCRIPT_LAUNCHER))
            with open(scripts[0], "wb") as file:
                file.write(old_script(f"C:\\{PROFILE}\\\u00c4lter\\marquell.exe"))

        with Session(before_start=put_old_script) as session:
            self.assertTrue(wait_until(lambda: not os.path.exists(scripts[0]), 10), "the script stayed")
            self.assertEqual(session.run_value(), f'"{session.exe_windows_path}"')
            self.assertEqual(session.config_bytes().decode("ascii"), SAMPLE_FIRST_START)

            # At the next logon the widget starts once, from the Run value alone.
            session.end_widget()
            session.logon()
            self.assertTrue(wait_until(lambda: session.window_ids(TITLE), 60, 0.2), "the logon did not start it")
            self.assertEqual(session.window_ids("Error"), [])

    def test_a_file_of_that_name_that_is_not_ours_stays(self):
        foreign = b'MsgBox "Tavrolen Marquell is my own reminder"\r\n'
        scripts = []

        def put_foreign_file(session):
            scripts.append(os.path.join(session.startup_folder, SCRIPT_LAUNCHER))
            with open(scripts[0], "wb") as file:
                file.write(foreign)

        with Session(before_start=put_foreign_file) as session:
            self.assertTrue(session.run_value())
            with open(scripts[0], "rb") as file:
                self.assertEqual(file.read(), foreign)


if __name__ == "__main__":
    unittest.main(verbosity=2)
