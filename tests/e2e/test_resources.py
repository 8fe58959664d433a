"""What Explorer, Task Manager and inventory tools read from the built exe: a GUI program with a
version resource carrying the project's version, an icon at every size it needs, and a manifest
that asks for per-monitor scaling and long paths."""

import os
import struct
import unittest
from xml.etree import ElementTree

EXE = os.environ.get("MARQUELL_EXE", "")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
VERSION = os.environ.get("MARQUELL_VERSION", "")
RT_ICON, RT_MESSAGETABLE, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 11, 14, 16, 24
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2



def event_message_languages():
    """The LANGID of each event message file in audit/."""
    folder = os.path.join(SOURCE, "audit")
    languages = []
    for name in os.listdir(folder):
        if name.endswith(".mc"):
            with open(os.path.join(folder, name), encoding="utf-8") as file:
                languages += [int(line.split("=")[2].split(":")[0], 16) for line in file
                              if line.startswith("LanguageNames=")]
    return languages

class PortableExecutable:
    """The parts of a PE file read here: its subsystem and its resources."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw))
        self.resources = {}
        if resource_rva:
            self.root = self.offset(resource_rva)
            self._walk(self.root, ())

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address outside every section")

    def _walk(self, directory, path):
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
            if target & 0x80000000:
                self._walk(self.root + (target & 0x7FFFFFFF), path + (name,))
            else:
                rva, size = struct.unpack_from("<II", self.data, self.root + target)
                start = self.offset(rva)
                self.resources[path + (name,)] = self.data[start:start + size]

    def resource(self, kind, number):
        """The data of resource `number` of type `kind`, in whatever language it has."""
        for (found_kind, found_number, _), data in self.resources.items():
            if (found_kind, found_number) == (kind, number):
                return data
        return None

    def of_kind(self, kind):
        return {number: data for (found, number, _), data in self.resources.items() if found == kind}


def version_strings(block):
    """The fixed version numbers and the strings of a VS_VERSIONINFO block."""

    def parse(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + value_size]
        children, child = [], (value_at + value_size + 3) & ~3
        while child < at + length:
            node = parse(child)
            children.append(node)
            child = (child + node["length"] + 3) & ~3
        return {"key": key, "value": value, "children": children, "length": length, "text": kind == 1}

    root = parse(0)
    fixed = struct.unpack_from("<IIIIII", root["value"])
    strings = {}
    for info in root["children"]:
        if info["key"] == "StringFileInfo":
            for table in info["children"]:
                for entry in table["children"]:
                    strings[entry["key"]] = entry["value"].decode("utf-16-le").rstrip("\0")
    return fixed, strings


def message_texts(table):
    """{message id: text} of a MESSAGE_RESOURCE_DATA block."""
    texts = {}
    for block in range(struct.unpack_from("<I", table, 0)[0]):
        low, high, at = struct.unpack_from("<III", table, 4 + 12 * block)
        for message in range(low, high + 1):
            length, flags = struct.unpack_from("<HH", table, at)
            text = table[at + 4:at + length]
            texts[message] = (text.decode("utf-16-le") if flags & 1 else text.decode("cp1252")).rstrip("\0")
            at += length
    return texts


def image_size(data):
    """(width, height) of an icon image: a PNG, or a bitmap whose height counts its mask too."""
    if data.startswith(b"\x89PNG\r\n\x1a\n"):
        return struct.unpack_from(">II", data, 16)
    width, height = struct.unpack_from("<ii", data, 4)
    return width, height // 2


class ExeResources(unittest.TestCase):
    def setUp(self):
        if not (EXE and VERSION):
            raise unittest.SkipTest("run through ./dev test")
        with open(EXE, "rb") as file:
            self.exe = PortableExecutable(file.read())

    def test_is_a_gui_program(self):
        self.assertEqual(self.exe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI)

    def test_version_resource_carries_the_names_and_the_project_version(self):
        fixed, strings = version_strings(self.exe.resource(RT_VERSION, 1))
        self.assertEqual(fixed[0], 0xFEEF04BD)
        numbers = [int(part) for part in VERSION.split(".")] + [0]
        packed = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
        self.assertEqual(fixed[2:4], packed)  # file version
        self.assertEqual(fixed[4:6], packed)  # product version
        self.assertEqual(strings["CompanyName"], "Tavrolen")
        self.assertEqual(strings["ProductName"], "Tavrolen Marquell")
        self.assertEqual(strings["FileVersion"], VERSION)
        self.assertEqual(strings["ProductVersion"], VERSION)
        self.assertEqual(strings["OriginalFilename"], "marquell.exe")
        self.assertTrue(strings["FileDescription"])
        self.assertIn("Tavrolen", strings["LegalCopyright"])
        manifest = self.exe.resource(RT_MANIFEST, 1).decode("utf-8")
        self.assertIn(f'name="Tavrolen.Marquell" version="{VERSION}.0"', manifest)

    def test_manifest_declares_per_monitor_dpi_and_long_paths(self):
        manifest = ElementTree.fromstring(self.exe.resource(RT_MANIFEST, 1))
        settings = {element.tag: element.text for element in manifest.iter()
                    if element.tag.startswith("{http://schemas.microsoft.com/SMI/")}
        # With the first form of per-monitor scaling for Windows 10 before PerMonitorV2 came.
        self.assertEqual(settings.get("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"),
                         "PerMonitorV2, PerMonitor")
        self.assertEqual(settings.get("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}longPathAware"), "true")

    def test_icon_holds_every_size_and_each_image_is_that_size(self):
        groups = self.exe.of_kind(RT_GROUP_ICON)
        self.assertEqual(list(groups), [1])  # the first group is the one Explorer shows
        group = groups[1]
        count = struct.unpack_from("<H", group, 4)[0]
        images = self.exe.of_kind(RT_ICON)
        sizes = []
        for i in range(count):
            width, height, _, _, _, bits, _, number = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            side = width or 256
            self.assertEqual(height, width)
            self.assertEqual(bits, 32)
            self.assertEqual(image_size(images[number]), (side, side))
            sizes.append(side)
        self.assertEqual(sorted(sizes), [16, 20, 24, 32, 48, 256])

    def test_every_event_text_ends_its_lines_as_event_viewer_expects(self):
        # One table, number 1, per file audit/events*.mc, in the language its LanguageNames line gives.
        tables = {language: data for (kind, number, language), data in self.exe.resources.items()
                  if kind == RT_MESSAGETABLE and number == 1}
        self.assertEqual(sorted(tables), sorted(event_message_languages()))
        self.assertIn(0x409, tables)
        english = message_texts(tables[0x409])
        self.assertIn(1000, english)
        for language, table in tables.items():
            texts = message_texts(table)
            self.assertEqual(sorted(texts), sorted(english), hex(language))
            for number, text in texts.items():
                self.assertTrue(text.endswith("\r\n"), number)
                self.assertEqual(text.count("\n"), text.count("\r\n"), number)  # no bare line feed
                self.assertEqual(text.count("\r"), text.count("\r\n"), number)
                # Each line as English has it: Event Viewer shows the fields where a reader knows them.
                self.assertEqual(text.count("\n"), english[number].count("\n"), (hex(language), number))


if __name__ == "__main__":
    unittest.main(verbosity=2)
