#pragma once
#include "controls/UiHelper.h"
#include "controls/ListDocument.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "domain/payroll/PayrollRun.h"
#include "controls/ControlIds.h"

#include <QAbstractTableModel>

class CDbConnection;

// The rows of a payroll run as the grid shows them: one per employee, the
// basic pay editable, then one subtotal per department and 合计. Cell texts are
// made only when asked for, so that 10,000 employees show at once.
class CPayrollGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        Number,
        Name,
        Department,
        BasicPay,
        Late,
        Overtime,
        Travel,
        LeaveDays,
        Adjustment,
        IncomeItems,
        Gross,
        Contributions,
        UnionFee,
        IncomeTax,
        DeductionItems,
        NetPay,
        Rules,
        Status,
        ColumnCount
    };

    explicit CPayrollGridModel(CPayrollRun& run, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // After the run was loaded again.
    void Reset();
    QString Text(int row, int column) const;
    static QStringList Titles();

private:
    CPayrollRun& m_run;
    std::vector<PayrollTotals> m_totals;
};

// "月度工资": the month's salaries of a selection of employees in one grid,
// computed as the salary screen computes them, stored in one go.
class CPayrollRunDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kYearBox = IDC_YEAR;
    static constexpr int kMonthBox = IDC_MONTH;
    static constexpr int kDepartmentPicker = IDC_DEPARTMENT;
    static constexpr int kStatePicker = IDC_STATE;
    static constexpr int kComputeButton = IDC_QUERY;
    static constexpr int kRecomputeBox = IDC_PAYROLL_RECOMPUTE;
    static constexpr int kGrid = IDC_PAYROLL_GRID;
    static constexpr int kSaveButton = IDC_PAYROLL_SAVE;
    static constexpr int kPrintButton = IDC_PRINT;
    static constexpr int kSummaryLabel = IDC_PAYROLL_SUMMARY;
    // The 状态 column's width for the short states; a longer text widens it.
    static constexpr int kStatusWidth = 92;

    explicit CPayrollRunDlg(CDbConnection* connection, QWidget* parent = nullptr);

    CPayrollGridModel& Model() { return m_model; }
    const CPayrollRun& Run() const { return m_run; }
    // The grid as 打印/保存为PDF prints it, totals included; none (after telling
    // the operator) while it is empty.
    std::optional<CListDocument> GridDocument();

protected:
    bool OnInitDialog() override;
    // Reads the entries and the month again; false after telling why not.
    bool OnCompute();
    void OnSave();
    void OnPrint();

private:
    void ShowSummary();
    void FitStatusColumn();

    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
    CPayrollRun m_run;
    CPayrollGridModel m_model;
    int m_nAllButLeavingRow = -1;  // the state picker's "全部（除离职）", when the list has 离职
};
