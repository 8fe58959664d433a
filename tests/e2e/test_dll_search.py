"""The exe in a folder where anyone may leave files, such as Downloads: DLLs planted beside it under
the names of the system DLLs it loads are never loaded, on any path that loads a DLL, even with Wine
told to prefer a DLL found on the search path over its own."""

import glob
import os
import shutil
import time
import unittest

from harness import PROFILE, TITLE, Session, wait_until

PLANTED_DLL = os.environ.get("MARQUELL_PLANTED_DLL", "")
PROBE = os.environ.get("MARQUELL_ACCESSIBLE_PROBE", "")
EXE = os.environ.get("MARQUELL_EXE", "")
# What the widget loads after start: at a screen reader's first question and at an announcement
# (ole32, oleacc, oleaut32), for the warning's other-users line (wtsapi32), and to find the profile
# folder without the profile variables (shell32, ole32), and for the machine's addresses when the
# policy ShowAddresses asks for them (iphlpapi).
PLANTED_NAMES = ["ole32", "oleacc", "oleaut32", "wtsapi32", "shell32", "iphlpapi"]
SHUTDOWN = "#5f1118"


class PlantedDlls(unittest.TestCase):
    def test_no_dll_beside_the_exe_is_loaded(self):
        if not (PLANTED_DLL and PROBE):
            self.skipTest("run through ./dev test")
        with Session(start_widget=False) as session:
            folder = os.path.join(session.profile, "Downloads")
            os.makedirs(folder)
            shutil.copyfile(EXE, os.path.join(folder, "marquell.exe"))
            for name in PLANTED_NAMES:
                shutil.copyfile(PLANTED_DLL, os.path.join(folder, name + ".dll"))
            session.env["WINEDLLOVERRIDES"] += ";" + ",".join(PLANTED_NAMES) + "=n,b"
            session.wine("reg", "add", r"HKLM\Software\Policies\Tavrolen\Marquell", "/v", "ShowAddresses",
                         "/t", "REG_DWORD", "/d", "1", "/f", check=True)
            # Without LOCALAPPDATA and USERPROFILE the profile folder is asked of the shell.
            shell_profile = session.wine("cmd", "/c", "echo %USERPROFILE%").stdout.strip()
            shell_settings = session.wine("winepath", "-u", shell_profile + "\\AppData\\Local\\Tavrolen").stdout.strip()
            self.addCleanup(shutil.rmtree, shell_settings, True)
            session.widget = session.run_in_profile(
                "start", f'set LOCALAPPDATA=\nset USERPROFILE=\n"C:\\{PROFILE}\\Downloads\\marquell.exe"')
            session.wait_for_widget(os.path.join(shell_settings, "Marquell", "machine_status.json"))

            probe = session.wine(PROBE, timeout=60)
            session.click(session.find_on_widget(SHUTDOWN))  # the warning announces itself and counts the users
            time.sleep(2)
            warning = session.geometry()
            session.key("Escape")

            self.assertEqual(sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.loaded"))), [])
            self.assertEqual((probe.returncode, probe.stdout.splitlines()[:2]), (0, ["WS-01", "Computer"]))
            self.assertEqual(len(probe.stdout.splitlines()), 3, "no address line")
            self.assertNotEqual(warning[2:], session.plaque_size, "the warning did not open")
            self.assertTrue(session.window_ids(TITLE))


if __name__ == "__main__":
    unittest.main(verbosity=2)
