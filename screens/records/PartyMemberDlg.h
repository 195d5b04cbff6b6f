#pragma once
#include "screens/records/MaintenanceDlg.h"

// Party membership: since when, and a short description.
class CPartyMemberDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CPartyMemberDlg(CDbConnection* connection, QWidget* parent = nullptr);
};
