"""The widget's events in the Application log and its debug trace, as Wine shows them, and
--status as a script reads it. Wine keeps no event log: its ReportEventW writes each event's type
and id to the fixme channel and each of its strings to the eventlog channel, and OutputDebugString
goes to the seh channel."""

import json
import os
import re
import socket
import stat
import time
import unittest

from harness import SAMPLE_FIRST_START, PROFILE, Session, wait_until
from looks import PLAQUE_SIZE

SHUTDOWN, RESTART = "#5f1118", "#13233a"
ABORT, CONFIRM = "#b91c1c", "#15803d"
WINE_DEBUG = "+eventlog,warn+seh"
INFORMATION, WARNING, ERROR = 4, 2, 1
CONFIG = rf"C:\{PROFILE}\Local\Tavrolen\Marquell\machine_status.json"
STARTED = re.compile(r"^([0-9a-f]+):fixme:advapi:ReportEventW \([0-9A-Fa-f]+,0x([0-9a-f]+),0x[0-9a-f]+,"
                     r"0x([0-9a-f]+),[0-9A-Fa-f]+,0x([0-9a-f]+),")
STRING = re.compile(r'^([0-9a-f]+):(?:trace|warn|err):eventlog:ReportEventW (L".*")$')
TRACE = re.compile(r'^[0-9a-f]+:warn:seh:OutputDebugStringA "Marquell: (.*)\\n"$')


def wine_text(quoted):
    """The text that Wine's debugstr_w printed as L"...": \\xxxx, \\n, \\", \\\\ and so on."""
    body = quoted[2:-1] if quoted.startswith('L"') else quoted[1:-1]
    text, i = "", 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            text += c
            i += 1
            continue
        following = body[i + 1]
        if following in "nrt":
            text += {"n": "\n", "r": "\r", "t": "\t"}[following]
            i += 2
        elif re.match(r"[0-9a-fA-F]{4}", body[i + 1:i + 5]):
            text += chr(int(body[i + 1:i + 5], 16))
            i += 5
        else:
            text += following
            i += 2
    return text


def events_of(output):
    """[(type, id, [strings])] in the order the widget reported them."""
    events, lines = [], output.splitlines()
    for at, line in enumerate(lines):
        started = STARTED.match(line)
        if not started:
            continue
        thread, count = started.group(1), int(started.group(4), 16)
        strings = [wine_text(m.group(2)) for m in map(STRING.match, lines[at + 1:])
                   if m and m.group(1) == thread][:count]
        events.append((int(started.group(2), 16), int(started.group(3), 16), strings))
    return events


def traces_of(output):
    return [wine_text('"' + m.group(1) + '"') for m in map(TRACE.match, output.splitlines()) if m]


def record_with(**changes):
    record = json.loads(SAMPLE_FIRST_START)
    record.update(changes)
    return json.dumps(record)


class Events(unittest.TestCase):
    def wait_for_events(self, session, count):
        found = wait_until(lambda: len(events_of(session.debug_output())) >= count and events_of(session.debug_output()),
                           15, 0.2)
        self.assertTrue(found, session.debug_output()[-3000:])
        return found

    def check_origin(self, events):
        """Every event names the machine (as Windows names it, not by the COMPUTERNAME the test sets),
        the user and the session first, and the same ones."""
        origin = events[0][2][:3]
        self.assertEqual(origin[0], socket.gethostname().split(".")[0].upper())
        self.assertIn("\\", origin[1])
        self.assertRegex(origin[2], r"^\d+$")
        for event in events:
            self.assertEqual(event[2][:3], origin, event)

    def test_a_warning_aborted_and_one_confirmed_with_the_stub_command(self):
        with Session(wine_debug=WINE_DEBUG) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            time.sleep(2)
            session.click(session.find_on_widget(ABORT))
            session.click(session.find_on_widget(RESTART))
            session.click(session.find_on_widget(CONFIRM))
            self.assertEqual(wait_until(session.shutdown_log, 10, 0.1), ["/r /t 0"])
            events = self.wait_for_events(session, 4)
            self.check_origin(events)
            own = [(kind, event_id, strings[3:]) for kind, event_id, strings in events]
            # Then: no maintenance hours, the seconds the machine has been up, nothing waits for a restart.
            for opened, action in ((own[0], "shutdown"), (own[2], "restart")):
                self.assertEqual(opened[:2], (INFORMATION, 1000))
                self.assertEqual(opened[2][:8], [action, "30", "no", "0", "", "local", "", "not set"])
                self.assertRegex(opened[2][8], r"^\d+$")
                self.assertEqual(opened[2][9:], ["none"])
            self.assertEqual(own[1][:2], (INFORMATION, 1001))
            self.assertEqual(own[1][2][:2], ["shutdown", "ABORT"])
            self.assertIn(int(own[1][2][2]), range(25, 30))
            self.assertEqual(own[3][:2], (INFORMATION, 1002))
            self.assertEqual(own[3][2][0:2], ["restart", "CONFIRM"])
            self.assertIn(int(own[3][2][2]), range(27, 31))
            self.assertEqual(own[3][2][3:], ['"C:\\windows\\system32\\shutdown.exe" /r /t 0', ""])
            self.assertEqual(len(events), 4)
            # All went well: nothing in the debug output.
            self.assertEqual(traces_of(session.debug_output()), [])

    def test_a_command_that_exits_with_a_failure(self):
        with Session(config=record_with(safe_shutdown_delay_seconds=1), stub_exit=1190,
                     wine_debug=WINE_DEBUG) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            events = self.wait_for_events(session, 3)
            self.check_origin(events)
            self.assertEqual([(kind, event_id) for kind, event_id, _ in events],
                             [(INFORMATION, 1000), (INFORMATION, 1002), (ERROR, 1004)])
            self.assertEqual(events[1][2][3:6], ["shutdown", "the end of the countdown", "0"])
            self.assertEqual(events[2][2][3:5], ["shutdown", "1190"])
            self.assertEqual(len(events[2][2]), 6)  # and the system's text, which may be empty

    def test_a_refused_file_and_one_that_cannot_be_written(self):
        with Session(config="{\"role\": \"Lab\",}", wine_debug=WINE_DEBUG) as session:
            events = self.wait_for_events(session, 1)
            self.check_origin(events)
            self.assertEqual(events, [(WARNING, 1100, events[0][2][:3] + [CONFIG, CONFIG + ".invalid"])])

        def make_read_only(session):
            os.chmod(session.config_path, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)

        with Session(config=SAMPLE_FIRST_START, before_start=make_read_only, wine_debug=WINE_DEBUG) as session:
            time.sleep(1)
            self.assertEqual(events_of(session.debug_output()), [])
            self.assertEqual(traces_of(session.debug_output()), [])
            # A click on the plaque saves where it stands: that cannot be written, once said, once traced.
            session.click((1608 + 40, 866 + 15))
            session.click((1608 + 40, 866 + 15))
            events = self.wait_for_events(session, 1)
            self.assertEqual([(kind, event_id, strings[3:]) for kind, event_id, strings in events],
                             [(WARNING, 1103, [CONFIG])])
            traces = traces_of(session.debug_output())
            self.assertEqual(len(traces), 2, traces)
            for trace in traces:  # with the system's text, which Wine words its own way
                self.assertTrue(trace.startswith(f"could not write {CONFIG}: ") and trace.endswith(" (error 5)"), trace)
            os.chmod(session.config_path, stat.S_IRUSR | stat.S_IWUSR)


class Status(unittest.TestCase):
    def test_status_reads_what_the_running_widget_runs_on_and_changes_nothing(self):
        with Session(config=record_with(role="Build box")) as session:
            before = session.config_state()
            code, out = session.run_exe("--status", "--json")
            self.assertEqual(code, 0, out)
            status = json.loads(out)
            self.assertEqual(status["settings_file"], {"path": CONFIG, "state": "canonical", "read_only": False,
                                                       "refused_copy": None})
            self.assertEqual(status["record"]["role"], {"value": "Build box", "source": "file"})
            self.assertEqual(status["record"]["hostname"], {"value": "WS-01", "source": "detected"})
            self.assertEqual(status["policies"], [])
            self.assertTrue(status["start_at_logon"])
            self.assertTrue(status["widget"]["running"])
            self.assertGreater(status["widget"]["process_id"], 0)
            self.assertEqual(status["version"], os.environ.get("MARQUELL_VERSION", status["version"]))
            # What support asks first: which program runs, where its window stands, what it draws.
            self.assertEqual(status["format"], 1)
            widget = status["widget"]
            self.assertEqual(widget["program"].lower(), session.exe_windows_path.lower())
            self.assertEqual(widget["version"], status["version"])
            x, y = session.position()
            self.assertEqual(widget["placement"], {"monitor": "\\\\.\\DISPLAY1", "primary_monitor": True, "dpi": 96,
                                                   "scale_percent": 100, "x": x, "y": y, "width": PLAQUE_SIZE[96][0],
                                                   "height": PLAQUE_SIZE[96][1]})
            self.assertEqual(widget["draws"], {"frame_width": 0, "addresses": False, "machine_state": False})

            code, out = session.run_exe("--status")
            self.assertEqual(code, 0, out)
            self.assertIn(f"Settings file: {CONFIG}\r\n  read, in canonical form\r\n", out)
            self.assertIn('  role: "Build box" (from the file)\r\n', out)
            self.assertIn(f"Widget: runs in this session, process {status['widget']['process_id']}\r\n"
                          f"  Program: {widget['program']}, version {status['version']}\r\n"
                          f"  On \\\\.\\DISPLAY1 (primary) at 100% scale (96 DPI): 292 x 154 pixels at {x}, {y}\r\n"
                          "  Draws: the plaque\r\n", out)
            # How long the machine is up (Wine's count, the host's own) and what waits for a restart.
            self.assertEqual(status["machine"]["restart_pending"], [])
            self.assertGreater(status["machine"]["uptime_seconds"], 0)
            self.assertRegex(out, r"\r\nMachine: Up \d+ (minute|hour|day)s?, restart pending: none\r\n$")
            session.wine("reg", "add", r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update"
                         r"\RebootRequired", "/f", check=True)
            code, out = session.run_exe("--status", "--json")
            self.assertEqual(json.loads(out)["machine"]["restart_pending"], ["windows_update"])
            code, out = session.run_exe("--status")
            self.assertRegex(out, r", restart pending: windows_update\r\n$")

            holder = session.hold_config()
            try:
                code, out = session.run_exe("--status", "--json")
            finally:
                holder.stdin.close()
                holder.wait(timeout=30)
            self.assertEqual(code, 1, out)
            self.assertEqual(json.loads(out)["settings_file"]["state"], "held")
            self.assertEqual(session.config_state(), before)

    def test_status_shows_controls_and_direction_marks_escaped(self):
        # A right-to-left override, a C1 control (CSI, which a terminal reads as ESC [), an isolate, a
        # right-to-left mark and a C0 escape: each would act on the terminal or on the text after it.
        role = "Build \u202eserver\u009b2J \u2067x\u200f\u001by"
        with Session(config=record_with(role=role), start_widget=False) as session:
            code, out = session.run_exe("--status")
            self.assertEqual(code, 0, out)
            self.assertIn('  role: "Build \\u202eserver\\u009b2J \\u2067x\\u200f\\u001by" (from the file)\r\n', out)
            self.assertTrue(all(c.isprintable() or c in "\r\n" for c in out), ascii(out))
            code, out = session.run_exe("--status", "--json")
            self.assertEqual(code, 0, out)
            self.assertTrue(out.isascii())
            self.assertEqual(json.loads(out)["record"]["role"]["value"], role)


if __name__ == "__main__":
    unittest.main(verbosity=2)
