#pragma once
#include "screens/records/MaintenanceDlg.h"

// 现行规则's contribution bases of each employee from a month on. A month under
// 原规则 takes none; a change that reaches a month already paid says so.
class CContributionBaseDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CContributionBaseDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void ReadInput() override;
    QString CheckInputFor(StatementKind kind) override;
    bool Run(StatementKind kind) override;
};

// The pay items the monthly amounts name; an item in use is never deleted, and
// there is at most one annual bonus item.
class CPayItemDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CPayItemDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void ReadInput() override;
    QString CheckInputFor(StatementKind kind) override;
};

// 缴费参数 from a month on: each contribution's rate and its base's floor and
// cap (empty or 0: none). A change that reaches a month already paid says so.
class CContributionSettingsDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CContributionSettingsDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void ReadInput() override;
    QString CheckInputFor(StatementKind kind) override;
    bool Run(StatementKind kind) override;
};
