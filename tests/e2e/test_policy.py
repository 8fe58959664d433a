"""Group Policy as an administrator sets it outside a domain: the Group Policy page's own reg lines, run in the
widget's prefix while it runs."""

import json
import os
import re
import shlex
import time
import unittest

from harness import RELOAD_INTERVAL, SAMPLE_FIRST_START, SETTINGS_TITLE, Session, wait_until
from looks import CHECK_BOX_TEXT, ENTRY, SAVE, SETTINGS_BUTTON

PROBE = os.environ.get("MARQUELL_ACCESSIBLE_PROBE", "")
SHUTDOWN = "#5f1118"
PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "group-policy.md")
POLICY_KEY = r"Software\Policies\Tavrolen\Marquell"
RELOAD = RELOAD_INTERVAL + 2  # seconds: one reload and some time to paint


def readme_policy_lines():
    """The reg command lines of the Group Policy page on the policy key."""
    with open(PAGE, encoding="utf-8") as file:
        section = file.read()
    lines = [line.strip() for line in section.splitlines()]
    return [shlex.split(line) for line in lines if line.startswith("reg ") and POLICY_KEY in line]


def value_name(line):
    return line[line.index("/v") + 1]


class PolicySession(Session):
    """A session that starts with no policy set, as a machine without any does."""

    def __init__(self, removal, **kwargs):
        super().__init__(**kwargs)
        self.removal = removal

    def _prepare_prefix(self):
        super()._prepare_prefix()
        self.remove_policies()

    def remove_policies(self):
        for line in self.removal:
            self.wine(*line)

    def run_lines(self, lines):
        for line in lines:
            result = self.wine(*line)
            if result.returncode != 0:
                raise AssertionError(f"{line}: {result.stdout}{result.stderr}")


class GroupPolicy(unittest.TestCase):
    def test_machine_over_user_over_file_read_only_in_settings_and_gone_when_removed(self):
        lines = readme_policy_lines()
        machine = [line for line in lines if line[1] == "add" and line[2].startswith("HKLM\\")]
        user = [line for line in lines if line[1] == "add" and line[2].startswith("HKCU\\")]
        removal = [line for line in lines if line[1] == "delete"]
        self.assertEqual({value_name(line) for line in machine},
                         {"Role", "Purpose", "Accent", "CountdownSeconds", "AlwaysOnTop", "RequireTypedName",
                          "GuardWindowsShutdown", "ShowPowerButtons"})
        self.assertEqual([value_name(line) for line in user], ["Role"])
        self.assertEqual(sorted(line[2].split("\\")[0] for line in removal), ["HKCU", "HKLM"])

        # First the file alone says what the machine policy will: the plaque as the policy must show it.
        config = (SAMPLE_FIRST_START.replace('"role": "Computer"', '"role": "Build server"')
                  .replace('"accent_mode": "system"', '"accent_mode": "manual"')
                  .replace('"accent": "cyan"', '"accent": "red"'))
        with PolicySession(removal, config=config) as session:
            try:
                as_the_policy_shows_it = session.role_band()
                session.edit_config(role="Rack 4", accent_mode="system", accent="cyan")
                users_own = wait_until(lambda: (band := session.role_band()) != as_the_policy_shows_it and band,
                                       RELOAD, 0.3)
                self.assertTrue(users_own, "the file's edit did not show")

                session.run_lines(user)
                self.assertTrue(wait_until(lambda: session.role_band() not in (users_own, as_the_policy_shows_it),
                                           RELOAD, 0.3), "the user policy did not show")
                session.run_lines(machine)
                self.assertTrue(wait_until(lambda: session.role_band() == as_the_policy_shows_it, RELOAD, 0.3),
                                "the machine policy did not win")
                session.screenshot("plaque-policy")
                self.assertEqual(session.config()["role"], "Rack 4")
                self.assertEqual(session.config()["accent_mode"], "system")

                self.save_settings_with_everything_managed(session)

                session.remove_policies()
                self.assertTrue(wait_until(lambda: session.role_band() == users_own, RELOAD, 0.3),
                                "the user's role did not come back")
            finally:
                session.remove_policies()

    def save_settings_with_everything_managed(self, session):
        before = session.config()
        session.click(session.find_on_widget(SETTINGS_BUTTON))
        self.assertTrue(wait_until(lambda: session.window_ids(SETTINGS_TITLE), 10, 0.2), "no settings window")
        time.sleep(0.5)
        x, y, w, h = session.geometry(SETTINGS_TITLE)
        shot = session.screenshot("settings-policy")
        # No entry is left, and only "Start with Windows" is drawn as a box that can be changed.
        self.assertIsNone(shot.find(ENTRY, x, y, x + w, y + h))
        enabled_box = shot.find(CHECK_BOX_TEXT, x, y, x + w, y + h)
        self.assertLess(enabled_box[3] - enabled_box[1], 20)
        # A click on the disabled "Always on top", a row lower, and typing change nothing.
        session.click((enabled_box[0] + 6, enabled_box[3] + 20))
        session.type("Changed")
        session.click(session.find_on_widget(SAVE, title=SETTINGS_TITLE))
        self.assertTrue(wait_until(lambda: not session.window_ids(SETTINGS_TITLE), 5, 0.1))
        after = session.config()
        for key in ("role", "purpose", "safe_shutdown_delay_seconds", "always_on_top", "accent_mode", "accent"):
            self.assertEqual(after[key], before[key], key)


def windows_ipv4_addresses(session):
    """The IPv4 addresses ipconfig lists in the prefix, loopback left out."""
    listed = session.wine("ipconfig", check=True).stdout
    addresses = [line.split(":", 1)[1].strip() for line in listed.splitlines() if "IPv4 address" in line]
    return [address for address in addresses if address and not address.startswith("127.")]


class NewPolicyValues(unittest.TestCase):
    def test_show_addresses_puts_the_machines_addresses_under_the_role_and_on_the_warning(self):
        def before_start(session):
            session.wine("reg", "add", r"HKLM\Software\Policies\Tavrolen\Marquell", "/v", "ShowAddresses",
                         "/t", "REG_DWORD", "/d", "1", "/f", check=True)

        with Session(before_start=before_start) as session:
            addresses = windows_ipv4_addresses(session)
            expected = ", ".join(addresses[:3]) + (f" +{len(addresses) - 3}" if len(addresses) > 3 else "")
            expected = expected or "No network"
            self.assertEqual(session.geometry(), (1608, 1080 - 170 - 60, 292, 170))
            probe = session.wine(PROBE, timeout=60)
            self.assertEqual(probe.stdout.splitlines(), ["WS-01", "Computer", expected])
            x, y, w, h = session.geometry()
            shot = session.screenshot("plaque-addresses")
            # Light text under the role (the role itself is in the accent colour, the face dark).
            light = [(px, py) for px in range(x + 14, x + 200) for py in range(y + 44, y + 72)
                     if min(bytes.fromhex(shot.pixel(px, py)[1:])) > 0x90]
            self.assertGreater(len(light), 20, "no address line")
            session.click(session.find_on_widget(SHUTDOWN))
            self.assertTrue(wait_until(lambda: session.geometry()[2:] != (292, 170), 10, 0.2), "no warning")
            description = session.wine(PROBE, timeout=60).stdout.splitlines()
            self.assertEqual(description[-2:], ["Action: Shutdown", expected])
            session.screenshot("warning-addresses")
            session.key("Escape")

    def test_show_machine_state_says_how_long_the_machine_is_up_and_what_waits_for_a_restart(self):
        reboot_required = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update\RebootRequired"
        uptime = r"^Up \d+ (minute|minutes|hour|hours|day|days)"
        note = "A restart is pending: Windows Update"

        with Session() as session:
            probe = lambda: session.wine(PROBE, timeout=60).stdout.splitlines()
            # Without the policy the plaque is as always, and the warning names a restart that comes
            # to wait while it counts, within the reload.
            self.assertEqual(session.geometry(), (1608, 1080 - 154 - 60, 292, 154))
            self.assertEqual(probe(), ["WS-01", "Computer"])
            session.click(session.find_on_widget(SHUTDOWN))
            self.assertTrue(wait_until(lambda: session.geometry()[2:] != (292, 154), 10, 0.2), "no warning")
            self.assertEqual(probe()[-1], "Action: Shutdown")
            session.wine("reg", "add", reboot_required, "/f", check=True)
            self.assertTrue(wait_until(lambda: probe()[-1] == note, RELOAD + 10, 1), "no note")
            session.screenshot("warning-restart-pending")
            session.key("Escape")
            self.assertTrue(wait_until(lambda: session.geometry()[2:] == (292, 154), 10, 0.2), "no plaque")
            self.assertEqual(probe(), ["WS-01", "Computer"])

            # With it, the line under the role within the reload: the uptime, then what waits.
            session.wine("reg", "add", r"HKLM\Software\Policies\Tavrolen\Marquell", "/v", "ShowMachineState",
                         "/t", "REG_DWORD", "/d", "1", "/f", check=True)
            self.assertTrue(wait_until(lambda: session.geometry()[2:] == (292, 170), RELOAD, 0.2), "no line")
            lines = probe()
            self.assertEqual(lines[:2], ["WS-01", "Computer"])
            self.assertRegex(lines[2], uptime + " \u00b7 restart pending: Windows Update$")
            x, y, w, h = session.geometry()
            shot = session.screenshot("plaque-machine-state")
            light = [(px, py) for px in range(x + 14, x + 250) for py in range(y + 44, y + 72)
                     if min(bytes.fromhex(shot.pixel(px, py)[1:])) > 0x90]
            self.assertGreater(len(light), 40, "no machine-state line")

            # The restart done elsewhere: the line keeps the uptime alone, within the reload.
            session.wine("reg", "delete", reboot_required, "/f", check=True)
            self.assertTrue(wait_until(lambda: re.match(uptime + "$", probe()[2]), RELOAD + 10, 1),
                            "restart pending stays")
            session.click(session.find_on_widget(SHUTDOWN))
            self.assertTrue(wait_until(lambda: session.geometry()[2:] not in ((292, 170), (292, 154)), 10, 0.2))
            self.assertEqual(probe()[-1], "Action: Shutdown")
            session.key("Escape")

    def test_the_frame_is_scaled_with_its_monitor(self):
        def before_start(session):
            session.wine("reg", "add", r"HKLM\Software\Policies\Tavrolen\Marquell", "/v", "Frame",
                         "/t", "REG_DWORD", "/d", "4", "/f", check=True)

        with Session(dpi=144, before_start=before_start) as session:
            shot = session.screenshot("frame-144dpi")
            for x, y in [(0, 500), (5, 500), (1914, 500), (300, 5), (300, 1074)]:
                self.assertEqual(shot.pixel(x, y), "#00ffff", (x, y))
            self.assertNotEqual(shot.pixel(6, 500), "#00ffff")
            self.assertNotEqual(shot.pixel(300, 6), "#00ffff")
            # --status tells the scale the widget runs at and the frame it draws.
            code, out = session.run_exe("--status", "--json")
            self.assertEqual(code, 0, out)
            widget = json.loads(out)["widget"]
            self.assertEqual((widget["placement"]["dpi"], widget["placement"]["scale_percent"]), (144, 150))
            self.assertEqual(widget["placement"]["width"], 438)
            self.assertEqual(widget["draws"], {"frame_width": 4, "addresses": False, "machine_state": False})

    def test_the_tab_shows_a_direction_override_in_the_role_as_a_space(self):
        def before_start(session):
            session.wine("reg", "add", r"HKLM\Software\Policies\Tavrolen\Marquell", "/v", "Frame",
                         "/t", "REG_DWORD", "/d", "4", "/f", check=True)

        def tab(role, name):
            """The pixels of the tab at the middle of the top edge, with `role` in the file."""
            record = json.loads(SAMPLE_FIRST_START)
            record["role"] = role
            with Session(config=json.dumps(record), before_start=before_start) as session:
                shot = session.screenshot(name)
                text = shot.find("#101317", 700, 4, 1220, 40)  # the tab's text, in the face colour
                self.assertIsNotNone(text, "no text on the tab")
                return text, [shot.pixel(x, y) for y in range(0, 40) for x in range(700, 1220)]

        # U+202E would draw "server" reversed, as "revres".
        overridden_text, overridden = tab("Build \u202eserver", "frame-tab-override")
        spaced_text, spaced = tab("Build  server", "frame-tab-spaced")
        self.assertEqual(overridden_text, spaced_text)
        self.assertTrue(overridden == spaced, "the tab with U+202E is not the tab with a space")


if __name__ == "__main__":
    unittest.main(verbosity=2)
