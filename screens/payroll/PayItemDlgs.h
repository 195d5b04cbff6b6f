#pragma once
#include "screens/records/MaintenanceDlg.h"

// 现行规则's contribution bases of each employee from a month on. A month under
// 原规则 takes none; a change that reaches a month already paid says so.
class CContributionBaseDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    static constexpr int kProposeButton = IDC_BASE_PROPOSE;

    explicit CContributionBaseDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void ReadInput() override;
    QString CheckInputFor(StatementKind kind) override;
    bool Run(StatementKind kind) override;
    // "按上年平均工资生成": the proposals' own window; the list reloads after a store.
    void OnPropose();
};

// 年终奖计税: per employee and tax year 单独计税 or 并入综合所得; a year without a
// row takes the default by kSeparateBonusLastYear. A change for a year already
// paid says so.
class CBonusChoiceDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    static constexpr int kTaxationPicker = IDC_BONUS_TAXATION;

    explicit CBonusChoiceDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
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
