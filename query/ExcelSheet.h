#pragma once
#include "query/calc/CalcSession.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The spreadsheet driver of the export: a hidden office session with one open
// workbook and one selected worksheet. Rows and columns are 1-based.
//
// SetCell and DrawBorder only gather what they are given; SaveWorkbook writes it
// to the sheet in bulk (one block of texts, one grid of lines where the cells
// form a rectangle), which is what keeps a large export fast.
//
// A failure shows its own message box (AfxMessageBox) and makes the later
// operations do nothing; the office process ends with the object at the latest.
class CExcelSheet {
public:
    CExcelSheet();  // StartExcel
    ~CExcelSheet();
    CExcelSheet(const CExcelSheet&) = delete;
    CExcelSheet& operator=(const CExcelSheet&) = delete;

    // Starts the hidden office; false (after its message) when it cannot.
    bool StartExcel();
    bool IsStarted() const { return m_started; }
    // False after any failure.
    bool IsUsable() const { return m_started && !m_failed; }

    bool OpenWorkbook(const QString& path);
    bool SelectSheet(int index);
    void SetCell(int row, int column, const QString& text);
    // "B3", "AA1": one or two letters for columns 1 to 702; empty text for a
    // column outside them or a row below 1.
    static QString CellName(int row, int column);
    // A thin black line around the range.
    void DrawBorder(int firstRow, int firstColumn, int lastRow, int lastColumn);
    bool SaveWorkbook();
    // Closes the workbook without saving what was not saved, then ends the office.
    bool CloseAll(const QString& path);

private:
    bool Flush();
    bool Fail(const QString& what);

    std::unique_ptr<CCalcSession> m_session;
    bool m_started = false;
    bool m_failed = false;
    bool m_hasSheet = false;
    QString m_workbookPath;
    std::map<std::pair<int, int>, QString> m_cells;          // (row, column) -> text, not yet written
    std::vector<std::pair<int, int>> m_cellBorders;          // single cells to frame
    struct Rect { int r1, c1, r2, c2; };
    std::vector<Rect> m_rangeBorders;                         // larger ranges to frame
};
