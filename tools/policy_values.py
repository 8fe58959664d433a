"""The machine policy values of `./dev run --policy NAME=VALUE`, checked and written as a registry file.

Each NAME must be one of the values the widget reads (config/policy.h's table, read from the source so
that a policy added there is known here at once), each VALUE of its type: a decimal number below 2^32
for a REG_DWORD, any text without a NUL for a REG_SZ. Ranges are left to the widget, so that a value
out of range can be tried too (`--status` then calls it "not accepted"). The values reach the prefix
only as data in the file, as hex bytes: no text given here ever becomes part of a command line.

    policy_values.py FILE NAME=VALUE...   writes FILE for `reg import`; exit status 2 and a message
                                          naming the known policies when an argument is refused"""

import os
import re
import sys

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config", "policy.h")
KEY = "HKEY_LOCAL_MACHINE\\Software\\Policies\\Tavrolen\\Marquell"


def known_policies(source=SOURCE):
    """{name: True for a REG_DWORD, False for a REG_SZ}, in the table's order."""
    with open(source, encoding="utf-8") as file:
        text = file.read()
    rows = re.findall(r'\.name = "(\w+)", \.format = PolicyFormat::(\w+)', text)
    if not rows:
        raise SystemExit(f"no policy found in {source}")
    return {name: form == "number" for name, form in rows}


def parse(arguments, policies):
    """[(name, value)] for NAME=VALUE arguments; ValueError with the reason for the first refused."""
    values = []
    for argument in arguments:
        name, equals, value = argument.partition("=")
        if not equals or name not in policies:
            raise ValueError(f"{argument!r}: the policies are {', '.join(policies)}")
        if policies[name]:
            if not re.fullmatch(r"[0-9]{1,10}", value) or int(value) > 0xFFFFFFFF:
                raise ValueError(f"{argument!r}: {name} is a REG_DWORD, a number from 0 to 4294967295")
            values.append((name, int(value)))
        else:
            if "\0" in value:
                raise ValueError(f"{argument!r}: {name} is a REG_SZ, a text without NUL")
            values.append((name, value))
    return values


def registry_text(values):
    """A "Windows Registry Editor Version 5.00" file that replaces the machine policy key with `values`."""
    lines = ["Windows Registry Editor Version 5.00", "", f"[-{KEY}]", f"[{KEY}]"]
    for name, value in values:
        if isinstance(value, int):
            lines.append(f'"{name}"=dword:{value:08x}')
        else:
            data = (value + "\0").encode("utf-16-le")
            lines.append(f'"{name}"=hex(1):' + ",".join(f"{byte:02x}" for byte in data))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    try:
        chosen = parse(sys.argv[2:], known_policies())
    except ValueError as error:
        print(f"./dev run --policy {error}", file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[1], "w", encoding="utf-16", newline="\r\n") as file:
        file.write(registry_text(chosen))
