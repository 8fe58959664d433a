"""The built package's own tables, exported with msitools: the rules its upgrades and removals rely on,
so that a later change of marquell.wxs (or of wixl) cannot undo them unseen. No Wine needed."""

import os
import re
import subprocess
import unittest

MSI = os.environ.get("MARQUELL_MSI", "")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# CustomAction Type bits (Windows Installer's "Custom Action In-Script Execution Options" and
# "Custom Action Return Processing Options").
CONTINUE, ASYNC = 0x40, 0x80
ROLLBACK, COMMIT, IN_SCRIPT, NO_IMPERSONATE, TS_AWARE = 0x100, 0x200, 0x400, 0x800, 0x4000
# The basic types a CustomAction row may have (the low six bits): DLL, EXE, script, nested
# install, property and directory sets, in each source form.
BASIC_TYPES = {1, 2, 5, 6, 7, 17, 18, 19, 21, 22, 23, 34, 35, 37, 38, 39, 50, 51, 53, 54}
HKCU, HKLM = 1, 2


def table(name):
    """The rows of a table as dictionaries by column name."""
    done = subprocess.run(["msiinfo", "export", MSI, name], check=True, capture_output=True, text=True)
    lines = done.stdout.split("\r\n") if "\r\n" in done.stdout else done.stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def type_problems(action_type):
    """What Windows Installer's validation rejects in a CustomAction type; empty when it is valid."""
    problems = []
    if action_type & 0x3F not in BASIC_TYPES:
        problems.append("basic type %d" % (action_type & 0x3F))
    in_script = bool(action_type & IN_SCRIPT)
    for flag, name in ((NO_IMPERSONATE, "no-impersonate"), (ROLLBACK, "rollback"), (COMMIT, "commit"),
                       (TS_AWARE, "terminal-server-aware")):
        if action_type & flag and not in_script:
            problems.append(name + " without in-script")
    if action_type & ROLLBACK and action_type & COMMIT:
        problems.append("rollback and commit")
    if action_type & ASYNC and in_script and action_type & (ROLLBACK | COMMIT):
        problems.append("asynchronous rollback or commit")
    if action_type & 0x3F == 51 and action_type & (NO_IMPERSONATE | ASYNC | CONTINUE):
        problems.append("a property set with flags of a program")
    return problems


class PackageTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not MSI:
            raise unittest.SkipTest("run through ./dev test")
        cls.properties = {row["Property"]: row["Value"] for row in table("Property")}
        cls.actions = {row["Action"]: row for row in table("CustomAction")}
        cls.sequence = {row["Action"]: row for row in table("InstallExecuteSequence")}

    def position(self, action):
        return int(self.sequence[action]["Sequence"])

    def test_the_package_never_restarts_the_machine(self):
        self.assertEqual(self.properties.get("REBOOT"), "ReallySuppress")
        self.assertEqual(self.properties.get("MSIRESTARTMANAGERCONTROL"), "Disable")
        self.assertNotIn("ScheduleReboot", self.sequence)
        self.assertNotIn("ForceReboot", self.sequence)

    def test_every_custom_action_type_is_valid(self):
        self.assertTrue(self.actions)
        for name, row in self.actions.items():
            self.assertEqual(type_problems(int(row["Type"])), [], name)
        # The rule itself catches what wixl writes unasked: no-impersonate on an immediate action.
        self.assertEqual(type_problems(18 | CONTINUE | NO_IMPERSONATE), ["no-impersonate without in-script"])
        self.assertEqual(type_problems(51 | NO_IMPERSONATE),
                         ["no-impersonate without in-script", "a property set with flags of a program"])

    def test_each_step_runs_the_installed_exe_as_the_right_account(self):
        # (command, flags it must have, flags it must not have), every one ignoring the exit code.
        expected = {
            "ResumeAfterFailedChange": ("--resume-all", IN_SCRIPT | NO_IMPERSONATE | ROLLBACK, COMMIT),
            "EndEveryWidget": ("--end-all", IN_SCRIPT | NO_IMPERSONATE, ROLLBACK | COMMIT),
            "RestoreUserLauncher": ("--first-logon", IN_SCRIPT | ROLLBACK, NO_IMPERSONATE | COMMIT),
            "RemoveUserLauncher": ("--remove-launcher", IN_SCRIPT, NO_IMPERSONATE | ROLLBACK | COMMIT),
            "ResumeEveryWidget": ("--resume-all", IN_SCRIPT | NO_IMPERSONATE, ROLLBACK | COMMIT),
        }
        self.assertEqual(set(self.actions), set(expected))
        for name, (command, present, absent) in expected.items():
            row = self.actions[name]
            action_type = int(row["Type"])
            self.assertEqual((action_type & 0x3F, row["Source"], row["Target"]), (18, "MarquellExe", command), name)
            self.assertEqual(action_type & (present | CONTINUE), present | CONTINUE, name)
            self.assertEqual(action_type & absent, 0, name)
            self.assertEqual(action_type & ASYNC, 0, name)

    def test_the_steps_come_in_order_around_the_change_of_files(self):
        order = ["InstallInitialize", "ResumeAfterFailedChange", "EndEveryWidget", "RemoveExistingProducts",
                 "RestoreUserLauncher", "RemoveUserLauncher", "RemoveFiles", "InstallFiles", "ResumeEveryWidget",
                 "InstallFinalize"]
        positions = [self.position(action) for action in order]
        self.assertEqual(positions, sorted(positions), order)
        self.assertEqual(len(set(positions)), len(positions))
        change = 'WIX_UPGRADE_DETECTED OR REINSTALL OR REMOVE="ALL"'
        uninstall = 'REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE'
        conditions = {
            "ResumeAfterFailedChange": change,
            "EndEveryWidget": change,
            "RestoreUserLauncher": uninstall,
            "RemoveUserLauncher": uninstall,
            "ResumeEveryWidget": '(WIX_UPGRADE_DETECTED OR REINSTALL) AND NOT REMOVE="ALL"',
        }
        for action, condition in conditions.items():
            self.assertEqual(self.sequence[action]["Condition"], condition, action)

    def test_no_per_user_data_in_the_per_machine_components(self):
        self.assertEqual(self.properties.get("ALLUSERS"), "1")
        for name in {"Registry", "RemoveRegistry"} & self.tables():
            self.assertEqual([row for row in table(name) if row["Root"] == str(HKCU)], [], name)

    def test_the_active_setup_entry_runs_first_logon_for_each_user(self):
        with open(os.path.join(SOURCE, "desktop", "startup_launcher.h"), encoding="utf-8") as header:
            component = re.search(r"Installed Components\\\\(\{[0-9A-F-]+\})", header.read()).group(1)
        key = "Software\\Microsoft\\Active Setup\\Installed Components\\" + component
        rows = [row for row in table("Registry") if row["Key"].rstrip("\\") == key]  # wixl ends keys with one
        values = {row["Name"]: row["Value"] for row in rows}
        self.assertEqual({row["Root"] for row in rows}, {str(HKLM)})
        self.assertEqual(values.get(""), "Tavrolen Marquell")
        self.assertEqual(values.get("StubPath"), '"[INSTALLDIR]marquell.exe" --first-logon')
        self.assertRegex(values.get("Version", ""), r"^\d+,\d+,\d+$")
        self.assertEqual(values.get("IsInstalled"), "#1")

    def test_the_event_source_names_the_installed_exe_as_its_message_file(self):
        with open(os.path.join(SOURCE, "audit", "events.h"), encoding="utf-8") as header:
            source = re.search(r'EVENT_SOURCE = "([^"]+)"', header.read()).group(1)
        key = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + source
        rows = [row for row in table("Registry") if row["Key"].rstrip("\\") == key]
        self.assertEqual({row["Root"] for row in rows}, {str(HKLM)})
        self.assertEqual({row["Component_"] for row in rows}, {"Program"})  # installed and removed with the exe
        self.assertEqual({row["Name"]: row["Value"] for row in rows},
                         {"EventMessageFile": "[INSTALLDIR]marquell.exe", "TypesSupported": "#7"})

    @staticmethod
    def tables():
        done = subprocess.run(["msiinfo", "tables", MSI], check=True, capture_output=True, text=True)
        return set(done.stdout.split())


if __name__ == "__main__":
    unittest.main(verbosity=2)
