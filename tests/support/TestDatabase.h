#pragma once
#include "data/DbConnection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh database for one test on a real engine: a new SQLite file in a
// temporary folder, or a new database on the test PostgreSQL server. With the
// schema it holds what init makes: the tables and their guards.
//
// Data-driven tests add one row per engine with AddEngineRows() and start with
//     QFETCH(DbEngine, engine);
//     TestDatabase db(engine);
//     QUORVAN_REQUIRE_DATABASE(db);
class TestDatabase {
public:
    // withSchema: the current schema, made as init makes it.
    explicit TestDatabase(DbEngine engine, bool withSchema = true);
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
    DbEngine Engine() const { return m_engine; }

    // Runs fixture statements directly; fails the test on error.
    bool Exec(const QString& sql);

    // What the engine's own client (sqlite3 or psql) prints for the statement:
    // rows on lines, columns joined by '|'; "<error>" when it fails.
    QString ClientQuery(const QString& sql) const;
    static QString SqliteClientQuery(const QString& file, const QString& sql);

    static QString EngineName(DbEngine engine);
    // The test server's "host:port", or empty when none was started.
    static QString PostgresAddress();

private:
    DbEngine m_engine;
    QTemporaryDir m_dir;
    QString m_host, m_catalog, m_provider, m_problem;
    bool m_skipped = false;
    std::unique_ptr<CDbConnection> m_connection;
};

// Adds the column "engine" with one row per engine.
void AddEngineRows();

#define QUORVAN_REQUIRE_DATABASE(db)                                          \
    do {                                                                      \
        if ((db).Skipped()) QSKIP(qPrintable((db).Problem()));                \
        if (!(db).Problem().isEmpty()) QFAIL(qPrintable((db).Problem()));     \
    } while (false)
