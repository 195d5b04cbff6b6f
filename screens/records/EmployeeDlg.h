#pragma once
#include "screens/records/MaintenanceDlg.h"

// The employee register, with pickers for sex, personnel state, departments and posts.
class CEmployeeDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CEmployeeDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnAdd() override;
    QString CheckInputFor(StatementKind kind) override;
    bool MayRun(StatementKind kind) override;
    bool Run(StatementKind kind) override;

private:
    // The clicked employee's number and name; false (with a word) when no row is clicked.
    bool ClickedEmployee(QString& number, QString& name);
    void OnProfile();
    void OnLeaveCompany();
    void OnTransfers();
    void OnProfileCard();
    // A Modify that moves the employee: its reason, asked before the transaction.
    QString m_strTransferReason;
    QString m_strLastAdded;
    bool m_bAdded = false;
};
