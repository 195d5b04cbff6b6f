#include "data/DbAction.h"

#include "data/DbConnection.h"

CDbAction::CDbAction(CDbConnection* connection) : m_pConnection(connection)
{
    if (!m_pConnection) return;
    if (m_pConnection->m_actionDepth++ == 0) {
        m_pConnection->m_actionFault = DbFault::None;
        m_pConnection->m_actionChecked = false;
    }
}

CDbAction::~CDbAction()
{
    if (m_pConnection) --m_pConnection->m_actionDepth;
}

bool CDbAction::Faulted() const { return m_pConnection && m_pConnection->ActionFaulted(); }

CQuietFaults::CQuietFaults(CDbConnection& connection) : m_connection(connection) { ++m_connection.m_quietDepth; }

CQuietFaults::~CQuietFaults() { --m_connection.m_quietDepth; }
