"""What the benchmarks share: the summary line, free X displays and ports, an X
client that presses keys and sees windows map and paint, CPU-idle waits and
small anchor programs compiled for the run.

Every benchmark prints, per work,
    WORK: program MEDIAN [MIN–MAX] ms, anchor MEDIAN [MIN–MAX] ms, ratio R, rounds N
where R is the program's median over the anchor's. With QUORVAN_BENCH_TABLE set
to a file, the same figures are appended to it as one tab-separated line, which
bench/run_all.sh turns into its table.

Also a command for the shell benchmarks:
    python3 bench/benchlib.py summary WORK PROGRAM_FILE ANCHOR_FILE ANCHOR_NAME
with one duration in milliseconds per line in each file.
"""
import ctypes
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def fail(name, text):
    sys.exit(f"{name}: {text}")


def summary(work, program, anchor, anchor_name=""):
    """Prints the work's line (and appends it to QUORVAN_BENCH_TABLE); returns the ratio."""
    pm, am = statistics.median(program), statistics.median(anchor)
    ratio = pm / am if am > 0 else float("inf")
    named = f" ({anchor_name})" if anchor_name else ""
    print(f"{work}: program {pm:.1f} [{min(program):.1f}–{max(program):.1f}] ms, "
          f"anchor{named} {am:.1f} [{min(anchor):.1f}–{max(anchor):.1f}] ms, ratio {ratio:.2f}, "
          f"rounds {len(program)}", flush=True)
    table = os.environ.get("QUORVAN_BENCH_TABLE")
    if table:
        with open(table, "a", encoding="utf-8") as f:
            f.write("\t".join([work, f"{pm:.1f}", f"{min(program):.1f}", f"{max(program):.1f}", anchor_name,
                               f"{am:.1f}", f"{min(anchor):.1f}", f"{max(anchor):.1f}", f"{ratio:.2f}",
                               str(len(program))]) + "\n")
    return ratio


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Xvfb:
    """An X server of its own: on the display asked for, else on one it picks free itself."""

    def __init__(self, display=None, size="1280x1024x24"):
        args = ["Xvfb", "-screen", "0", size, "-nolisten", "tcp"]
        if display:
            self.name = display if display.startswith(":") else ":" + display
            self.process = subprocess.Popen(["Xvfb", self.name, *args[1:]], stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            number = self.name[1:].split(".")[0]
            deadline = time.monotonic() + 10
            while not os.path.exists(f"/tmp/.X11-unix/X{number}"):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError(f"Xvfb did not start on {self.name}")
                time.sleep(0.01)
        else:
            read, write = os.pipe()
            self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), *args[1:]], pass_fds=(write,),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as f:
                number = f.readline().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            self.name = ":" + number

    def close(self):
        stop(self.process)


class X:
    """Just enough Xlib: XTest key presses, windows being mapped and unmapped, and
    the screen being drawn on (DAMAGE on the root window), each with its time."""
    MAP_NOTIFY, UNMAP_NOTIFY = 19, 18
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
    DAMAGE_REPORT_RAW_RECTANGLES = 0

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xdamage = ctypes.CDLL("libXdamage.so.1")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                       ctypes.POINTER(ctypes.c_int)]
        self.xdamage.XDamageCreate.restype = ctypes.c_ulong
        self.xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.dpy = None
        for _ in range(400):
            self.dpy = self.x.XOpenDisplay(display.encode())
            if self.dpy:
                break
            time.sleep(0.025)
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.display = display
        root = self.x.XDefaultRootWindow(self.dpy)
        self.x.XSelectInput(self.dpy, root, self.SUBSTRUCTURE_NOTIFY_MASK)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.xdamage.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_event = event_base.value  # + XDamageNotify (0)
        self.xdamage.XDamageCreate(self.dpy, root, self.DAMAGE_REPORT_RAW_RECTANGLES)
        self.x.XSync(self.dpy, 0)
        self.event = (ctypes.c_long * 24)()
        self.mapped = []    # (time, window)
        self.unmapped = []  # (time, window)
        self.last_paint = 0.0  # the time of the last drawing larger than a text cursor

    def close(self):
        self.x.XCloseDisplay(self.dpy)

    def pump(self):
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(self.event))
            now = time.perf_counter()
            kind = ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0]
            longs = ctypes.cast(self.event, ctypes.POINTER(ctypes.c_ulong))
            if kind == self.MAP_NOTIFY:
                self.mapped.append((now, longs[5]))
            elif kind == self.UNMAP_NOTIFY:
                self.unmapped.append((now, longs[5]))
            elif kind == self.damage_event:
                # XDamageNotifyEvent: type, serial, send_event, display, drawable, damage, level, more,
                # timestamp, area {x, y, width, height} (shorts), geometry.
                shorts = ctypes.cast(ctypes.addressof(self.event) + 8 * 8, ctypes.POINTER(ctypes.c_short))
                width, height = shorts[2], shorts[3]
                if width > 12 and height > 3:  # not a blinking text cursor
                    self.last_paint = now

    def keys(self, *names):
        """Presses the keys in order, then releases them in reverse order."""
        codes = [self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(n.encode())) for n in names]
        for c in codes:
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        for c in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        self.x.XFlush(self.dpy)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "5", text], env=dict(os.environ, DISPLAY=self.display),
                       check=True)

    def name(self, window):
        r = subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True,
                           env=dict(os.environ, DISPLAY=self.display))
        return r.stdout.decode("utf-8", "replace").rstrip("\n")

    def focus(self, window):
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=dict(os.environ, DISPLAY=self.display),
                       check=True)

    def wait_window(self, predicate, timeout=60, since=0.0, process=None, skip=()):
        """The (time, id) of the first window mapped after `since`, not in skip, whose name fits."""
        seen = 0
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            self.pump()
            while seen < len(self.mapped):
                t, w = self.mapped[seen]
                seen += 1
                if t >= since and w not in skip and predicate(self.name(w)):
                    return t, w
            if process is not None and process.poll() is not None:
                raise RuntimeError("the program ended")
            time.sleep(0.002)
        raise RuntimeError("no window appeared in time")

    def dismiss(self, title, pid):
        """Closes with Esc each window of that title mapped so far (the reminders after login)."""
        self.pump()
        for _, window in list(self.mapped):
            if not any(w == window for _, w in self.unmapped) and self.name(window) == title:
                self.focus(window)
                self.keys("Escape")
                wait_idle(pid, 0.3)

    def wait_settled(self, pid, start, quiet=0.5, timeout=300):
        """Waits until the process has used no CPU and nothing was drawn for `quiet`
        seconds; returns the later of the last drawing and the last CPU tick, from start."""
        ticks = cpu_ticks(pid)
        last_cpu = time.perf_counter()
        end = last_cpu + timeout
        while time.perf_counter() < end:
            self.pump()
            now_ticks = cpu_ticks(pid)
            now = time.perf_counter()
            if now_ticks != ticks:
                ticks, last_cpu = now_ticks, now
            done = max(last_cpu, self.last_paint)
            if now - done >= quiet:
                return done - start
            time.sleep(0.001)
        raise RuntimeError("the program never settled")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def wait_idle(pid, quiet, timeout=120):
    """Waits until the process's CPU time has not moved for `quiet` seconds."""
    last, last_change = cpu_ticks(pid), time.perf_counter()
    end = last_change + timeout
    while time.perf_counter() < end:
        time.sleep(0.005)
        now_ticks = cpu_ticks(pid)
        if now_ticks != last:
            last, last_change = now_ticks, time.perf_counter()
        elif time.perf_counter() - last_change >= quiet:
            return
    raise RuntimeError("the program never went idle")


def stop(proc, grace=5):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def program_env(display):
    """The program's environment under Xvfb: no accessibility bus, no desktop session."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS", "QT_", "AT_SPI"))}
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", NO_AT_BRIDGE="1", QT_ACCESSIBILITY="0",
               QUORVAN_NO_OPEN_FOLDER="1")
    return env


def compile_c(source, out, libraries=()):
    """Builds a small anchor program from C source text."""
    path = out + ".c"
    with open(path, "w") as f:
        f.write(source)
    subprocess.run([os.environ.get("CC", "cc"), "-O2", "-o", out, path, *libraries], check=True)
    return out


def compile_qt(source, out):
    """Builds a small Qt Widgets anchor program from C++ source text."""
    path = out + ".cpp"
    with open(path, "w") as f:
        f.write(source)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True, capture_output=True,
                           text=True).stdout.split()
    subprocess.run([os.environ.get("CXX", "c++"), "-O2", "-fPIC", "-std=c++17", "-o", out, path, *flags], check=True)
    return out


def need_tools(name, *tools):
    for tool in tools:
        if not shutil.which(tool):
            fail(name, f"{tool} is missing: run scripts/setup.sh")


def read_ms(path):
    with open(path) as f:
        return [float(line) for line in f if line.strip()]


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "summary":
        summary(sys.argv[2], read_ms(sys.argv[3]), read_ms(sys.argv[4]), sys.argv[5])
    else:
        sys.exit(__doc__)
