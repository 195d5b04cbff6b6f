#!/usr/bin/env python3
"""Start-up of the program, to its login window, against a bare Qt dialog program.

    bench/startup_bench.py [--rounds R] [--display :N] [--build DIR]

A database made by `quorvan-admin init --demo`. Each round, under its own Xvfb
and interleaved:
  - the real `quorvan`: from its start until the window "登录" is mapped, has
    painted and the program is idle (as bench/list_bench.py judges it), once
    with the splash window's time on screen (map to unmap) and once without;
  - the anchor: a Qt Widgets program built by the benchmark that shows one
    dialog "登录" with two entries and two buttons, timed the same way.
Needs Xvfb, xdotool, a C++ compiler and Qt's development files (scripts/setup.sh).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import benchlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BARE_DIALOG = r"""
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8("登录"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(QString::fromUtf8("用户名："), new QLineEdit);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QString::fromUtf8("密码："), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    dialog.show();
    return app.exec();
}
"""


def login_round(command, cwd, display):
    """(ms to the login window painted and idle, ms the first other window was on screen before it)."""
    xvfb = benchlib.Xvfb(display)
    x = process = None
    try:
        x = benchlib.X(xvfb.name)
        x.pump()
        started = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, env=benchlib.program_env(xvfb.name),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, login = x.wait_window(lambda name: name == "登录", 60, started, process)
        ms = x.wait_settled(process.pid, started) * 1000
        # The splash: of the windows shown and gone before the login window, the one shown longest.
        splash = 0.0
        for shown, window in x.mapped:
            gone = [t for t, w in x.unmapped if w == window and t >= shown]
            if window != login and gone:
                splash = max(splash, (gone[0] - shown) * 1000)
        return ms, splash
    finally:
        if process:
            benchlib.stop(process, 3)
        if x:
            x.close()
        xvfb.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display", help="the X display to start Xvfb on (default: a free one)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("rounds must be at least 1")
    run_dir = os.path.join(os.path.abspath(args.build), "run")
    benchlib.need_tools("startup_bench", "Xvfb", "xdotool", "pkg-config")
    if not os.path.exists(os.path.join(run_dir, "quorvan")):
        sys.exit(f"no {run_dir}/quorvan: build first (scripts/setup.sh)")

    work = tempfile.mkdtemp(prefix="quorvan-startup-bench.")
    try:
        for picture in ("st.jpg", "bk.jpg"):
            shutil.copy(os.path.join(run_dir, picture), work)
        with open(os.path.join(work, "SysSet.ini"), "w") as f:
            f.write("[Server]\nhost=.\ndatabase=Quorvan\nusername=sa\npassword=\n")
        subprocess.run([os.path.join(run_dir, "quorvan-admin"), "init", "--demo"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        bare = benchlib.compile_qt(BARE_DIALOG, os.path.join(work, "bare_dialog"))
        program = [os.path.join(run_dir, "quorvan")]
        withs, withouts, anchors = [], [], []
        for r in range(args.rounds):
            ms, splash = login_round(program, work, args.display)
            anchor, _ = login_round([bare], work, args.display)
            withs.append(ms)
            withouts.append(ms - splash)
            anchors.append(anchor)
            print(f"  round {r + 1}: program {ms:.1f} ms (splash on screen {splash:.1f} ms), bare dialog "
                  f"{anchor:.1f} ms", flush=True)
        benchlib.summary("start-up to the login window, splash included", withs, anchors, "bare Qt dialog")
        benchlib.summary("start-up to the login window, splash excluded", withouts, anchors, "bare Qt dialog")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
