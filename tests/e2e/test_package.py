"""The Windows Installer package as an admin deploys it and a user meets it: msiexec /qn under Wine
in a prefix of its own, made afresh at every run, Active Setup's command run as the user at logon,
then the Run key."""

import hashlib
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import time
import unittest

from harness import EXE, FILE_HOLDER, PREFIX, TITLE, Session, wait_until, windows_path
from looks import ACCENT, START_TOGGLE

MSI = os.environ.get("MARQUELL_MSI", "")
LOWER_MSI = os.environ.get("MARQUELL_LOWER_MSI", "")
FAILING_MSI = os.environ.get("MARQUELL_FAILING_MSI", "")  # 0.0.2, whose uninstall fails after RemoveFiles
# 0.0.3, whose exe is an older version's: it knows neither the end signal nor any option.
WITHOUT_END_MSI = os.environ.get("MARQUELL_WITHOUT_END_MSI", "")
OLDER_TITLE = "Older Marquell"
VERSION = os.environ.get("MARQUELL_VERSION", "")
INSTALL_DIR = r"C:\Program Files\Tavrolen\Marquell"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
ACTIVE_SETUP = r"HKLM\Software\Microsoft\Active Setup\Installed Components"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
EVENT_SOURCE = r"HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Tavrolen Marquell"
POLICY_KEY = r"HKLM\Software\Policies\Tavrolen\Marquell"
# What the package wrote there, which its uninstall removes.
PACKAGE_RECORD_KEY = r"HKLM\Software\Tavrolen\Marquell\PackagePolicyValues"
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def readme_clean_line():
    """The deployment page's line that removes every user's launcher and settings."""
    with open(os.path.join(SOURCE, "docs", "deploying.md"), encoding="utf-8") as file:
        readme = file.read()
    after = readme[readme.index("What an uninstall cannot reach"):]
    return re.search(r"```bat\n(.*?)\n```", after, re.DOTALL).group(1)


README_CLEAN_LINE = readme_clean_line()


def readme_install_settings():
    """The Group Policy page's install line, and {name: (type, data as reg query shows it)} of the
    machine's reg lines beside it, before its section on removing them."""
    with open(os.path.join(SOURCE, "docs", "group-policy.md"), encoding="utf-8") as file:
        section = file.read().split("\n## Removing the policies", 1)[0]
    lines = section.splitlines()
    install = [line for line in lines if line.startswith("msiexec /i marquell.msi ")]
    values = {}
    for line in lines:
        if line.startswith('reg add "HKLM'):
            words = shlex.split(line)
            name, kind, data = (words[words.index(option) + 1] for option in ("/v", "/t", "/d"))
            values[name] = (kind, data if kind == "REG_SZ" else hex(int(data)))
    return install, values


def file_digest(path):
    """The file's SHA-256, which a failed comparison prints at once (a diff of two exes does not end)."""
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def listed_locales():
    """The policy locale of each language in text/languages.txt, the list of the languages."""
    with open(os.path.join(SOURCE, "text", "languages.txt"), encoding="utf-8") as file:
        return [line.split()[3] for line in file if line.strip() and not line.startswith("#")]


# The exe, with the Group Policy template beside it as PolicyDefinitions lays it out: one folder
# for each listed language.
PROGRAM_FILES = {
    "marquell.exe": file_digest(EXE) if EXE else b"",
    "Marquell.admx": file_digest(os.path.join(SOURCE, "policy", "Marquell.admx")),
    **{os.path.join(locale, "Marquell.adml"): file_digest(os.path.join(SOURCE, "policy", locale, "Marquell.adml"))
       for locale in listed_locales()},
}


def make_prefix(prefix):
    """A new Wine prefix, made as tests/wine/session.sh makes the others."""
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    os.makedirs(prefix)
    subprocess.run(["wineboot", "--init"], env=env, capture_output=True, check=True, timeout=300)
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N",
                    "/f"], env=env, capture_output=True, check=True, timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)


class PackageSession(Session):
    """windows: the version of Windows that Wine presents (a new prefix says Windows 7, build 7601)."""

    def __init__(self, prefix=None, windows="win10"):
        super().__init__(prefix=prefix, start_widget=False)
        self.windows = windows

    def __enter__(self):
        if not (MSI and LOWER_MSI and FAILING_MSI and WITHOUT_END_MSI):
            raise unittest.SkipTest("run through ./dev test")
        super().__enter__()
        self.wine("winecfg", "/v", self.windows, check=True, timeout=120)
        return self

    def msiexec(self, *args):
        """msiexec's exit code, run by the test's user, as their own custom actions see them."""
        return self.run_in_profile("msiexec", "msiexec " + " ".join(args)).wait(timeout=300)

    def install(self, msi=None):
        return self.msiexec("/i", f'"{windows_path(msi or MSI)}"', "/qn")

    def uninstall(self, msi=None):
        return self.msiexec("/x", f'"{windows_path(msi or MSI)}"', "/qn")

    def registry(self, key):
        """{subkey: {value name: data}} for the key and every key below it."""
        out = self.wine("reg", "query", key, "/s").stdout
        keys, current = {}, None
        for line in out.splitlines():
            if line.startswith("HKEY_"):
                current = keys.setdefault(line.strip(), {})
            elif current is not None and line.strip():
                parts = re.split(r"\s{4}", line.strip(), maxsplit=2)
                if len(parts) >= 2:
                    current[parts[0]] = parts[2] if len(parts) == 3 else ""
        return keys

    def values_with_types(self, key):
        """{value name: (type, data)} of the key itself; empty when there is no such key."""
        found = {}
        for line in self.wine("reg", "query", key).stdout.splitlines():
            parts = re.split(r"\s{4}", line.strip(), maxsplit=2)
            if not line.startswith("HKEY_") and len(parts) >= 2:
                found[parts[0]] = (parts[1], parts[2] if len(parts) == 3 else "")
        return found

    def installed_entries(self):
        return [values for values in self.registry(UNINSTALL).values()
                if values.get("DisplayName") == "Tavrolen Marquell"]

    def active_setup(self):
        """(key, values) of the package's Active Setup component, or None."""
        found = [(key, values) for key, values in self.registry(ACTIVE_SETUP).items()
                 if values.get("(Default)") == "Tavrolen Marquell"]
        return found[0] if len(found) == 1 else None

    def active_setup_mark(self):
        """The user's mark that Active Setup ran the component, or None."""
        key = self.active_setup_key.replace("HKEY_LOCAL_MACHINE", "HKCU")
        return self.registry(key).get(key.replace("HKCU", "HKEY_CURRENT_USER"))

    def program_folder(self):
        return os.path.join(self.prefix, "drive_c", "Program Files", "Tavrolen", "Marquell")

    def program_files(self):
        """{path in the program folder: its SHA-256} of every file there."""
        found = {}
        for folder, _, names in os.walk(self.program_folder()):
            for name in names:
                found[os.path.relpath(os.path.join(folder, name), self.program_folder())] = file_digest(
                    os.path.join(folder, name))
        return found

    def run_active_setup(self):
        """Active Setup as Windows runs it at logon: the command as the user, waiting for it to end,
        then the component's version copied to the user's mark."""
        self.active_setup_key, values = self.active_setup()
        started = time.monotonic()
        code = self.run_in_profile("active-setup", values["StubPath"]).wait(timeout=60)
        seconds = time.monotonic() - started
        self.wine("reg", "add", self.active_setup_key.replace("HKEY_LOCAL_MACHINE", "HKCU"), "/v", "Version",
                  "/d", values["Version"], "/f", check=True)
        return code, seconds

    def toggle_ring_shown(self, name):
        """Whether the start toggle shows its ring, the mark of "Start: ON"; and the toggle's centre."""
        x, y, w, h = self.geometry()
        picture = self.screenshot(name)
        box = picture.find(START_TOGGLE, x, y, x + w, y + h)
        middle = (box[1] + box[3]) // 2
        return picture.pixel(box[0] - 1, middle) == ACCENT, ((box[0] + box[2]) // 2, middle)

    def widget_processes(self):
        """The ids of the prefix's processes that run the installed exe."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as file:
                    command = file.read().split(b"\0")[0].decode("utf-8", "replace")
                with open(f"/proc/{pid}/environ", "rb") as file:
                    environment = file.read().split(b"\0")
            except OSError:
                continue
            if (command.lower() == f"{INSTALL_DIR}\\marquell.exe".lower()
                    and f"WINEPREFIX={self.prefix}".encode() in environment):
                found.append(int(pid))
        return found

    def run_in_profile_and_wait(self, command, timeout=60):
        """(exit status, output) of a command line run in the test's profile."""
        script = self._batch("command", command + "\nexit /b %errorlevel%")
        done = subprocess.run(["wine", "cmd", "/c", script], env=self.env, capture_output=True, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace")

    def registry_file_mentions_us(self):
        """Lines of the prefix's HKLM hive naming the product, once Wine has written it out."""
        subprocess.run(["wineserver", "-w"], env=self.env)
        with open(os.path.join(self.prefix, "system.reg"), encoding="utf-8", errors="replace") as hive:
            return [line for line in hive if re.search("tavrolen|marquell", line, re.IGNORECASE)]


def setUpModule():
    # The package installs into Program Files and HKLM: every run starts from a new prefix.
    if PREFIX:
        shutil.rmtree(PREFIX, ignore_errors=True)


class Package(unittest.TestCase):
    def test_install_start_for_the_user_toggle_and_uninstall(self):
        with PackageSession() as session:
            self.assertEqual(session.install(), 0)
            self.assertEqual(session.program_files(), PROGRAM_FILES)
            entries = session.installed_entries()
            self.assertEqual(len(entries), 1)
            self.assertEqual(entries[0]["Publisher"], "Tavrolen")
            self.assertEqual(entries[0]["DisplayVersion"], VERSION)
            _, active_setup = session.active_setup()
            self.assertEqual(active_setup["StubPath"], f'"{INSTALL_DIR}\\marquell.exe" --first-logon')
            self.assertEqual(active_setup["Version"], VERSION.replace(".", ","))
            # The Application log's source, whose messages are in the installed exe.
            source = session.registry(EVENT_SOURCE).get(EVENT_SOURCE.replace("HKLM", "HKEY_LOCAL_MACHINE"), {})
            self.assertEqual(source.get("EventMessageFile"), f"{INSTALL_DIR}\\marquell.exe")
            self.assertEqual(source.get("TypesSupported"), "0x7")
            # Without properties the package writes no policy value.
            self.assertEqual(session.values_with_types(POLICY_KEY), {})
            self.assertEqual(session.values_with_types(PACKAGE_RECORD_KEY), {})

            # The first logon: Active Setup's command returns at once and starts nothing; it leaves
            # the Run value that the logon then runs.
            code, seconds = session.run_active_setup()
            self.assertEqual(code, 0)
            self.assertLess(seconds, 30)
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertEqual(session.run_value(), f'"{INSTALL_DIR}\\marquell.exe"')
            session.logon()
            session.wait_for_widget()
            time.sleep(2)
            self.assertEqual(len(session.window_ids(TITLE)), 1)
            self.assertEqual(session.window_ids("Error"), [])

            # The toggle shows whether the next logon starts the widget, and a click changes exactly that,
            # also when Active Setup runs again for a newer package.
            shown, toggle = session.toggle_ring_shown("package-start-on")
            self.assertTrue(shown)
            session.click(toggle)
            self.assertTrue(wait_until(lambda: not session.toggle_ring_shown("package-start-off")[0], 10, 0.2))
            self.assertIsNone(session.run_value())
            self.assertEqual(session.run_active_setup()[0], 0)
            self.assertIsNone(session.run_value())
            session.click(toggle)
            self.assertTrue(wait_until(lambda: session.toggle_ring_shown("package-start-on-again")[0], 10, 0.2))
            self.assertTrue(session.run_value())

            # The same package again changes nothing, and leaves the widget running.
            widget = session.window_ids(TITLE)
            self.assertEqual(session.install(), 0)
            self.assertEqual(len(session.installed_entries()), 1)
            self.assertEqual(session.window_ids(TITLE), widget)

            # The uninstall ends the user's widget before it removes the exe, and takes their launcher
            # without deciding for them: the file still says the start is on. Nothing comes back.
            self.assertEqual(session.uninstall(), 0)
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertIsNone(session.run_value())
            self.assertIs(session.config()["start_with_windows"], True)
            self.assertFalse(os.path.exists(os.path.dirname(session.program_folder())))
            self.assertEqual(session.installed_entries(), [])
            self.assertIsNone(session.active_setup())
            self.assertIsNone(session.active_setup_mark())
            self.assertEqual(session.registry_file_mentions_us(), [])
            self.assertFalse(wait_until(lambda: session.window_ids(TITLE) or session.widget_processes(), 5, 0.5))

            # Installed again, the widget comes back at the user's next logon, as they had it.
            self.assertEqual(session.install(), 0)
            self.assertEqual(session.run_active_setup()[0], 0)
            self.assertEqual(session.run_value(), f'"{INSTALL_DIR}\\marquell.exe"')
            session.logon()
            session.wait_for_widget()
            self.assertEqual(session.uninstall(), 0)

    def test_install_time_settings_are_checked_written_kept_replaced_and_removed(self):
        with PackageSession() as session:
            log = os.path.join(session.prefix, "drive_c", "refused.log")
            # A value the widget would not accept: 1603 before anything changes, and one line that
            # names the property, its value and what is accepted.
            self.assertEqual(session.msiexec("/i", f'"{windows_path(MSI)}"', "/qn", "/l*v", r"C:\refused.log",
                                             'ROLE="Build server"', "FRAME=40"), 1603 & 0xFF)
            self.assertEqual(session.installed_entries(), [])
            self.assertFalse(os.path.exists(session.program_folder()))
            self.assertEqual(session.values_with_types(POLICY_KEY), {})
            self.assertEqual(session.values_with_types(PACKAGE_RECORD_KEY), {})
            with open(log, encoding="utf-8", errors="replace") as file:
                lines = [line.strip() for line in file if "is not accepted" in line]
            self.assertEqual(lines, ['FRAME="40" is not accepted: 0 to 16'])

            # Three properties, from the older package: exactly those three values, each with its type.
            # Neither a space, an ampersand, a percent sign nor brackets change the command or the value.
            role = "Build server & lab %PATH% [ProductName]"
            self.assertEqual(session.msiexec("/i", f'"{windows_path(LOWER_MSI)}"', "/qn",
                                             f'ROLE="{role.replace("%", "%%")}"', "ACCENT=red", "FRAME=4"), 0)
            written = {"Role": ("REG_SZ", role), "Accent": ("REG_SZ", "red"), "Frame": ("REG_DWORD", "0x4")}
            self.assertEqual(session.values_with_types(POLICY_KEY), written)
            code, out = session.run_in_profile_and_wait(f'"{INSTALL_DIR}\\marquell.exe" --status --json')
            self.assertEqual(code, 0, out)
            record = json.loads(out)["record"]
            self.assertEqual(record["role"], {"value": role, "source": "machine_policy"})
            self.assertEqual(record["accent"], {"value": "red", "source": "machine_policy"})

            # The upgrade without properties keeps them; a repair with one replaces just that one.
            self.assertEqual(session.install(), 0)
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], [VERSION])
            self.assertEqual(session.values_with_types(POLICY_KEY), written)
            self.assertEqual(session.msiexec("/i", f'"{windows_path(MSI)}"', "REINSTALL=ALL", "REINSTALLMODE=vamus",
                                             "FRAME=8", "/qn"), 0)
            written["Frame"] = ("REG_DWORD", "0x8")
            self.assertEqual(session.values_with_types(POLICY_KEY), written)
            # A repair with a value out of range changes nothing.
            self.assertEqual(session.msiexec("/i", f'"{windows_path(MSI)}"', "REINSTALL=ALL", "REINSTALLMODE=vamus",
                                             "COUNTDOWNSECONDS=0", "ACCENT=blue", "/qn"), 1603 & 0xFF)
            self.assertEqual(session.values_with_types(POLICY_KEY), written)

            # The uninstall removes what the package wrote and keeps what an admin wrote by hand.
            session.wine("reg", "add", POLICY_KEY, "/v", "Purpose", "/t", "REG_SZ", "/d", "By hand", "/f", check=True)
            self.assertEqual(session.uninstall(), 0)
            self.assertEqual(session.installed_entries(), [])
            self.assertEqual(session.values_with_types(POLICY_KEY), {"Purpose": ("REG_SZ", "By hand")})
            self.assertEqual(session.values_with_types(PACKAGE_RECORD_KEY), {})
            session.wine("reg", "delete", POLICY_KEY, "/f", check=True)

            # The Group Policy page's one line writes what its reg lines write, and the uninstall leaves nothing.
            install, values = readme_install_settings()
            self.assertEqual(len(install), 1)
            command = install[0].replace("marquell.msi", f'"{windows_path(MSI)}"', 1)
            self.assertEqual(session.run_in_profile("readme-install", command).wait(timeout=300), 0)
            self.assertEqual(session.values_with_types(POLICY_KEY), values)
            self.assertEqual(session.uninstall(), 0)
            self.assertEqual(session.values_with_types(POLICY_KEY), {})
            self.assertEqual(session.registry_file_mentions_us(), [])

    def test_windows_before_1607_is_refused_before_anything_is_installed(self):
        with PackageSession(windows="win7") as session:
            build = session.wine("reg", "query", r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion", "/v",
                                 "CurrentBuildNumber").stdout
            self.assertIn("7601", build)
            # ERROR_INSTALL_FAILURE, as Unix passes on its low eight bits.
            self.assertEqual(session.install(), 1603 & 0xFF)
            self.assertEqual(session.installed_entries(), [])
            self.assertFalse(os.path.exists(session.program_folder()))

    def test_the_readme_line_removes_what_the_uninstall_cannot_reach(self):
        with PackageSession() as session:
            users = os.path.join(session.prefix, "drive_c", "users")
            ours = [os.path.join(users, name, "AppData", *path) for name in ("anna", "J\u00fcrgen Weber") for path in (
                ("Roaming", "Microsoft", "Windows", "Start Menu", "Programs", "Startup", "Tavrolen Marquell.vbs"),
                ("Local", "Tavrolen", "Marquell", "machine_status.json"))]
            neighbour = os.path.join(users, "anna", "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                     "Programs", "Startup", "Other.vbs")
            for path in ours + [neighbour]:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as file:
                    file.write("x")
            subprocess.run(["wine", "cmd"], input=README_CLEAN_LINE + "\r\nexit\r\n", env=session.env, text=True,
                           capture_output=True, timeout=60)
            self.assertEqual([path for path in ours if os.path.exists(path)], [])
            self.assertFalse(os.path.exists(os.path.join(users, "anna", "AppData", "Local", "Tavrolen", "Marquell")))
            self.assertTrue(os.path.exists(neighbour))

    def test_a_newer_package_replaces_the_older_in_place_once_the_widget_has_ended(self):
        with PackageSession() as session:
            self.assertEqual(session.install(LOWER_MSI), 0)
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], ["0.0.1"])
            session.widget = session.run_in_profile("start", f'"{INSTALL_DIR}\\marquell.exe"')
            session.wait_for_widget()

            # The upgrade ends the widget through its own message loop before the files change, and
            # brings it back from the new exe, without a restart (0, not 3010).
            self.assertEqual(session.install(), 0)
            self.assertEqual(session.widget.wait(timeout=30), 0)
            self.assertTrue(wait_until(lambda: session.window_ids(TITLE), 30, 0.2), "the widget did not come back")
            self.assertEqual(len(session.widget_processes()), 1)
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], [VERSION])
            self.assertEqual(session.active_setup()[1]["Version"], VERSION.replace(".", ","))
            self.assertEqual(session.program_files(), PROGRAM_FILES)
            # An older package does not go over a newer one.
            self.assertNotEqual(session.install(LOWER_MSI), 0)
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], [VERSION])

            self.assertEqual(session.uninstall(), 0)
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertFalse(wait_until(session.widget_processes, 5, 0.5), "a widget came back after the uninstall")
            self.assertEqual(session.registry_file_mentions_us(), [])

    def test_an_upgrade_ends_a_widget_that_does_not_answer_and_brings_it_back(self):
        with PackageSession() as session:
            self.assertEqual(session.install(LOWER_MSI), 0)
            session.widget = session.run_in_profile("start", f'"{INSTALL_DIR}\\marquell.exe"')
            session.wait_for_widget()
            hung = session.widget_processes()
            self.assertEqual(len(hung), 1)
            # Stopped, it answers nothing, as a widget that hangs.
            os.kill(hung[0], signal.SIGSTOP)
            try:
                self.assertEqual(session.install(), 0)  # not 3010: nothing waits for a restart
                self.assertTrue(wait_until(lambda: not os.path.exists(f"/proc/{hung[0]}"), 30, 0.2))
            finally:
                if os.path.exists(f"/proc/{hung[0]}"):
                    os.kill(hung[0], signal.SIGKILL)
            self.assertTrue(wait_until(lambda: session.window_ids(TITLE), 30, 0.2), "the widget did not come back")
            self.assertEqual(len(session.widget_processes()), 1)
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], [VERSION])
            self.assertEqual(session.program_files(), PROGRAM_FILES)
            self.assertEqual(session.uninstall(), 0)

    def test_an_upgrade_from_an_exe_without_the_end_step_ends_it_and_starts_the_new_one(self):
        with PackageSession() as session:
            self.assertEqual(session.install(WITHOUT_END_MSI), 0)
            older = session.run_in_profile("older", f'"{INSTALL_DIR}\\marquell.exe"')
            self.assertTrue(wait_until(lambda: session.window_ids(OLDER_TITLE), 30, 0.2), "the older exe did not start")
            self.assertEqual(len(session.widget_processes()), 1)

            self.assertEqual(session.install(), 0)
            older.wait(timeout=30)
            self.assertEqual(session.window_ids(OLDER_TITLE), [])
            self.assertTrue(wait_until(lambda: session.window_ids(TITLE), 30, 0.2), "the new widget did not start")
            self.assertEqual(len(session.widget_processes()), 1)
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], [VERSION])
            self.assertEqual(session.program_files(), PROGRAM_FILES)
            self.assertEqual(session.uninstall(), 0)
            self.assertFalse(wait_until(session.widget_processes, 5, 0.5), "a widget came back after the uninstall")

    def test_a_repair_ends_a_widget_that_quit_cannot_see_and_brings_it_back(self):
        with PackageSession() as session:
            self.assertEqual(session.install(), 0)
            # Wine has one session: a widget on a desktop of its own is one that --quit cannot find.
            session.widget = session.run_in_profile(
                "elsewhere", f'explorer /desktop=Elsewhere,800x600 "{INSTALL_DIR}\\marquell.exe"')
            self.assertTrue(wait_until(session.widget_processes, 30, 0.2), "the widget did not start")
            time.sleep(2)
            status, _ = session.run_in_profile_and_wait(f'"{INSTALL_DIR}\\marquell.exe" --quit')
            self.assertNotEqual(status, 0)  # it finds no window of a widget to close
            self.assertEqual(len(session.widget_processes()), 1)
            ended = session.widget_processes()

            # A repair (Wine's msiexec does not take /fa; the properties are what /fa sets).
            self.assertEqual(session.msiexec("/i", f'"{windows_path(MSI)}"', "REINSTALL=ALL",
                                             "REINSTALLMODE=vamus", "/qn"), 0)
            self.assertTrue(wait_until(lambda: session.widget_processes() and session.widget_processes() != ended,
                                       30, 0.2), "the widget did not end and come back")
            self.assertTrue(wait_until(lambda: session.window_ids(TITLE), 30, 0.2))
            self.assertEqual(session.uninstall(), 0)


    def test_a_file_still_in_use_gives_3010_and_no_restart(self):
        with PackageSession() as session:
            self.assertEqual(session.install(), 0)
            holder = subprocess.Popen(["wine", FILE_HOLDER, f"{INSTALL_DIR}\\marquell.exe"], env=session.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            try:
                self.assertEqual(holder.stdout.readline().strip(), b"held")
                # The exit status as Unix passes it on: its low eight bits.
                self.assertEqual(session.msiexec("/i", f'"{windows_path(MSI)}"', "REINSTALL=ALL",
                                                 "REINSTALLMODE=vamus", "/qn"), 3010 & 0xFF)
                pending = session.wine("reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations").stdout
                self.assertIn("marquell.exe", pending)  # replaced at the next restart, whenever that comes
            finally:
                holder.stdin.close()
                holder.stdout.close()
                holder.wait(timeout=30)
                session.wine("reg", "delete", SESSION_MANAGER, "/v", "PendingFileRenameOperations", "/f")
            self.assertEqual(session.uninstall(), 0)
            # What the restart would have done: the new file that waited for it goes with the folder.
            shutil.rmtree(os.path.dirname(session.program_folder()))


    def test_a_failed_uninstall_leaves_the_launcher_and_the_widget_as_they_were(self):
        # Wine's msi rolls back custom actions but not the removal of the product's registration, which
        # leaves a prefix the other tests cannot use: this one gets a prefix of its own.
        prefix = PREFIX + "-rollback"
        shutil.rmtree(prefix, ignore_errors=True)
        try:
            make_prefix(prefix)
            with PackageSession(prefix) as session:
                # An install that fails after it wrote its settings puts the values back as they were:
                # the one written by hand, and no record. (Wine rolls back a failed install, but runs
                # no rollback step of a failed repair.)
                session.wine("reg", "add", POLICY_KEY, "/v", "Frame", "/t", "REG_DWORD", "/d", "4", "/f", check=True)
                by_hand = {"Frame": ("REG_DWORD", "0x4")}
                self.assertIn(session.msiexec("/i", f'"{windows_path(FAILING_MSI)}"', "FRAME=8", "ROLE=Lab",
                                              "TESTFAILCHANGE=1", "/qn"), (1603 & 0xFF, 1627 & 0xFF))
                self.assertEqual(session.installed_entries(), [])
                self.assertEqual(session.values_with_types(POLICY_KEY), by_hand)
                self.assertEqual(session.values_with_types(PACKAGE_RECORD_KEY), {})

                self.assertEqual(session.install(FAILING_MSI), 0)
                self.assertEqual(session.run_active_setup()[0], 0)
                launcher = session.run_value()
                self.assertTrue(launcher)
                session.logon()
                session.wait_for_widget()
                running = session.widget_processes()

                # The transaction is rolled back: ERROR_INSTALL_FAILURE (1603) from Windows, Wine's
                # msiexec says ERROR_FUNCTION_FAILED (1627); Unix passes on the low eight bits.
                self.assertIn(session.uninstall(FAILING_MSI), (1603 & 0xFF, 1627 & 0xFF))
                self.assertEqual(session.program_files(), PROGRAM_FILES)
                self.assertEqual(session.run_value(), launcher)
                self.assertIs(session.config()["start_with_windows"], True)
                self.assertTrue(wait_until(lambda: session.window_ids(TITLE) and session.widget_processes() != running,
                                           30, 0.2), "the widget that the uninstall ended did not come back")
        finally:
            shutil.rmtree(prefix, ignore_errors=True)

if __name__ == "__main__":
    unittest.main(verbosity=2)
