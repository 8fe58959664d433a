"""The logon launcher as Windows runs it: Windows Script Host starts the widget from the script."""

import unittest

from harness import PROFILE, TITLE, Session, wait_until

STARTUP = rf"C:\{PROFILE}\Roaming\Microsoft\Windows\Start Menu\Programs\Startup\Tavrolen Marquell.vbs"


class LogonLauncher(unittest.TestCase):
    def test_wscript_starts_the_widget_from_a_folder_with_a_non_ascii_name(self):
        with Session(install_folder="J\u00fcrgen") as session:
            with open(session.launcher_path, "rb") as file:
                script = file.read()
            # The ANSI code page (1252 in the prefix), which Windows Script Host reads.
            self.assertIn(rb"\J" + b"\xfc" + rb"rgen\marquell.exe", script)

            session.end_widget()
            session.widget = session.run_in_profile("logon", f'wscript "{STARTUP}"')
            self.assertTrue(wait_until(lambda: session.window_ids(TITLE), 60, 0.2), "the launcher did not start it")
            self.assertEqual(session.window_ids("Error"), [])  # Windows Script Host's "Path not found."
            session.screenshot("after-logon-launcher")


if __name__ == "__main__":
    unittest.main(verbosity=2)
