#!/usr/bin/env python3
"""Times "打印(&P)" of 考勤工资查询 in the real program, as an operator meets it.

    bench/export_bench.py [--rows 1000|10000] [--rounds R] [--build DIR]

A fresh database (quorvan-admin init) gets 1,000 generated employees with 1
month (--rows 1000) or 10 months (--rows 10000) of 工资, 考勤 and 休假. Each
round starts the real quorvan under its own Xvfb, logs in, opens
信息查询 > 考勤工资查询, gives the operator 3 s to pick filters, presses
查询(&A) (all rows, 19 columns) and times from Alt+P until the box
"打印数据已经输出到..." is mapped; the round also checks that print/kqgz.xls was
written anew, and that SIGTERM then leaves no office process or profile.

Anchor, in the same round: the same rows as the list shows them, as CSV,
through `soffice --headless -env:UserInstallation=<new empty folder>
--convert-to xls`. The figure to judge is the median of the per-round ratios.

Needs Xvfb, xdotool and LibreOffice (scripts/setup.sh installs them) and a build.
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


def make_database(work, run_dir, months, password):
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
        for n in range(1000):
            number = 10001 + n
            name = rng.choice(surnames) + "".join(rng.choice(given) for _ in range(rng.choice((1, 2))))
            db.execute("insert into 员工 values (?,?,?,?,?,?,?,?,?,?,?)",
                       (number, name, rng.choice("男女"), rng.randint(20, 60), "本科", "某某大学", "在职",
                        rng.choice(departments), "职员", rng.choice(departments), "职员"))
            pay = float(rng.randrange(3000, 15000, 100))
            for month in range(1, months + 1):
                figures = [round(pay * rate, 2) for rate in (0.08, 0.02, 0.01, 0.005, 0.008, 0.1, 0.005)]
                tax = round(max(0.0, pay - sum(figures) - 2000) * 0.1, 2)
                net = round(pay - sum(figures) - tax, 2)
                db.execute("insert into 工资 values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           (number, 2026, month, pay, *figures, tax, net))
                db.execute("insert into 考勤 values (?,?,?,?,?,?)",
                           (number, 2026, month, rng.randint(0, 5), rng.randint(0, 20), rng.randint(0, 3)))
                db.execute("insert into 休假 values (?,?,?,?)", (number, 2026, month, rng.randint(0, 3)))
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


def anchor_seconds(csv_path, scratch):
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    out = tempfile.mkdtemp(prefix="out-", dir=scratch)
    started = time.monotonic()
    run([SOFFICE, "--headless", "-env:UserInstallation=file://" + profile, "--infilter=CSV:44,34,76",
         "--convert-to", "xls", "--outdir", out, csv_path])
    seconds = time.monotonic() - started
    if not os.path.exists(os.path.join(out, os.path.splitext(os.path.basename(csv_path))[0] + ".xls")):
        fail("the anchor wrote no workbook")
    shutil.rmtree(profile, ignore_errors=True)
    shutil.rmtree(out, ignore_errors=True)
    return seconds


class Display:
    def __init__(self):
        self.number = next(n for n in range(90, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                           and not os.path.exists(f"/tmp/.X{n}-lock"))
        self.name = f":{self.number}"
        self.process = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
            if time.monotonic() > deadline or self.process.poll() is not None:
                fail("Xvfb did not start")
            time.sleep(0.02)

    def close(self):
        self.process.terminate()
        self.process.wait()


class Desktop:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display.name)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout.split()

    def windows(self, title):
        return self.xdotool("search", "--onlyvisible", "--name", "^" + title + "$")

    def wait_window(self, title, timeout=60, process=None):
        deadline = time.monotonic() + timeout
        while True:
            found = self.windows(title)
            if found:
                return found[0]
            if time.monotonic() > deadline or (process and process.poll() is not None):
                fail(f'no window "{title}"')
            time.sleep(0.01)

    def keys(self, window, *keys):
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, window, text):
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("type", "--delay", "5", text)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def wait_idle(pid, quiet=0.5, timeout=120):
    deadline = time.monotonic() + timeout
    last, since = cpu_ticks(pid), time.monotonic()
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            fail("the program did not settle")
        time.sleep(0.05)
        now = cpu_ticks(pid)
        if now != last:
            last, since = now, time.monotonic()


def office_leftovers(scratch):
    marker = (scratch + "/quorvan-calc-").encode()
    found = [d for d in os.listdir(scratch) if d.startswith("quorvan-calc-")]
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if marker in f.read():
                    found.append("process " + pid)
        except OSError:
            pass
    return found


def program_round(run_dir, work, scratch, password):
    display = Display()
    desktop = Desktop(display)
    env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QUORVAN_NO_OPEN_FOLDER="1", TMPDIR=scratch, NO_AT_BRIDGE="1")
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    output = os.path.join(run_dir, "print", "kqgz.xls")
    before = os.stat(output).st_mtime_ns if os.path.exists(output) else 0
    program = subprocess.Popen([os.path.join(run_dir, "quorvan")], cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        login = desktop.wait_window("登录", process=program)
        desktop.type(login, "bench")
        desktop.keys(login, "Tab")
        desktop.type(login, password)
        desktop.keys(login, "Return")
        main = desktop.wait_window(MAIN_TITLE, process=program)
        desktop.keys(main, "alt+s")
        time.sleep(0.2)
        # The open menu has the keyboard: 信息查询 is nine to the right, 考勤工资查询 its second item.
        desktop.xdotool("key", "--delay", "30", *(["Right"] * 9), "Down", "Return")
        screen = desktop.wait_window("考勤工资查询", process=program)
        time.sleep(3)  # the operator picks filters
        desktop.keys(screen, "alt+a")
        wait_idle(program.pid)

        desktop.keys(screen, "alt+p")
        started = time.monotonic()
        progress = None
        while True:
            shown = desktop.windows(BOX_TITLE)
            if progress is None and shown:
                progress = shown[0]
            elif progress is not None and any(w != progress for w in shown):
                break
            if desktop.windows(FAILURE_TITLE):
                fail("the export showed a failure box")
            if program.poll() is not None or time.monotonic() - started > 600:
                fail("no completion box")
            time.sleep(0.005)
        seconds = time.monotonic() - started
        after = os.stat(output).st_mtime_ns if os.path.exists(output) else 0
        if after <= before:
            fail("print/kqgz.xls was not written anew")
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(20)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        display.close()
    time.sleep(0.2)
    left = office_leftovers(scratch)
    if left:
        fail("left behind after SIGTERM: " + ", ".join(left))
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, choices=(1000, 10000), default=1000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    args = parser.parse_args()

    run_dir = os.path.abspath(os.path.join(args.build, "run"))
    for need in ("quorvan", "quorvan-admin", "libquorvan-calc.so"):
        if not os.path.exists(os.path.join(run_dir, need)):
            fail(f"{run_dir}/{need} is missing: build first (scripts/setup.sh)")
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is missing (scripts/setup.sh installs it)")
    if not os.access(SOFFICE, os.X_OK):
        fail("LibreOffice is missing (scripts/setup.sh installs it)")

    work = tempfile.mkdtemp(prefix="export-bench-")
    scratch = os.path.join(work, "tmp")
    os.mkdir(scratch)
    try:
        password = "bench-pass"
        db = make_database(work, run_dir, args.rows // 1000, password)
        csv_path = os.path.join(work, "kqgz.csv")
        rows = write_anchor_csv(db, csv_path)
        db.close()
        print(f"{rows} rows x 19 columns; {args.rounds} rounds")
        programs, anchors, ratios = [], [], []
        for round_number in range(1, args.rounds + 1):
            program = program_round(run_dir, work, scratch, password)
            anchor = anchor_seconds(csv_path, scratch)
            programs.append(program)
            anchors.append(anchor)
            ratios.append(program / anchor)
            print(f"round {round_number}: 打印(&P) {program:.3f} s, soffice --convert-to xls {anchor:.3f} s, "
                  f"ratio {program / anchor:.2f}", flush=True)
        print(f"median: 打印(&P) {statistics.median(programs):.3f} s, anchor {statistics.median(anchors):.3f} s")
        print(f"ratio (median of the rounds' ratios): {statistics.median(ratios):.2f} (target <= 1.20)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
