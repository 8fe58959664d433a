"""A profile deep enough that the settings file's path is over 260 characters long: the widget
makes the folders, writes the file, and takes in an edit there. (Wine has no MAX_PATH limit of its
own; on Windows this is what the long-path prefix and the manifest's longPathAware are for.)"""

import json
import os
import unittest

from harness import PROFILE, SAMPLE_FIRST_START, Session, wait_until

PARTS = [f"A profile folder with a rather long name, part {i} of five" for i in range(1, 6)]


class LongProfilePath(unittest.TestCase):
    def test_the_file_is_written_and_read_at_a_path_over_260_characters(self):
        with Session(start_widget=False) as session:
            local = f"C:\\{PROFILE}\\" + "\\".join(PARTS) + "\\Local"
            self.assertGreater(len(local + "\\Tavrolen\\Marquell\\machine_status.json"), 300)
            path = os.path.join(session.profile, *PARTS, "Local", "Tavrolen", "Marquell", "machine_status.json")
            # None of these folders exists yet: the widget makes every one of them.
            session.widget = session.run_in_profile("start", f'set LOCALAPPDATA={local}\n"{session.exe_windows_path}"')
            session.wait_for_widget(path)

            def read():
                with open(path, "rb") as file:
                    return file.read()

            self.assertTrue(wait_until(lambda: os.path.exists(path) and json.loads(read()) ==
                                       json.loads(SAMPLE_FIRST_START), 10), "the defaults were not written")
            edited = json.loads(SAMPLE_FIRST_START)
            edited["role"] = "Deep profile"
            with open(path + ".edit", "w") as file:
                json.dump(edited, file)  # on one line: the widget writes it back in its own form
            os.replace(path + ".edit", path)
            self.assertTrue(wait_until(lambda: read().startswith(b"{\r\n") and json.loads(read()) == edited, 15),
                            "the edit was not taken in")
            self.assertEqual(sorted(os.listdir(os.path.dirname(path))), ["machine_status.json"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
