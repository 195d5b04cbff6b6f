#pragma once
#include "screens/records/MaintenanceDlg.h"

// Leave days per employee and month, with range checks on year, month and days,
// and a line with the picked employee's statutory annual leave of the year.
class CLeaveDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CLeaveDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    QString CheckInput() override;
    void OnClickList() override;
    void ClearInput() override;
    // Says so when a month it moves is paid already.
    bool Run(StatementKind kind) override;

private:
    // The picked employee's annual leave of the typed year, as information only.
    void ShowAnnualLeave();
    bool m_bHasProfiles = false;  // an older read-only database may have no 员工档案 yet
};
