#include "data/ListFill.h"

#include "app/AppGlobals.h"
#include "app/MessagePresenter.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"

#include <QStringEncoder>

#include <vector>

namespace {

void ReportNotOpen() { AfxMessageBox(QStringLiteral("记录集没有打开！")); }

}  // namespace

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
    const int columns = recordset.GetFieldCount();
    const int first = list.RowCount();
    std::vector<QStringList> rows;
    // Cells trimmed for the list, with their texts as stored: a key stored with
    // blanks must still find its row.
    struct StoredCell {
        int row, column;
        QString text;
    };
    std::vector<StoredCell> stored;
    if (recordset.GetRecordCount() > 0) rows.reserve(static_cast<size_t>(recordset.GetRecordCount()));
    while (!recordset.IsEOF()) {
        QStringList row;
        row.reserve(columns);
        // Only the first cell keeps its blanks, as a fixed-width key shows them.
        row << recordset.GetFieldText(0);
        for (int i = 1; i < columns; ++i) {
            QString text = recordset.GetFieldText(i);
            row << TrimCWhiteSpace(text);
            if (row.back().size() != text.size())
                stored.push_back({first + static_cast<int>(rows.size()), i, std::move(text)});
        }
        rows.push_back(std::move(row));
        if (!recordset.MoveNext()) break;
    }
    list.AppendRows(std::move(rows));
    for (StoredCell& cell : stored) list.SetStoredText(cell.row, cell.column, cell.text);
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
        ReportNotOpen();
    }
    return recordset.GetRecordCount();
}

int FillMultiColumnCombo(CDbRecordset& recordset, CMultiColumnCombo& combo, const QString& statement,
                         const StatementParams& params)
{
    recordset.Open(statement, params, CDbRecordset::adCmdText, CDbRecordset::adOpenStatic,
                   CDbRecordset::adLockOptimistic);
    if (!recordset.IsOpen()) {
        ReportNotOpen();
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
