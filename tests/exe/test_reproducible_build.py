"""The same source builds to the same exe: two copies of the source tree, at paths of different
lengths, built one after the other as ./dev build builds (the windows preset, the exe's target only),
give byte for byte the exe of this build, with no time stamp and no build path in it. This is what
lets anyone check a signed release against the source (docs/deploying.md, "Checking a release against its
source"). Usage: test_reproducible_build.py SOURCE_DIR EXE

Each copy takes a configure and one build of the exe (about a minute on two cores); both are made in
a temporary folder that goes at the end."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCE, EXE = (os.path.abspath(path) for path in sys.argv[1:3])


def source_files():
    """The files of the working tree as git sees them: tracked or new, but not ignored (no build/)."""
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True).stdout.decode().split("\0")
    return [path for path in listed if path and os.path.lexists(os.path.join(SOURCE, path))]


def copy_source(destination):
    for path in source_files():
        target = os.path.join(destination, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(SOURCE, path), target, follow_symlinks=False)


def build_exe(source):
    """Configures the copy with the windows preset and builds its exe; the exe's path."""
    for command in (["cmake", "--preset", "windows"], ["cmake", "--build", "--preset", "windows", "--target", "marquell"]):
        done = subprocess.run(command, cwd=source, capture_output=True, text=True)
        if done.returncode:
            raise AssertionError(f"{' '.join(command)} failed in {source}:\n{done.stdout[-4000:]}{done.stderr[-4000:]}")
    return os.path.join(source, "build", "windows", "marquell.exe")


def pe_time_stamp(data):
    header = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[header:header + 4] == b"PE\0\0"
    return struct.unpack_from("<I", data, header + 8)[0]


def differences(first, second):
    """Where two files differ, for the failure's message."""
    if len(first) != len(second):
        return f"{len(first)} bytes against {len(second)}"
    offsets = [offset for offset in range(len(first)) if first[offset] != second[offset]]
    return f"{len(offsets)} bytes differ, the first at 0x{offsets[0]:x}" if offsets else "none"


class ReproducibleBuild(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="marquell-rebuild-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def test_two_copies_at_different_paths_build_the_same_exe(self):
        copies = [os.path.join(self.folder, "a"), os.path.join(self.folder, "second", "and-longer", "path")]
        built = []
        for copy in copies:
            copy_source(copy)
            with open(build_exe(copy), "rb") as file:
                built.append(file.read())
        with open(EXE, "rb") as file:
            ours = file.read()
        self.assertEqual(built[0], built[1], differences(*built))
        self.assertEqual(built[0], ours, "the copies' exe differs from this build's: " + differences(built[0], ours))
        self.assertEqual(pe_time_stamp(ours), 0)
        for path in [SOURCE, *copies]:
            for encoded in (path.encode(), path.encode("utf-16-le")):
                self.assertNotIn(encoded, ours, path)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
