"""Shutdown and Restart as a person uses them, with a stub that records what shutdown.exe was given."""

import os
import time
import unittest

from harness import Session, record_with_delay, wait_until
from looks import ABORT, ACCENT, CONFIRM, CONFIRM_UNAVAILABLE, FAILURE_LINE, PLAQUE_SIZE, RESTART, SHUTDOWN, WARNING_PANEL

PROBE = os.environ.get("MARQUELL_ACCESSIBLE_PROBE", "")
CONFIRM_ID = 202


class PowerWarning(unittest.TestCase):
    def test_shutdown_counts_down_and_then_starts_the_command(self):
        with Session(config=record_with_delay(2)) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            clicked = time.monotonic()
            x, y, w, h = session.geometry()
            self.assertNotEqual((w, h), PLAQUE_SIZE[96])
            shot = session.screenshot("warning")
            self.assertEqual(shot.pixel(x + w // 2, y + h // 2), WARNING_PANEL)
            self.assertEqual(shot.pixel(x, y + h // 2), ACCENT)  # the outline
            self.assertIsNone(session.find_on_widget(SHUTDOWN, name="warning-no-plaque"))
            self.assertEqual(session.shutdown_log(), [])
            self.assertEqual(wait_until(session.shutdown_log, 10, 0.05), ["/s /t 0"])
            # About two seconds: not at once, and not the reload's ten. Wine takes a moment to start the stub.
            self.assertGreater(time.monotonic() - clicked, 1.2)
            self.assertLess(time.monotonic() - clicked, 6)
            session.screenshot("warning-fired")
            # ABORT after the command started returns to the plaque.
            session.click(session.find_on_widget(ABORT))
            self.assertEqual(session.geometry()[2:], PLAQUE_SIZE[96])

    def test_restart_and_confirm_start_at_once_and_only_once(self):
        with Session(config=record_with_delay(30)) as session:
            session.click(session.find_on_widget(RESTART))
            confirm = session.find_on_widget(CONFIRM)
            session.click(confirm)
            self.assertEqual(wait_until(session.shutdown_log, 5, 0.05), ["/r /t 0"])
            session.click(confirm)
            time.sleep(1.5)
            self.assertEqual(session.shutdown_log(), ["/r /t 0"])

    def test_abort_escape_and_enter_never_start_anything(self):
        with Session(config=record_with_delay(2)) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            session.click(session.find_on_widget(ABORT))
            self.assertEqual(session.geometry()[2:], PLAQUE_SIZE[96])

            session.click(session.find_on_widget(RESTART))
            session.key("Return")  # the focus is on ABORT: Enter does not press it either
            self.assertNotEqual(session.geometry()[2:], PLAQUE_SIZE[96])
            session.key("Escape")
            self.assertEqual(session.geometry()[2:], PLAQUE_SIZE[96])

            time.sleep(4)
            self.assertEqual(session.shutdown_log(), [])


class CommandThatDoesNotGoThrough(unittest.TestCase):
    """A refusing or missing shutdown.exe: the warning says so instead of sitting at "0 seconds"."""

    def confirm_as_read(self, session):
        """CONFIRM's name and availability, as a screen reader in another process reads them."""
        result = session.wine(PROBE, CONFIRM_ID, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def check_failure_shows(self, session, name, leave_by_keys=False):
        session.xdotool("mousemove", *session.find_on_widget(SHUTDOWN))
        time.sleep(0.15)
        session.xdotool("click", 1)
        zero = time.monotonic() + 2  # "0 seconds", when the command starts
        time.sleep(0.5)
        counting = session.geometry()
        self.assertNotEqual(counting[2:], session.plaque_size)
        if PROBE:
            self.assertEqual(self.confirm_as_read(session), ["CONFIRM NOW - I Mean It", "available"])
        # The failure line stands in place of the large count: the warning is placed again, shorter.
        stub_ran = []  # when the stub's log appeared: Wine may be slow to start it on a busy machine

        def changed():
            if not stub_ran and session.shutdown_log():
                stub_ran.append(time.monotonic())
            return (g := session.geometry()) != counting and g

        failed = wait_until(changed, 10, 0.02)
        seen = time.monotonic()
        self.assertTrue(failed, "the warning did not change")
        self.assertLess(failed[3], counting[3])
        self.assertGreater(seen, zero - 0.3)
        x, y, w, h = failed
        # Placed again, then painted: on a busy machine the screen may show the window before its paint,
        # and the buttons' faces before their labels.
        def repainted():
            s = session.screenshot(name)
            return s.pixel(x + 4, y + h // 2) == WARNING_PANEL and s.find(CONFIRM, x, y, x + w, y + h) is None and s

        shot = wait_until(repainted, 5) or session.screenshot(name)
        self.assertEqual(shot.pixel(x + 4, y + h // 2), WARNING_PANEL, "the shorter warning was not painted")
        self.assertIsNotNone(shot.find(FAILURE_LINE, x + 20, y + h // 2, x + w - 20, y + h - 30), "no failure line")
        # CONFIRM has nothing left to do: greyed, unavailable to a screen reader, passed over by Tab.
        self.assertIsNone(shot.find(CONFIRM, x, y, x + w, y + h), "CONFIRM still green")
        self.assertIsNotNone(shot.find(CONFIRM_UNAVAILABLE, x, y, x + w, y + h), "no greyed CONFIRM")
        if PROBE:
            self.assertEqual(self.confirm_as_read(session), ["CONFIRM NOW - I Mean It", "unavailable"])
        # Still the fired warning: ABORT returns to the plaque, by a click, or by Tab and Space since
        # Tab no longer stops at CONFIRM.
        if leave_by_keys:
            session.key("Tab")
            session.key("space")
        else:
            session.click(session.find_on_widget(ABORT, name=name + "-abort"))
        self.assertTrue(wait_until(lambda: session.geometry()[2:] == session.plaque_size, 5, 0.05), "not the plaque")
        print(f"failure line {seen - zero:.2f} s after 0 seconds")
        return seen - max([zero] + stub_ran)

    def test_a_command_that_exits_with_an_error(self):
        with Session(config=record_with_delay(2), stub_exit=5) as session:
            late = self.check_failure_shows(session, "warning-command-failed")
            self.assertEqual(session.shutdown_log(), ["/s /t 0"])
            self.assertLess(late, 1.0)

    def test_a_command_that_is_missing(self):
        with Session(config=record_with_delay(2), stub_missing=True) as session:
            late = self.check_failure_shows(session, "warning-command-missing", leave_by_keys=True)
            self.assertLess(late, 1.0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
