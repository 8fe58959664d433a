"""The pictures in docs/ as the current exe draws them under Wine, in the end-to-end prefix with the
tests' fonts, at 96 DPI on the 1920 x 1080 test screen.

As a test it makes each picture in its screenshots folder and fails when one differs, by a single
pixel, from the one in docs/; `./dev docs` runs it with MARQUELL_DOCS_WRITE set to docs/, and then it
writes them there instead. Every picture is a window with a margin of the black screen around it,
taken once the screen has stood still, with the pointer away from the widget: nothing in it depends
on the time it is taken."""

import json
import os
import signal
import subprocess
import sys
import time
import unittest

from harness import (CLICK_PROBE, SAMPLE_FIRST_START, SCREENSHOTS, SETTINGS_TITLE, Session, can_start_two_monitors,
                     record_with_delay, start_click_probe, wait_until)
from looks import ACCENT, FAILURE_LINE, RESTART, SETTINGS_BUTTON, SHUTDOWN, WARNING_PANEL

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DOCS = os.path.join(ROOT, "docs")
WRITE = os.environ.get("MARQUELL_DOCS_WRITE", "")
# Set by ./dev test where Wine or the fonts are not those the pictures were drawn with: then each
# picture is drawn but not compared.
OTHER_HOST = os.environ.get("MARQUELL_DOCS_OTHER_HOST", "")
MARGIN = 10
POLICY_KEY = r"HKLM\Software\Policies\Tavrolen\Marquell"


def policies(**values):
    """A before_start that sets these machine policy values (numbers, or texts) in the prefix."""
    def before_start(session):
        for name, value in values.items():
            kind = "REG_SZ" if isinstance(value, str) else "REG_DWORD"
            session.wine("reg", "add", POLICY_KEY, "/v", name, "/t", kind, "/d", str(value), "/f", check=True)
    return before_start


def time_zone_at_noon():
    """A POSIX TZ whose local time is noon's hour now: Wine reads the local time through the host's
    TZ, so maintenance hours far from noon are outside at whatever time the picture is taken."""
    offset = (12 - time.gmtime().tm_hour + 12) % 24 - 12  # hours east of UTC, -12 to 11
    return f"MQL{-offset:+d}"  # POSIX counts the hours west


def no_blink(session, then=None):
    """The caret without blinking, so that an entry with the focus looks the same at every moment."""
    session.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "CursorBlinkRate", "/t", "REG_SZ", "/d", "-1",
                 "/f", check=True)
    if then:
        then(session)


def record(**changes):
    """The first start's record with these values, as a file holds it."""
    return json.dumps(dict(json.loads(SAMPLE_FIRST_START), **changes))


def widget_processes(session):
    """The Linux processes of the prefix that run marquell.exe."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as file:
                command = file.read()
            with open(f"/proc/{pid}/environ", "rb") as file:
                environment = file.read().split(b"\0")
        except OSError:
            continue
        if b"marquell.exe" in command.lower() and b"WINEPREFIX=" + os.fsencode(session.prefix) in environment:
            found.append(int(pid))
    return found


class DocsPictures(unittest.TestCase):
    made = []

    def take(self, session, name, box, scale=None):
        """The screen's `box` (x, y, width, height), made `scale` (width x height) smaller when told, once
        two shots a moment apart agree: `name`.png."""
        session.xdotool("mousemove", 0, session.screen_size[1] - 1)  # no button under the pointer
        out = os.path.join(WRITE or SCREENSHOTS, name + ".png")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        x, y, w, h = box

        def crop():
            shot = session.screenshot(name + "-screen")
            resize = ["-resize", scale] if scale else []
            subprocess.run(["convert", shot.path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", *resize, "-strip",
                            "-define", "png:exclude-chunks=date,time", out], check=True)
            with open(out, "rb") as file:
                return file.read()

        previous = [crop()]

        def still():
            time.sleep(0.5)
            now = crop()
            same = now == previous[0]
            previous[0] = now
            return same
        self.assertTrue(wait_until(still, 20, 0), f"{name}: the screen never stood still")
        if not WRITE:
            if OTHER_HOST:
                self.skipTest(OTHER_HOST)
            committed = os.path.join(DOCS, name + ".png")
            self.assertTrue(os.path.exists(committed), f"docs/{name}.png is missing: ./dev docs makes it")
            result = subprocess.run(["compare", "-metric", "AE", committed, out, "null:"], capture_output=True,
                                    text=True)
            self.assertEqual(result.returncode, 0,
                             f"docs/{name}.png differs from what the exe draws now ({result.stderr.strip()} "
                             f"pixels; drawn: {out}): run ./dev docs")

    def window(self, session, title=None):
        x, y, w, h = session.geometry(title) if title else session.geometry()
        return x - MARGIN, y - MARGIN, w + 2 * MARGIN, h + 2 * MARGIN

    def test_plaque(self):
        with Session() as session:
            self.take(session, "plaque", self.window(session))

    def test_plaque_without_power_buttons(self):
        with Session(before_start=policies(ShowPowerButtons=0)) as session:
            self.take(session, "plaque-without-power-buttons", self.window(session))

    def test_settings(self):
        with Session(before_start=no_blink) as session:
            session.click(session.find_on_widget(SETTINGS_BUTTON))
            self.assertTrue(wait_until(lambda: session.window_ids(SETTINGS_TITLE), 10), "no settings window")
            self.take(session, "settings", self.window(session, SETTINGS_TITLE))

    def test_warning_failed(self):
        with Session(config=record_with_delay(1), stub_exit=5) as session:
            session.click(session.find_on_widget(SHUTDOWN))

            def failure_shown():
                x, y, w, h = session.geometry()
                shot = session.screenshot("warning-failed-wait")
                return shot.find(FAILURE_LINE, x + 20, y + h // 2, x + w - 20, y + h - 30) and session.shutdown_log()
            self.assertTrue(wait_until(failure_shown, 20), "the failure line never showed")
            self.take(session, "warning-failed", self.window(session))

    def test_frame_tab(self):
        with Session(before_start=policies(Frame=4)) as session:
            self.assertTrue(wait_until(lambda: session.screenshot("frame-wait").pixel(0, 540) == ACCENT, 20),
                            "no frame")
            width = session.screen_size[0]
            self.take(session, "frame-tab", (width // 2 - 180, 0, 360, 40))

    def test_warning_reason(self):
        # Outside the hours the name is asked for too: the count stands still until it is typed
        # whole, with the reason typed and the caret after it.
        def before_start(session):
            session.env["TZ"] = time_zone_at_noon()
            no_blink(session, policies(RequireReason=2, RestartHours="02:00-04:00"))
        with Session(config=record_with_delay(2), before_start=before_start) as session:
            session.click(session.find_on_widget(RESTART))
            session.type("WS-0")  # the focus is in the name's entry; the reason's comes next
            session.key("Tab")
            session.type("Kernel update, planned")
            self.take(session, "warning-reason", self.window(session))
            self.assertEqual(session.shutdown_log(), [])

    def test_languages(self):
        # Wine takes the display language from LC_ALL.
        for locale in ("de_DE.UTF-8", "ja_JP.UTF-8"):
            language = locale.split("_")[0]
            with self.subTest(locale), Session(config=record_with_delay(30), locale=locale) as session:
                self.take(session, "plaque-" + language, self.window(session))
                self.take_first_count(session, "warning-" + language)

    def take_first_count(self, session, name):
        """The warning as it opens, with its full count: once it is painted and the screen stands still,
        the widget is stopped before the count's first second is over (the first tick comes a second
        after the click at the earliest), and the picture taken while it stands still; when the
        screen was too slow for that, the warning is left and opened again."""
        pids = widget_processes(session)
        self.assertTrue(pids, "no process of the widget")
        shutdown = session.find_on_widget(SHUTDOWN)
        away = (0, session.screen_size[1] - 1)
        for _ in range(10):
            session.xdotool("mousemove", *shutdown)
            time.sleep(0.15)
            clicked = time.monotonic()
            session.xdotool("click", 1, "mousemove", *away)  # no button of the warning under the pointer
            shots = []

            def painted_and_still():
                x, y, w, h = session.geometry()
                shot = session.screenshot(name + "-wait")
                shots.append(shot.data if shot.pixel(x + w // 2, y + 4) == WARNING_PANEL else None)
                return len(shots) > 1 and shots[-1] is not None and shots[-1] == shots[-2]
            still = wait_until(painted_and_still, 5, 0)
            for pid in pids:
                os.kill(pid, signal.SIGSTOP)
            try:
                if still and time.monotonic() - clicked < 0.9:
                    self.take(session, name, self.window(session))
                    return
            finally:
                for pid in pids:
                    os.kill(pid, signal.SIGCONT)
            session.key("Escape")
            self.assertTrue(wait_until(lambda: session.geometry()[2:] == session.plaque_size, 10))
        self.fail(f"{name}: the warning never showed within its first second")

    def test_warning(self):
        with Session(config=record_with_delay(30)) as session:
            self.take_first_count(session, "warning")

    def test_warning_purpose(self):
        with Session(config=record(role="Build server", purpose="Nightly builds, do not restart by day")) as session:
            self.take_first_count(session, "warning-purpose")

    def test_warning_guard(self):
        # The count stands still until the whole name is typed; the caret stands after what is.
        def before_start(session):
            no_blink(session, policies(RequireTypedName=1))
        with Session(config=record_with_delay(2), before_start=before_start) as session:
            session.click(session.find_on_widget(SHUTDOWN))
            session.type("ws-0")  # the focus is in the entry
            self.take(session, "warning-guard", self.window(session))
            self.assertEqual(session.shutdown_log(), [])

    @unittest.skipUnless(can_start_two_monitors() and CLICK_PROBE, "two monitors need Xorg, as root")
    def test_frame(self):
        # Two monitors side by side, with a window under the frame's band on the second: a third the size.
        probe = []

        def before_start(session):
            policies(Frame=6)(session)
            probe.append(start_click_probe(session, 1920, 100, 400, 300))

        with Session(second_monitor="right", before_start=before_start) as session:
            try:
                self.assertTrue(wait_until(lambda: session.screenshot("frame-wait").pixel(1922, 200) == ACCENT, 20),
                                "no frame over the probe")
                self.take(session, "frame", (0, 0, 3840, 1080), scale="1280x360")
            finally:
                probe[0].communicate(timeout=10)  # its input ends: it closes

    def test_icon(self):
        out = os.path.join(WRITE or SCREENSHOTS, "icon.png")
        ico = os.path.join(SCREENSHOTS, "icon.ico")
        os.makedirs(SCREENSHOTS, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "draw_icon.py"), ico, "--png", out], check=True)
        if not WRITE:
            with open(out, "rb") as made, open(os.path.join(DOCS, "icon.png"), "rb") as committed:
                self.assertEqual(made.read(), committed.read(), "docs/icon.png differs: run ./dev docs")


if __name__ == "__main__":
    unittest.main(verbosity=2)
