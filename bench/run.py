#!/usr/bin/env python3
"""./dev bench: the widget next to the reference window, under Wine on one private display, each in
its own prefix; then the reload natively under callgrind. Prints one table and asserts nothing.

Started by ./dev bench, which builds both exes, starts the display and creates the prefixes, and
passes them here in the environment."""

import argparse
import array
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wine"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from x_screen import Display  # noqa: E402
from harness import can_start_two_monitors, start_two_monitors  # noqa: E402

WIDGET_TITLE = "Tavrolen Marquell"
REFERENCE_TITLE = "Marquell reference window"
FACE = (0x10, 0x13, 0x17)  # the plaque's face colour, which the reference window paints too
PAINTED_SHARE = 0.25  # of the window's pixels in the face colour
# A colour of the finished window: one that covers at least this share of its pixels once it has
# settled (the face, the outline, each button's face, the name; not the anti-aliased edges).
SETTLED_COLOUR_SHARE = 0.005
# Complete: each colour of the finished window covers at least this part of its settled area.
COMPLETE_PART = 0.5
SETTLE_SECONDS = 2.0
POLL_SECONDS = 0.005
START_TIMEOUT = 60


class Target:
    def __init__(self, name, exe, prefix, title):
        self.name, self.exe, self.prefix, self.title = name, exe, prefix, title
        self.visible, self.painted, self.complete = [], [], []
        self.settled = {}  # colour: pixel count of the finished window

    def env(self, debug="-all"):
        env = dict(os.environ)
        env.update(WINEPREFIX=self.prefix, WINEDEBUG=debug)
        return env


def rgb_value(colour):
    return colour[0] << 16 | colour[1] << 8 | colour[2]


def settled_colours(pixels):
    """Colour: count, for every colour that covers a visible part of a finished window."""
    counts = collections.Counter(pixels)
    return {colour: count for colour, count in counts.items() if count >= SETTLED_COLOUR_SHARE * len(pixels)}


def is_complete(pixels, settled):
    return bool(pixels) and all(pixels.count(colour) >= COMPLETE_PART * count for colour, count in settled.items())


# One start of an exe: until its window shows and until its face is on screen.

def start(target, display, debug="-all", log=None):
    """The process and its seconds from start to visible, to painted and to complete (every colour
    of the finished window on screen; the same moment as painted until target.settled is known)."""
    began = time.perf_counter()
    process = subprocess.Popen(["wine", target.exe], env=target.env(debug), stdout=subprocess.DEVNULL,
                               stderr=log or subprocess.DEVNULL)
    visible = painted = complete = None
    while complete is None:
        now = time.perf_counter()
        if now - began > START_TIMEOUT or process.poll() is not None:
            process.kill()
            raise RuntimeError(f"{target.name} did not show its window")
        box = display.window(target.title)
        if box and visible is None:
            visible = now - began
        pixels = display.pixels(box) if box else array.array("I")
        seen = time.perf_counter() - began
        if painted is None and pixels and pixels.count(rgb_value(FACE)) >= PAINTED_SHARE * len(pixels):
            painted = seen
        if painted is not None and is_complete(pixels, target.settled):
            complete = seen
        else:
            time.sleep(POLL_SECONDS)
    return process, visible, painted, complete


def learn_settled_colours(target, display):
    """What the finished window shows: read once it has stood still for a while."""
    process = start(target, display)[0]
    time.sleep(SETTLE_SECONDS)
    target.settled = settled_colours(display.pixels(display.window(target.title)))
    stop(process, target, display)


def stop(process, target, display):
    process.kill()
    process.wait()
    deadline = time.monotonic() + 20
    while display.window(target.title) and time.monotonic() < deadline:
        time.sleep(0.02)


def loaded_at_start(target, display, scratch):
    """The DLLs the process has loaded once its face is painted (Wine's loaddll trace)."""
    log_path = os.path.join(scratch, target.name + "-loaddll.log")
    with open(log_path, "w") as log:
        process = start(target, display, "+pid,+loaddll", log)[0]
        with open(log_path, errors="replace") as reader:
            trace = reader.read()
        stop(process, target, display)
    # The trace holds the prefix's own processes too; the exe's first line names its process.
    loads = [(pid, re.split(r"[\\/]", path)[-1].lower())
             for pid, path in re.findall(r'^(\w+):\w+:trace:loaddll:\w+ Loaded L"([^"]+)"', trace, re.MULTILINE)]
    exe = os.path.basename(target.exe).lower()
    own = next(pid for pid, name in loads if name == exe)
    return sorted({name for pid, name in loads if pid == own and name != exe})


def imported(exe):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], check=True, capture_output=True, text=True)
    return sorted(name.lower() for name in re.findall(r"DLL Name: (\S+)", dump.stdout))


# Idle: both processes side by side through one quiet period.

def process_tasks(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return []


def cpu_nanoseconds(pid):
    total = 0
    for task in process_tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as file:
                total += int(file.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def context_switches(pid):
    total = 0
    for task in process_tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as file:
                total += sum(int(line.split()[1]) for line in file if "ctxt_switches" in line)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def wineserver_of(prefix):
    """The pid of the prefix's wineserver: its work for the process is the process's cost too."""
    wanted = b"WINEPREFIX=" + os.fsencode(prefix)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as file:
                if not file.read().startswith("wineserver"):
                    continue
            with open(f"/proc/{pid}/environ", "rb") as file:
                if wanted in file.read().split(b"\0"):
                    return int(pid)
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            pass
    return None


def private_bytes(pid):
    """(every page only this process maps, the pages of those that Windows charges to the process).

    Windows' private bytes are the process's own committed memory: its heaps and stacks and the
    pages of a mapped file it has written. The pages of a file only read (a font file that Wine's
    FreeType maps in each process, where Windows' font cache maps it once for the session) are
    file-backed there, shared or not; the first figure counts them, the second does not."""
    every, charged, anonymous = 0, 0, True
    with open(f"/proc/{pid}/smaps") as file:
        for line in file:
            head = line.split(None, 5)
            if re.fullmatch(r"[0-9a-f]+-[0-9a-f]+", head[0]):
                anonymous = len(head) < 6 or head[5].startswith("[")
            elif head[0] in ("Private_Clean:", "Private_Dirty:"):
                amount = int(head[1]) * 1024
                every += amount
                if anonymous or head[0] == "Private_Dirty:":
                    charged += amount
    return every, charged


def written_bytes(pid):
    """What the process has had written to storage (not to pipes or the display)."""
    try:
        with open(f"/proc/{pid}/io") as file:
            return int(dict(line.split(":", 1) for line in file)["write_bytes"])
    except (FileNotFoundError, ProcessLookupError, PermissionError, KeyError):
        return None  # not to be had: told as "-", not as nothing written


# Seconds from the start to the quiet period: past the wineserver's save of a changed registry
# (every 30 s), so that what the start wrote, or the bench's own policy values, is not counted idle.
IDLE_SETTLE = 32.0


def storage_writes(pid, server):
    """The bytes the process and its wineserver (which saves the registry) have had written."""
    own, saved = written_bytes(pid), written_bytes(server) if server else None
    return None if own is None or saved is None else own + saved


def idle(targets, display, quiet, settle):
    """Per target: CPU seconds (process, wineserver), wake-ups, private bytes and the bytes written to
    storage by the process and its wineserver over `quiet` seconds."""
    processes = {}
    for target in targets:
        processes[target.name] = start(target, display)[0]
    time.sleep(settle)
    servers = {target.name: wineserver_of(target.prefix) for target in targets}
    cpu = {t.name: (cpu_nanoseconds(processes[t.name].pid), cpu_nanoseconds(servers[t.name] or 0)) for t in targets}
    switches = {t.name: context_switches(processes[t.name].pid) for t in targets}
    written = {t.name: storage_writes(processes[t.name].pid, servers[t.name]) for t in targets}
    wakeups = {t.name: 0 for t in targets}
    # A wake-up is a sampling interval in which the process ran again after sleeping: the Wine
    # server calls within one timer tick count once.
    end = time.monotonic() + quiet
    while time.monotonic() < end:
        time.sleep(0.05)
        for target in targets:
            now = context_switches(processes[target.name].pid)
            if now != switches[target.name]:
                wakeups[target.name] += 1
                switches[target.name] = now
    results = {}
    for target in targets:
        pid = processes[target.name].pid
        own = (cpu_nanoseconds(pid) - cpu[target.name][0]) / 1e9
        server = (cpu_nanoseconds(servers[target.name] or 0) - cpu[target.name][1]) / 1e9
        now = storage_writes(pid, servers[target.name])
        wrote = None if now is None or written[target.name] is None else now - written[target.name]
        results[target.name] = (own, server, wakeups[target.name], private_bytes(pid), wrote)
    for target in targets:
        stop(processes[target.name], target, display)
    return results


# With the policies that fleets set: start to complete, memory and the frame's surfaces.

FLEET_POLICIES = {"Frame": 8, "ShowAddresses": 1, "GuardWindowsShutdown": 1}
POLICY_KEY = r"HKLM\Software\Policies\Tavrolen\Marquell"


def set_policies(target, policies):
    """The machine's policy values in the target's prefix; none removes the key."""
    if policies:
        for name, value in policies.items():
            # No pipes: the prefix's services that the first program after a new server starts would
            # hold them open.
            subprocess.run(["wine", "reg", "add", POLICY_KEY, "/v", name, "/t", "REG_DWORD", "/d", str(value), "/f"],
                           env=target.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    else:
        subprocess.run(["wine", "reg", "delete", POLICY_KEY, "/f"], env=target.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def frame_surface_bytes(display_name):
    """The bytes of the frame's windows' surfaces at 32 bits a pixel: every mapped top-level window of
    the widget's process but the plaque."""
    env = dict(os.environ, DISPLAY=display_name)
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "marquell.exe"], env=env,
                         capture_output=True, text=True).stdout.split()
    total = 0
    for window in ids:
        name = subprocess.run(["xdotool", "getwindowname", window], env=env, capture_output=True, text=True).stdout
        if name.strip() == WIDGET_TITLE:
            continue
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
                               text=True).stdout
        values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        total += int(values.get("WIDTH", 0)) * int(values.get("HEIGHT", 0)) * 4
    return total


def with_policies(targets, display, pairs, quiet, policies):
    """(the pairs' complete times per target, private bytes per target, the frame's surface bytes)
    with `policies` set for the widget; the reference window knows none."""
    widget = targets[0]
    set_policies(widget, policies)
    try:
        learn_settled_colours(widget, display)
        complete = {target.name: [] for target in targets}
        for pair in range(pairs):
            for target in (targets if pair % 2 == 0 else targets[::-1]):
                process, _, _, done = start(target, display)
                complete[target.name].append(done)
                if target is widget and pair == 0:
                    # The frame comes after the first picture: until all its windows show.
                    deadline, surface = time.monotonic() + 10, 0
                    while time.monotonic() < deadline:
                        last, surface = surface, frame_surface_bytes(os.environ["DISPLAY"])
                        if surface and surface == last:
                            break
                        time.sleep(0.1)
                stop(process, target, display)
        at_idle = idle(targets, display, quiet, IDLE_SETTLE)
    finally:
        set_policies(widget, None)
        learn_settled_colours(widget, display)
    return complete, at_idle, surface


def idle_with_policies(targets, display, quiet, policies):
    """idle with `policies` set for the widget."""
    set_policies(targets[0], policies)
    try:
        learn_settled_colours(targets[0], display)
        return idle(targets, display, quiet, IDLE_SETTLE)
    finally:
        set_policies(targets[0], None)
        learn_settled_colours(targets[0], display)


def restart_servers(targets, end_first=False):
    """A Wine server for each prefix that stays for the whole run, its desktop on today's DISPLAY."""
    for target in targets:
        if end_first:
            subprocess.run(["wineserver", "-k"], env=target.env(), stderr=subprocess.DEVNULL)
        # The prefix's set-up leaves a server that ends a few seconds after its last client; one that
        # stays for the whole run can only be started once that one has gone.
        subprocess.run(["wineserver", "-w"], env=target.env(), check=True)
        subprocess.run(["wineserver", "-p"], env=target.env(), check=True)


def with_policies_on_two_monitors(targets, pairs, quiet, policies):
    """with_policies on a display of two monitors side by side (Xorg's dummy driver); none where it
    cannot start (not root, no Xorg)."""
    if not can_start_two_monitors():
        return None
    folder = tempfile.mkdtemp(prefix="marquell-bench-xorg-")
    one_monitor = os.environ["DISPLAY"]
    server, name = start_two_monitors(folder, "--right-of")
    try:
        os.environ["DISPLAY"] = name
        restart_servers(targets, end_first=True)  # each prefix's desktop follows the new display
        display = Display(name)
        try:
            return with_policies(targets, display, pairs, quiet, policies)
        finally:
            display.close()
    finally:
        os.environ["DISPLAY"] = one_monitor
        restart_servers(targets, end_first=True)
        server.terminate()
        server.wait(timeout=30)
        shutil.rmtree(folder, ignore_errors=True)


# Natively: one reload next to reading and writing the same bytes, in instructions.

def instructions(program, function):
    out = program + "." + function + ".callgrind"
    run = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", f"--toggle-collect=*{function}*",
                          f"--callgrind-out-file={out}", program], capture_output=True, text=True, check=True)
    with open(out) as file:
        summary = next(line for line in file if line.startswith("summary:"))
    os.remove(out)
    return int(summary.split()[1]), int(run.stdout.split()[0])


# The table.

def memory_rows(indent, at_idle):
    """The private bytes rows of an idle result: as Windows counts them, and every page only the
    process maps."""
    rows = []
    for label, index in (("private bytes (as Windows counts them)", 1), ("  with the pages of files only read", 0)):
        values = [at_idle[name][3][index] for name in ("widget", "reference")]
        rows.append((indent + label, f"{values[0]:,}", f"{values[1]:,}", ratio(*values)))
    return rows


def amount(value):
    return "-" if value is None else f"{value:,}"


def ratio(widget, reference):
    return f"{widget / reference:.2f}" if reference else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=int(os.environ.get("MARQUELL_BENCH_PAIRS", "15")),
                        help="interleaved starts of each exe (at least 15 for the complete plaque's median)")
    parser.add_argument("--quiet", type=float, default=float(os.environ.get("MARQUELL_BENCH_QUIET", "60")),
                        help="seconds of the idle measurement")
    args = parser.parse_args()

    scratch = os.environ["MARQUELL_BENCH_SCRATCH"]
    widget = Target("widget", os.environ["MARQUELL_EXE"], os.environ["MARQUELL_BENCH_WIDGET_PREFIX"], WIDGET_TITLE)
    reference = Target("reference", os.environ["MARQUELL_REFERENCE_EXE"],
                       os.environ["MARQUELL_BENCH_REFERENCE_PREFIX"], REFERENCE_TITLE)
    targets = (widget, reference)
    display = Display()

    restart_servers(targets)
    # The traced start is also the warm-up: the widget's first start writes its file.
    loaded = {target.name: loaded_at_start(target, display, scratch) for target in targets}
    for target in targets:
        learn_settled_colours(target, display)
    for pair in range(args.pairs):
        for target in (targets if pair % 2 == 0 else targets[::-1]):
            process, visible, painted, complete = start(target, display)
            target.visible.append(visible)
            target.painted.append(painted)
            target.complete.append(complete)
            stop(process, target, display)
    idle_results = idle(targets, display, args.quiet, IDLE_SETTLE)
    addresses_idle = idle_with_policies(targets, display, args.quiet, {"ShowAddresses": 1})
    fleet = with_policies(targets, display, args.pairs, min(args.quiet, 15.0), FLEET_POLICIES)
    fleet_two = with_policies_on_two_monitors(targets, args.pairs, min(args.quiet, 15.0), FLEET_POLICIES)
    reload_bench = os.environ["MARQUELL_RELOAD_BENCH"]
    reload_instructions, file_bytes = instructions(reload_bench, "bench_one_reload")
    read_write_instructions, _ = instructions(reload_bench, "bench_read_and_write")

    rows = [("", "widget", "reference", "ratio")]
    sizes = [os.path.getsize(t.exe) for t in targets]
    rows.append(("size, bytes (stripped)", f"{sizes[0]:,}", f"{sizes[1]:,}", ratio(*sizes)))
    imports = [imported(t.exe) for t in targets]
    rows.append(("DLLs imported", str(len(imports[0])), str(len(imports[1])), ratio(len(imports[0]), len(imports[1]))))
    rows.append(("DLLs loaded at start", str(len(loaded["widget"])), str(len(loaded["reference"])),
                 ratio(len(loaded["widget"]), len(loaded["reference"]))))
    for label, series in (("start to visible, ms", "visible"), ("start to painted, ms", "painted"),
                          ("start to complete, ms", "complete")):
        for name, pick in (("min", min), ("median", statistics.median), ("max", max)):
            values = [pick(getattr(t, series)) * 1000 for t in targets]
            rows.append((f"{label} ({name})", f"{values[0]:.0f}", f"{values[1]:.0f}", ratio(*values)))
    per_minute = 60 / args.quiet
    own = [idle_results[t.name][0] * 1000 * per_minute for t in targets]
    rows.append(("idle CPU, ms per minute", f"{own[0]:.1f}", f"{own[1]:.1f}", ratio(*own)))
    server = [idle_results[t.name][1] * 1000 * per_minute for t in targets]
    rows.append(("  the prefix's wineserver, all its clients", f"{server[0]:.1f}", f"{server[1]:.1f}", ratio(*server)))
    wakeups = [idle_results[t.name][2] * per_minute for t in targets]
    rows.append(("idle wake-ups per minute", f"{wakeups[0]:.0f}", f"{wakeups[1]:.0f}", ratio(*wakeups)))
    rows.extend(memory_rows("", idle_results))
    written = [idle_results[t.name][4] for t in targets]
    rows.append(("idle bytes written to storage (process and wineserver)", amount(written[0]), amount(written[1]), ""))
    with_addresses = addresses_idle["widget"][0] * 1000 * per_minute
    rows.append(("with ShowAddresses 1: idle CPU, ms per minute (ratio to the widget without it)",
                 f"{with_addresses:.1f}", f"{own[0]:.1f}", ratio(with_addresses, own[0])))
    rows.extend(memory_rows("  ", addresses_idle))
    rows.append(("  idle bytes written to storage", amount(addresses_idle["widget"][4]),
                 amount(addresses_idle["reference"][4]), ""))
    fleet_label = ", ".join(f"{name} {value}" for name, value in FLEET_POLICIES.items())
    pair_lines = []
    for monitors, result in ((1, fleet), (2, fleet_two)):
        if result is None:
            rows.append((f"with {fleet_label}, {monitors} monitors: not measured (needs Xorg, as root)", "", "", ""))
            continue
        complete, at_idle, surface = result
        medians = [statistics.median(complete[t.name]) * 1000 for t in targets]
        rows.append((f"with {fleet_label}, {monitors} monitor{'s' if monitors > 1 else ''}: start to complete, ms "
                     "(median)", f"{medians[0]:.0f}", f"{medians[1]:.0f}", ratio(*medians)))
        rows.extend(memory_rows("  ", at_idle))
        rows.append(("  idle bytes written to storage", amount(at_idle["widget"][4]), amount(at_idle["reference"][4]),
                     ""))
        rows.append(("  the frame's window surfaces per monitor, bytes", f"{surface // monitors:,}", "", ""))
        ratios = sorted(w / r for w, r in zip(complete["widget"], complete["reference"]))
        quartiles = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else ratios * 3
        pair_lines.append(f"with {fleet_label}, {monitors} monitor(s), start to complete, per pair: median ratio "
                          f"{statistics.median(ratios):.2f}, quartiles {quartiles[0]:.2f} to {quartiles[2]:.2f}")
    rows.append((f"native: one reload ({file_bytes} bytes), instructions", f"{reload_instructions:,}", "", ""))
    rows.append(("native: reading and writing those bytes, instructions", f"{read_write_instructions:,}", "",
                 ratio(reload_instructions, read_write_instructions)))

    widths = [max(len(row[i]) for row in rows) for i in range(4)]
    print(f"Marquell bench: {args.pairs} interleaved pairs of starts, {args.quiet:g} s quiet period, "
          f"display {display.size[0]}x{display.size[1]}")
    for row in rows:
        print("| " + " | ".join(cell.ljust(widths[0]) if i == 0 else cell.rjust(widths[i])
                                for i, cell in enumerate(row)) + " |")
        if row is rows[0]:
            print("|" + "|".join("-" * (w + 2) if i == 0 else "-" * (w + 1) + ":" for i, w in enumerate(widths)) + "|")
    # Each pair's own ratio: the spread says how far one run's median can be trusted.
    pair_ratios = sorted(w / r for w, r in zip(widget.complete, reference.complete))
    quartiles = statistics.quantiles(pair_ratios, n=4) if len(pair_ratios) > 1 else pair_ratios * 3
    print(f"start to complete, per pair: median ratio {statistics.median(pair_ratios):.2f}, quartiles "
          f"{quartiles[0]:.2f} to {quartiles[2]:.2f}, range {pair_ratios[0]:.2f} to {pair_ratios[-1]:.2f}; "
          f"ratio of the medians {statistics.median(widget.complete) / statistics.median(reference.complete):.2f}")
    for line in pair_lines:
        print(line)
    print("colours of the complete widget: " + ", ".join(f"#{c:06x}" for c in sorted(widget.settled)))
    print("loaded at start, widget only: " + (", ".join(sorted(set(loaded["widget"]) - set(loaded["reference"])))
                                              or "none"))
    print("imported, widget: " + ", ".join(imports[0]))


if __name__ == "__main__":
    main()
