"""The exe imports only DLLs that every Windows installation has: the C and C++ runtimes (and
winpthreads, should the C++ library need them) are linked in. Besides its import table, the DLLs it
loads at a first call are those of the delay-load definitions linked into it. Usage: test_imports.py EXE OBJDUMP [DEF...]"""

import re
import subprocess
import sys
import unittest

SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "dwmapi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
    "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll", "wtsapi32.dll",
}
EXE, OBJDUMP, DEFS = sys.argv[1], sys.argv[2], sys.argv[3:]


def imported_dlls(exe):
    dump = subprocess.run([OBJDUMP, "-p", exe], check=True, capture_output=True, text=True).stdout
    return {name.lower() for name in re.findall(r"^\s*DLL Name: (\S+)", dump, re.MULTILINE)}


def delay_loaded_dlls(definitions):
    names = set()
    for path in definitions:
        with open(path) as file:
            names.update(name.lower() for name in re.findall(r"^LIBRARY\s+(\S+)", file.read(), re.MULTILINE))
    return names


class Imports(unittest.TestCase):
    def test_the_exe_imports_only_system_dlls(self):
        imported = imported_dlls(EXE)
        self.assertIn("kernel32.dll", imported)  # the import table was read at all
        self.assertEqual(imported - SYSTEM_DLLS, set())

    def test_the_dlls_loaded_at_a_first_call_are_system_dlls(self):
        delay_loaded = delay_loaded_dlls(DEFS)
        self.assertEqual(len(delay_loaded), len(DEFS))  # each definition names its DLL
        self.assertEqual(delay_loaded - SYSTEM_DLLS, set())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
