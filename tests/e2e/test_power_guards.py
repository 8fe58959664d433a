"""What keeps a power action from happening by mistake: the typed-name guard that a policy asks for,
the second click of a double-click on Shutdown or Restart, and the reason and the maintenance hours."""

import json
import os
import time
import unittest

from harness import Session, record_with_delay, wait_until
from looks import ABORT, CONFIRM, RESTART, SHUTDOWN, WARNING_PANEL

PROBE = os.environ.get("MARQUELL_ACCESSIBLE_PROBE", "")


class GuardedSession(Session):
    """A session on a machine whose policy asks for the machine's name before the count runs."""

    GUARD = ["reg", "add", r"HKLM\Software\Policies\Tavrolen\Marquell", "/v", "RequireTypedName", "/t", "REG_DWORD",
             "/d", "1", "/f"]

    def _prepare_prefix(self):
        super()._prepare_prefix()
        self.wine(*self.GUARD, check=True)

    def remove_guard(self):
        self.wine("reg", "delete", r"HKLM\Software\Policies\Tavrolen\Marquell", "/v", "RequireTypedName", "/f")


class TypedNameGuard(unittest.TestCase):
    def test_the_count_runs_once_the_name_is_typed_by_keyboard(self):
        with GuardedSession(config=record_with_delay(2)) as session:
            try:
                session.click(session.find_on_widget(SHUTDOWN))
                session.type("ws-0")  # the focus is in the entry
                time.sleep(3)
                self.assertEqual(session.shutdown_log(), [])
                session.screenshot("warning-guard")
                session.click(session.find_on_widget(CONFIRM, name="guard-confirm"))
                session.key("Return")
                time.sleep(1.5)
                self.assertEqual(session.shutdown_log(), [], "CONFIRM acted before the name was typed")

                # Back into the entry from CONFIRM, as a person would with the keyboard.
                session.key("shift+Tab")
                session.key("shift+Tab")
                session.key("End")
                session.type("1 ")
                typed = time.monotonic()
                self.assertEqual(wait_until(session.shutdown_log, 10, 0.05), ["/s /t 0"])
                self.assertGreater(time.monotonic() - typed, 1.2)  # two seconds of count first
                time.sleep(1.5)
                self.assertEqual(session.shutdown_log(), ["/s /t 0"])
                session.key("Escape")
                self.assertEqual(session.geometry()[2:], session.plaque_size)
            finally:
                session.remove_guard()

    def test_abort_and_escape_work_before_the_name_is_typed(self):
        with GuardedSession(config=record_with_delay(2)) as session:
            try:
                session.click(session.find_on_widget(SHUTDOWN))
                session.type("WS")
                session.key("Escape")
                self.assertEqual(session.geometry()[2:], session.plaque_size)
                session.click(session.find_on_widget(RESTART))
                session.click(session.find_on_widget(ABORT))
                self.assertEqual(session.geometry()[2:], session.plaque_size)
                time.sleep(3)
                self.assertEqual(session.shutdown_log(), [])
            finally:
                session.remove_guard()


class DoubleClick(unittest.TestCase):
    """The second click of a double-click on Shutdown falls where the warning now stands."""

    def check_double_click(self, dpi, custom_position=None):
        record = json.loads(record_with_delay(30))
        if custom_position:
            record["custom_position"] = {"enabled": True, "x": custom_position[0], "y": custom_position[1]}
        with Session(dpi=dpi, config=json.dumps(record)) as session:
            for colour in (SHUTDOWN, RESTART):
                session.click(session.find_on_widget(colour), repeat=2, delay_ms=120)
                time.sleep(1.0)
                self.assertEqual(session.shutdown_log(), [], f"a double-click at {dpi} DPI confirmed")
                self.assertNotEqual(session.geometry()[2:], session.plaque_size, "the warning closed")
                session.screenshot(f"double-click-{dpi}dpi")
                session.key("Escape")

    def test_at_96_dpi(self):
        self.check_double_click(96)

    def test_at_144_dpi(self):
        self.check_double_click(144)

    def test_with_the_warning_growing_down_from_a_saved_place(self):
        self.check_double_click(96, custom_position=(200, 150))


class PolicySession(Session):
    """A session on a machine with the machine policy values `policies` ({name: int or str})."""

    KEY = r"HKLM\Software\Policies\Tavrolen\Marquell"

    def __init__(self, policies, **kwargs):
        super().__init__(**kwargs)
        self.policies = policies

    def _prepare_prefix(self):
        super()._prepare_prefix()  # it clears every policy an earlier session left
        for name, value in self.policies.items():
            kind, data = ("REG_DWORD", str(value)) if isinstance(value, int) else ("REG_SZ", value)
            self.wine("reg", "add", self.KEY, "/v", name, "/t", kind, "/d", data, "/f", check=True)

    def __exit__(self, *exc):
        try:
            self.wine("reg", "delete", self.KEY, "/f")
        finally:
            return super().__exit__(*exc)


def hours_around_now(start_in, end_in):
    """RestartHours from `start_in` to `end_in` hours from now, local time as Wine reads it (the host's)."""
    now = time.localtime()
    minutes = now.tm_hour * 60 + now.tm_min
    start, end = ((minutes + 60 * offset) % (24 * 60) for offset in (start_in, end_in))
    return f"{start // 60:02}:{start % 60:02}-{end // 60:02}:{end % 60:02}", f"{start // 60:02}:{start % 60:02}\u2013{end // 60:02}:{end % 60:02}"


class ReasonAndMaintenanceHours(unittest.TestCase):
    def probe(self, session):
        """The warning's name and description as a screen reader reads them, one line each."""
        if not PROBE:
            self.skipTest("run through ./dev test")
        result = session.wine(PROBE, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def test_nothing_starts_before_a_reason_is_typed_and_then_shutdown_gets_it_as_one_argument(self):
        with PolicySession({"RequireReason": 1}, config=record_with_delay(2)) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            session.type("ab")  # the focus is in the entry
            time.sleep(3)
            session.click(session.find_on_widget(CONFIRM, name="reason-confirm"))
            time.sleep(1.5)
            self.assertEqual(session.shutdown_log(), [], "the command started before a reason was typed")
            session.key("shift+Tab")
            session.key("shift+Tab")
            session.key("End")
            session.type(' "quoted" /f C:\\temp\\')
            typed = time.monotonic()
            self.assertTrue(wait_until(session.shutdown_arguments, 10, 0.05), "no command")
            self.assertGreater(time.monotonic() - typed, 1.2)  # the full count first
            self.assertEqual(session.shutdown_arguments(),
                             [["/s", "/t", "0", "/d", "p:0:0", "/c", 'ab "quoted" /f C:\\temp\\']])

    def test_outside_the_maintenance_hours_the_warning_asks_for_the_name_and_names_the_hours(self):
        value, shown = hours_around_now(2, 3)  # they begin in two hours
        with PolicySession({"RestartHours": value, "RequireReason": 2}, config=record_with_delay(2)) as session:
            session.click(session.find_on_widget(RESTART))
            lines = self.probe(session)
            self.assertIn(f"Outside the maintenance hours ({shown})", lines)
            self.assertIn("Type WS-01 to continue", lines)
            self.assertIn("Reason for this restart", lines)
            # The name has the focus; the reason comes next in the Tab order, though above it.
            session.type("WS-01")
            session.key("Tab")
            session.type("Kernel update, planned")
            session.key("Tab")
            x, y, w, h = session.geometry()
            shot = session.screenshot("warning-reason")
            self.assertEqual(shot.pixel(x + w // 2, y + 4), WARNING_PANEL)
            self.assertEqual(wait_until(session.shutdown_arguments, 10, 0.05),
                             [["/r", "/t", "0", "/d", "p:0:0", "/c", "Kernel update, planned"]])

    def test_within_the_maintenance_hours_the_warning_asks_for_nothing(self):
        value, _ = hours_around_now(-1, 1)
        with PolicySession({"RestartHours": value, "RequireReason": 2}, config=record_with_delay(2)) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            self.assertEqual(wait_until(session.shutdown_log, 10, 0.05), ["/s /t 0"])
            lines = self.probe(session)
            self.assertFalse([line for line in lines if "maintenance" in line or "Reason" in line], lines)


if __name__ == "__main__":
    unittest.main(verbosity=2)
