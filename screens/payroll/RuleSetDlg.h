#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "domain/payroll/RuleSets.h"
#include "controls/ControlIds.h"

class CDbConnection;
class CListView;

// The payroll's rule sets: which months 原规则 computes and from which month
// 现行规则 does; 现行规则 is added from a month or removed again.
class CRuleSetDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kAddButton = IDC_ADD;
    static constexpr int kRemoveButton = IDC_DELETE;

    explicit CRuleSetDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    // Whether the current action met a fault of the database (shown already).
    bool Faulted() const;
    void RefreshList();
    void OnAdd();
    void OnRemove();
    // The refusal of a change, empty when it may go on.
    QString RefusalOf(const RuleSetChange& change, bool removing) const;
    CListView& List() const;

    CDbConnection* m_pConnection;
    CUiHelper m_ui;
};
