#pragma once
// Runs a program to its end and keeps what it wrote: the one runner of the
// tests for a program that needs no answers while it runs (AdminRun.h and
// ProgramRun.h start theirs through it or beside it).
#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProcessRun
{
    int exitCode = -1;      // -1 when it crashed, was killed or did not end in time
    bool finished = false;  // it ended within the time
    QString out, err;
};

// input: its standard input, closed after it.
inline ProcessRun RunProcess(const QString& program, const QStringList& args, const QString& workDir = QDir::tempPath(),
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                             const QByteArray& input = QByteArray(), int timeoutMs = 60000)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    ProcessRun run;
    run.finished = p.waitForFinished(timeoutMs);
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    if (p.exitStatus() == QProcess::NormalExit) run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}
