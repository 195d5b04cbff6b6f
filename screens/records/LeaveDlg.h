#pragma once
#include "screens/records/MaintenanceDlg.h"

// Leave days per employee and month, with range checks on year, month and days.
class CLeaveDlg : public CMaintenanceDlg {
    Q_OBJECT
public:
    explicit CLeaveDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    QString CheckInput() override;
    // Says so when a month it moves is paid already.
    bool Run(StatementKind kind) override;
};
