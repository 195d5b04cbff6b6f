#pragma once
#include "controls/ControlIds.h"
#include "controls/TemplateDialog.h"
#include "controls/UiHelper.h"
#include "domain/payroll/PayItemMonth.h"

#include <QAbstractTableModel>

class CDbConnection;
class QTableView;

// The cells of a month's 工资加减项 as the grid shows them: 员工号, 姓名 and
// 部门, then one column per item. A changed cell is tinted, a cell that
// cannot be stored red, with the reason as its tip.
class CPayItemGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kFirstItem = 3;

    explicit CPayItemGridModel(CPayItemMonth& month, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // After the month was loaded again, or cells changed under the model.
    void Reset();
    void CellsChanged(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Typing is allowed (the role may write and the month takes items).
    void SetEditable(bool editable) { m_editable = editable; }
    QString Text(int row, int column) const;

private:
    CPayItemMonth& m_month;
    bool m_editable = false;
};

// "工资加减项": the month's amounts of every employee and item, typed or pasted
// from a spreadsheet (Ctrl+V from the current cell on; Delete clears the
// selected cells), stored in one go; leaving or reading another month with
// changes not stored asks first.
class CPayItemGridDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kYearBox = IDC_YEAR;
    static constexpr int kMonthBox = IDC_MONTH;
    static constexpr int kReadButton = IDC_QUERY;
    static constexpr int kGrid = IDC_PAY_GRID;
    static constexpr int kSaveButton = IDC_PAY_GRID_SAVE;
    static constexpr int kSummaryLabel = IDC_PAY_GRID_SUMMARY;

    explicit CPayItemGridDlg(CDbConnection* connection, QWidget* parent = nullptr);

    CPayItemGridModel& Model() { return m_model; }
    const CPayItemMonth& Month() const { return m_month; }
    QTableView* Grid() const;

    // What Ctrl+V and Delete do, at the grid's current cell and selection.
    void PasteText(const QString& text);
    void ClearSelectedCells();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the month typed in the boxes, after asking about changes not stored.
    void OnRead();
    // Stores the changes; false when they stay unstored. asked: the operator chose to store already.
    bool OnSave(bool asked);
    // Whether the changes not stored may go: stored, or given up; false to stay.
    bool MayLeaveChanges();
    bool Load(int year, int month);
    void ShowSummary();
    void ShowMonthInBoxes();
    void MoveDown();

    CDbConnection* m_pConnection;
    CUiHelper m_ui;
    CPayItemMonth m_month;
    CPayItemGridModel m_model;
};
