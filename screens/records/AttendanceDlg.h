#pragma once
#include "screens/records/MaintenanceDlg.h"

// Monthly attendance: hours late, overtime hours and days away on business.
class CAttendanceDlg : public CMaintenanceDlg {
    Q_OBJECT
public:
    explicit CAttendanceDlg(CDbConnection* connection, QWidget* parent = nullptr);
};
