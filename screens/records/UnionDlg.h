#pragma once
#include "screens/records/MaintenanceDlg.h"

// Trade-union activities, each with the employee who issued it.
class CUnionDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CUnionDlg(CDbConnection* connection, QWidget* parent = nullptr);
};
