"""What keeps a power action from happening by mistake: the typed-name guard that a policy asks for,
and the second click of a double-click on Shutdown or Restart."""

import json
import time
import unittest

from harness import Session, record_with_delay, wait_until
from looks import ABORT, CONFIRM, RESTART, SHUTDOWN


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
