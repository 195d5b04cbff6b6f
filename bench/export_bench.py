#!/usr/bin/env python3
"""Times "打印(&P)" of 考勤工资查询 in the real program, as an operator meets it.

    bench/export_bench.py [--rows N] [--rounds R] [--office cold|warm|both] [--display :N] [--build DIR]

A fresh database (quorvan-admin init --demo) gets N rows of 工资 (with 考勤 and
休假 for each) over up to 1,000 generated employees, month after month. Each
round starts the real quorvan under its own Xvfb, logs in, opens
信息查询 > 考勤工资查询, presses 查询(&A) (all rows, 19 columns), waits until the
program is idle, and times from Alt+P until the box "打印数据已经输出到..." is
mapped; the round also checks that print/kqgz.xls was written anew, and that
SIGTERM then leaves no office process or profile.

Anchor, in the same round: the same rows as the list shows them, as CSV, made
an .xls by the office.

  cold: the program's office, started when the screen opened, is ended before
        Alt+P, so the export starts a new one (as it does when the office is
        gone); the anchor is `soffice --headless --convert-to xls` with a new
        empty profile.
  warm: the program's office has started and gone idle before Alt+P; the
        anchor is an office started beforehand and idle, given the CSV over UNO
        (bench/office_convert.py: load, store as .xls, close).

Each mode has a second anchor: the same conversion with every column read as
text (CSV column format 2), so that its workbook holds the cell kinds the
program's does. The plain conversion stores 15 of the 19 columns as numbers,
which the office writes to .xls far faster than texts.

Needs Xvfb, xdotool, LibreOffice and python3-uno (scripts/setup.sh installs
them) and a build.
"""

import argparse
import csv
import os
import random
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

import benchlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOFFICE = "/usr/lib/libreoffice/program/soffice"
MAIN_TITLE = "人事管理系统  1.0 "
BOX_TITLE = "人事管理系统 "  # the progress window and the completion box
FAILURE_TITLE = "Quorvan"  # boxes of a failed export
QUERY_STATEMENT = (
    "select y.员工号,y.员工名称,y.现部门,g.年,g.月,g.基本工资,g.养老保险,g.医疗保险,g.失业保险,g.工伤保险,"
    "g.生育保险,g.公积金,g.工会费,g.个人所得税,g.税后工资,x.天数 as 休假天数,k.迟到时间,k.加班时间,k.出差天数 "
    "from 工资 g "
    "left join 考勤 k on g.员工号=k.员工号 and g.年=k.年 and g.月=k.月 "
    "left join 休假 x on g.员工号=x.员工号 and g.年=x.年 and g.月=x.月 "
    "left join 员工 y on g.员工号=y.员工号")


def fail(text):
    sys.exit("export_bench: " + text)


def run(args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def make_database(work, run_dir, rows, password):
    shutil.copy(os.path.join(run_dir, "SysSet.ini"), work)
    for picture in ("st.jpg", "bk.jpg"):
        shutil.copy(os.path.join(run_dir, picture), work)
    admin = os.path.join(run_dir, "quorvan-admin")
    run([admin, "init", "--demo"], cwd=work)
    run([admin, "add-operator", "bench"], cwd=work, env=dict(os.environ, QUORVAN_OPERATOR_PASSWORD=password))

    rng = random.Random(7)
    surnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
    given = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华"
    departments = ["总经理办公室", "人事部", "财务部", "技术部", "销售部", "后勤部"]
    db = sqlite3.connect(os.path.join(work, "Quorvan.db"))
    with db:
        for table in ("员工", "工资", "考勤", "休假"):
            db.execute(f"delete from {table}")
        employees = min(rows, 1000)
        pays = []
        for n in range(employees):
            number = 10001 + n
            name = rng.choice(surnames) + "".join(rng.choice(given) for _ in range(rng.choice((1, 2))))
            db.execute("insert into 员工 values (?,?,?,?,?,?,?,?,?,?,?)",
                       (number, name, rng.choice("男女"), rng.randint(20, 60), "本科", "某某大学", "在职",
                        rng.choice(departments), "职员", rng.choice(departments), "职员"))
            pays.append(float(rng.randrange(3000, 15000, 100)))
        for i in range(rows):
            n, period = i % employees, i // employees
            number, pay = 10001 + n, pays[n]
            year, month = 2000 + period // 12, period % 12 + 1
            figures = [round(pay * rate, 2) for rate in (0.08, 0.02, 0.01, 0.005, 0.008, 0.1, 0.005)]
            tax = round(max(0.0, pay - sum(figures) - 2000) * 0.1, 2)
            net = round(pay - sum(figures) - tax, 2)
            db.execute("insert into 工资 values (?,?,?,?,?,?,?,?,?,?,?,?,?)", (number, year, month, pay, *figures, tax, net))
            db.execute("insert into 考勤 values (?,?,?,?,?,?)",
                       (number, year, month, rng.randint(0, 5), rng.randint(0, 20), rng.randint(0, 3)))
            db.execute("insert into 休假 values (?,?,?,?)", (number, year, month, rng.randint(0, 3)))
    return db


def write_anchor_csv(db, path):
    """The rows as the list shows them: integers "%d", money "%.2f", texts trimmed but column 0."""
    count = 0
    with open(path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f)
        for row in db.execute(QUERY_STATEMENT):
            cells = []
            for i, value in enumerate(row):
                if value is None:
                    cells.append("")
                elif isinstance(value, float):
                    cells.append("%.2f" % value)
                elif isinstance(value, int):
                    cells.append("%d" % value)
                else:
                    cells.append(value if i == 0 else value.strip())
            out.writerow(cells)
            count += 1
    return count


# The CSV filter's options: comma, double quote, UTF-8; as text: from line 1, every column of format 2.
CSV_OPTIONS = "44,34,76"
CSV_TEXT_OPTIONS = CSV_OPTIONS + ",1," + "/".join(f"{c}/2" for c in range(1, 20))


def anchor_cold_ms(csv_path, scratch, options=CSV_OPTIONS):
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    out = tempfile.mkdtemp(prefix="out-", dir=scratch)
    started = time.perf_counter()
    run([SOFFICE, "--headless", "-env:UserInstallation=file://" + profile, "--infilter=CSV:" + options,
         "--convert-to", "xls", "--outdir", out, csv_path])
    ms = (time.perf_counter() - started) * 1000
    if not os.path.exists(os.path.join(out, os.path.splitext(os.path.basename(csv_path))[0] + ".xls")):
        fail("the anchor wrote no workbook")
    shutil.rmtree(profile, ignore_errors=True)
    shutil.rmtree(out, ignore_errors=True)
    return ms


def anchor_warm_ms(csv_path, scratch, options=CSV_OPTIONS):
    """An office started with a new profile and left to go idle, then given the CSV over UNO."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    target = os.path.join(scratch, "warm-anchor.xls")
    pipe = f"quorvan-bench-anchor-{os.getpid()}"
    office = subprocess.Popen([SOFFICE, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                               "-env:UserInstallation=file://" + profile, f"--accept=pipe,name={pipe};urp;"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        ready = subprocess.run([SYSTEM_PYTHON, "-c", CONNECT_ONLY, pipe], stdout=subprocess.DEVNULL)
        if ready.returncode != 0:
            fail("the warm anchor's office did not answer")
        office_idle(lambda: [office.pid] + children(office.pid))
        result = run([SYSTEM_PYTHON, os.path.join(HERE, "office_convert.py"), pipe, csv_path, target, options],
                     text=True)
        if not os.path.exists(target):
            fail("the warm anchor wrote no workbook")
        return float(result.stdout.strip())
    finally:
        try:
            os.killpg(office.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        office.wait()
        shutil.rmtree(profile, ignore_errors=True)
        if os.path.exists(target):
            os.remove(target)


SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, for its uno module
CONNECT_ONLY = """
import sys, time, uno
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(600):
    try:
        resolver.resolve(f"uno:pipe,name={sys.argv[1]};urp;StarOffice.ComponentContext")
        sys.exit(0)
    except Exception:
        time.sleep(0.1)
sys.exit(1)
"""


def children(pid):
    """Every descendant of pid."""
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                kids = [int(k) for k in f.read().split()]
        except OSError:
            kids = []
        found += kids
        todo += kids
    return found


def office_idle(pids_of, quiet=0.5, timeout=120):
    """Waits until the office processes have used no CPU for `quiet` seconds."""
    def ticks():
        total = 0
        for pid in pids_of():
            try:
                total += benchlib.cpu_ticks(pid)
            except OSError:
                pass
        return total
    last, since = ticks(), time.monotonic()
    deadline = since + timeout
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            fail("the office did not settle")
        time.sleep(0.05)
        now = ticks()
        if now != last:
            last, since = now, time.monotonic()


class Desktop:
    """xdotool on the benchmark's display."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout.split()

    def keys(self, window, *keys):
        self.xdotool("windowfocus", "--sync", str(window))
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, window, text):
        self.xdotool("windowfocus", "--sync", str(window))
        self.xdotool("type", "--delay", "5", text)


def office_processes(scratch):
    """The pids of the program's office (started with a profile under scratch)."""
    marker = (scratch + "/quorvan-calc-").encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if marker in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


def office_leftovers(scratch):
    found = [d for d in os.listdir(scratch) if d.startswith("quorvan-calc-")]
    return found + [f"process {pid}" for pid in office_processes(scratch)]


def end_office(scratch, timeout=30):
    """Kills the program's office once it has been started."""
    deadline = time.monotonic() + timeout
    while not office_processes(scratch):
        if time.monotonic() > deadline:
            return  # never started: the export starts it anyway
        time.sleep(0.05)
    for pid in office_processes(scratch):
        try:
            os.killpg(os.getpgid(pid), signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    while office_processes(scratch):
        if time.monotonic() > deadline + 10:
            fail("the office did not end")
        time.sleep(0.02)


def program_ms(run_dir, work, scratch, password, warm, display_name):
    xvfb = benchlib.Xvfb(display_name, "1280x900x24")
    x = None
    env = dict(benchlib.program_env(xvfb.name), TMPDIR=scratch)
    output = os.path.join(run_dir, "print", "kqgz.xls")
    before = os.stat(output).st_mtime_ns if os.path.exists(output) else 0
    program = None
    try:
        x = benchlib.X(xvfb.name)
        desktop = Desktop(xvfb.name)
        program = subprocess.Popen([os.path.join(run_dir, "quorvan")], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, login = x.wait_window(lambda name: name == "登录", process=program)
        desktop.type(login, "bench")
        desktop.keys(login, "Tab")
        desktop.type(login, password)
        desktop.keys(login, "Return")
        _, main = x.wait_window(lambda name: name == MAIN_TITLE, process=program)
        benchlib.wait_idle(program.pid, 1.0)
        x.dismiss("到期提醒", program.pid)
        desktop.keys(str(main), "alt+s")
        time.sleep(0.2)
        # The open menu has the keyboard: 信息查询 is nine to the right, 考勤工资查询 its second item.
        desktop.xdotool("key", "--delay", "30", *(["Right"] * 9), "Down", "Return")
        _, screen = x.wait_window(lambda name: name == "考勤工资查询", process=program)
        desktop.keys(str(screen), "alt+a")
        benchlib.wait_idle(program.pid, 0.5)
        if warm:
            office_idle(lambda: office_processes(scratch))
        else:
            end_office(scratch)
        benchlib.wait_idle(program.pid, 0.5)

        x.pump()
        since = time.perf_counter()
        desktop.keys(str(screen), "alt+p")
        started = time.perf_counter()
        # The progress window first, then the box that tells where the workbook is.
        titles = (BOX_TITLE, FAILURE_TITLE)
        _, progress = x.wait_window(lambda name: name in titles, 600, since, program)
        done, box = x.wait_window(lambda name: name in titles, 600, since, program, skip=(progress,))
        if FAILURE_TITLE in (x.name(box), x.name(progress)):
            fail("the export showed a failure box")
        ms = (done - started) * 1000
        after = os.stat(output).st_mtime_ns if os.path.exists(output) else 0
        if after <= before:
            fail("print/kqgz.xls was not written anew")
    finally:
        if program is not None:
            benchlib.stop(program, 20)
        if x:
            x.close()
        xvfb.close()
    time.sleep(0.2)
    left = office_leftovers(scratch)
    if left:
        fail("left behind after SIGTERM: " + ", ".join(left))
    return ms


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--office", choices=("cold", "warm", "both"), default="both")
    parser.add_argument("--display", help="the X display to start Xvfb on (default: a free one)")
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    args = parser.parse_args()
    if args.rows < 1 or args.rounds < 1:
        parser.error("rows and rounds must be at least 1")

    run_dir = os.path.abspath(os.path.join(args.build, "run"))
    for need in ("quorvan", "quorvan-admin", "libquorvan-calc.so"):
        if not os.path.exists(os.path.join(run_dir, need)):
            fail(f"{run_dir}/{need} is missing: build first (scripts/setup.sh)")
    benchlib.need_tools("export_bench", "Xvfb", "xdotool")
    if not os.access(SOFFICE, os.X_OK):
        fail("LibreOffice is missing (scripts/setup.sh installs it)")
    if args.office != "cold" and subprocess.run([SYSTEM_PYTHON, "-c", "import uno"]).returncode != 0:
        fail("python3-uno is missing (scripts/setup.sh installs it)")

    work = tempfile.mkdtemp(prefix="export-bench-")
    scratch = os.path.join(work, "tmp")
    os.mkdir(scratch)
    try:
        password = "bench-pass"
        db = make_database(work, run_dir, args.rows, password)
        csv_path = os.path.join(work, "kqgz.csv")
        rows = write_anchor_csv(db, csv_path)
        db.close()
        print(f"打印(&P) of 考勤工资查询: {rows} rows x 19 columns; {args.rounds} rounds", flush=True)
        modes = ("cold", "warm") if args.office == "both" else (args.office,)
        for mode in modes:
            programs, anchors, text_anchors = [], [], []
            anchor_of = anchor_warm_ms if mode == "warm" else anchor_cold_ms
            for round_number in range(1, args.rounds + 1):
                program = program_ms(run_dir, work, scratch, password, mode == "warm", args.display)
                anchor = anchor_of(csv_path, scratch)
                text_anchor = anchor_of(csv_path, scratch, CSV_TEXT_OPTIONS)
                programs.append(program)
                anchors.append(anchor)
                text_anchors.append(text_anchor)
                print(f"  {mode} round {round_number}: program {program:.0f} ms, anchor {anchor:.0f} ms, "
                      f"all columns as text {text_anchor:.0f} ms", flush=True)
            anchor_name = ("soffice --convert-to xls, new profile" if mode == "cold"
                           else "running office over UNO: load CSV, store xls")
            benchlib.summary(f"export {rows} rows, {mode} office", programs, anchors, anchor_name)
            benchlib.summary(f"export {rows} rows, {mode} office", programs, text_anchors,
                             anchor_name + ", all columns as text")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()


