#pragma once
#include "records/MaintenanceDlg.h"

// Monthly salaries: the nine figures are computed from the stored attendance
// row and leave of the month at the moment of the click, and stored as computed.
class CSalaryDlg : public CMaintenanceDlg {
    Q_OBJECT
public:
    static constexpr int kSummaryLabel = IDC_SALARY_SUMMARY;

    explicit CSalaryDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    // Add and Modify refuse a basic pay with a fraction; Delete takes any.
    QString CheckInputFor(StatementKind kind) override;
    QString CheckInput() override;
    void ClearInput() override;
    void OnClickList() override;
    // The statements take the fields exactly as CheckInput read and computed them.
    bool RereadsInputAfterQuestion() const override { return false; }

private:
    int LookupInt(const QString& statement, const StatementParams& params, const QString& column);
};
