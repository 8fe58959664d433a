"""The fonts a test prefix draws "Segoe UI" with, as a Windows desktop draws it.

Windows' Segoe UI covers Latin, Greek, Cyrillic, Hebrew and Arabic itself, and its font links
(HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink) add the Japanese and
Chinese fonts (Meiryo, Yu Gothic UI, Microsoft YaHei UI, ...) and Segoe UI Symbol for what it lacks.
Wine has none of these: it draws a missing face with the first font of that face's links, and
looks up the links of the font it draws with (its family, or its full name for a bold face).
Wine shapes right-to-left and complex text with that one font and never falls back from it, so the
stand-in must cover Hebrew and Arabic itself, as Segoe UI does: DejaVu Sans. Debian's Noto fonts
stand in for the linked ones.

Run as a script, it writes the registry file for `reg import` to the path it is given."""

import sys

KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink"

# For characters the base font lacks, in the order Windows links them: Japanese, then Chinese, then symbols.
LINKED = [
    "NotoSansCJK-Regular.ttc,Noto Sans CJK JP",
    "NotoSansCJK-Regular.ttc,Noto Sans CJK SC",
    "NotoSansHebrew-Regular.ttf,Noto Sans Hebrew",
    "NotoSansArabic-Regular.ttf,Noto Sans Arabic",
    "NotoSansSymbols2-Regular.ttf,Noto Sans Symbols2",
]

LINKS = {
    "Segoe UI": ["DejaVuSans.ttf,DejaVu Sans"] + LINKED,
    "DejaVu Sans": LINKED,
    "DejaVu Sans Bold": LINKED,
}


def registry_text():
    """The section of a "Windows Registry Editor Version 5.00" file that sets the links."""
    lines = [f"[{KEY}]"]
    for face, fonts in LINKS.items():
        data = ("\0".join(fonts) + "\0\0").encode("utf-16-le")
        lines.append(f'"{face}"=hex(7):' + ",".join(f"{byte:02x}" for byte in data))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    with open(sys.argv[1], "w", encoding="utf-16", newline="\r\n") as file:
        file.write("Windows Registry Editor Version 5.00\n\n" + registry_text())
