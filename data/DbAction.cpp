/*
 * Tracks nested actions and quiet sections by counters on the connection, raised in constructors
 * and lowered in destructors, so they must end in scope order.
 */
#include "data/DbAction.h"

#include "data/DbConnection.h"

CDbAction::CDbAction(CDbConnection* connection) : m_pConnection(connection)
{
    if (!m_pConnection) return;
    // Only the outermost action clears the fault; an inner one cannot wipe out a fault already
    // met.
    if (m_pConnection->m_nActionDepth++ == 0) {
        m_pConnection->m_actionFault = DbFault::None;
        m_pConnection->m_bActionChecked = false;
    }
}

CDbAction::~CDbAction()
{
    if (m_pConnection) --m_pConnection->m_nActionDepth;
}

bool CDbAction::Faulted() const { return m_pConnection && m_pConnection->ActionFaulted(); }

CQuietFaults::CQuietFaults(CDbConnection& connection) : m_connection(connection) { ++m_connection.m_nQuietDepth; }

CQuietFaults::~CQuietFaults() { --m_connection.m_nQuietDepth; }
