"""The built package's own tables, exported with msitools: the rules its upgrades and removals rely on,
so that a later change of marquell.wxs (or of wixl) cannot undo them unseen. Wine's msiexec enforces
few of Windows Installer's rules; each rule here names the page of the Windows Installer reference
that states it, so that what Wine lets pass is still checked. No Wine needed."""

import os
import re
import struct
import subprocess
import tempfile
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
# The standard actions by their documented sequence numbers; every action of ours sits between them.
COST_FINALIZE, INSTALL_VALIDATE, INSTALL_INITIALIZE, INSTALL_FINALIZE = 1000, 1400, 1500, 6600
WRITE_REGISTRY_VALUES = 5000
HKCU, HKLM = 1, 2
# The install-time settings' steps: (function of the DLL, flags it must have, flags it must not have).
SETTINGS_STEPS = {
    "CheckInstallSettings": ("CheckInstallSettings", 0, IN_SCRIPT | NO_IMPERSONATE | ROLLBACK | COMMIT | ASYNC),
    "UndoInstallSettings": ("ApplyInstallSettings", IN_SCRIPT | NO_IMPERSONATE | ROLLBACK, COMMIT | ASYNC),
    "WriteInstallSettings": ("ApplyInstallSettings", IN_SCRIPT | NO_IMPERSONATE, ROLLBACK | COMMIT | ASYNC),
}
SETTINGS_BINARY = "MarquellSettingsSteps"
# RegLocator's Type: msidbLocatorTypeRawValue (2), msidbLocatorType64bit (16).
RAW_VALUE, SEARCH_64_BIT = 2, 16
# GetDpiForWindow and AdjustWindowRectExForDpi come with Windows 10 version 1607.
OLDEST_BUILD = 14393


def table(name):
    """The rows of a table as dictionaries by column name."""
    done = subprocess.run(["msiinfo", "export", MSI, name], check=True, capture_output=True, text=True)
    lines = done.stdout.split("\r\n") if "\r\n" in done.stdout else done.stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def policy_value_names():
    """The names of the policy values that the widget reads, from its own table in config/policy.h."""
    with open(os.path.join(SOURCE, "config", "policy.h"), encoding="utf-8") as header:
        text = header.read()
    table = text[text.index("inline constexpr PolicyDefinition POLICIES[] = {"):]
    table = table[:table.index("\n};")]
    return re.findall(r'\.name = "([A-Za-z]+)"', table)


def dll_exports(path):
    """(machine, names of the exported functions) of a PE file, read from its export directory."""
    with open(path, "rb") as file:
        data = file.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    machine, sections, _, _, _, optional_size = struct.unpack_from("<HHIIIH", data, pe + 4)
    optional = pe + 24
    data_directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
    export_rva = struct.unpack_from("<I", data, data_directories)[0]
    table = [struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
             for i in range(sections)]  # (virtual size, address, raw size, raw offset)

    def offset(rva):
        for size, address, raw_size, raw in table:
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw
        raise AssertionError("an address outside every section")

    if not export_rva:
        return machine, []
    # IMAGE_EXPORT_DIRECTORY: NumberOfNames, AddressOfFunctions, AddressOfNames from its 24th byte.
    names_count, _, names_rva = struct.unpack_from("<III", data, offset(export_rva) + 24)
    names = []
    for i in range(names_count):
        name_at = offset(struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0])
        names.append(data[name_at:data.index(b"\0", name_at)].decode("ascii"))
    return machine, names


def binary_names():
    """The names of the Binary table's rows: each is a stream "Binary.<name>" (exporting the table
    would write the streams out as files into the working folder)."""
    streams = subprocess.run(["msiinfo", "streams", MSI], check=True, capture_output=True, text=True).stdout
    return {name[len("Binary."):] for name in streams.split() if name.startswith("Binary.")}


def removal_placement_problems(sequence, actions):
    """Where "RemoveExistingProducts Action" and ICE63 allow the removal of the older product: between
    InstallValidate and InstallInitialize; after InstallInitialize with nothing before it that writes
    to the script (no in-script custom action, no standard action); right after InstallExecute or
    InstallExecuteAgain; or after InstallFinalize. Empty when the placement is one of these."""
    at = sequence["RemoveExistingProducts"]
    if INSTALL_VALIDATE < at < INSTALL_INITIALIZE or at > INSTALL_FINALIZE:
        return []
    if at < INSTALL_VALIDATE:
        return ["before InstallValidate"]
    for anchor in ("InstallExecute", "InstallExecuteAgain", "InstallInitialize"):
        start = sequence.get(anchor)
        if start is None or start > at:
            continue
        between = [name for name, position in sequence.items() if start < position < at]
        writing = [name for name in between if name not in actions or int(actions[name]) & IN_SCRIPT]
        return ["%s between %s and RemoveExistingProducts" % (name, anchor) for name in sorted(writing)]
    return ["nowhere the documentation allows"]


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


def evaluate_build_check(condition, build, installed):
    """The launch condition "Installed OR WINDOWSBUILD >= N" as Windows Installer evaluates it
    ("Conditional Statement Syntax"): a property that holds an integer compares as one, an empty
    property makes the comparison false."""
    match = re.fullmatch(r"Installed OR WINDOWSBUILD >= (\d+)", condition)
    if not match:
        raise AssertionError("a build check of another form: " + condition)
    return installed or (build.isdigit() and int(build) >= int(match.group(1)))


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
        end_in_use = self.actions["EndWidgetsInUse"]
        self.assertEqual((int(end_in_use["Type"]), end_in_use["Source"], end_in_use["Target"]),
                         (2 | CONTINUE, "MarquellExeCopy", '--end-all "[INSTALLDIR]marquell.exe"'))
        expected = {
            "ResumeAfterFailedChange": ("--resume-all", IN_SCRIPT | NO_IMPERSONATE | ROLLBACK, COMMIT),
            "EndEveryWidget": ("--end-all", IN_SCRIPT | NO_IMPERSONATE, ROLLBACK | COMMIT),
            "RestoreUserLauncher": ("--first-logon", IN_SCRIPT | ROLLBACK | TS_AWARE, NO_IMPERSONATE | COMMIT),
            "RemoveUserLauncher": ("--remove-launcher", IN_SCRIPT | TS_AWARE, NO_IMPERSONATE | ROLLBACK | COMMIT),
            "ResumeEveryWidget": ("--resume-all", IN_SCRIPT | NO_IMPERSONATE, ROLLBACK | COMMIT),
        }
        self.assertEqual(set(self.actions), set(expected) | {"EndWidgetsInUse"} | set(SETTINGS_STEPS))
        for name, (command, present, absent) in expected.items():
            row = self.actions[name]
            action_type = int(row["Type"])
            self.assertEqual((action_type & 0x3F, row["Source"], row["Target"]), (18, "MarquellExe", command), name)
            self.assertEqual(action_type & (present | CONTINUE), present | CONTINUE, name)
            self.assertEqual(action_type & absent, 0, name)
            self.assertEqual(action_type & ASYNC, 0, name)

    def test_the_older_product_is_removed_where_windows_installer_allows_it(self):
        # "RemoveExistingProducts Action", ICE63: anywhere else every major upgrade ends with 1603.
        sequence = {name: int(row["Sequence"]) for name, row in self.sequence.items()}
        types = {name: row["Type"] for name, row in self.actions.items()}
        self.assertEqual(removal_placement_problems(sequence, types), [])
        # The rule itself rejects the order this package once had: its own steps in the script first.
        self.assertEqual(removal_placement_problems(
            dict(sequence, ResumeAfterFailedChange=1501, EndEveryWidget=1502, RemoveExistingProducts=1503), types),
            ["EndEveryWidget between InstallInitialize and RemoveExistingProducts",
             "ResumeAfterFailedChange between InstallInitialize and RemoveExistingProducts"])
        self.assertEqual(removal_placement_problems(dict(sequence, RemoveExistingProducts=1401), types), [])
        self.assertEqual(removal_placement_problems(dict(sequence, RemoveExistingProducts=6601), types), [])

    def test_in_script_steps_lie_between_install_initialize_and_install_finalize(self):
        # ICE77 and "Deferred Execution Custom Actions": the script exists only between the two.
        for name, row in self.actions.items():
            position = self.position(name)
            if int(row["Type"]) & IN_SCRIPT:
                self.assertTrue(INSTALL_INITIALIZE < position < INSTALL_FINALIZE, name)
            else:  # and what runs at once needs the paths that costing gives it
                self.assertGreater(position, COST_FINALIZE, name)

    def test_the_steps_come_in_order_around_the_change_of_files(self):
        # The widgets end before the files-in-use check of InstallValidate, so that an interactive
        # upgrade or removal never asks to close them; the older product's own uninstall ends its
        # widgets again in its script; after the files, every widget comes back from the new exe.
        order = ["CostFinalize", "EndWidgetsInUse", "InstallValidate", "InstallInitialize", "RemoveExistingProducts",
                 "ResumeAfterFailedChange", "EndEveryWidget", "RestoreUserLauncher", "RemoveUserLauncher",
                 "RemoveFiles", "InstallFiles", "ResumeEveryWidget", "InstallFinalize"]
        positions = [self.position(action) for action in order]
        self.assertEqual(positions, sorted(positions), order)
        self.assertEqual(len(set(positions)), len(positions))
        change = 'WIX_UPGRADE_DETECTED OR REINSTALL OR REMOVE="ALL"'
        uninstall = 'REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE'
        conditions = {
            # Not in the older product's own uninstall, which an upgrade runs within its transaction.
            "EndWidgetsInUse": "(%s) AND NOT UPGRADINGPRODUCTCODE" % change,
            "ResumeAfterFailedChange": change,
            "EndEveryWidget": 'REINSTALL OR REMOVE="ALL"',
            "RestoreUserLauncher": uninstall,
            "RemoveUserLauncher": uninstall,
            "ResumeEveryWidget": '(WIX_UPGRADE_DETECTED OR REINSTALL) AND NOT REMOVE="ALL"',
        }
        for action, condition in conditions.items():
            self.assertEqual(self.sequence[action]["Condition"], condition, action)

    def test_every_policy_value_has_its_property_and_no_default(self):
        # One public property per policy value, named as the value in capitals ("Public Properties":
        # all capitals, so that the command line can set it). "Restricted Public Properties": in a
        # managed installation Windows Installer passes on to the server side only those listed in
        # SecureCustomProperties. A default in the Property table would be written at every install.
        names = policy_value_names()
        self.assertIn("Role", names)
        secure = self.properties["SecureCustomProperties"].split(";")
        self.assertIn("WIX_UPGRADE_DETECTED", secure)
        for name in names:
            self.assertIn(name.upper(), secure, name)
            self.assertNotIn(name.upper(), self.properties, name)
        # The deployment page lists each, with its registry type.
        with open(os.path.join(SOURCE, "docs", "deploying.md"), encoding="utf-8") as file:
            readme = file.read()
        section = readme[readme.index("## Install-time settings"):]
        section = section[:section.index("\n#")]
        rows = dict(re.findall(r"^\| `([A-Z]+)` \| `[A-Za-z]+` \| (REG_\w+) \|", section, re.MULTILINE))
        self.assertEqual(set(rows), {name.upper() for name in names})

    def test_the_settings_steps_follow_the_rules_of_immediate_deferred_and_rollback_steps(self):
        # "Custom Action Type 1": a DLL's function from the Binary table; a 64-bit package's DLL is a
        # 64-bit one ("64-Bit Custom Actions"), and exports the function each row names.
        self.assertIn(SETTINGS_BINARY, binary_names())
        with tempfile.TemporaryDirectory() as folder:
            dll = os.path.join(folder, "steps.dll")
            with open(dll, "wb") as file:
                subprocess.run(["msiinfo", "extract", MSI, "Binary." + SETTINGS_BINARY], check=True, stdout=file)
            machine, exports = dll_exports(dll)
        self.assertEqual(machine, 0x8664)
        for name, (function, present, absent) in SETTINGS_STEPS.items():
            row = self.actions[name]
            action_type = int(row["Type"])
            self.assertEqual((action_type & 0x3F, row["Source"], row["Target"]), (1, SETTINGS_BINARY, function), name)
            self.assertIn(function, exports, name)
            self.assertEqual(action_type & present, present, name)
            self.assertEqual(action_type & absent, 0, name)
            # "Custom Action Return Processing Options": a failure ends the installation with 1603.
            self.assertEqual(action_type & CONTINUE, 0, name)
            # Not in the older product's own uninstall within an upgrade: what it wrote stays.
            self.assertEqual(self.sequence[name]["Condition"], "NOT UPGRADINGPRODUCTCODE", name)
        # "Obtaining Context Information for Deferred Execution Custom Actions": the deferred steps get
        # their changes only through CustomActionData, which the check sets at once before them.
        # Immediate steps must not change the system: the check runs before the first step that does
        # (EndWidgetsInUse ends widgets) and before InstallValidate, after costing. "Rollback Custom
        # Actions": the rollback step comes before the step it undoes. The write follows the
        # package's own registry values.
        order = ["CostFinalize", "CheckInstallSettings", "EndWidgetsInUse", "InstallValidate", "InstallInitialize",
                 "WriteRegistryValues", "UndoInstallSettings", "WriteInstallSettings", "InstallFinalize"]
        positions = [self.position(action) for action in order]
        self.assertEqual(positions, sorted(positions), order)
        self.assertEqual(len(set(positions)), len(positions))
        self.assertEqual(self.position("WriteRegistryValues"), WRITE_REGISTRY_VALUES)
        self.assertEqual(min(self.position(name) for name, row in self.actions.items()
                             if name != "CheckInstallSettings"), self.position("EndWidgetsInUse"))

    def test_windows_before_build_14393_is_refused_by_its_real_build(self):
        # "LaunchCondition Table", "AppSearch Table", "RegLocator Table": VersionNT and WindowsBuild are
        # 603 and 9600 on every build of Windows 10 and 11, so only the registry tells the build.
        conditions = {row["Condition"]: row["Description"] for row in table("LaunchCondition")}
        build_checks = [condition for condition in conditions if "WINDOWSBUILD" in condition]
        self.assertEqual(len(build_checks), 1)
        self.assertIn("14393", conditions[build_checks[0]])
        searches = {row["Property"]: row["Signature_"] for row in table("AppSearch")}
        locator = {row["Signature_"]: row for row in table("RegLocator")}[searches["WINDOWSBUILD"]]
        self.assertEqual((locator["Root"], locator["Key"], locator["Name"]),
                         (str(HKLM), "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuildNumber"))
        self.assertEqual(int(locator["Type"]), RAW_VALUE | SEARCH_64_BIT)  # a REG_SZ comes back as it is
        for build, installed, allowed in (("10240", False, False), ("14392", False, False), ("14393", False, True),
                                          ("26100", False, True), ("", False, False), ("10240", True, True)):
            self.assertEqual(evaluate_build_check(build_checks[0], build, installed), allowed, (build, installed))

    def test_every_step_that_runs_as_the_user_does_so_on_a_terminal_server(self):
        # "Using Custom Actions on a Terminal Server": without msidbCustomActionTypeTSAware a deferred,
        # impersonated step runs as the local system on a Remote Desktop host.
        for name, row in self.actions.items():
            action_type = int(row["Type"])
            if action_type & IN_SCRIPT and not action_type & NO_IMPERSONATE:
                self.assertTrue(action_type & TS_AWARE, name)

    def test_each_step_names_a_file_or_binary_of_the_package(self):
        # "CustomAction Table": an exe run from an installed file names its File row (18), one run
        # from the Binary table its Binary row (2), a DLL's function from the Binary table its row (1).
        files = {row["File"] for row in table("File")}
        binaries = binary_names()
        for name, row in self.actions.items():
            sources = {18: files, 2: binaries, 1: binaries}[int(row["Type"]) & 0x3F]
            self.assertIn(row["Source"], sources, name)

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
