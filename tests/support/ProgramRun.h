#pragma once
// Runs the program under test (tests/support/ProgramUnderTest.cpp) headless and
// watches its windows while it runs (ProcessRun.h runs a program that needs no watching).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>

struct ProgramRun
{
    int exitCode = -1;
    QStringList messages, windows;
    QString err;  // what it wrote to standard error
};

// The program under test on a working folder, headless; its boxes are logged and
// its windows photographed (by title). stopAt: a window title at which it is ended.
inline ProgramRun RunProgram(const QString& dir, const QStringList& args, const QString& stopAt = QString())
{
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", dir + "/xdg");
    p.setProcessEnvironment(env);
    const QString shots = dir + "/shots";
    QDir(shots).removeRecursively();
    p.start(QCoreApplication::applicationDirPath() + "/quorvan-under-test",
            QStringList{"--message-log", dir + "/messages.log", "--screenshot-dir", shots} + args);
    ProgramRun run;
    const auto windows = [&] {
        QStringList titles;
        for (const QString& name : QDir(shots).entryList({"*.png"}, QDir::Files, QDir::Name))
            titles << name.mid(3).chopped(4);  // "01-" and ".png"
        return titles;
    };
    QElapsedTimer timer;
    timer.start();
    bool ended = false;
    while (!(ended = p.waitForFinished(50)) && timer.elapsed() < 60000)
        if (!stopAt.isEmpty() && windows().contains(stopAt)) ::kill(pid_t(p.processId()), SIGTERM);
    if (!ended) p.kill(), p.waitForFinished();
    if (p.exitStatus() == QProcess::NormalExit) run.exitCode = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    QFile log(dir + "/messages.log");
    if (log.open(QIODevice::ReadOnly)) run.messages = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QFile::remove(dir + "/messages.log");
    run.windows = windows();
    return run;
}
