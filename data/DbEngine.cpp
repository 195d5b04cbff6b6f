#include "data/DbEngine.h"

#include "data/ResultRows.h"

#include <algorithm>

namespace {

// Kept small enough for every engine's limit on the values of one statement.
constexpr int kValuesPerStatement = 900;

}  // namespace

bool CDbEngine::InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first,
                           int count)
{
    const int width = static_cast<int>(columns.size());
    if (width == 0 || width != rows.ColumnCount()) return false;
    const QString head = QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(u',') +
                         QStringLiteral(") values ");
    const int perStatement = std::max(1, kValuesPerStatement / width);
    std::vector<CResultRows::Cell> cells(static_cast<size_t>(width));
    for (int start = first; start < first + count; start += perStatement) {
        const int end = std::min(first + count, start + perStatement);
        QString sql = head;
        BoundValues values;
        for (int row = start; row < end; ++row) {
            rows.RowCells(row, cells.data());
            sql += row == start ? QStringLiteral("(") : QStringLiteral(",(");
            for (int c = 0; c < width; ++c) {
                const CResultRows::Cell& cell = cells[static_cast<size_t>(c)];
                if (c) sql += u',';
                // NULL is written out: a bound value always has a value.
                if (cell.kind == CResultRows::CellKind::Null) {
                    sql += QStringLiteral("null");
                    continue;
                }
                sql += u'?';
                BoundValue v;
                switch (cell.kind) {
                case CResultRows::CellKind::Integer:
                case CResultRows::CellKind::Bool:
                    v.kind = BoundValue::Kind::Integer;
                    v.integer = cell.integer;
                    break;
                case CResultRows::CellKind::Real:
                case CResultRows::CellKind::Date:
                    v.kind = BoundValue::Kind::Real;
                    v.real = cell.real;
                    break;
                default: v.text = QByteArray(cell.data ? cell.data : "", static_cast<qsizetype>(cell.size)); break;
                }
                values.push_back(std::move(v));
            }
            sql += u')';
        }
        if (!Execute(sql, values)) return false;
    }
    return true;
}
