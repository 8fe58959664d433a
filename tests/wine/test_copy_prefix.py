#!/usr/bin/env python3
"""A copied prefix shares only what Wine reads, and a file replaced in a copy leaves the template's."""

import os
import tempfile
import unittest

from copy_prefix import copy_prefix, replace_file


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def read(path):
    with open(path) as file:
        return file.read()


class CopyPrefixTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.template = os.path.join(self.folder.name, "template")
        self.copy = os.path.join(self.folder.name, "copy")
        write(os.path.join(self.template, "system.reg"), "registry")
        write(os.path.join(self.template, "drive_c", "windows", "win.ini"), "settings")
        write(os.path.join(self.template, "drive_c", "windows", "system32", "shutdown.exe"), "wine's shutdown")
        write(os.path.join(self.template, "drive_c", "windows", "system32", "USER32.DLL"), "user32")
        os.makedirs(os.path.join(self.template, "dosdevices"))
        os.symlink("../drive_c", os.path.join(self.template, "dosdevices", "c:"))
        copy_prefix(self.template, self.copy)

    def tearDown(self):
        self.folder.cleanup()

    def test_programs_are_shared_and_the_rest_is_copied(self):
        system32 = os.path.join("drive_c", "windows", "system32")
        for name, shared in ((os.path.join(system32, "shutdown.exe"), True), (os.path.join(system32, "USER32.DLL"), True),
                             ("system.reg", False), (os.path.join("drive_c", "windows", "win.ini"), False)):
            with self.subTest(name):
                self.assertEqual(os.path.samefile(os.path.join(self.template, name), os.path.join(self.copy, name)),
                                 shared)
        self.assertEqual(os.readlink(os.path.join(self.copy, "dosdevices", "c:")), "../drive_c")

    def test_a_file_replaced_in_the_copy_leaves_the_template_and_other_copies_theirs(self):
        other = os.path.join(self.folder.name, "other")
        copy_prefix(self.template, other)
        stub = os.path.join(self.folder.name, "stub.exe")
        write(stub, "stub")
        shutdown = os.path.join("drive_c", "windows", "system32", "shutdown.exe")
        replace_file(stub, os.path.join(self.copy, shutdown))
        self.assertEqual(read(os.path.join(self.copy, shutdown)), "stub")
        self.assertEqual(read(os.path.join(self.template, shutdown)), "wine's shutdown")
        self.assertEqual(read(os.path.join(other, shutdown)), "wine's shutdown")
        write(os.path.join(self.copy, "system.reg"), "changed")
        self.assertEqual(read(os.path.join(self.template, "system.reg")), "registry")

    def test_a_copy_left_without_its_registry_is_made_again_over_what_it_left(self):
        os.remove(os.path.join(self.copy, "system.reg"))  # as an interrupted copy leaves it
        write(os.path.join(self.template, "system.reg"), "registry, later")
        copy_prefix(self.template, self.copy)
        self.assertEqual(read(os.path.join(self.copy, "system.reg")), "registry, later")
        self.assertEqual(read(os.path.join(self.copy, "drive_c", "windows", "system32", "USER32.DLL")), "user32")


if __name__ == "__main__":
    unittest.main()
