#!/usr/bin/env python3
"""Time and memory of the record screens' lists over many rows, against the
database's own client and a bare C reader reading the same rows.

    bench/list_bench.py [--engine sqlite|postgresql] [--employees N] [--salary-rows N]
                        [--rounds R] [--display :N] [--port P] [--build DIR]

Makes a database with `quorvan-admin init --demo`, replaces the employees by N
generated ones (Chinese names, the demo lookups, all eleven columns), gives
them --salary-rows rows of 工资 (month after month; 0: none) and one 考勤 row,
the month an Add stores, and adds an operator. The works, each round
interleaved with its anchors:
  - employee list: from Return on 人事管理 > 员工信息 until the window "员工管理"
    is mapped, its list has painted and the program is idle;
  - salary list: the same for 工资管理 > 工资信息 (window "工资管理");
  - salary Add: on that screen, 添加(&A) of one salary, from the answer 是 to the
    question until the list has painted again and the program is idle.
"Painted and idle": the X server's DAMAGE events on the screen (anything drawn
larger than a text cursor) and the program's utime+stime (/proc/PID/stat) have
both been still for 0.5 s; the time is the later of the last drawing and the
last CPU tick. The real `quorvan` runs under its own Xvfb without accessibility.
Anchors, as whole processes: `sqlite3 Quorvan.db "SELECT" > /dev/null` (or
`psql -A -t -c`), and on SQLite a bare C reader built by the benchmark
(sqlite3_prepare_v2, then every row stepped and every column read as the value it
holds);
for the Add, the client running the insert and then the list's select.
Memory of the lists: VmRSS before the key, VmHWM after (peak reset by
clear_refs before the key), printed per round.
Needs Xvfb, xdotool, cc and the X11/XTest/XDamage libraries (scripts/setup.sh).
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import benchlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SELECT = "select * from 员工 order by 员工号"
# The salary screen's own list statement, with the sums of pay items from 工资明细.
SALARY_SELECT = ("select g.员工号,y.员工名称,g.年,g.月,g.基本工资, g.养老保险, g.医疗保险, g.失业保险, "
                 "g.工伤保险, g.生育保险, g.公积金, g.工会费, g.个人所得税,g.税后工资, "
                 "d.应发工资-g.基本工资-d.考勤调整 as 收入项目, d.应发工资-g.养老保险-g.医疗保险-g.失业保险-"
                 "g.工伤保险-g.生育保险-g.公积金-g.工会费-g.个人所得税-g.税后工资 as 扣款项目 from 工资 g "
                 "left join 员工 y on g.员工号=y.员工号 "
                 "left join 工资明细 d on d.员工号=g.员工号 and d.年=g.年 and d.月=g.月 order by g.员工号")
ADD_YEAR, ADD_MONTH, ADD_PAY = 2049, 12, 5000
ADD_INSERT = (f"insert into 工资 values (100001, {ADD_YEAR}, {ADD_MONTH}, {ADD_PAY}, 400, 100, 50, 0, 0, 500, 25, "
              "0, 3925)")
C_READER = r"""
#include <sqlite3.h>
#include <stdio.h>
/* Every row of the statement, every column read as the value it holds. */
int main(int argc, char** argv)
{
    sqlite3* db;
    sqlite3_stmt* statement;
    if (argc != 3 || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 2;
    if (sqlite3_prepare_v2(db, argv[2], -1, &statement, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    const int columns = sqlite3_column_count(statement);
    unsigned long long rows = 0, bytes = 0;
    long long integers = 0;
    double reals = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER: integers += sqlite3_column_int64(statement, i); break;
            case SQLITE_FLOAT: reals += sqlite3_column_double(statement, i); break;
            case SQLITE_NULL: break;
            default:
                sqlite3_column_text(statement, i);
                bytes += (unsigned long long)sqlite3_column_bytes(statement, i);
            }
        }
        ++rows;
    }
    printf("%llu rows, %llu text bytes, %lld, %g\n", rows, bytes, integers, reals);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return 0;
}
"""
OPERATOR, PASSWORD = "bench", "bench-pass-1"
CLK_TCK = os.sysconf("SC_CLK_TCK")


def salary_sql(engine, employees, rows):
    """`rows` salaries over the employees from 100001 on, month after month, each with its
    工资明细 (pay items of 500), and the one attendance row of the month that an Add stores."""
    prefix = (f"with recursive n(v) as (select 0 union all select v + 1 from n where v < {rows - 1}) "
              if engine == "sqlite" else "")
    source = "n" if engine == "sqlite" else f"generate_series(0, {rows - 1}) as n(v)"
    div = "/" if engine == "sqlite" else "/"
    key = (f"100001 + v % {employees}, 2000 + (v {div} {employees}) {div} 12, (v {div} {employees}) % 12 + 1")
    return ("delete from 工资; delete from 工资明细; delete from 考勤; " +
            (prefix + "insert into 工资 select " + key + ", 4000 + v % 3000, 320.5, 80.1, "
             "20.05, 0, 0, 480, 40.01, 123.45, 3000.17 from " + source + ";" +
             prefix + "insert into 工资明细 select " + key + ", '现行规则', '技术部', '职员', 0, 0, 0, 0, 0, 0, 0, "
             "4500 + v % 3000, 0, 0 from " + source + ";" if rows > 0 else "") +
            f"insert into 考勤 values (100001, {ADD_YEAR}, {ADD_MONTH}, 0, 0, 0);")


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


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


class Program:
    """The real program under its own X server, logged in, the main window idle."""

    def __init__(self, run_dir, work, display):
        self.xvfb = benchlib.Xvfb(display)
        self.process = None
        self.x = None
        try:
            self.x = benchlib.X(self.xvfb.name)
            self.process = subprocess.Popen([os.path.join(run_dir, "quorvan")], cwd=work,
                                            env=benchlib.program_env(self.xvfb.name),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, login = self.x.wait_window(lambda name: name == "登录", 60, process=self.process)
            self.x.focus(login)
            benchlib.wait_idle(self.process.pid, 0.2)
            self.x.type(OPERATOR)
            self.x.keys("Tab")
            self.x.type(PASSWORD)
            self.x.keys("Return")
            _, main = self.x.wait_window(lambda name: name.startswith("人事管理系统"), 60, process=self.process)
            benchlib.wait_idle(self.process.pid, 1.0)
            self.x.dismiss("到期提醒", self.process.pid)
            self.x.focus(main)
            benchlib.wait_idle(self.process.pid, 1.0)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.process:
            benchlib.stop(self.process, 3)
        if self.x:
            self.x.close()
        self.xvfb.close()

    def open_screen(self, rights, title):
        """Opens the first item of the menu `rights` to the right of the first; returns
        (ms until mapped, painted and idle, peak RSS growth in MB, window)."""
        pid = self.process.pid
        self.x.keys("Alt_L", "s")
        self.x.wait_window(lambda name: True, 10, since=time.perf_counter())
        benchlib.wait_idle(pid, 0.3)
        for _ in range(rights):
            self.x.keys("Right")
        benchlib.wait_idle(pid, 0.3)
        rss_before = status_kb(pid, "VmRSS")
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        self.x.pump()
        since = time.perf_counter()
        self.x.keys("Return")
        _, window = self.x.wait_window(lambda name: name == title, 300, since, self.process)
        ms = self.x.wait_settled(pid, since) * 1000
        return ms, (status_kb(pid, "VmHWM") - rss_before) / 1024, window

    def click(self, window, template, control):
        """A click in the middle of a control given in dialog units (x, y, w, h) of a template (w, h)."""
        xenv = dict(os.environ, DISPLAY=self.xvfb.name)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=xenv, check=True,
                                  capture_output=True, text=True).stdout
        g = dict(line.split("=", 1) for line in geometry.split())
        sx, sy = int(g["WIDTH"]) / template[0], int(g["HEIGHT"]) / template[1]
        x, y, w, h = control
        subprocess.run(["xdotool", "mousemove", "--window", str(window), str(int((x + w / 2) * sx)),
                        str(int((y + h / 2) * sy)), "click", "1"], env=xenv, check=True)

    def add_salary(self, window):
        """添加(&A) of one salary on the open salary screen: ms from the answer 是 until painted and idle."""
        pid = self.process.pid
        self.x.focus(window)
        # 年, 月 and 基本工资 of the 工资管理 template (412 x 255); the employee stays the first.
        for control, text in (((30, 140, 30, 14), ADD_YEAR), ((104, 140, 30, 14), ADD_MONTH),
                              ((335, 140, 70, 14), ADD_PAY)):
            self.click(window, (412, 255), control)
            benchlib.wait_idle(pid, 0.2)
            self.x.type(str(text))
        # On to the employee picker, which has no blinking cursor to keep the window busy.
        self.x.keys("Tab")
        benchlib.wait_idle(pid, 0.3)
        self.x.pump()
        since = time.perf_counter()
        self.x.keys("Alt_L", "a")
        _, question = self.x.wait_window(lambda name: name == "人事管理系统 ", 60, since, self.process)
        for _ in range(3):  # a key pressed before the box takes input is lost: then again
            self.x.focus(question)
            benchlib.wait_idle(pid, 0.3)
            self.x.pump()
            since = time.perf_counter()
            self.x.keys("y")  # 是(Y); 否 is the default
            deadline = since + 5
            while time.perf_counter() < deadline and not any(w == question for _, w in self.x.unmapped):
                self.x.pump()
                time.sleep(0.001)
            if any(w == question for _, w in self.x.unmapped):
                return self.x.wait_settled(pid, since) * 1000
        raise RuntimeError("the question was not answered")


def c_reader(work):
    return benchlib.compile_c(C_READER, os.path.join(work, "c_reader"), ["-lsqlite3"])


def anchor_ms(command):
    t0 = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t0) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", choices=["sqlite", "postgresql"], default="sqlite")
    parser.add_argument("--employees", type=int, default=100000)
    parser.add_argument("--salary-rows", type=int, default=0, help="rows of 工资 (0: no salary works)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display", help="the X display to start Xvfb on (default: a free one)")
    parser.add_argument("--port", type=int, help="the PostgreSQL server's port (default: a free one)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if args.rounds < 1 or args.employees < 1 or args.salary_rows < 0:
        parser.error("rounds and employees must be at least 1, salary rows at least 0")
    run_dir = os.path.join(os.path.abspath(args.build), "run")
    benchlib.need_tools("list_bench", "Xvfb", "xdotool", "sqlite3" if args.engine == "sqlite" else "psql")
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
                           stdout=subprocess.DEVNULL,
                           env=dict(os.environ, QUORVAN_PG_PORT=str(args.port or benchlib.free_port())))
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
        sql = employees_sql(args.engine, args.employees) + salary_sql(args.engine, args.employees, args.salary_rows)
        database = os.path.join(work, "Quorvan.db")
        if args.engine == "sqlite":
            subprocess.run(["sqlite3", database, sql], check=True)
            pristine = database + ".pristine"
            shutil.copy(database, pristine)
            client = lambda statement: ["sqlite3", database, statement]
            client_name = "sqlite3 client"
            reader = c_reader(work)
        else:
            subprocess.run(psql + ["-d", "quorvan_bench", "-c", sql], check=True, stdout=subprocess.DEVNULL)
            client = lambda statement: psql + ["-d", "quorvan_bench", "-A", "-t", "-c", statement]
            client_name = "psql -A -t"
            reader = None

        def restore():
            """Each round starts from the same rows: the Add's row goes."""
            if args.engine == "sqlite":
                shutil.copy(pristine, database)
            else:
                subprocess.run(client(f"delete from 工资 where 年 = {ADD_YEAR}"), check=True,
                               stdout=subprocess.DEVNULL)

        print(f"{args.engine}, {args.employees} employees, {args.salary_rows} salary rows, {args.rounds} rounds",
              flush=True)
        works = [("employee list", 1, "员工管理", SELECT)]
        if args.salary_rows:
            works.append(("salary list", 4, "工资管理", SALARY_SELECT))
        for work_name, rights, title, statement in works:
            times = {"program": [], "client": [], "reader": [], "add": [], "add client": []}
            for r in range(args.rounds):
                restore()
                times["client"].append(anchor_ms(client(statement)))
                if reader:
                    times["reader"].append(anchor_ms([reader, database, statement]))
                program = Program(run_dir, work, args.display)
                try:
                    ms, growth, window = program.open_screen(rights, title)
                    times["program"].append(ms)
                    line = f"  {work_name} round {r + 1}: program {ms:.1f} ms, peak RSS growth {growth:.1f} MB"
                    if work_name == "salary list":
                        add = program.add_salary(window)
                        times["add"].append(add)
                        line += f", Add {add:.1f} ms"
                finally:
                    program.close()
                if work_name == "salary list":
                    restore()
                    times["add client"].append(anchor_ms(client(ADD_INSERT + "; " + statement)))
                print(line, flush=True)
            rows = args.employees if work_name == "employee list" else args.salary_rows
            benchlib.summary(f"{work_name} {rows} rows ({args.engine})", times["program"], times["client"],
                             client_name)
            if reader:
                benchlib.summary(f"{work_name} {rows} rows ({args.engine})", times["program"], times["reader"],
                                 "C reader")
            if times["add"]:
                benchlib.summary(f"salary Add over {rows} rows ({args.engine})", times["add"], times["add client"],
                                 client_name + ": insert, then the select")
    finally:
        if args.engine == "postgresql":
            subprocess.run([os.path.join(ROOT, "tests", "pg_server.sh"), "stop", pg_dir],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
