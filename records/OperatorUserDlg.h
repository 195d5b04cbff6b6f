#pragma once
#include "records/MaintenanceDlg.h"

// Operator accounts. Passwords are stored as hashes; a click never shows one.
class COperatorUserDlg : public CMaintenanceDlg {
    Q_OBJECT
public:
    explicit COperatorUserDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void OnClickList() override;
    bool MayRun(const MaintenanceStatement& statement) override;
    StatementParams ParamsOf(const MaintenanceStatement& statement) const override;
};
