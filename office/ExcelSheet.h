#pragma once
#include "office/CalcSession.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class CWarmOffice;

// The spreadsheet driver of the export: a hidden office session with one open
// workbook and one selected worksheet. Rows and columns are 1-based.
//
// SetCell and DrawBorder only gather what they are given; SaveWorkbook writes it
// to the sheet in bulk: cells given row by row go over as one block of UTF-8
// texts, and single-cell frames over such a block as one grid of lines, which is
// what keeps a large export fast.
//
// Where the program keeps an office running (CWarmOffice), the sheet takes that
// one and hands it back when done instead of quitting it; otherwise it starts
// its own and ends it with CloseAll at the latest.
//
// A failure shows its own message box (AfxMessageBox) and makes the later
// operations do nothing.
class CExcelSheet
{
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
    // Closes the workbook without saving what was not saved, then ends the office
    // (or hands it back to the one kept running).
    bool CloseAll(const QString& path);

private:
    // Cells given one after the other in row-major order from (row, column).
    struct CellRun
    {
        int row = 0, column = 0;
        int columns = 0;  // the width, once the run went on to a second row
        int count = 0;
        bool Continues(int r, int c) const;
        void Add(int r, int c);
        int Width() const { return columns ? columns : count; }
    };

    bool Flush();
    bool FlushTexts();
    bool FlushCellBorders();
    bool Fail(const QString& what);
    void Release();

    std::unique_ptr<CCalcSession> m_ownSession;  // started for this sheet alone
    CCalcSession* m_session = nullptr;           // the office in use, own or taken
    CWarmOffice* m_pWarmOffice = nullptr;        // where a taken office goes back
    bool m_started = false;
    bool m_failed = false;
    bool m_hasSheet = false;
    QString m_workbookPath;
    CellRun m_textRun;                // texts not yet written,
    QByteArray m_texts;               // NUL-terminated one after the other,
    std::vector<qsizetype> m_starts;  // each starting here
    CellRun m_borderRun;              // single cells to frame
    struct Rect
    {
        int r1, c1, r2, c2;
    };
    std::vector<Rect> m_rangeBorders;  // larger ranges to frame
};
