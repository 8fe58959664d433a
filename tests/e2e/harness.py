"""The widget as a person meets it: the real exe under Wine, on a private Xvfb screen, driven
with real mouse and keyboard events (xdotool) and looked at through screenshots (ImageMagick).

Each suite has a Wine prefix of its own (MARQUELL_E2E_PREFIX, made at its first session), so suites
run side by side. Every session ends the prefix's Wine processes and its own Xvfb. shutdown.exe in
the prefix is a stub that only records its arguments."""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from looks import ROLE_BAND
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
import font_links  # noqa: E402
from copy_prefix import copy_prefix, replace_file  # noqa: E402

PREFIX = os.environ.get("MARQUELL_E2E_PREFIX", "")
# A new prefix to copy rather than make with wineboot; none outside ./dev test.
TEMPLATE_PREFIX = os.environ.get("MARQUELL_E2E_TEMPLATE_PREFIX", "")
EXE = os.environ.get("MARQUELL_EXE", "")
STUB = os.environ.get("MARQUELL_SHUTDOWN_STUB", "")
FILE_HOLDER = os.environ.get("MARQUELL_FILE_HOLDER", "")
CLICK_PROBE = os.environ.get("MARQUELL_CLICK_PROBE", "")
DISPLAY_SWITCH = os.environ.get("MARQUELL_DISPLAY_SWITCH", "")
SCREENSHOTS = os.environ.get("MARQUELL_SCREENSHOTS", tempfile.gettempdir())
TITLE = "Tavrolen Marquell"
SETTINGS_TITLE = "Machine Widget Settings"
RELOAD_INTERVAL = 10  # seconds between the widget's reloads of its file
# An edit shown within this many seconds was shown by the folder watch, not by the next reload; the
# margin is for a busy machine, not the widget's own time (about half a second).
SOON = RELOAD_INTERVAL / 2
PROFILE = "marquell-e2e"  # C:\marquell-e2e holds the test's LOCALAPPDATA, APPDATA and the stub's log
RUN_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run"
STARTUP_APPROVED_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
RUN_VALUE = "Tavrolen Marquell"
SCRIPT_LAUNCHER = "Tavrolen Marquell.vbs"  # older versions' launcher in the Startup folder

SAMPLE_FIRST_START = (
    '{\r\n  "machine_id": "ws-01",\r\n  "display_name": "WS-01",\r\n  "role": "Computer",\r\n'
    '  "purpose": "Local machine",\r\n  "hostname": "WS-01",\r\n  "accent_mode": "system",\r\n'
    '  "accent": "cyan",\r\n  "widget_position": "custom",\r\n  "custom_position": {\r\n'
    '    "enabled": false,\r\n    "x": null,\r\n    "y": null\r\n  },\r\n'
    '  "safe_shutdown_delay_seconds": 30,\r\n  "start_with_windows": true,\r\n  "always_on_top": false\r\n}\r\n'
)


def record_with_delay(seconds):
    """The first start's record with a countdown of `seconds`, as a file holds it."""
    record = json.loads(SAMPLE_FIRST_START)
    record["safe_shutdown_delay_seconds"] = seconds
    return json.dumps(record)


def stop(process, timeout=10):
    """Waits for `process` to end; one that does not within `timeout` seconds is killed, and the
    wait's error still fails the test."""
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise


def windows_path(path):
    """The Windows path of a Unix path, through the drive Z: that every prefix maps to / (asking
    winepath costs a Wine start, which now and then fails at once on a busy machine)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_until(condition, timeout, interval=0.1):
    """The first true value of condition() within timeout seconds, else None."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


class Picture:
    """A screenshot's pixels, read through ImageMagick."""

    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
        self.width, self.height = map(int, size.stdout.split())
        self.data = data
        self.path = path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return "#%02x%02x%02x" % tuple(self.data[i:i + 3])

    def find(self, colour, left=0, top=0, right=None, bottom=None):
        """The bounding box (left, top, right, bottom) of the pixels of exactly `colour`."""
        right = self.width if right is None else right
        bottom = self.height if bottom is None else bottom
        target = bytes.fromhex(colour.lstrip("#"))
        box = None
        for y in range(top, bottom):
            row = self.data[(y * self.width + left) * 3:(y * self.width + right) * 3]
            start = 0
            while True:
                at = row.find(target, start)
                if at < 0:
                    break
                if at % 3 == 0:
                    x = left + at // 3
                    box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
                    start = at + 3
                else:
                    start = at + 1
        return box


# Xorg's dummy driver gives each output a CRTC, so Wine sees every monitor; Xvfb has one CRTC.
# Input devices are not added: xdotool's events go through XTEST.
DUMMY_XORG_CONFIG = """Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080"
    Virtual 3840 2160
  EndSubSection
EndSection
"""

# Where the second 1920 x 1080 monitor stands: xrandr's placement of DUMMY1 against DUMMY0, the
# primary, and the primary's top-left corner on the X screen (Windows puts it at 0, 0).
SECOND_MONITOR = {
    "right": ("--right-of", (0, 0)),
    "below": ("--below", (0, 0)),
    "left": ("--left-of", (1920, 0)),  # the primary on the right: the second at negative coordinates
}


def start_click_probe(session, x, y, width, height):
    """The click probe's window at (x, y) of the session's screen, once it says it stands there; it
    writes each click it gets, and closes when its input ends."""
    probe = subprocess.Popen(["wine", CLICK_PROBE, str(x), str(y), str(width), str(height)], env=session.env,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if probe.stdout.readline().strip() != "ready":
        raise RuntimeError("the click probe did not start")
    return probe


def can_start_two_monitors():
    return os.geteuid() == 0 and shutil.which("Xorg") and shutil.which("xrandr")


def start_x_server(command):
    """(the server, its display name): the X server `command` on a free display number, which it
    writes once it accepts clients (-displayfd)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen([command[0], "-displayfd", str(write_end), *command[1:]], pass_fds=[write_end],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    if not number:
        raise RuntimeError(command[0] + " did not start")
    return server, ":" + number


def start_two_monitors(folder, placement):
    """(the server, its display name): Xorg with two 1920 x 1080 monitors, DUMMY1 placed against the
    primary DUMMY0 as xrandr's `placement` says; its configuration and log in `folder`."""
    config = os.path.join(folder, "xorg.conf")
    with open(config, "w") as file:
        file.write(DUMMY_XORG_CONFIG)
    os.makedirs(os.path.join(folder, "conf.d"))
    server, display = start_x_server(
        ["Xorg", "-config", config, "-configdir", os.path.join(folder, "conf.d"), "-logfile",
         os.path.join(folder, "Xorg.log"), "-nolisten", "tcp", "-noreset", "-novtswitch", "-sharevts"])
    env = dict(os.environ, DISPLAY=display)
    for args in (["--addmode", "DUMMY1", "1920x1080"],
                 ["--output", "DUMMY0", "--primary", "--output", "DUMMY1", "--mode", "1920x1080", placement,
                  "DUMMY0"]):
        subprocess.run(["xrandr", *args], env=env, check=True, capture_output=True)
    # Until it is asked, the server keeps the second output disconnected and Wine sees one monitor.
    subprocess.run(["xrandr", "--query"], env=env, check=True, capture_output=True)
    return server, display


class Session:
    """One run of the widget on its own display, in the suite's prefix."""

    def __init__(self, dpi=96, config=None, screen="1920x1080x24", install_folder=None, start_widget=True,
                 stub_exit=None, stub_missing=False, before_start=None, second_monitor=None, prefix=None,
                 wine_debug=None, locale=None):
        """second_monitor: "right", "below" or "left" of the primary, on a two-monitor display
        (Xorg's dummy driver) instead of Xvfb's one screen; see SECOND_MONITOR.
        install_folder: a folder under the test's profile to run a copy of the exe from.
        start_widget: whether to start the exe.
        stub_exit: the status the shutdown.exe stub exits with; stub_missing: no shutdown.exe at all.
        before_start(session): called when the profile is ready, just before the widget starts.
        wine_debug: Wine's debug channels for the widget's process (WINEDEBUG), whose output
        debug_output() reads.
        locale: a POSIX locale such as "de_DE.UTF-8" for Wine's languages, which Wine takes from
        LC_ALL: compiled from the host's locale sources into the prefix, so that no locale needs
        installing on the host."""
        self.prefix = prefix or PREFIX
        self.start_widget = start_widget
        self.dpi = dpi
        self.stub_exit = stub_exit
        self.stub_missing = stub_missing
        self.before_start = before_start
        self.wine_debug = wine_debug
        self.locale = locale
        self.install_folder = install_folder
        self.config_text = config
        self.screen = screen
        self.second_monitor = second_monitor
        self.origin = (0, 0)  # the primary's top-left corner on the X screen
        self.xorg_folder = None
        self.display_server = None
        self.widget = None
        self.env = dict(os.environ)

    # Set-up and teardown

    def __enter__(self):
        if not (self.prefix and EXE and STUB):
            raise unittest.SkipTest("run through ./dev test")
        self._start_display()
        try:
            self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                            WINEDLLOVERRIDES="mscoree,mshtml=;shutdown.exe=n")
            if self.locale:
                self._compile_locale()
            self._make_prefix()
            self._end_wine()
            self._prepare_prefix()
            if self.before_start:
                self.before_start(self)
            if self.start_widget:
                self._start_widget()
        except BaseException:
            self.__exit__()  # a set-up that fails leaves no Xvfb or Wine process behind
            raise
        return self

    def __exit__(self, *exc):
        # Each step runs whatever the one before it did, so that no process outlives the session.
        try:
            self._end_wine()
        finally:
            try:
                if self.widget:
                    stop(self.widget)
            finally:
                try:
                    if self.display_server:
                        self.display_server.terminate()
                        stop(self.display_server)
                finally:
                    if self.xorg_folder:
                        shutil.rmtree(self.xorg_folder, ignore_errors=True)
        return False

    def _start_display(self):
        if self.second_monitor:
            self._start_two_monitors()
            return
        width, height, depth = self.screen.split("x")
        self.display_server, self.env["DISPLAY"] = start_x_server(
            ["Xvfb", "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"])
        self.screen_size = (int(width), int(height))

    def _compile_locale(self):
        folder = os.path.join(self.prefix, "host-locales")
        if not os.path.exists(os.path.join(folder, self.locale, "LC_MESSAGES")):
            os.makedirs(folder, exist_ok=True)
            name, charmap = self.locale.split(".")
            # -c: the host's sources carry warnings that do not matter here.
            subprocess.run(["localedef", "-c", "-i", name, "-f", charmap, os.path.join(folder, self.locale)],
                           capture_output=True)
            if not os.path.exists(os.path.join(folder, self.locale, "LC_MESSAGES")):
                raise RuntimeError(f"localedef could not make {self.locale}")
        self.env.update(LOCPATH=folder, LANG=self.locale, LC_ALL=self.locale)

    def _make_prefix(self):
        """The suite's prefix, made on first use: what wineboot puts in a new one."""
        if os.path.exists(os.path.join(self.prefix, "system.reg")):
            return
        os.makedirs(self.prefix, exist_ok=True)
        if TEMPLATE_PREFIX and os.path.exists(os.path.join(TEMPLATE_PREFIX, "system.reg")):
            # A copy of the one ./dev test made, which is what wineboot would make here.
            copy_prefix(TEMPLATE_PREFIX, self.prefix)
            return
        subprocess.run(["wineboot", "--init"], env=self.env, capture_output=True, check=True)
        subprocess.run(["wineserver", "-w"], env=self.env)

    def _start_two_monitors(self):
        if not can_start_two_monitors():
            raise unittest.SkipTest("two monitors need Xorg's dummy driver and xrandr, as root")
        placement, self.origin = SECOND_MONITOR[self.second_monitor]
        self.xorg_folder = tempfile.mkdtemp(prefix="marquell-xorg-")
        self.display_server, self.env["DISPLAY"] = start_two_monitors(self.xorg_folder, placement)
        self.screen_size = (1920, 1080)

    def monitors(self):
        """What Windows lists: (device, (left, top, right, bottom), primary) for each monitor."""
        listed = self.wine(DISPLAY_SWITCH, "list", check=True).stdout.split("\n")
        monitors = []
        for line in filter(None, (line.strip() for line in listed)):
            name, left, top, right, bottom, *primary = line.split()
            monitors.append((name, (int(left), int(top), int(right), int(bottom)), bool(primary)))
        return monitors

    def switch_second_monitor(self, on):
        """Detaches the second monitor, or attaches it again where it stood, as Windows' display
        settings do (Wine says nothing to the windows when xrandr switches an output)."""
        if on:
            x, y = {"right": (1920, 0), "below": (0, 1080), "left": (-1920, 0)}[self.second_monitor]
            self.wine(DISPLAY_SWITCH, "on", "\\\\.\\DISPLAY2", x, y, 1920, 1080, check=True)
        else:
            self.wine(DISPLAY_SWITCH, "off", "\\\\.\\DISPLAY2", check=True)
        time.sleep(1.0)

    def to_x(self, point):
        """A point in Windows' screen coordinates on the X screen."""
        return point[0] + self.origin[0], point[1] + self.origin[1]

    def position(self, title=TITLE):
        """The window's top-left corner in Windows' screen coordinates."""
        x, y, *_ = self.geometry(title)
        return x - self.origin[0], y - self.origin[1]

    def _end_wine(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)

    def wine(self, *args, check=False, **kwargs):
        # Now and then, on a busy machine, Wine fails to start the program at all: it is tried again.
        for _ in range(3):
            done = subprocess.run(["wine", *map(str, args)], env=self.env, capture_output=True, text=True, **kwargs)
            if "Application could not be started" not in done.stdout + done.stderr:
                break
            time.sleep(1)
        if check:
            done.check_returncode()
        return done

    def _prepare_prefix(self):
        self.profile = os.path.join(self.prefix, "drive_c", PROFILE)
        shutil.rmtree(self.profile, ignore_errors=True)
        os.makedirs(self.profile)
        shutdown = os.path.join(self.prefix, "drive_c", "windows", "system32", "shutdown.exe")
        if not self.stub_missing:
            replace_file(STUB, shutdown)
        elif os.path.exists(shutdown):
            os.remove(shutdown)
        # One import sets the DPI and the fonts "Segoe UI" is drawn with, and clears any policy, logon
        # launcher and Windows Update restart record an earlier run left in the prefix. Without a window manager, Wine
        # waits two seconds for one at every close of a framed window; unmanaged windows close at once
        # and get their frame from Wine.
        for script in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData", "Roaming", "Microsoft",
                                             "Windows", "Start Menu", "Programs", "StartUp", SCRIPT_LAUNCHER)):
            os.remove(script)
        settings = os.path.join(self.profile, "session.reg")
        with open(settings, "w", encoding="utf-16", newline="\r\n") as file:
            file.write("Windows Registry Editor Version 5.00\n\n"
                       "[-HKEY_LOCAL_MACHINE\\Software\\Policies\\Tavrolen]\n\n"
                       "[-HKEY_CURRENT_USER\\Software\\Policies\\Tavrolen]\n\n"
                       "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update"
                       "\\RebootRequired]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
                       '"Managed"="N"\n\n'
                       f'[{RUN_KEY}]\n"{RUN_VALUE}"=-\n\n'
                       f'[{STARTUP_APPROVED_KEY}]\n"{RUN_VALUE}"=-\n\n'
                       "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                       f'"LogPixels"=dword:{self.dpi:08x}\n\n' + font_links.registry_text())
        # Now and then Wine's reg fails at once on a busy machine; what it said is kept for the error.
        for _ in range(3):
            done = self.wine("reg", "import", f"C:\\{PROFILE}\\session.reg")
            if done.returncode == 0:
                break
            time.sleep(1)
        else:
            raise RuntimeError(f"reg import failed ({done.returncode}): {done.stdout}{done.stderr}")
        if self.config_text is not None:
            os.makedirs(os.path.dirname(self.config_path))
            with open(self.config_path, "wb") as file:
                file.write(self.config_text if isinstance(self.config_text, bytes) else self.config_text.encode())

    def _start_widget(self):
        if self.install_folder:
            folder = os.path.join(self.profile, self.install_folder)
            os.makedirs(folder)
            shutil.copyfile(EXE, os.path.join(folder, "marquell.exe"))
            # cmd reads a batch file in the console's code page: reach the folder by an ASCII pattern.
            pattern = "".join(c if c.isascii() else "*" for c in self.install_folder)
            start = f'for /d %%d in (C:\\{PROFILE}\\{pattern}) do "%%d\\marquell.exe"'
        else:
            start = '"' + self.exe_windows_path + '"'
        self.widget = self.run_in_profile("start", start, debug=True)
        self.wait_for_widget()

    @property
    def exe_windows_path(self):
        return windows_path(EXE)

    def run_exe(self, *arguments, timeout=60):
        """Runs the exe with `arguments` in the test's profile and waits for it: (exit status,
        what it wrote to its standard output and error)."""
        script = self._batch("command", f'"{self.exe_windows_path}" {" ".join(arguments)}\nexit /b %errorlevel%')
        done = subprocess.run(["wine", "cmd", "/c", script], env=self.env, capture_output=True, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")

    def run_in_profile(self, name, command, debug=False):
        """Runs a command line under Wine with the test's COMPUTERNAME, LOCALAPPDATA and APPDATA;
        debug: with the session's Wine debug channels, into debug_output()."""
        env, errors = self.env, subprocess.DEVNULL
        if debug and self.wine_debug:
            env = dict(self.env, WINEDEBUG=self.wine_debug)
            errors = open(self.debug_log, "ab")
        try:
            return subprocess.Popen(["wine", "cmd", "/c", self._batch(name, command)], env=env,
                                    stdout=subprocess.DEVNULL, stderr=errors)
        finally:
            if errors is not subprocess.DEVNULL:
                errors.close()

    @property
    def debug_log(self):
        return os.path.join(self.profile, "wine-debug.log")

    def debug_output(self):
        """What Wine's debug channels said for the widget so far."""
        try:
            with open(self.debug_log, encoding="utf-8", errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def _batch(self, name, command):
        """A batch file in the profile that runs `command` with the test's environment; its Windows path."""
        with open(os.path.join(self.profile, name + ".bat"), "w", newline="\r\n") as file:
            file.write("@echo off\nset COMPUTERNAME=WS-01\n"
                       f"set LOCALAPPDATA=C:\\{PROFILE}\\Local\nset APPDATA=C:\\{PROFILE}\\Roaming\n")
            if self.stub_exit is not None:
                file.write(f"set MARQUELL_STUB_EXIT={self.stub_exit}\n")
            file.write(f"{command}\n")
        return f"C:\\{PROFILE}\\{name}.bat"

    def wait_for_widget(self, config_path=None):
        """config_path: where the widget writes its file, when not in the test's profile."""
        if not wait_until(lambda: self.window_ids(TITLE), 60, 0.2):
            raise RuntimeError("the widget's window did not appear")
        wait_until(lambda: os.path.exists(config_path or self.config_path), 10)
        time.sleep(1.0)  # the first paint
        self.plaque_size = self.geometry()[2:]

    def end_widget(self):
        """Ends the widget's process, as logging off would."""
        self.wine("taskkill", "/f", "/im", "marquell.exe")
        self.widget.wait(timeout=30)
        if not wait_until(lambda: not self.window_ids(TITLE), 10, 0.2):
            raise RuntimeError("the widget's window stayed")

    # What the session shows

    @property
    def config_path(self):
        return os.path.join(self.profile, "Local", "Tavrolen", "Marquell", "machine_status.json")

    def registry_values(self, key):
        """{value name: data} under `key` as `reg export` writes them: a REG_SZ as its text, any other
        type in the file's notation ("dword:00000001", "hex:02,00,..."); {} without the key."""
        exported = os.path.join(self.profile, "export.reg")
        # Now and then Wine's reg fails at once on a busy machine: a missing key fails every time.
        for _ in range(3):
            if os.path.exists(exported):
                os.remove(exported)
            if self.wine("reg", "export", key, f"C:\\{PROFILE}\\export.reg", "/y").returncode == 0:
                break
            time.sleep(0.5)
        else:
            return {}
        with open(exported, encoding="utf-16") as file:
            text = file.read().replace("\\\n  ", "")  # a long hex value goes on over several lines
        unescape = lambda quoted: re.sub(r"\\(.)", r"\1", quoted)
        values = {}
        for name, data in re.findall(r'^"((?:[^"\\]|\\.)*)"=(.*)$', text, re.MULTILINE):
            values[unescape(name)] = unescape(data[1:-1]) if data.startswith('"') else data
        return values

    def run_value(self):
        """The logon launcher: the data of our value under the user's Run key, or None."""
        return self.registry_values(RUN_KEY).get(RUN_VALUE)

    @property
    def startup_folder(self):
        """The user's Startup folder as the shell knows it (not %APPDATA%'s), as a path on this side."""
        folders = self.registry_values(r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders")
        return self.wine("winepath", "-u", folders["StartUp"], check=True).stdout.strip()

    def logon(self):
        """What Wine does at a logon, with the test's environment: wineboot runs the Run keys and
        the Startup folder, and returns without waiting for what they start."""
        self.widget = self.run_in_profile("logon", "wineboot")

    def config_bytes(self):
        with open(self.config_path, "rb") as file:
            return file.read()

    def config(self):
        return json.loads(self.config_bytes().decode("utf-8"))

    def edit_config(self, **changes):
        record = self.config()
        record.update(changes)
        with open(self.config_path + ".edit", "w", newline="\r\n") as file:
            json.dump(record, file, indent=2)
        os.replace(self.config_path + ".edit", self.config_path)

    def config_state(self):
        """The file's bytes and modification time, and the folder's entries and modification time."""
        folder = os.path.dirname(self.config_path)
        return (self.config_bytes(), os.stat(self.config_path).st_mtime_ns, sorted(os.listdir(folder)),
                os.stat(folder).st_mtime_ns)

    def hold_config(self):
        """Another program opens the file without sharing; returns its process, which lets go when
        its standard input is closed."""
        path = f"C:\\{PROFILE}\\Local\\Tavrolen\\Marquell\\machine_status.json"
        holder = subprocess.Popen(["wine", FILE_HOLDER, path], env=self.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if holder.stdout.readline().strip() != b"held":
            raise RuntimeError("the file holder could not open the file")
        return holder

    def shutdown_log(self):
        try:
            with open(os.path.join(self.profile, "shutdown.log"), encoding="utf-8") as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def shutdown_arguments(self):
        """The arguments of each run of the stub, as its C runtime parted its command line."""
        try:
            with open(os.path.join(self.profile, "shutdown.argv"), encoding="utf-8") as file:
                return [line.split("\x1f") for line in file.read().splitlines()]
        except FileNotFoundError:
            return []

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)

    def window_ids(self, title):
        found = self.xdotool("search", "--onlyvisible", "--name", "^" + title + "$")
        return found.stdout.split()

    def geometry(self, title=TITLE):
        """(x, y, width, height) of the visible window with this title."""
        ids = self.window_ids(title)
        if not ids:
            return None
        out = self.xdotool("getwindowgeometry", "--shell", ids[0]).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self, name):
        """The whole screen, kept as `name`.png in the suite's folder of screenshots."""
        os.makedirs(SCREENSHOTS, exist_ok=True)
        path = os.path.join(SCREENSHOTS, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return Picture(path)

    def find_on_widget(self, colour, title=TITLE, name="find"):
        """The centre of the area painted in `colour` on the window, in screen coordinates."""
        x, y, w, h = self.geometry(title)
        box = self.screenshot(name).find(colour, x, y, x + w, y + h)
        if box is None:
            return None
        return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2

    def role_band(self, name="role-band"):
        """The pixels of the plaque's line that shows the role, in a new screenshot: they change with
        the role."""
        x, y, _, _ = self.geometry()
        left, top, right, bottom = ROLE_BAND
        shot = self.screenshot(name)
        return [shot.pixel(px, py) for px in range(x + left, x + right) for py in range(y + top, y + bottom)]

    def role_change_seen(self, before, since, timeout=5):
        """Seconds from `since` (a time.monotonic()) to the start of the first screenshot whose role band
        is no longer `before`, or None within `timeout`: reading a screenshot takes a while on a busy
        machine, and that is not the widget's time."""
        taken = []

        def changed():
            taken.append(time.monotonic())
            return self.role_band() != before

        return taken[-1] - since if wait_until(changed, timeout, 0.1) else None

    # Input

    def click(self, point, repeat=1, delay_ms=None):
        self.xdotool("mousemove", point[0], point[1])
        time.sleep(0.15)
        args = ["click"]
        if repeat > 1:
            args += ["--repeat", repeat, "--delay", delay_ms or 80]
        self.xdotool(*args, 1)
        time.sleep(0.3)

    def key(self, name):
        self.xdotool("key", name)
        time.sleep(0.3)

    def type(self, text):
        self.xdotool("type", "--delay", 30, text)
        time.sleep(0.3)
