// Cell names of the workbook export read back as their row and column.
#include "FuzzSupport.h"

#include "office/ExcelSheet.h"

#include <climits>

namespace {

// "AB12" as row and column; false when it is no cell name of one or two letters.
bool ParseCellName(const QString& name, long long& row, int& column)
{
    qsizetype i = 0;
    column = 0;
    while (i < name.size() && name[i] >= u'A' && name[i] <= u'Z')
        column = column * 26 + (name[i++].unicode() - 'A' + 1);
    if (i < 1 || i > 2 || i == name.size() || name[i] == u'0') return false;
    row = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9' || row > INT_MAX) return false;
        row = row * 10 + (name[i].unicode() - '0');
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    while (!in.Empty()) {
        // Mostly near the exports' own range, sometimes anywhere.
        const std::uint8_t shape = in.Byte();
        int row = in.Raw<int>();
        int column = in.Raw<int>();
        if (shape & 1) row = row % 70000;
        if (shape & 2) column = column % 800;

        const QString name = CExcelSheet::CellName(row, column);
        if (row < 1 || column < 1 || column > 702) {
            FUZZ_CHECK(name.isEmpty());
            continue;
        }
        long long backRow = 0;
        int backColumn = 0;
        FUZZ_CHECK(ParseCellName(name, backRow, backColumn));
        FUZZ_CHECK(backRow == row && backColumn == column);
    }
    return 0;
}
