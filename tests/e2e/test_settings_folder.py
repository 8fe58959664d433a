"""The settings folder when it goes away under the running widget: moved elsewhere, or deleted and
made again. The widget follows the folder that stands where the file belongs, so an edit there still
shows within a second."""

import os
import shutil
import time
import unittest

from harness import SOON, Session, wait_until


class SettingsFolder(unittest.TestCase):
    def assert_edit_shows_soon(self, session, role):
        before = session.role_band()
        edited = time.monotonic()
        session.edit_config(role=role)
        seconds = session.role_change_seen(before, edited, timeout=12)
        print(f"{role}: shown after {seconds} s")
        self.assertIsNotNone(seconds, f"{role}: the edit did not show")
        self.assertLess(seconds, SOON, role)

    def test_an_edit_shows_at_once_after_the_folder_was_moved_away(self):
        with Session() as session:
            folder = os.path.dirname(session.config_path)
            self.assert_edit_shows_soon(session, "Before the move")
            os.rename(folder, folder + ".moved")
            # The widget makes the folder again, with the file holding the defaults.
            self.assertTrue(wait_until(lambda: os.path.exists(session.config_path), 15, 0.1), "no new file")
            time.sleep(0.5)
            self.assertEqual(session.config()["role"], "Computer")
            self.assertEqual(os.listdir(folder + ".moved"), ["machine_status.json"])
            self.assert_edit_shows_soon(session, "After the move")

    def test_an_edit_shows_at_once_after_the_folder_was_deleted_and_made_again(self):
        with Session() as session:
            folder = os.path.dirname(session.config_path)
            self.assert_edit_shows_soon(session, "Before the deletion")
            # Deleted and made again by hand, with a file of the user's, such as one from a backup.
            backup = session.config_bytes()
            shutil.rmtree(folder)
            os.makedirs(folder)
            with open(session.config_path + ".restore", "wb") as file:
                file.write(backup.replace(b'"Before the deletion"', b'"From the backup"'))
            os.replace(session.config_path + ".restore", session.config_path)
            self.assertTrue(wait_until(lambda: session.config()["role"] == "From the backup", 15, 0.1))
            time.sleep(0.5)
            self.assert_edit_shows_soon(session, "After the restore")


if __name__ == "__main__":
    unittest.main(verbosity=2)
