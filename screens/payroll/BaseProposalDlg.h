#pragma once
#include "controls/ControlIds.h"
#include "controls/TemplateDialog.h"
#include "controls/UiHelper.h"
#include "domain/payroll/BaseProposals.h"

#include <optional>

class CDbConnection;

// "按上年平均工资生成缴费基数": for the year typed (first the current one) each
// employee's proposed bases from January, with the months and the average they
// come from, and those skipped; 保存 stores them all after asking, 取消 nothing.
class CBaseProposalDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kYearBox = IDC_YEAR;
    static constexpr int kProposeButton = IDC_QUERY;
    static constexpr int kSaveButton = IDC_BASE_PROPOSAL_SAVE;
    static constexpr int kSummaryLabel = IDC_BASE_PROPOSAL_SUMMARY;

    explicit CBaseProposalDlg(CDbConnection* connection, QWidget* parent = nullptr);

    const std::optional<BaseProposals>& Proposals() const { return m_proposals; }

protected:
    bool OnInitDialog() override;
    void OnPropose();
    void OnSave();

private:
    CDbConnection* m_pConnection;
    CUiHelper m_ui;
    std::optional<BaseProposals> m_proposals;
};
