#include "data/DbTransaction.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"

namespace {

// Any number of the program's own; every desk uses the same.
constexpr int kSchemaLockKey = 0x51564e31;

QString Savepoint(int level) { return QStringLiteral("quorvan_%1").arg(level); }

}  // namespace

CDbTransaction::CDbTransaction(CDbConnection& connection, Failures failures)
    : m_connection(connection), m_failures(failures), m_nLevel(connection.m_nTransactionDepth + 1)
{
    const bool sqlite = connection.Engine() == DbEngine::Sqlite;
    const QString begin = m_nLevel > 1 ? QStringLiteral("SAVEPOINT ") + Savepoint(m_nLevel)
                          : sqlite      ? QStringLiteral("BEGIN IMMEDIATE")
                                        : QStringLiteral("BEGIN");
    m_bActive = Run(begin, m_failures == Failures::Reported);
    if (m_bActive) connection.m_nTransactionDepth = m_nLevel;
}

CDbTransaction::~CDbTransaction()
{
    if (m_bActive) Rollback();
}

bool CDbTransaction::Run(const QString& statement, bool reported)
{
    const bool ok = reported ? m_connection.Execute(statement, {}, CDbRecordset::adCmdText)
                             : m_connection.ExecuteQuietly(statement, {});
    if (!ok) m_strError = m_connection.LastError();
    return ok;
}

bool CDbTransaction::LockSchema()
{
    if (!m_bActive) return false;
    if (m_connection.Engine() != DbEngine::PostgreSql) return true;
    return Run(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kSchemaLockKey), false);
}

bool CDbTransaction::LockTable(const QString& table)
{
    if (!m_bActive) return false;
    if (m_connection.Engine() != DbEngine::PostgreSql) return true;
    return Run(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"), false);
}

QString ForUpdateClause(DbEngine engine)
{
    return engine == DbEngine::PostgreSql ? QStringLiteral(" for update") : QString();
}

bool CDbTransaction::Commit()
{
    if (!m_bActive) return false;
    const QString commit = m_nLevel > 1 ? QStringLiteral("RELEASE SAVEPOINT ") + Savepoint(m_nLevel) : QStringLiteral("COMMIT");
    if (!Run(commit, m_failures == Failures::Reported)) {
        Rollback();
        return false;
    }
    End();
    return true;
}

void CDbTransaction::Rollback()
{
    if (!m_bActive) return;
    // After some failures SQLite has rolled back already; nothing more to do then.
    if (m_nLevel > 1) {
        m_connection.ExecuteEvenAfterFault(QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint(m_nLevel));
        m_connection.ExecuteEvenAfterFault(QStringLiteral("RELEASE SAVEPOINT ") + Savepoint(m_nLevel));
    } else {
        m_connection.ExecuteEvenAfterFault(QStringLiteral("ROLLBACK"));
    }
    End();
}

void CDbTransaction::End()
{
    m_bActive = false;
    m_connection.m_nTransactionDepth = m_nLevel - 1;
}
