#pragma once
#include "domain/payroll/RuleSets.h"
#include "screens/records/MaintenanceDlg.h"
#include "domain/payroll/MonthPay.h"

#include <optional>

// Monthly salaries: the nine figures are computed from the stored attendance
// row and leave of the month at the moment of the click, and stored as computed.
// The month's rule set decides how: 原规则 as always, or 现行规则 from the
// year's earlier stored salaries and the special deductions.
class CSalaryDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    static constexpr int kSummaryLabel = IDC_SALARY_SUMMARY;

    explicit CSalaryDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    // Under 原规则 Add and Modify refuse a basic pay with a fraction; Delete takes any.
    QString CheckInputFor(StatementKind kind) override;
    QString CheckInput() override;
    void ClearInput() override;
    void OnClickList() override;
    // The statements take the fields exactly as CheckInput read and computed them.
    bool RereadsInputAfterQuestion() const override { return false; }
    // Stores a salary only while its month is under the set that computed it.
    bool Run(StatementKind kind) override;

private:
    // The three emptiness checks (and to store, the month's ranges), then the
    // figures by the month's rule set.
    QString CheckAndCompute(bool storing);
    void SetFigures(const SalaryFigures& figures);
    // 考勤调整 and 应发工资 of the clicked row.
    std::optional<StoredGross> ClickedGross();

    std::optional<RuleSetStart> m_computedBy;  // none: 原规则
    std::optional<MonthPay> m_pay;             // as CheckInput computed it
};
