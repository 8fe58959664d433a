#!/usr/bin/env python3
"""A Wine prefix copied from another in a fraction of its disk: the files that Wine only reads (its
DLLs, programs, drivers and tables, nine tenths of a prefix) are hard links to the template's, and
everything else (the registry, settings files, folders) is copied.

Whoever replaces one of the linked files in a copy removes it first (replace_file), so that the
template and the other copies keep theirs.

    copy_prefix.py TEMPLATE TARGET"""

import os
import shutil
import sys

# What wineboot puts into a prefix and nothing in Wine writes to once it is there.
LINKED_SUFFIXES = {".acm", ".ax", ".com", ".cpl", ".dll", ".drv", ".ds", ".exe", ".msstyles", ".nls", ".ocx",
                   ".sys", ".tlb"}


def copy_prefix(template, target):
    """The registry's files come last: a prefix is taken as made once its system.reg is there, so an
    interrupted copy is made again, over what it left."""
    registry = []
    for folder, folders, files in os.walk(template):
        into = os.path.join(target, os.path.relpath(folder, template))
        os.makedirs(into, exist_ok=True)
        for name in list(folders):
            if os.path.islink(os.path.join(folder, name)):
                folders.remove(name)
                files.append(name)
        for name in files:
            source, copy = os.path.join(folder, name), os.path.join(into, name)
            if folder == template and name.endswith(".reg"):
                registry.append((source, copy))
                continue
            if os.path.lexists(copy):
                os.remove(copy)
            if os.path.islink(source):
                os.symlink(os.readlink(source), copy)
            elif os.path.splitext(name)[1].lower() in LINKED_SUFFIXES:
                try:
                    os.link(source, copy)
                except OSError:  # another file system, or links not allowed there
                    shutil.copy2(source, copy)
            else:
                shutil.copy2(source, copy)
    for source, copy in sorted(registry, key=lambda pair: os.path.basename(pair[0]) == "system.reg"):
        shutil.copy2(source, copy)


def replace_file(source, target):
    """Copies source over target without writing into a file that target shares with another."""
    if os.path.lexists(target):
        os.remove(target)
    shutil.copyfile(source, target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.splitlines()[-1].strip())
    copy_prefix(sys.argv[1], sys.argv[2])
