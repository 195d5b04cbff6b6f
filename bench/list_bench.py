#!/usr/bin/env python3
"""Time and memory of opening 人事管理 > 员工信息 over N employees, against the
database's own client reading the same rows.

    bench/list_bench.py [--engine sqlite|postgresql] [--employees N] [--rounds R] [--build DIR]

Makes a database with `quorvan-admin init --demo`, replaces the employees by N
generated ones (Chinese names, the demo lookups, all eleven columns) and adds an
operator. Each round then runs, interleaved:
  - the anchor: `sqlite3 Quorvan.db "select * from 员工 order by 员工号" > /dev/null`,
    or `psql -A -t -c` with that select on a server of tests/pg_server.sh;
  - the real `quorvan` under its own Xvfb, without accessibility: log in, Alt+S,
    Right, then from Return on "员工信息" until the window "员工管理" is mapped and
    the program's utime+stime (/proc/PID/stat) has not moved for 0.5 s.
    Memory: VmRSS before the key, VmHWM after (peak reset by clear_refs before the key).
Prints every round, the medians and the ratio (median of the per-round ratios).
Needs Xvfb, xdotool and the X11/XTest libraries (scripts/setup.sh installs them).
"""
import argparse
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SELECT = "select * from 员工 order by 员工号"
OPERATOR, PASSWORD = "bench", "bench-pass-1"
CLK_TCK = os.sysconf("SC_CLK_TCK")


def employees_sql(engine, n):
    """N employees made by the database itself, numbered from 100001."""
    source = ("n" if engine == "sqlite" else f"generate_series(1, {n}) as n(v)")
    prefix = (f"with recursive n(v) as (select 1 union all select v + 1 from n where v < {n}) "
              if engine == "sqlite" else "")
    pick = lambda words, key: ("case " + key + " % " + str(len(words)) + " " +
                               " ".join(f"when {i} then '{w}'" for i, w in enumerate(words)) + " end")
    departments = ["总经理办公室", "人事部", "财务部", "技术部", "销售部", "行政部"]
    posts = ["总经理", "部门经理", "主管", "工程师", "职员"]
    return ("delete from 员工; " + prefix + "insert into 员工 select 100000 + v, "
            "substr('王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗', v % 20 + 1, 1) || "
            "substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平', v / 20 % 20 + 1, 1) || "
            "substr('华英玲建国文红辉', v / 400 % 8 + 1, 1), "
            + pick(["男", "女"], "v") + ", 22 + v % 38, "
            + pick(["本科", "硕士", "大专", "博士", "高中"], "v") + ", "
            + pick(["清华大学", "复旦大学", "南京大学", "浙江大学", "武汉大学", "中山大学", "四川大学"], "v") + ", "
            + pick(["在职", "试用", "离职", "退休"], "(v / 3)") + ", "
            + pick(departments, "(v / 5)") + ", " + pick(posts, "(v / 7)") + ", "
            + pick(departments, "(v / 11)") + ", " + pick(posts, "(v / 13)") + " from " + source + ";")


class X:
    """Just enough Xlib: key presses through XTest, and the windows that get mapped."""
    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = None
        for _ in range(200):
            self.dpy = self.x.XOpenDisplay(display.encode())
            if self.dpy:
                break
            time.sleep(0.025)
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.display = display
        self.x.XSelectInput(self.dpy, self.x.XDefaultRootWindow(self.dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.dpy)
        self.event = (ctypes.c_long * 24)()
        self.mapped = []  # (time, window id)

    def close(self):
        self.x.XCloseDisplay(self.dpy)

    def pump(self):
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(self.event))
            now = time.perf_counter()
            raw = ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))
            if raw[0] == self.MAP_NOTIFY:
                self.mapped.append((now, ctypes.cast(self.event, ctypes.POINTER(ctypes.c_ulong))[5]))

    def keys(self, *names):
        """Presses the keys in order, then releases them in reverse order."""
        codes = [self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(n.encode())) for n in names]
        for c in codes:
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        for c in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        self.x.XFlush(self.dpy)

    def name(self, window):
        r = subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True,
                           env=dict(os.environ, DISPLAY=self.display))
        return r.stdout.decode("utf-8", "replace").rstrip("\n")

    def wait_window(self, predicate, timeout, since=0):
        """The (time, id) of the first window mapped after `since` whose name fits."""
        seen = 0
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            self.pump()
            while seen < len(self.mapped):
                t, w = self.mapped[seen]
                seen += 1
                if t >= since and predicate(self.name(w)):
                    return t, w
            time.sleep(0.002)
        raise RuntimeError("no window appeared in time")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def wait_idle(pid, quiet, timeout=60):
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


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise RuntimeError("no free X display")


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(3)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def program_round(run_dir, work):
    """One start of the program: (ms from Return to the list's screen done, peak growth in MB)."""
    n = free_display()
    display = f":{n}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = None
    x = None
    try:
        x = X(display)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS", "QT_", "AT_SPI"))}
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", NO_AT_BRIDGE="1", QT_ACCESSIBILITY="0")
        program = subprocess.Popen([os.path.join(run_dir, "quorvan")], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xenv = dict(os.environ, DISPLAY=display)
        _, login = x.wait_window(lambda name: name == "登录", 60)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(login)], env=xenv, check=True)
        wait_idle(program.pid, 0.2)
        subprocess.run(["xdotool", "type", "--delay", "5", OPERATOR], env=xenv, check=True)
        subprocess.run(["xdotool", "key", "Tab"], env=xenv, check=True)
        subprocess.run(["xdotool", "type", "--delay", "5", PASSWORD], env=xenv, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=xenv, check=True)
        _, main = x.wait_window(lambda name: name.startswith("人事管理系统"), 60)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(main)], env=xenv, check=True)
        wait_idle(program.pid, 1.0)

        x.keys("Alt_L", "s")
        x.wait_window(lambda name: True, 10, since=time.perf_counter())
        wait_idle(program.pid, 0.3)
        x.keys("Right")
        wait_idle(program.pid, 0.3)

        rss_before = status_kb(program.pid, "VmRSS")
        with open(f"/proc/{program.pid}/clear_refs", "w") as f:
            f.write("5")
        x.pump()
        since = time.perf_counter()
        ticks = cpu_ticks(program.pid)
        t0 = time.perf_counter()
        x.keys("Return")
        mapped_at = None
        last_change = t0
        seen = len(x.mapped)
        deadline = t0 + 120
        while time.perf_counter() < deadline:
            x.pump()
            while mapped_at is None and seen < len(x.mapped):
                t, w = x.mapped[seen]
                seen += 1
                if t >= since and x.name(w) == "员工管理":
                    mapped_at = t
            now_ticks = cpu_ticks(program.pid)
            now = time.perf_counter()
            if now_ticks != ticks:
                ticks, last_change = now_ticks, now
            if mapped_at is not None and now - last_change >= 0.5 and now - mapped_at >= 0.5:
                break
            time.sleep(0.001)
        else:
            raise RuntimeError("员工管理 did not appear or the program did not go idle")
        elapsed = (max(mapped_at, last_change) - t0) * 1000
        growth = (status_kb(program.pid, "VmHWM") - rss_before) / 1024
        return elapsed, growth
    finally:
        if program:
            stop(program)
        if x:
            x.close()
        stop(xvfb)


def anchor_round(command):
    t0 = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t0) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", choices=["sqlite", "postgresql"], default="sqlite")
    parser.add_argument("--employees", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if args.rounds < 1 or args.employees < 1:
        parser.error("rounds and employees must be at least 1")
    run_dir = os.path.join(os.path.abspath(args.build), "run")
    for tool in ("Xvfb", "xdotool", "sqlite3" if args.engine == "sqlite" else "psql"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: run scripts/setup.sh")
    if not os.path.exists(os.path.join(run_dir, "quorvan")):
        sys.exit(f"no {run_dir}/quorvan: build first (scripts/setup.sh)")

    work = tempfile.mkdtemp(prefix="quorvan-list-bench.")
    pg_dir = os.path.join(work, "pg")
    try:
        for picture in ("st.jpg", "bk.jpg"):
            shutil.copy(os.path.join(run_dir, picture), work)
        if args.engine == "sqlite":
            settings = "[Server]\nhost=.\ndatabase=Quorvan\nusername=sa\npassword=\n"
        else:
            subprocess.run([os.path.join(ROOT, "tests", "pg_server.sh"), "start", pg_dir], check=True,
                           stdout=subprocess.DEVNULL)
            with open(os.path.join(pg_dir, "port")) as f:
                port = f.read().strip()
            psql = ["psql", "-q", "-X", "-h", "127.0.0.1", "-p", port, "-U", "postgres"]
            subprocess.run(psql + ["-d", "postgres", "-c", "create database quorvan_bench"], check=True)
            settings = (f"[Server]\nhost=127.0.0.1:{port}\ndatabase=quorvan_bench\nusername=postgres\n"
                        "password=\nprovider=PostgreSQL\n")
        with open(os.path.join(work, "SysSet.ini"), "w") as f:
            f.write(settings)
        admin = os.path.join(run_dir, "quorvan-admin")
        subprocess.run([admin, "init", "--demo"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        subprocess.run([admin, "add-operator", OPERATOR], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, env=dict(os.environ, QUORVAN_OPERATOR_PASSWORD=PASSWORD))
        sql = employees_sql(args.engine, args.employees)
        if args.engine == "sqlite":
            database = os.path.join(work, "Quorvan.db")
            subprocess.run(["sqlite3", database, sql], check=True)
            anchor = ["sqlite3", database, SELECT]
            anchor_name = "sqlite3 client"
        else:
            subprocess.run(psql + ["-d", "quorvan_bench", "-c", sql], check=True, stdout=subprocess.DEVNULL)
            anchor = psql + ["-d", "quorvan_bench", "-A", "-t", "-c", SELECT]
            anchor_name = "psql -A -t"

        print(f"{args.engine}, {args.employees} employees, {args.rounds} rounds; anchor: {anchor_name}")
        anchors, programs, ratios, growths = [], [], [], []
        for r in range(args.rounds):
            a = anchor_round(anchor)
            p, g = program_round(run_dir, work)
            anchors.append(a)
            programs.append(p)
            ratios.append(p / a)
            growths.append(g)
            print(f"round {r + 1}: anchor {a:7.1f} ms, quorvan {p:7.1f} ms, ratio {p / a:5.2f}, "
                  f"peak RSS growth {g:6.1f} MB", flush=True)
        print(f"median: anchor {statistics.median(anchors):.1f} ms, quorvan {statistics.median(programs):.1f} ms, "
              f"ratio {statistics.median(ratios):.2f}, peak RSS growth {statistics.median(growths):.1f} MB")
    finally:
        if args.engine == "postgresql":
            subprocess.run([os.path.join(ROOT, "tests", "pg_server.sh"), "stop", pg_dir],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
