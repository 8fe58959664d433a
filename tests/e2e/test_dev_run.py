"""./dev run as a new developer meets it without a display: it says when the widget is up, keeps a
picture of the private screen in which the plaque shows, and Ctrl-C ends everything it started.

It runs in a prefix of its own whose shutdown.exe is the stub, like every other end-to-end test."""

import os
import re
import shutil
import json
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from copy_prefix import copy_prefix, replace_file  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FACE, OUTLINE = "#101317", "#00ffff"  # the plaque's face and the default accent


class DevRunTest(unittest.TestCase):
    def setUp(self):
        if not (harness.EXE and harness.STUB):
            raise unittest.SkipTest("run through ./dev test")
        self.prefix = os.path.join(os.path.dirname(harness.EXE), "wine", "dev-run-prefix")
        shutil.rmtree(self.prefix, ignore_errors=True)
        env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        if harness.TEMPLATE_PREFIX:
            copy_prefix(harness.TEMPLATE_PREFIX, self.prefix)
        else:
            subprocess.run(["wineboot", "--init"], env=env, check=True, capture_output=True, timeout=300)
            subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
        replace_file(harness.STUB, os.path.join(self.prefix, "drive_c", "windows", "system32", "shutdown.exe"))
        self.picture = os.path.join(os.path.dirname(harness.EXE), "run", "screen.png")
        if os.path.exists(self.picture):
            os.remove(self.picture)

    def test_without_a_display_the_picture_shows_the_plaque_and_ctrl_c_ends_all(self):
        env = dict(os.environ, MARQUELL_RUN_PREFIX=self.prefix, WINEDLLOVERRIDES="mscoree,mshtml=;shutdown.exe=n")
        env.pop("DISPLAY", None)
        output = tempfile.TemporaryFile(mode="w+")
        run = subprocess.Popen([os.path.join(ROOT, "dev"), "run"], env=env, stdout=output, stderr=subprocess.STDOUT,
                               start_new_session=True)
        try:
            def said(pattern):
                output.seek(0)
                return re.search(pattern, output.read())

            up = harness.wait_until(lambda: said(r"The widget runs: process (\d+) on display :(\d+)"), 240)
            self.assertTrue(up, "./dev run never said that the widget runs")
            self.assertTrue(harness.wait_until(lambda: said(re.escape(self.picture)), 10),
                            "./dev run does not say where the picture is kept")

            def plaque_in_picture():
                if not os.path.exists(self.picture):
                    return False
                picture = harness.Picture(self.picture)
                return picture.find(FACE) and picture.find(OUTLINE)

            self.assertTrue(harness.wait_until(plaque_in_picture, 60), "the picture never showed the plaque")
            os.killpg(run.pid, signal.SIGINT)  # what Ctrl-C in its terminal sends
            harness.stop(run, timeout=60)
        finally:
            if run.poll() is None:
                os.killpg(run.pid, signal.SIGKILL)
                run.wait()
        # Nothing that ./dev run started is left: its shell's children, the private display's Xvfb among
        # them, are all in its process group (another test's display may take over its number, and a
        # freed socket's inode may be reused, so the socket tells nothing); nor the prefix's Wine.
        left = subprocess.run(["pgrep", "-a", "-g", str(run.pid)], capture_output=True, text=True).stdout.strip()
        self.assertFalse(left, f"./dev run left these running: {left}")
        wine_left = subprocess.run(["pgrep", "-f", "wineserver"], capture_output=True, text=True).stdout.split()
        self.assertFalse([pid for pid in wine_left if self._in_prefix(pid)], "the prefix's wineserver still runs")

    def _start(self, *arguments):
        """./dev run with `arguments` in the test's prefix, without a display: (process, said), where
        said(pattern) is the match of `pattern` in what it has printed so far."""
        env = dict(os.environ, MARQUELL_RUN_PREFIX=self.prefix, WINEDLLOVERRIDES="mscoree,mshtml=;shutdown.exe=n")
        env.pop("DISPLAY", None)
        output = tempfile.TemporaryFile(mode="w+")
        self.addCleanup(output.close)
        run = subprocess.Popen([os.path.join(ROOT, "dev"), "run", *arguments], env=env, stdout=output,
                               stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(lambda: run.poll() is None and (os.killpg(run.pid, signal.SIGKILL), run.wait()))

        def said(pattern):
            output.seek(0)
            return re.search(pattern, output.read())
        return run, said

    def _status(self, display):
        """What --status --json tells in the prefix, on ./dev run's display."""
        env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", DISPLAY=display)
        out = subprocess.run(["wine", harness.EXE, "--status", "--json"], env=env, capture_output=True, text=True,
                             timeout=120).stdout
        return json.loads(out)

    def test_policy_and_port_arguments_are_refused_before_anything_starts(self):
        taken = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(taken.close)
        port = str(taken.getsockname()[1])
        cases = [
            (["--policy", "Bogus=1"], r"the policies are Role, Purpose, .*ShowMachineState", 2),
            (["--policy", "Frame"], r"the policies are", 2),
            (["--policy", "frame=4"], r"the policies are", 2),  # names as the registry spells them
            (["--policy", "Frame=abc"], r"Frame is a REG_DWORD", 2),
            (["--policy", "Frame=-1"], r"Frame is a REG_DWORD", 2),
            (["--policy", "Frame=4294967296"], r"Frame is a REG_DWORD", 2),
            (["--policy", "Frame=4 & calc"], r"Frame is a REG_DWORD", 2),
            (["--policy"], r"usage: ./dev run", 2),
            (["--vnc", "70000"], r"usage: ./dev run", 2),
            (["--vnc", port], rf"127\.0\.0\.1:{port} is taken by another program", 1),
        ]
        for arguments, message, code in cases:
            with self.subTest(arguments=arguments):
                run, said = self._start(*arguments)
                harness.stop(run, timeout=60)
                self.assertEqual(run.returncode, code)
                self.assertTrue(said(message), said(".*"))
                self.assertFalse(said("The widget runs"))
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "drive_c", "marquell-policies.reg")))

    def test_policies_and_vnc_reach_the_widget_and_a_later_run_without_them_has_none(self):
        with socket.create_server(("127.0.0.1", 0)) as free:
            port = free.getsockname()[1]
        role = 'Lab "7" & echo %PATH% \\ ü'  # text that a command line would act on, as data
        run, said = self._start("--vnc", str(port), "--policy", "Frame=4", "--policy", "ShowAddresses=1",
                                "--policy", f"Role={role}")
        up = harness.wait_until(lambda: said(r"The widget runs: process \d+ on display (:\d+)"), 240)
        self.assertTrue(up, said(".*"))
        self.assertTrue(harness.wait_until(lambda: said(rf"VNC on 127\.0\.0\.1:{port}\b"), 30), said(".*"))
        with socket.create_connection(("127.0.0.1", port), timeout=10) as client:
            self.assertTrue(client.recv(12).startswith(b"RFB "))
        status = self._status(up.group(1))
        self.assertEqual({p["name"]: (p["value"], p["in_effect"]) for p in status["policies"]},
                         {"Frame": (4, True), "ShowAddresses": (1, True), "Role": (role, True)})
        self.assertEqual(status["widget"]["draws"], {"frame_width": 4, "addresses": True, "machine_state": False})

        def frame_in_picture():  # the accent along the screen's left edge, at its middle
            return os.path.exists(self.picture) and harness.Picture(self.picture).pixel(0, 540) == OUTLINE
        self.assertTrue(harness.wait_until(frame_in_picture, 60), "the picture never showed the frame")
        os.killpg(run.pid, signal.SIGINT)
        harness.stop(run, timeout=60)

        run, said = self._start()
        up = harness.wait_until(lambda: said(r"The widget runs: process \d+ on display (:\d+)"), 240)
        self.assertTrue(up, said(".*"))
        status = self._status(up.group(1))
        self.assertEqual(status["policies"], [])
        self.assertEqual(status["widget"]["draws"], {"frame_width": 0, "addresses": False, "machine_state": False})
        os.killpg(run.pid, signal.SIGINT)
        harness.stop(run, timeout=60)

    def _in_prefix(self, pid):
        try:
            with open(f"/proc/{pid}/environ", "rb") as file:
                return b"WINEPREFIX=" + os.fsencode(self.prefix) in file.read().split(b"\0")
        except OSError:
            return False


if __name__ == "__main__":
    unittest.main()
