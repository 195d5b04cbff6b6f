#pragma once
#include "screens/records/MaintenanceDlg.h"

// The labour contracts of every employee (劳动合同), checked by CheckContract.
class CContractDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CContractDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    QString CheckInput() override;
    QString CheckInputFor(StatementKind kind) override;
};
