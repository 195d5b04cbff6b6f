#include "controls/ListFill.h"

#include "base/AppGlobals.h"
#include "base/MessagePresenter.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"

#include <QStringEncoder>

namespace {

// The rows of a result from one record on, as a list shows them: a cell's text is
// made when the list asks for it. Only the first cell keeps its blanks, as a
// fixed-width key shows them.
class CRecordRows : public CListRows {
public:
    CRecordRows(std::shared_ptr<const CResultRows> rows, int first) : m_rows(std::move(rows)), m_first(first) {}

    int RowCount() const override { return m_rows->RowCount() - m_first; }
    QString Text(int row, int column) const override
    {
        const QString text = StoredText(row, column);
        return column == 0 ? text : TrimCWhiteSpace(text);
    }
    QString StoredText(int row, int column) const override { return m_rows->CellText(m_first + row, column); }

private:
    std::shared_ptr<const CResultRows> m_rows;
    int m_first;
};

}  // namespace

void ReportListNotOpen(const CDbRecordset& recordset)
{
    // After a fault of the action the operator has been told already.
    if (!recordset.ActionFaulted()) AfxMessageBox(QStringLiteral("记录集没有打开！"));
}

int ListColumnWidth(const QString& title)
{
    QStringEncoder gbk("GBK");
    if (!gbk.isValid()) return 10 * static_cast<int>(title.toLocal8Bit().size());
    const QByteArray bytes = gbk.encode(title);
    return 10 * static_cast<int>(bytes.size());
}

QString PickerStatement(QString query)
{
    query.replace(query.indexOf(QStringLiteral("%s")), 2, QString::fromLatin1(g_strValueAlias));
    query.replace(query.indexOf(QStringLiteral("%s")), 2, QString::fromLatin1(g_strNameAlias));
    return query;
}

void ClearListView(CListView& list) { list.ClearAll(); }

void InsertFieldColumns(CDbRecordset& recordset, CListView& list)
{
    const int columns = recordset.GetFieldCount();
    for (int i = 0; i < columns; ++i) {
        const QString title = recordset.GetFieldName(i);
        list.InsertColumn(i, title, ListColumnWidth(title));
    }
}

void InsertRecordRows(CDbRecordset& recordset, CListView& list)
{
    const std::shared_ptr<const CResultRows> rows = recordset.Rows();
    if (!rows) return;
    const int first = recordset.CurrentRow();
    if (first < rows->RowCount()) list.AppendRows(std::make_shared<CRecordRows>(rows, first));
    // The result set ends at its end, as after reading every record.
    while (!recordset.IsEOF())
        if (!recordset.MoveNext()) break;
}

int FillListView(CDbRecordset& recordset, CListView& list, const QString& statement, const StatementParams& params)
{
    recordset.Open(statement, params, CDbRecordset::adCmdText, CDbRecordset::adOpenStatic,
                   CDbRecordset::adLockOptimistic);
    if (recordset.IsOpen()) {
        // Rebuilt out of sight and painted once.
        const bool updates = list.updatesEnabled();
        list.setUpdatesEnabled(false);
        ClearListView(list);
        InsertFieldColumns(recordset, list);
        InsertRecordRows(recordset, list);
        list.setUpdatesEnabled(updates);
        list.viewport()->update();
    } else {
        ReportListNotOpen(recordset);
    }
    return recordset.GetRecordCount();
}

int FillMultiColumnCombo(CDbRecordset& recordset, CMultiColumnCombo& combo, const QString& statement,
                         const StatementParams& params)
{
    recordset.Open(statement, params, CDbRecordset::adCmdText, CDbRecordset::adOpenStatic,
                   CDbRecordset::adLockOptimistic);
    if (!recordset.IsOpen()) {
        ReportListNotOpen(recordset);
        return recordset.GetRecordCount();
    }
    // Stored keys are matched trimmed, so the remembered one is trimmed too:
    // a key padded with blanks is then found again.
    const QString selectedKey = TrimCWhiteSpace(combo.GetColumnText(0));
    combo.ResetRows();
    const QString valueAlias = QString::fromUtf8(g_strValueAlias);
    const QString nameAlias = QString::fromUtf8(g_strNameAlias);
    QString value, name;
    while (!recordset.IsEOF()) {
        // A column missing from the statement leaves the previous record's text.
        recordset.GetValueString(valueAlias, value);
        recordset.GetValueString(nameAlias, name);
        combo.AddRow({value, name});
        if (!recordset.MoveNext()) break;
    }
    combo.SetCurSel(combo.FindRow(selectedKey, 0, 0));
    return recordset.GetRecordCount();
}
