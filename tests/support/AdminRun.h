#pragma once
// Runs the real quorvan-admin of the build in a folder of its own.
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTest>

struct AdminRun
{
    int exitCode;
    QString out;
    QString err;
};

// input: what the tool reads on standard input before its end; env: its environment.
inline AdminRun Admin(const QString& workDir, const QStringList& args, const QString& password = QString(),
                      const QByteArray& input = QByteArray(),
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcessEnvironment withPassword = env;
    if (!password.isNull()) withPassword.insert("QUORVAN_OPERATOR_PASSWORD", password);
    const ProcessRun run =
        RunProcess(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/quorvan-admin", args, workDir, withPassword, input);
    if (!run.finished) return {-1, {}, "timeout"};
    return {run.exitCode, run.out, run.err};
}

// A SysSet.ini in the folder that names the test database.
inline bool WriteIni(const QString& dir, const TestDatabase& db)
{
    QFile f(dir + "/SysSet.ini");
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QStringLiteral("[Server]\nhost=%1\ndatabase=%2\nusername=postgres\nprovider=%3\n")
                .arg(db.Host(), db.Catalog(), db.Provider())
                .toUtf8());
    if (!db.OdbcDriver().isEmpty()) f.write(QStringLiteral("driver=%1\n").arg(db.OdbcDriver()).toUtf8());
    return true;
}

// How quorvan-admin names the test database in its messages.
inline QString AdminName(const TestDatabase& db)
{
    if (!db.OdbcDriver().isEmpty())
        return db.Engine() == DbEngine::Sqlite
                   ? QStringLiteral("%1 (ODBC driver %2)").arg(db.Catalog(), db.OdbcDriver())
                   : QStringLiteral("database %1 on %2 (ODBC driver %3)").arg(db.Catalog(), db.Host(), db.OdbcDriver());
    return db.Engine() == DbEngine::Sqlite ? db.Catalog() + ".db"
                                           : QStringLiteral("database %1 on %2").arg(db.Catalog(), db.Host());
}
