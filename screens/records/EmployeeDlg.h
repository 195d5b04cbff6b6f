#pragma once
#include "screens/records/MaintenanceDlg.h"

// The employee register, with pickers for sex, personnel state, departments and posts.
class CEmployeeDlg : public CMaintenanceDlg {
    Q_OBJECT
public:
    explicit CEmployeeDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    QString CheckInputFor(StatementKind kind) override;
};
