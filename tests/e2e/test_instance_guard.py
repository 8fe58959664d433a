"""The one-widget guard among other programs that use its names: one that takes the mutex's name
first (as a mutex, or as an event), and windows of the root's class in other programs, one of them
even answering the handshake as the widget does. A start still runs a widget, a second start still
shows it, and --quit ends the widget and says what is true."""

import os
import subprocess
import time
import unittest

from harness import PROFILE, TITLE, Session, stop, wait_until

SQUATTER = os.environ.get("MARQUELL_NAME_SQUATTER", "")
IMPOSTOR = os.environ.get("MARQUELL_IMPOSTOR_WINDOW", "")


def start_squatter(session, kind):
    squatter = subprocess.Popen(["wine", SQUATTER, kind], env=session.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if squatter.stdout.readline().strip() != b"held":
        raise RuntimeError(f"the squatter could not make the {kind}")
    return squatter


class Impostor:
    """Another program's hidden window of the root's class, which logs what reaches it."""

    def __init__(self, session, name, *arguments):
        self.log = os.path.join(session.profile, name + ".log")
        self.process = subprocess.Popen(["wine", IMPOSTOR, f"C:\\{PROFILE}\\{name}.log", *arguments], env=session.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: self.lines()[:1] == ["ready"], 30):
            raise RuntimeError("the impostor's window did not come")

    def lines(self):
        try:
            with open(self.log) as file:
                return file.read().split()
        except FileNotFoundError:
            return []


class SquattedName(unittest.TestCase):
    def check_a_widget_runs_beside(self, kind):
        if not SQUATTER:
            self.skipTest("run through ./dev test")
        squatters = []
        with Session(before_start=lambda session: squatters.append(start_squatter(session, kind))) as session:
            try:
                self.assertEqual(len(session.window_ids(TITLE)), 1)
                self.assertIsNone(session.widget.poll(), "the start ended without a widget")
                status, _ = session.run_exe()
                self.assertEqual(status, 0)
                self.assertEqual(len(session.window_ids(TITLE)), 1, "a second start ran a second widget")

                self.assertEqual(session.run_exe("--quit")[0], 0)
                self.assertEqual(session.window_ids(TITLE), [])
                session.widget.wait(timeout=30)
                self.assertEqual(session.run_exe("--quit")[0], 1)
            finally:
                squatters[0].stdin.close()
                stop(squatters[0])

    def test_beside_a_mutex_of_the_name(self):
        self.check_a_widget_runs_beside("mutex")

    def test_beside_an_event_of_the_name(self):
        self.check_a_widget_runs_beside("event")


class TakenPackageEndName(unittest.TestCase):
    """Another program holds the machine-wide name that an older version's widgets waited on for the
    package's end: set before the start, set while the widget runs, a mutex, an event that denies
    everyone. The widget starts and stays, and --end-all (as an administrator, as every Wine user
    is) still ends it, through the widget's own signal."""

    def test_no_form_of_the_name_ends_a_widget_keeps_it_from_starting_or_from_its_end(self):
        if not SQUATTER:
            self.skipTest("run through ./dev test")
        for kind in ("end-set", "end-unset", "end-mutex", "end-denied"):
            with self.subTest(kind=kind):
                squatters = []
                with Session(before_start=lambda session: squatters.append(start_squatter(session, kind))) as session:
                    squatter = squatters[0]
                    try:
                        self.assertEqual(len(session.window_ids(TITLE)), 1)
                        if kind == "end-unset":
                            squatter.stdin.write(b"set\n")
                            squatter.stdin.flush()
                        self.assertFalse(wait_until(lambda: session.widget.poll() is not None, 3, 0.2),
                                         "the widget ended")
                        status, _ = session.run_exe("--end-all")
                        self.assertEqual(status, 0)
                        self.assertEqual(session.widget.wait(timeout=30), 0)  # it ended by itself
                        self.assertEqual(session.window_ids(TITLE), [])
                        self.assertEqual(session.run_exe("--end-all")[0], 1)  # none is left
                    finally:
                        squatter.stdin.close()
                        stop(squatter)


class ForeignWindows(unittest.TestCase):
    def test_windows_of_the_roots_class_in_other_programs_are_not_the_widget(self):
        if not IMPOSTOR:
            self.skipTest("run through ./dev test")
        with Session() as session:
            # Made after the widget's window, so they come first in the search for the class.
            impostors = [Impostor(session, "silent"), Impostor(session, "answering", "--answer")]
            self.assertEqual(session.run_exe()[0], 0)
            self.assertEqual(len(session.window_ids(TITLE)), 1)

            self.assertEqual(session.run_exe("--quit")[0], 0)
            session.widget.wait(timeout=30)
            self.assertEqual(session.window_ids(TITLE), [])
            for impostor in impostors:
                self.assertEqual(impostor.lines(), ["ready"], impostor.log)
                self.assertIsNone(impostor.process.poll(), impostor.log)
            started = time.monotonic()
            self.assertEqual(session.run_exe("--quit")[0], 1)
            self.assertLess(time.monotonic() - started, 8, "--quit waited though the name was free")


if __name__ == "__main__":
    unittest.main(verbosity=2)
