#include "data/DbTransaction.h"

#include "data/DbConnection.h"

namespace {

// Any number of the program's own; every desk uses the same.
constexpr int kSchemaLockKey = 0x51564e31;

}  // namespace

CDbTransaction::CDbTransaction(CDbConnection& connection) : m_connection(connection)
{
    const bool sqlite = connection.Engine() == DbEngine::Sqlite;
    m_bActive = Run(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

CDbTransaction::~CDbTransaction()
{
    if (m_bActive) Rollback();
}

bool CDbTransaction::Run(const QString& statement)
{
    if (m_connection.ExecuteQuietly(statement, {})) return true;
    m_strError = m_connection.LastError();
    return false;
}

bool CDbTransaction::LockSchema()
{
    if (!m_bActive) return false;
    if (m_connection.Engine() != DbEngine::PostgreSql) return true;
    return Run(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kSchemaLockKey));
}

bool CDbTransaction::LockTable(const QString& table)
{
    if (!m_bActive) return false;
    if (m_connection.Engine() != DbEngine::PostgreSql) return true;
    return Run(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
}

bool CDbTransaction::Commit()
{
    if (!m_bActive) return false;
    if (!Run(QStringLiteral("COMMIT"))) {
        Rollback();
        return false;
    }
    m_bActive = false;
    return true;
}

void CDbTransaction::Rollback()
{
    if (!m_bActive) return;
    m_bActive = false;
    // After some failures SQLite has rolled back already; nothing more to do then.
    m_connection.ExecuteQuietly(QStringLiteral("ROLLBACK"), {});
}
