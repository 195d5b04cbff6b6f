#pragma once
#include <QString>

class CDbConnection;

// One write transaction on a connection: begun when constructed, rolled back
// when destroyed unless committed. On SQLite it takes the write lock at once
// (BEGIN IMMEDIATE), so what it reads cannot change before it writes and a
// lock held past the busy timeout makes it fail at the start.
class CDbTransaction {
public:
    explicit CDbTransaction(CDbConnection& connection);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    bool IsActive() const { return m_bActive; }
    // The engine's reason when beginning, a lock or committing failed.
    const QString& Error() const { return m_strError; }

    // Makes schema changes of several desks take turns: PostgreSQL holds an
    // advisory lock to the end of the transaction (SQLite's write lock does already).
    bool LockSchema();
    // Keeps other desks from changing the table to the end of the transaction,
    // while they may still read it (SQLite's write lock covers every table).
    bool LockTable(const QString& table);

    bool Commit();
    void Rollback();

private:
    bool Run(const QString& statement);

    CDbConnection& m_connection;
    bool m_bActive = false;
    QString m_strError;
};
