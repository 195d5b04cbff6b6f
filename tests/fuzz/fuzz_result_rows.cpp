// The compact rows of a result: every cell reads back as it was handed over,
// across blocks and index chunks, and every column keeps its type rule.
#include "FuzzSupport.h"

#include "data/ResultRows.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

using CellKind = CResultRows::CellKind;

struct Written
{
    CellKind kind;
    std::int64_t integer;
    double real;
    QByteArray bytes;
};
using WrittenRow = std::vector<Written>;

// What one input may store at most: a few blocks, and rows past the first
// chunk of the row index, but quick to run.
constexpr qsizetype kBudget = qsizetype(8) << 20;
constexpr size_t kMaxRows = 70000;

// Appends the row the given number of times while the budget lasts; how many it appended.
int Append(CResultRows& rows, const WrittenRow& row, int times, qsizetype& budget)
{
    std::vector<CResultRows::Cell> cells;
    qsizetype size = 16;
    for (const Written& w : row) {
        cells.push_back({w.kind, w.integer, w.real, w.bytes.constData(), static_cast<size_t>(w.bytes.size())});
        size += 16 + w.bytes.size();
    }
    int appended = 0;
    for (; appended < times && size <= budget; ++appended) {
        budget -= size;
        rows.AppendRow(cells.data());
    }
    return appended;
}

Written ReadCell(FuzzInput& in)
{
    Written w{static_cast<CellKind>(in.Byte() % 7), 0, 0.0, {}};
    switch (w.kind) {
    case CellKind::Integer: w.integer = in.Raw<std::int64_t>(); break;
    case CellKind::Bool: w.integer = in.Byte() % 3; break;
    case CellKind::Real:
    case CellKind::Date: w.real = in.Raw<double>(); break;
    case CellKind::Text:
    case CellKind::Bytes: {
        w.bytes = in.Until(0);
        // Sometimes large: rows that fill a block or need one of their own.
        const std::uint8_t grow = w.bytes.isEmpty() ? 0 : in.Byte();
        if (grow > 200) w.bytes = w.bytes.repeated((grow - 200) * 4096 / w.bytes.size() + 1);
        break;
    }
    case CellKind::Null: break;
    }
    return w;
}

void CheckCell(const CResultRows& rows, int row, int column, const Written& w)
{
    FUZZ_CHECK(rows.Kind(row, column) == w.kind);
    const FieldValue v = rows.Value(row, column);
    switch (w.kind) {
    case CellKind::Null: FUZZ_CHECK(v.vt == VT_NULL); break;
    case CellKind::Integer:
        FUZZ_CHECK(v.integer == w.integer);
        FUZZ_CHECK(v.vt == (w.integer >= INT_MIN && w.integer <= INT_MAX ? VT_I4 : VT_I8));
        break;
    case CellKind::Real:
    case CellKind::Date:
        FUZZ_CHECK(v.vt == (w.kind == CellKind::Real ? VT_R8 : VT_DATE));
        FUZZ_CHECK(std::memcmp(&v.real, &w.real, sizeof(double)) == 0);
        break;
    case CellKind::Bool: FUZZ_CHECK(v.vt == VT_BOOL && (v.integer != 0) == (w.integer != 0)); break;
    case CellKind::Text:
        FUZZ_CHECK(v.vt == VT_BSTR && v.text == Utf8ToText(w.bytes.constData(), static_cast<size_t>(w.bytes.size())));
        break;
    case CellKind::Bytes: FUZZ_CHECK(v.vt == VT_ARRAY_UI1 && v.bytes == w.bytes); break;
    }
    // The list's text is the field formatted by the column's type.
    FUZZ_CHECK(rows.CellText(row, column) == CResultRows::FormatCell(rows.ColumnType(column), v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int columns = in.Byte() % 9;
    std::vector<QString> names;
    for (int c = 0; c < columns; ++c) names.push_back(QStringLiteral("c%1").arg(c));
    CResultRows rows(names);
    std::vector<int> declared;
    for (int c = 0; c < columns; ++c) {
        declared.push_back(in.Byte() % 2 ? adDouble : adEmpty);
        rows.SetDeclaredType(c, declared.back());
    }

    // The distinct rows in order, and for each row of the result its distinct row.
    std::vector<WrittenRow> distinct;
    std::vector<int> rowOf;
    qsizetype budget = kBudget;
    while (!in.Empty() && rowOf.size() < kMaxRows) {
        const std::uint8_t op = in.Byte();
        if ((op & 0xc0) == 0xc0 && !distinct.empty()) {
            // The last row again; seldom (it is slow) until past the index's first chunk.
            const std::uint8_t times = in.Byte();
            const size_t wanted = op == 0xff && times == 0xff ? kMaxRows : 1 + times % 32;
            const int count = static_cast<int>(std::min(wanted, kMaxRows - rowOf.size()));
            rowOf.insert(rowOf.end(), Append(rows, distinct.back(), count, budget),
                         static_cast<int>(distinct.size()) - 1);
            continue;
        }
        WrittenRow row;
        for (int c = 0; c < columns; ++c) row.push_back(ReadCell(in));
        if (!Append(rows, row, 1, budget)) break;
        distinct.push_back(std::move(row));
        rowOf.push_back(static_cast<int>(distinct.size()) - 1);
    }

    FUZZ_CHECK(rows.RowCount() == static_cast<int>(rowOf.size()));
    FUZZ_CHECK(rows.ColumnCount() == columns);
    // Every cell of a short result; of a long one samples, the last row and
    // those around the first chunk of the row index.
    std::vector<size_t> sample;
    const size_t step = rowOf.size() > 2000 ? rowOf.size() / 1000 : 1;
    for (size_t r = 0; r < rowOf.size(); r += step) sample.push_back(r);
    for (size_t r : {size_t(65535), size_t(65536), rowOf.size() - 1})
        if (r < rowOf.size()) sample.push_back(r);
    for (size_t r : sample)
        for (int c = 0; c < columns; ++c)
            CheckCell(rows, static_cast<int>(r), c, distinct[static_cast<size_t>(rowOf[r])][static_cast<size_t>(c)]);

    // A column's type: its first value's kind, else what was declared.
    for (int c = 0; c < columns; ++c) {
        int type = declared[static_cast<size_t>(c)];
        for (const WrittenRow& row : distinct) {
            if (row[static_cast<size_t>(c)].kind != CellKind::Null) {
                type = CResultRows::AdoTypeOfKind(row[static_cast<size_t>(c)].kind);
                break;
            }
        }
        FUZZ_CHECK(rows.ColumnType(c) == type);
    }
    FUZZ_CHECK(rows.Kind(-1, 0) == CellKind::Null && rows.Kind(rows.RowCount(), 0) == CellKind::Null);
    FUZZ_CHECK(rows.CellText(0, columns).isEmpty());
    return 0;
}
