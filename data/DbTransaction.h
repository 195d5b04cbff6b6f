#pragma once
#include "data/DbEngine.h"

#include <QString>
#include <QStringList>

class CDbConnection;

// One transaction on a connection: begun on construction, rolled back on
// destruction unless committed. On SQLite it takes the write lock at once
// (BEGIN IMMEDIATE), so what it reads cannot change before it writes, and a lock
// held past the busy timeout makes it fail at the start. Opened while another is
// open on the same connection it is a savepoint within that one, so a change
// that runs its own transaction can also run inside a larger one.
//
// A begin or commit that fails is reported like any failed statement, unless the
// transaction is quiet; the rollback is always quiet.
//
// A snapshot transaction only reads, and sees the database as it stood when it
// began (PostgreSQL REPEATABLE READ READ ONLY; SQLite's read transaction).
class CDbTransaction
{
public:
    enum class Failures { Reported, Quiet };
    enum class Access { Write, Snapshot };

    explicit CDbTransaction(CDbConnection& connection, Failures failures = Failures::Reported,
                            Access access = Access::Write);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    // Whether the transaction began and is still open.
    bool IsActive() const { return m_active; }
    // The engine's reason when beginning, a lock or committing failed.
    const QString& Error() const { return m_error; }
    // The class of that failure, as it was met (before any rollback).
    DbFault Fault() const { return m_fault; }

    // Makes schema changes of several desks take turns: PostgreSQL holds an
    // advisory lock to the end of the transaction (SQLite's write lock does already).
    bool LockSchema();
    // Keeps other desks from changing the table to the end of the transaction,
    // while they may still read it (SQLite's write lock covers every table).
    bool LockTable(const QString& table);
    // Keeps every other session off the tables to the end of the transaction,
    // waiting for them at most the connection's lock wait.
    bool LockTablesExclusive(const QStringList& tables);
    // Whether the engine's reason says a lock was held past the waiting time.
    static bool IsLockConflict(const QString& reason);

    // False when it was not active or the commit failed (it is then rolled back).
    bool Commit();
    void Rollback();

private:
    bool Run(const QString& statement, bool reported);
    void End();

    CDbConnection& m_connection;
    const Failures m_failures;
    int m_level = 0;  // 1 for the outermost, then one more per savepoint
    bool m_active = false;
    QString m_error;
    DbFault m_fault = DbFault::None;
};

// What a select inside a transaction adds so that the rows it reads stay as they
// are until the transaction ends: " for update" on PostgreSQL; nothing on
// SQLite, whose transaction holds the write lock from its start.
QString ForUpdateClause(DbEngine engine);
