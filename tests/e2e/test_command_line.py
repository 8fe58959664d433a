"""The exe as scripts and a second start meet it: one widget per session, --quit, --remove-startup,
--version, --help and an option it does not know."""

import json
import os
import pty
import time
import unittest

from harness import SAMPLE_FIRST_START, TITLE, Session, stop, wait_until

VERSION = os.environ.get("MARQUELL_VERSION", "")


def read_terminal(terminal):
    """The next output of a pseudo-terminal; empty once its program has ended."""
    try:
        return os.read(terminal, 4096)
    except OSError:
        return b""


def settled(session):
    """Whether the configuration file and its folder stay as they are for a second: the widget has
    taken in the last edit."""
    state = session.config_state()
    time.sleep(1)
    return session.config_state() == state


class OneWidgetPerSession(unittest.TestCase):
    def test_a_second_start_shows_the_running_widget_and_exits_0(self):
        with Session() as session:
            before = session.geometry()
            status, _ = session.run_exe()
            self.assertEqual(status, 0)
            self.assertEqual(len(session.window_ids(TITLE)), 1)
            self.assertEqual(session.geometry(), before)
            self.assertIsNone(session.widget.poll(), "the first widget ended")


class Quit(unittest.TestCase):
    def test_quit_ends_the_widget_and_exits_0_then_1_when_none_runs(self):
        with Session() as session:
            session.edit_config(role="Build server")
            self.assertTrue(wait_until(lambda: settled(session), 30, 0), "the widget kept writing the file")
            before = session.config_state()
            status, _ = session.run_exe("--quit")
            self.assertEqual(status, 0)
            self.assertEqual(session.window_ids(TITLE), [])
            session.widget.wait(timeout=30)
            self.assertEqual(session.config_state(), before, "the widget wrote on its way out")
            self.assertEqual(session.config()["role"], "Build server")

            status, _ = session.run_exe("--quit")
            self.assertEqual(status, 1)

    def test_a_close_from_another_program_ends_the_widget(self):
        with Session() as session:
            session.wine("taskkill", "/im", "marquell.exe")  # WM_CLOSE, as without /f
            self.assertTrue(wait_until(lambda: not session.window_ids(TITLE), 30, 0.2))
            session.widget.wait(timeout=30)

    def test_remove_startup_removes_the_launcher_records_it_and_ends_the_widget(self):
        # The first step of docs/using.md for a copied exe; deleting the exe and its folder leaves nothing more.
        with Session() as session:
            self.assertTrue(session.run_value())
            status, _ = session.run_exe("--remove-startup")
            self.assertEqual(status, 0)
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertIsNone(session.run_value())
            self.assertIs(session.config()["start_with_windows"], False)


class HeldFile(unittest.TestCase):
    """While another program holds the file without sharing, what it records is unknown."""

    def test_first_logon_changes_nothing_and_exits_3(self):
        record = json.loads(SAMPLE_FIRST_START)
        record["start_with_windows"] = False
        with Session(config=json.dumps(record), start_widget=False) as session:
            before = session.config_bytes()
            holder = session.hold_config()
            try:
                status, _ = session.run_exe("--first-logon")
            finally:
                holder.stdin.close()
                stop(holder)
            self.assertEqual(status, 3)
            self.assertIsNone(session.run_value())
            self.assertEqual(session.config_bytes(), before)
            self.assertEqual(session.run_exe("--first-logon")[0], 0)  # let go: the record's "off" holds
            self.assertIsNone(session.run_value())

    def test_remove_startup_changes_nothing_and_exits_3(self):
        with Session() as session:
            self.assertTrue(wait_until(lambda: settled(session), 30, 0), "the widget kept writing the file")
            before = session.config_bytes()
            holder = session.hold_config()
            try:
                status, _ = session.run_exe("--remove-startup")
            finally:
                holder.stdin.close()
                stop(holder)
            self.assertEqual(status, 3)
            self.assertTrue(session.window_ids(TITLE), "the widget was ended")
            self.assertTrue(session.run_value())
            self.assertEqual(session.config_bytes(), before)


class Alt4(unittest.TestCase):
    def test_alt_f4_after_a_click_on_the_plaque_leaves_it_running(self):
        with Session() as session:
            x, y, w, h = session.geometry()
            session.click((x + 40, y + 15))  # the machine's name
            session.key("alt+F4")
            session.key("alt+F4")
            self.assertFalse(wait_until(lambda: not session.window_ids(TITLE), 2, 0.2), "Alt+F4 ended the widget")
            self.assertIsNone(session.widget.poll())
            session.screenshot("after-alt-f4")


class PrintingOptions(unittest.TestCase):
    def test_version_and_help_print_to_the_console_and_start_nothing(self):
        with Session(start_widget=False) as session:
            status, output = session.run_exe("--version")
            self.assertEqual((status, output.strip()), (0, "Tavrolen Marquell " + VERSION))
            status, output = session.run_exe("--help")
            self.assertEqual(status, 0)
            for option in ("--quit", "--remove-startup", "--version", "--help"):
                self.assertIn(option, output)
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertFalse(os.path.exists(session.config_path))

    def test_version_reaches_the_console_it_was_started_from(self):
        with Session(start_widget=False) as session:
            # cmd on a terminal: the exe has no handles of its own and borrows cmd's console.
            pid, terminal = pty.fork()
            if pid == 0:
                try:
                    os.execvpe("wine", ["wine", "cmd", "/c", session.exe_windows_path, "--version"], session.env)
                finally:
                    os._exit(127)  # the child must never go on running the tests
            output = b""
            while chunk := read_terminal(terminal):
                output += chunk
            _, status = os.waitpid(pid, 0)
            self.assertEqual(os.waitstatus_to_exitcode(status), 0)
            self.assertIn(b"Tavrolen Marquell " + VERSION.encode() + b"\r", output)

    def test_an_unknown_option_names_it_exits_2_and_starts_nothing(self):
        with Session(start_widget=False) as session:
            status, output = session.run_exe("--frobnicate")
            self.assertEqual(status, 2)
            self.assertEqual(output.splitlines()[0], 'marquell.exe: unknown option "--frobnicate"')
            self.assertIn("--remove-startup", output)
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertFalse(os.path.exists(session.config_path))
            self.assertEqual(session.run_exe("--quit")[0], 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
