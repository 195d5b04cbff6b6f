#pragma once
#include "data/DbConnection.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

#include <memory>

// A fresh database for one test on a real engine: a new SQLite file in a
// temporary folder, or a new database on the test PostgreSQL server. With the
// schema it holds what init makes: the tables and their guards.
//
// Data-driven tests add one row per engine with AddEngineRows() and start with
//     QFETCH(DbEngine, engine);
//     TestDatabase db(engine);
//     QUORVAN_REQUIRE_DATABASE(db);
class TestDatabase
{
public:
    // How the connections reach the database: the engine's own library, or
    // provider ODBC with the driver its package registers (SQLite3, PostgreSQL Unicode).
    enum class Route { Native, Odbc };

    // withSchema: the current schema, made as init makes it. The route of a row
    // whose tag starts "<engine>-odbc" (as AddEngineRows(true) adds) is Odbc, else Native.
    explicit TestDatabase(DbEngine engine, bool withSchema = true, Route route = RouteOfCurrentRow());
    static Route RouteOfCurrentRow();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Why the database could not be made; empty when it is ready.
    QString Problem() const { return m_problem; }
    bool Skipped() const { return m_skipped; }

    // The connection the code under test uses, opened as the program opens it.
    CDbConnection& Connection() { return *m_connection; }
    // Another connection to the same database, for checking what was stored.
    std::unique_ptr<CDbConnection> OpenSecondConnection() const;

    // The settings that reach this database (for SysSet.ini files of tests).
    QString Host() const { return m_host; }
    QString Catalog() const { return m_catalog; }
    QString Provider() const { return m_provider; }
    // The ODBC driver of the Odbc route, else empty; Catalog() is then the file's path for SQLite.
    QString OdbcDriver() const { return m_odbc.driver; }
    DbEngine Engine() const { return m_engine; }
    // The SQLite database file.
    QString SqliteFile() const { return m_odbc.driver.isEmpty() ? m_catalog + QStringLiteral(".db") : m_catalog; }

    // PostgreSQL: runs a statement from outside this database (as ALTER DATABASE must).
    bool ServerExec(const QString& sql) const;

    // Runs fixture statements directly; fails the test on error.
    bool Exec(const QString& sql);

    // What the engine's own client (sqlite3 or psql) prints for the statement:
    // rows on lines, columns joined by '|'; "<error>" when it fails.
    QString ClientQuery(const QString& sql) const;
    // PostgreSQL: the same through psql as the server account, with its password.
    QString ClientQueryAs(const QString& user, const QString& password, const QString& sql) const;
    static QString SqliteClientQuery(const QString& file, const QString& sql);

    static QString EngineName(DbEngine engine);
    // The test server's "host:port", or empty when none was started.
    static QString PostgresAddress();

private:
    bool Connect(CDbConnection& c) const;

    DbEngine m_engine;
    QTemporaryDir m_dir;
    QString m_host, m_catalog, m_provider, m_problem;
    CDbConnection::OdbcSource m_odbc;
    bool m_skipped = false;
    std::unique_ptr<CDbConnection> m_connection;
};

// A lock wait for tests that hold a lock and expect the code under test to fail
// as locked: set on a connection (CDbConnection::SetLockWait) or, for a child
// process, by the environment of ShortLockWaitEnvironment().
inline constexpr std::chrono::milliseconds kTestLockWait{200};
QProcessEnvironment ShortLockWaitEnvironment();

// Adds the column "engine" with one row per engine and, withOdbc, one more per
// engine reached through its ODBC driver.
void AddEngineRows(bool withOdbc = false);

#define QUORVAN_REQUIRE_DATABASE(db)                                      \
    do {                                                                  \
        if ((db).Skipped()) QSKIP(qPrintable((db).Problem()));            \
        if (!(db).Problem().isEmpty()) QFAIL(qPrintable((db).Problem())); \
    } while (false)
