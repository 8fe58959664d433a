"""The Windows Installer package as an admin deploys it and a user meets it: msiexec /qn under Wine
in a prefix of its own, Active Setup's command run as the user at logon, then the Startup folder."""

import os
import re
import subprocess
import time
import unittest

from harness import EXE, PROFILE, TITLE, Session, windows_path

PACKAGE_PREFIX = os.environ.get("MARQUELL_PACKAGE_PREFIX", "")
MSI = os.environ.get("MARQUELL_MSI", "")
LOWER_MSI = os.environ.get("MARQUELL_LOWER_MSI", "")
VERSION = os.environ.get("MARQUELL_VERSION", "")
INSTALL_DIR = r"C:\Program Files\Tavrolen\Marquell"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
ACTIVE_SETUP = r"HKLM\Software\Microsoft\Active Setup\Installed Components"
STARTUP = rf"C:\{PROFILE}\Roaming\Microsoft\Windows\Start Menu\Programs\Startup\Tavrolen Marquell.vbs"
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOGGLE, ACCENT = "#08242b", "#00ffff"  # the start toggle and its ring for the fallback accent


def readme_clean_line():
    """The README's line that removes every user's launcher and settings."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    after = readme[readme.index("What an uninstall cannot reach"):]
    return re.search(r"```bat\n(.*?)\n```", after, re.DOTALL).group(1)


README_CLEAN_LINE = readme_clean_line()


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


# The exe, with the Group Policy template beside it as PolicyDefinitions lays it out.
PROGRAM_FILES = {
    "marquell.exe": read_bytes(EXE) if EXE else b"",
    "Marquell.admx": read_bytes(os.path.join(SOURCE, "policy", "Marquell.admx")),
    os.path.join("en-US", "Marquell.adml"): read_bytes(os.path.join(SOURCE, "policy", "en-US", "Marquell.adml")),
}


class PackageSession(Session):
    def __init__(self):
        super().__init__(prefix=PACKAGE_PREFIX, start_widget=False)

    def __enter__(self):
        if not (PACKAGE_PREFIX and MSI and LOWER_MSI):
            raise unittest.SkipTest("run through ./dev test")
        return super().__enter__()

    def msiexec(self, *args):
        """msiexec's exit code, run by the test's user, as their own custom actions see them."""
        return self.run_in_profile("msiexec", "msiexec " + " ".join(args)).wait(timeout=300)

    def windows_path(self, path):
        return windows_path(path)

    def install(self, msi=None):
        return self.msiexec("/i", f'"{self.windows_path(msi or MSI)}"', "/qn")

    def uninstall(self):
        return self.msiexec("/x", f'"{self.windows_path(MSI)}"', "/qn")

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
        """{path in the program folder: content} of every file there."""
        found = {}
        for folder, _, names in os.walk(self.program_folder()):
            for name in names:
                with open(os.path.join(folder, name), "rb") as file:
                    found[os.path.relpath(os.path.join(folder, name), self.program_folder())] = file.read()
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

    def run_startup_folder(self):
        """What Windows does with the Startup folder at logon: Windows Script Host runs the script."""
        self.widget = self.run_in_profile("logon", f'wscript "{STARTUP}"')

    def toggle_ring_shown(self, name):
        """Whether the start toggle shows its ring, the mark of "Start: ON"; and the toggle's centre."""
        x, y, w, h = self.geometry()
        picture = self.screenshot(name)
        box = picture.find(TOGGLE, x, y, x + w, y + h)
        middle = (box[1] + box[3]) // 2
        return picture.pixel(box[0] - 1, middle) == ACCENT, ((box[0] + box[2]) // 2, middle)

    def registry_file_mentions_us(self):
        """Lines of the prefix's HKLM hive naming the product, once Wine has written it out."""
        subprocess.run(["wineserver", "-w"], env=self.env)
        with open(os.path.join(self.prefix, "system.reg"), encoding="utf-8", errors="replace") as hive:
            return [line for line in hive if re.search("tavrolen|marquell", line, re.IGNORECASE)]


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

            # The first logon: Active Setup's command returns at once and starts nothing; it leaves
            # the launcher that the Startup folder then runs.
            code, seconds = session.run_active_setup()
            self.assertEqual(code, 0)
            self.assertLess(seconds, 30)
            self.assertEqual(session.window_ids(TITLE), [])
            with open(session.launcher_path, "rb") as file:
                self.assertIn(f'"""{INSTALL_DIR}\\marquell.exe"""'.encode(), file.read())
            session.run_startup_folder()
            session.wait_for_widget()
            time.sleep(2)
            self.assertEqual(len(session.window_ids(TITLE)), 1)
            self.assertEqual(session.window_ids("Error"), [])

            # The toggle shows whether the next logon starts the widget, and a click changes exactly that,
            # also when Active Setup runs again for a newer package.
            shown, toggle = session.toggle_ring_shown("package-start-on")
            self.assertTrue(shown)
            session.click(toggle)
            shown, _ = session.toggle_ring_shown("package-start-off")
            self.assertFalse(shown)
            self.assertFalse(os.path.exists(session.launcher_path))
            self.assertEqual(session.run_active_setup()[0], 0)
            self.assertFalse(os.path.exists(session.launcher_path))
            session.click(toggle)
            self.assertTrue(session.toggle_ring_shown("package-start-on-again")[0])
            self.assertTrue(os.path.exists(session.launcher_path))

            # The same package again changes nothing, and leaves the widget running.
            widget = session.window_ids(TITLE)
            self.assertEqual(session.install(), 0)
            self.assertEqual(len(session.installed_entries()), 1)
            self.assertEqual(session.window_ids(TITLE), widget)

            # The uninstall ends the user's widget before it removes the exe, and takes their launcher.
            self.assertEqual(session.uninstall(), 0)
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertFalse(os.path.exists(session.launcher_path))
            self.assertFalse(os.path.exists(os.path.dirname(session.program_folder())))
            self.assertEqual(session.installed_entries(), [])
            self.assertIsNone(session.active_setup())
            self.assertIsNone(session.active_setup_mark())
            self.assertEqual(session.registry_file_mentions_us(), [])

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

            self.assertEqual(session.install(), 0)
            self.assertEqual(session.widget.wait(timeout=30), 0)  # ended through its own message loop
            self.assertEqual(session.window_ids(TITLE), [])
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], [VERSION])
            self.assertEqual(session.active_setup()[1]["Version"], VERSION.replace(".", ","))
            self.assertEqual(session.program_files(), PROGRAM_FILES)
            # An older package does not go over a newer one.
            self.assertNotEqual(session.install(LOWER_MSI), 0)
            self.assertEqual([entry["DisplayVersion"] for entry in session.installed_entries()], [VERSION])

            self.assertEqual(session.uninstall(), 0)
            self.assertEqual(session.registry_file_mentions_us(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
