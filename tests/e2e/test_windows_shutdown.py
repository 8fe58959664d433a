"""Windows' own end of the session under GuardWindowsShutdown: a program that asks the widget as
Windows does (end_session_probe), and Wine's own end of the session (wineboot --end-session). The
purpose line on the warning and the plaque without power buttons, as docs/using.md shows them."""

import json
import os
import re
import subprocess
import sys
import time
import unittest

from harness import SAMPLE_FIRST_START, TITLE, Session, wait_until
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
from x_screen import Display  # noqa: E402

PROBE = os.environ.get("MARQUELL_END_SESSION_PROBE", "")
POLICY_KEY = r"HKLM\Software\Policies\Tavrolen\Marquell"
SHUTDOWN, RESTART, CONFIRM = "#5f1118", "#13233a", "#15803d"
START_TOGGLE, SETTINGS_BUTTON = "#08242b", "#1d2831"
ACCENT, LIT = "#00ffff", "#ffffff"
# WM_QUERYENDSESSION's lParam: a shutdown or restart (0), ENDSESSION_LOGOFF, _CRITICAL, _CLOSEAPP.
SHUTDOWN_OR_RESTART, LOGOFF, CRITICAL, CLOSE_APP = 0, 0x80000000, 0x40000000, 0x1


class PolicySession(Session):
    """A session whose machine policy holds `values` (name: DWORD) from before the widget starts."""

    def __init__(self, values=None, **kwargs):
        super().__init__(**kwargs)
        self.values = values or {}

    def _prepare_prefix(self):
        super()._prepare_prefix()
        for name, value in self.values.items():
            self.wine("reg", "add", POLICY_KEY, "/v", name, "/t", "REG_DWORD", "/d", str(value), "/f", check=True)

    def __exit__(self, *exc):
        try:
            for name in self.values:
                self.wine("reg", "delete", POLICY_KEY, "/v", name, "/f")
        finally:
            return super().__exit__(*exc)

    def ask(self, flags, *extra):
        """What the widget answers Windows' question: "allowed" or "refused"."""
        done = self.wine(PROBE, hex(flags), *extra, timeout=60)
        return done.stdout.strip()

    def alive(self):
        return bool(self.window_ids(TITLE)) and self.widget.poll() is None

    def end_session(self):
        """Wine's own end of the session; its exit status. When the session ends, wineboot runs the
        Run values as a logon does, and what it starts inherits its standard handles: none of them
        is a pipe, which this test would read until that program ends."""
        done = subprocess.run(["wine", "wineboot", "--end-session"], env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        return done.returncode

    def widget_process(self):
        """The process of the widget running in this session, as --status finds it; None without one."""
        code, out = self.run_exe("--status", "--json")
        return json.loads(out)["widget"]["process_id"] if code == 0 else None

    def outline_colours(self, seconds):
        """The colours of the plaque's left outline seen during `seconds`, read through Xlib as fast
        as the screen can be read (a screenshot a time is too slow for a blink on a loaded machine)."""
        x, y, w, h = self.geometry()
        screen = Display(self.env["DISPLAY"])
        seen = []
        try:
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                colour = screen.pixels((x + 3, y + h // 2, 1, 1))[0]
                seen.append(f"#{colour:06x}")
                time.sleep(0.01)
        finally:
            screen.close()
        return seen


def record(**changes):
    values = json.loads(SAMPLE_FIRST_START)
    values.update(changes)
    return json.dumps(values)


class WindowsShutdown(unittest.TestCase):
    def setUp(self):
        if not PROBE:
            self.skipTest("run through ./dev test")

    def test_without_the_policy_every_end_of_the_session_goes_ahead(self):
        with PolicySession() as session:
            for flags in (SHUTDOWN_OR_RESTART, LOGOFF, CRITICAL, CLOSE_APP):
                self.assertEqual(session.ask(flags), "allowed", hex(flags))
                self.assertTrue(session.alive())  # the probe said the session goes on
            self.assertNotIn(LIT, session.outline_colours(1.0))

    def test_without_the_policy_wines_own_end_of_the_session_ends_the_widget(self):
        with PolicySession() as session:
            ended = session.widget_process()
            self.assertIsNotNone(ended)
            self.assertEqual(session.end_session(), 0)
            self.assertTrue(wait_until(lambda: session.widget.poll() is not None, 15, 0.2), "the widget did not end")
            # wineboot may have started the widget again from its Run value: that one is another process.
            self.assertNotEqual(session.widget_process(), ended)

    def test_with_the_policy_a_shutdown_is_refused_and_the_plaque_blinks(self):
        with PolicySession({"GuardWindowsShutdown": 1}) as session:
            probe = subprocess.Popen(["wine", PROBE, hex(SHUTDOWN_OR_RESTART)], env=session.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            seen = session.outline_colours(2.5)
            self.assertEqual(probe.communicate(timeout=60)[0].strip(), "refused")
            self.assertIn(LIT, seen, "the plaque did not blink")
            self.assertEqual(seen[-1], ACCENT)  # three blinks, then as before
            self.assertTrue(session.alive())
            session.screenshot("windows-shutdown-refused")

            for flags in (LOGOFF, CRITICAL, CLOSE_APP, LOGOFF | CRITICAL):
                self.assertEqual(session.ask(flags), "allowed", hex(flags))
                self.assertTrue(session.alive())
            self.assertEqual(session.ask(SHUTDOWN_OR_RESTART), "refused")

            # Wine's own end of the session is refused too; the widget runs on.
            self.assertNotEqual(session.end_session(), 0)
            time.sleep(2)
            self.assertTrue(session.alive(), "the widget ended")

            # A sign-out that Windows carries out ends the widget.
            self.assertEqual(session.ask(LOGOFF, "--end"), "allowed")
            self.assertTrue(wait_until(lambda: not session.alive(), 15, 0.2), "the widget did not end")
            self.assertEqual(session.shutdown_log(), [])

    def test_the_shutdown_after_the_widgets_own_confirm_goes_ahead(self):
        with PolicySession({"GuardWindowsShutdown": 1}, config=record(safe_shutdown_delay_seconds=30)) as session:
            self.assertEqual(session.ask(SHUTDOWN_OR_RESTART), "refused")
            session.click(session.find_on_widget(RESTART))
            session.click(session.find_on_widget(CONFIRM))
            self.assertEqual(wait_until(session.shutdown_log, 10, 0.05), ["/r /t 0"])
            self.assertEqual(session.ask(SHUTDOWN_OR_RESTART), "allowed")
            self.assertTrue(session.alive())


class RelaySession(PolicySession):
    """A policy session whose widget's calls of `functions` Wine's relay channel writes to debug_output()."""

    RELAY_KEY = r"HKCU\Software\Wine\Debug"

    def __init__(self, values, functions):
        super().__init__(values, wine_debug="+relay")
        self.functions = functions

    def _prepare_prefix(self):
        super()._prepare_prefix()
        self.wine("reg", "add", self.RELAY_KEY, "/v", "RelayInclude", "/t", "REG_SZ", "/d", ";".join(self.functions),
                  "/f", check=True)

    def __exit__(self, *exc):
        try:
            self.wine("reg", "delete", self.RELAY_KEY, "/v", "RelayInclude", "/f")
        finally:
            return super().__exit__(*exc)

    def calls(self):
        """(thread, function, arguments) of each call the relay channel saw, in order."""
        return re.findall(r"^([0-9a-f]+):Call [\w.]*?(\w+)\(([^)]*)\)", self.debug_output(), re.MULTILINE)


class ShutdownLevel(unittest.TestCase):
    """Windows asks programs from the highest shutdown level down (SetProcessShutdownParameters):
    with the guard the widget asks for 0x3FF, the first of the applications' range, before its first
    window exists; without it, it leaves its level alone."""

    FUNCTIONS = ("SetProcessShutdownParameters", "CreateWindowExW")

    def test_with_the_guard_the_widget_is_asked_first_from_before_its_window(self):
        with RelaySession({"GuardWindowsShutdown": 1}, self.FUNCTIONS) as session:
            self.assertEqual(session.ask(SHUTDOWN_OR_RESTART), "refused")
            calls = session.calls()
            levels = [(thread, arguments) for thread, function, arguments in calls
                      if function == "SetProcessShutdownParameters"]
            self.assertTrue(levels, session.debug_output()[-3000:])
            self.assertEqual({arguments for _, arguments in levels}, {"000003ff,00000000"})
            thread = levels[0][0]
            on_its_thread = [function for t, function, _ in calls if t == thread]
            self.assertIn("CreateWindowExW", on_its_thread)
            self.assertEqual(on_its_thread[0], "SetProcessShutdownParameters")

    def test_without_the_guard_the_level_stays_where_every_process_starts(self):
        with RelaySession({}, self.FUNCTIONS) as session:
            self.assertEqual(session.ask(SHUTDOWN_OR_RESTART), "allowed")
            calls = session.calls()
            self.assertIn("CreateWindowExW", [function for _, function, _ in calls], session.debug_output()[-3000:])
            self.assertNotIn("SetProcessShutdownParameters", [function for _, function, _ in calls])


class WhatTheReadmeShows(unittest.TestCase):
    def test_the_purpose_under_the_role_on_the_warning(self):
        config = record(role="Build server", purpose="Nightly builds, do not restart by day")
        with Session(config=config) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            time.sleep(0.5)
            x, y, w, h = session.geometry()
            shot = session.screenshot("warning-purpose")
            # One more line than the warning without a purpose, of the role's colour.
            role_rows = {py for py in range(y, y + h) for px in range(x, x + w) if shot.pixel(px, py) == "#f1c7c7"}
            self.assertGreater(len(role_rows), 20)
            session.key("Escape")
        with Session(config=record(role="Build server")) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            time.sleep(0.5)
            self.assertLess(session.geometry()[3], h)

    def test_the_plaque_without_power_buttons(self):
        with PolicySession({"ShowPowerButtons": 0}) as session:
            x, y, w, h = session.geometry()
            self.assertEqual(w, 292)
            self.assertLess(h, 154 - 20)
            self.assertEqual((x, y), (1920 - 292 - 20, 1080 - h - 60))
            shot = session.screenshot("plaque-without-power-buttons")
            for colour in (SHUTDOWN, RESTART):
                self.assertIsNone(shot.find(colour, x, y, x + w, y + h))
            for colour in (START_TOGGLE, SETTINGS_BUTTON):
                self.assertIsNotNone(shot.find(colour, x, y, x + w, y + h))
            self.assertEqual(shot.pixel(x + 3, y + h // 2), ACCENT)  # the outline closes up around it
            self.assertEqual(shot.pixel(x + 146, y + h - 4), ACCENT)
            session.key("Escape")
            time.sleep(1)
            self.assertEqual(session.geometry()[3], h)
            self.assertEqual(session.shutdown_log(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
