#include "data/DbTransaction.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"

CDbTransaction::CDbTransaction(CDbConnection& connection)
    : m_connection(connection), m_bActive(connection.Execute(QStringLiteral("BEGIN"), {}, CDbRecordset::adCmdText))
{
}

CDbTransaction::~CDbTransaction()
{
    if (m_bActive) m_connection.ExecuteQuietly(QStringLiteral("ROLLBACK"), {});
}

bool CDbTransaction::Commit()
{
    if (!m_bActive) return false;
    if (!m_connection.Execute(QStringLiteral("COMMIT"), {}, CDbRecordset::adCmdText)) return false;  // rolled back on destruction
    m_bActive = false;
    return true;
}
