#pragma once
#include "controls/PrintOutput.h"

#include <QStringList>

#include <vector>

// One employee's salary of the month, as the payslip prints it.
struct PayslipRow
{
    QString number;       // 员工号, an integer
    QString name;         // 员工名称; empty when the employee row is gone
    QString department;   // at the end of the month (PlaceAt)
    QStringList figures;  // 基本工资 to 税后工资, ten texts "%.2f", empty for NULL
    // 考勤调整 and 应发工资 "%.2f" and the adjustment's parts; empty when the row does not tell them.
    QString adjustment;
    QString gross;
    QStringList adjustmentParts;
    // Under 现行规则 with its lines: the items and the bonus tax, the contributions with base and rate.
    QString items;
    QString contributions;
};

// The payslips of one month on A4: per row one block with the title "YYYY年M月工资条"
// and a bordered grid of captions over values (基本工资, 考勤调整, 应发工资, each
// deduction, 税后工资, then the adjustment's parts and, when any row has them, the
// items and the contributions with their bases and rates), blocks never split across
// pages and separated by a dashed cut line.
class CPayslipDocument : public CPrintDocument
{
public:
    CPayslipDocument(int year, int month, std::vector<PayslipRow> rows);

    // 员工号, 姓名, 部门, 基本工资, 考勤调整, 应发工资, the deductions, 税后工资 and
    // 考勤调整明细, in grid order.
    static const QStringList& Captions();

    QPageLayout PageLayout() const override;
    QString Title() const override;
    bool Paint(QPagedPaintDevice& device) const override;

    const std::vector<PayslipRow>& Rows() const { return m_rows; }
    // Blocks that fit on one page of the device.
    int BlocksPerPage(const QPagedPaintDevice& device) const;

private:
    int m_nYear;
    int m_nMonth;
    std::vector<PayslipRow> m_rows;
    int m_itemRows = 0;  // some row has items or contributions: every block has this many item rows (at least 1)
};
