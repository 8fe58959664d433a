"""The settings file while another program writes it in place, slowly: an editor that empties the file
and writes it again after a pause, or writes half of it and the rest later; and a widget started in
the middle of such a write. No edit may be lost, and the refused file's copy is never made of what
was only a moment of the write."""

import json
import os
import time
import unittest

from harness import SAMPLE_FIRST_START, Session, wait_until

PAUSES = (0.25, 1.0, 3.0)  # seconds between the two steps of a save
EDITS = 4  # for each pattern and pause


def record(**changes):
    value = json.loads(SAMPLE_FIRST_START)
    value.update(changes)
    return value


def save_in_place(path, content, pause, half_first):
    """Writes `content` over the file in place as a slow editor does: empties it, or writes its first
    half, then after `pause` seconds writes the rest."""
    with open(path, "r+b") as file:
        file.truncate(0)
        if half_first:
            file.write(content[:len(content) // 2])
        file.flush()
        time.sleep(pause)
        file.write(content[len(content) // 2:] if half_first else content)


class SlowSaves(unittest.TestCase):
    def held_edit(self, session, role):
        """Whether the file holds the edit, written back by the widget in its own form."""
        try:
            text = session.config_bytes()
            return text.startswith(b'{\r\n  "machine_id"') and json.loads(text)["role"] == role
        except (OSError, ValueError):
            return False

    def test_an_in_place_save_of_any_speed_is_taken_and_never_refused(self):
        lost = {}
        refused = []
        with Session() as session:
            for half_first in (False, True):
                for pause in PAUSES:
                    pattern = ("half, then the rest" if half_first else "emptied, then written") + f" {pause} s later"
                    lost[pattern] = 0
                    for edit in range(EDITS):
                        role = f"Edit {edit} of {pattern}"
                        content = json.dumps(record(role=role, start_with_windows=False), indent=2).encode()
                        save_in_place(session.config_path, content, pause, half_first)
                        if not wait_until(lambda: self.held_edit(session, role), 4, 0.1):
                            lost[pattern] += 1
                        refused_copy = session.config_path + ".invalid"
                        if os.path.exists(refused_copy):
                            with open(refused_copy, "rb") as kept:
                                refused.append(len(kept.read()))
                            os.remove(refused_copy)
                        time.sleep(0.3)  # the widget's own write, seen by its folder watch, has passed
        for pattern, count in lost.items():
            print(f"{pattern}: {count} of {EDITS} edits lost")
        print(f"refused copies made: {len(refused)}, of {refused} bytes")
        self.assertEqual(sum(lost.values()), 0, lost)
        self.assertEqual(refused, [])

    def test_a_start_in_the_middle_of_a_rewrite_takes_the_users_record(self):
        mine = json.dumps(record(role="Mine", start_with_windows=False), indent=2).encode()
        for pause in (0.25, 2.0):
            with self.subTest(pause=pause):
                writers = []

                def empty_the_file(session):
                    writers.append(open(session.config_path, "r+b"))
                    writers[0].truncate(0)
                    writers[0].flush()

                with Session(config=mine, before_start=empty_the_file) as session:
                    time.sleep(pause)
                    writers[0].write(mine)
                    writers[0].close()
                    self.assertTrue(wait_until(lambda: self.held_edit(session, "Mine"), 10, 0.1),
                                    session.config_bytes()[:80])
                    self.assertFalse(os.path.exists(session.config_path + ".invalid"))
                    self.assertIsNone(session.run_value(), "the defaults' launcher was made")
                    session.screenshot(f"slow-saves-started-during-a-rewrite-{pause}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
