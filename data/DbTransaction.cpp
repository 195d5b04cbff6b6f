#include "data/DbTransaction.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"

#include <utility>

namespace {

// Any number of the program's own; every desk uses the same.
constexpr int kSchemaLockKey = 0x51564e31;

// Built from the level alone, so the end of a transaction finds the name its beginning used: level
// 2 is quorvan_2.
QString Savepoint(int level) { return QStringLiteral("quorvan_%1").arg(level); }

}  // namespace

CDbTransaction::CDbTransaction(CDbConnection& connection, Failures failures, Access access)
    : m_connection(connection), m_failures(failures), m_level(connection.m_transactionDepth + 1)
{
    const DbEngine engine = connection.Engine();
    const bool snapshot = access == Access::Snapshot;
    // Another system behind ODBC is only read, as a migration's source, in the
    // form of transaction most of them know.
    const QString begin = m_level > 1 ? QStringLiteral("SAVEPOINT ") + Savepoint(m_level)
                          : engine == DbEngine::Sqlite
                              ? (snapshot ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))
                          : engine == DbEngine::Other ? QStringLiteral("BEGIN TRANSACTION")
                          : snapshot ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                     : QStringLiteral("BEGIN");
    m_active = Run(begin, m_failures == Failures::Reported);
    if (m_active) connection.m_transactionDepth = m_level;
}

CDbTransaction::~CDbTransaction()
{
    if (m_active) Rollback();
}

bool CDbTransaction::Run(const QString& statement, bool reported)
{
    const bool ok = reported ? m_connection.Execute(statement, {}, CDbRecordset::adCmdText)
                             : m_connection.ExecuteQuietly(statement, {});
    if (!ok) {
        m_error = m_connection.LastError();
        m_fault = m_connection.LastFault();
    }
    return ok;
}

bool CDbTransaction::LockSchema()
{
    if (!m_active) return false;
    if (m_connection.Engine() != DbEngine::PostgreSql) return true;
    return Run(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kSchemaLockKey), false);
}

bool CDbTransaction::LockTable(const QString& table)
{
    if (!m_active) return false;
    if (m_connection.Engine() != DbEngine::PostgreSql) return true;
    return Run(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"), false);
}

bool CDbTransaction::LockTablesExclusive(const QStringList& tables)
{
    if (!m_active) return false;
    if (m_connection.Engine() != DbEngine::PostgreSql || tables.isEmpty()) return true;
    return Run(QStringLiteral("SET LOCAL lock_timeout = %1").arg(m_connection.LockWait().count()), false) &&
           Run(QStringLiteral("LOCK TABLE ") + tables.join(QStringLiteral(", ")) +
                   QStringLiteral(" IN ACCESS EXCLUSIVE MODE"),
               false);
}

bool CDbTransaction::IsLockConflict(const QString& reason)
{
    // SQLite's busy and locked results, PostgreSQL's lock_timeout.
    return reason.contains(QLatin1String("database is locked")) ||
           reason.contains(QLatin1String("database table is locked")) || reason.contains(QLatin1String("lock timeout"));
}

QString ForUpdateClause(DbEngine engine)
{
    return engine == DbEngine::PostgreSql ? QStringLiteral(" for update") : QString();
}

bool CDbTransaction::Commit()
{
    if (!m_active) return false;
    const QString commit =
        m_level > 1 ? QStringLiteral("RELEASE SAVEPOINT ") + Savepoint(m_level) : QStringLiteral("COMMIT");
    if (!Run(commit, m_failures == Failures::Reported)) {
        Rollback();
        return false;
    }
    End();
    if (m_level == 1 && !m_connection.m_changedTables.isEmpty()) {
        const QStringList tables = std::exchange(m_connection.m_changedTables, {});
        emit m_connection.Changes()->committed(tables);
    }
    return true;
}

void CDbTransaction::Rollback()
{
    if (!m_active) return;
    // After some failures SQLite has rolled back already; nothing more to do then.
    if (m_level > 1) {
        m_connection.ExecuteEvenAfterFault(QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint(m_level));
        m_connection.ExecuteEvenAfterFault(QStringLiteral("RELEASE SAVEPOINT ") + Savepoint(m_level));
    } else {
        m_connection.ExecuteEvenAfterFault(QStringLiteral("ROLLBACK"));
        m_connection.m_changedTables.clear();
    }
    End();
}

void CDbTransaction::End()
{
    m_active = false;
    m_connection.m_transactionDepth = m_level - 1;
}
