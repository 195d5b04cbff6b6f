#pragma once
#include "screens/records/MaintenanceDlg.h"

// Operator accounts. Passwords are stored as hashes; a click never shows one.
class COperatorUserDlg : public CMaintenanceDlg {
    Q_OBJECT
public:
    explicit COperatorUserDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void ReadInput() override;
    void OnClickList() override;
    void ClearInput() override;
    QString CheckInputFor(StatementKind kind) override;
    bool Run(StatementKind kind) override;
    bool MayRun(StatementKind kind) override;
    bool ChecksStoredKeys() const override { return false; }  // names compare without trailing blanks, after the question
    StatementParams ParamsOf(const MaintenanceStatement& statement) const override;
};
