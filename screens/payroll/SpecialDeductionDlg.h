#pragma once
#include "screens/records/MaintenanceDlg.h"

#include <optional>

// The special additional deductions of each employee's months, as the
// cumulative withholding of 现行规则 reads them. An Add may fill a range of
// months of the year at once.
class CSpecialDeductionDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CSpecialDeductionDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    // Empty amounts and counts are 0; valid ones are taken in their plain form.
    void ReadInput() override;
    // Delete needs only the month; Add and Modify check every amount against its cap.
    QString CheckInputFor(StatementKind kind) override;
    // An Add with 至月 stores every month of the range in one transaction.
    bool Run(StatementKind kind) override;

private:
    // The first month from..to the employee's year holds already; none when none does.
    std::optional<int> FirstStoredMonth(int year, int from, int to);
};
