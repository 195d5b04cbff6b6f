#include "controls/ListFill.h"

#include "base/AppGlobals.h"
#include "base/MessagePresenter.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"

#include <QRegularExpression>
#include <QStringEncoder>

namespace {

// The rows of a result from one record on, as a list shows them: a cell's text is
// made when the list asks for it. Only the first cell keeps its blanks, as a
// fixed-width key shows them.
class CRecordRows : public CListRows
{
public:
    CRecordRows(std::shared_ptr<const CResultRows> rows, int first) : m_rows(std::move(rows)), m_first(first) {}

    int RowCount() const override { return m_rows->RowCount() - m_first; }
    QString Text(int row, int column) const override
    {
        const QString text = StoredText(row, column);
        return column == 0 ? text : TrimCWhiteSpace(text);
    }
    QString StoredText(int row, int column) const override { return m_rows->CellText(m_first + row, column); }
    const CResultRows* ResultOf(int row, int& resultRow) const override
    {
        resultRow = m_first + row;
        return m_rows.get();
    }
    // Numbers straight from the cells, the rest by their text.
    void AddFens(int row, const std::vector<int>& columns, qint64* sums) const override
    {
        m_cells.resize(static_cast<size_t>(m_rows->ColumnCount()));
        m_rows->RowCells(m_first + row, m_cells.data());
        for (size_t i = 0; i < columns.size(); ++i) {
            const int column = columns[i];
            if (column < 0 || column >= m_rows->ColumnCount()) continue;
            std::int64_t fen = 0;
            if (m_rows->CellFen(m_cells[static_cast<size_t>(column)], column, fen))
                sums[i] += fen;
            else if (const std::optional<qint64> text = FenOfText(Text(row, column)))
                sums[i] += *text;
        }
    }

private:
    std::shared_ptr<const CResultRows> m_rows;
    int m_first;
    mutable std::vector<CResultRows::Cell> m_cells;  // a row's cells while summing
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

namespace {

// The statement with "where" on its order columns, and those columns' result names; none when it is not
// one plain select ordered by plain columns.
std::optional<std::pair<QString, QStringList>> RestrictedToOrderKeys(const QString& statement,
                                                                     const QStringList& orderColumns)
{
    static const QRegularExpression orderBy(QStringLiteral("\\s+order\\s+by\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression refused(
        QStringLiteral("\\b(where|group|having|limit|offset|union|intersect|except|window)\\b|[?;()'\"]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression select(QStringLiteral("\\bselect\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^[\\w.]+$"), QRegularExpression::UseUnicodePropertiesOption);
    QRegularExpressionMatch last;
    for (auto it = orderBy.globalMatch(statement); it.hasNext();) last = it.next();
    if (!last.hasMatch()) return std::nullopt;
    const QString head = statement.left(last.capturedStart());
    if (head.contains(refused) || head.count(select) != 1) return std::nullopt;
    const QStringList columns = statement.mid(last.capturedEnd()).split(QLatin1Char(','));
    if (columns.size() != orderColumns.size()) return std::nullopt;
    QStringList conditions, names;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString name = columns[i].trimmed();
        if (name != orderColumns[i] || !column.match(name).hasMatch()) return std::nullopt;
        conditions << name + QStringLiteral("=?");
        names << name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    }
    return std::pair{head + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")) +
                         statement.mid(last.capturedStart()),
                     names};
}

// -1, 0 or 1 as the row's order values come before, equal or after the keys; none when a value is not a
// whole number (a NULL among them too: the engines put it first or last).
std::optional<int> CompareRow(const CResultRows& rows, int row, const std::vector<int>& columns,
                              const std::vector<qint64>& keys)
{
    std::vector<CResultRows::Cell> cells(static_cast<size_t>(rows.ColumnCount()));
    rows.RowCells(row, cells.data());
    for (size_t i = 0; i < keys.size(); ++i) {
        const CResultRows::Cell& cell = cells[static_cast<size_t>(columns[i])];
        if (cell.kind != CResultRows::CellKind::Integer) return std::nullopt;
        if (cell.integer != keys[i]) return cell.integer < keys[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace

std::optional<int> RefillListRows(CDbRecordset& recordset, CListView& list, const QString& statement,
                                  const QStringList& orderColumns, const std::vector<qint64>& keys)
{
    if (keys.empty() || static_cast<size_t>(orderColumns.size()) != keys.size()) return std::nullopt;
    const auto restricted = RestrictedToOrderKeys(statement, orderColumns);
    if (!restricted) return std::nullopt;
    // Where the rows of the keys lie now: every row of the list must come from one result with those columns.
    const CResultRows* listed = nullptr;
    std::vector<int> columns;
    const auto compare = [&](int row) -> std::optional<int> {
        int resultRow = 0;
        const CResultRows* rows = list.SourceResultOf(row, resultRow);
        if (!rows) return std::nullopt;
        if (rows != listed) {
            columns.clear();
            for (const QString& name : restricted->second) {
                int found = -1;
                for (int c = 0; c < rows->ColumnCount() && found < 0; ++c)
                    if (rows->ColumnName(c) == name) found = c;
                if (found < 0) return std::nullopt;
                columns.push_back(found);
            }
            listed = rows;
        }
        return CompareRow(*rows, resultRow, columns, keys);
    };
    const auto bound = [&](bool upper) -> std::optional<int> {  // the first row after (upper) or from the keys
        int low = 0, high = list.TotalRowCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const std::optional<int> order = compare(middle);
            if (!order) return std::nullopt;
            if (*order < 0 || (upper && *order == 0))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const std::optional<int> first = bound(false), last = bound(true);
    if (!first || !last) return std::nullopt;

    StatementParams params;
    for (qint64 key : keys) params.push_back({QString::number(key), ParamClass::Number});
    recordset.Open(restricted->first, params, CDbRecordset::adCmdText, CDbRecordset::adOpenStatic,
                   CDbRecordset::adLockOptimistic);
    if (!recordset.IsOpen()) {
        ReportListNotOpen(recordset);
        return -1;
    }
    const std::shared_ptr<const CResultRows> rows = recordset.Rows();
    list.ReplaceRows(*first, *last - *first, rows ? std::make_shared<CRecordRows>(rows, 0) : nullptr);
    while (!recordset.IsEOF())
        if (!recordset.MoveNext()) break;
    list.viewport()->update();
    return list.TotalRowCount();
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
