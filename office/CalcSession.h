#pragma once
#include "office/CalcPlugin.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct CalcPluginApi;

// One hidden office session through the spreadsheet plugin, loaded on first use.
// The plugin is looked for beside the executable (libquorvan-calc.so), then in
// ../lib/quorvan, or where QUORVAN_CALC_PLUGIN names it. The office program is the plugin's default
// unless QUORVAN_SOFFICE names another. QUORVAN_CALC_TIMEOUT_MS replaces the
// time that the start and each call may take (60 s).
//
// Every call to the office runs on a helper thread; a caller on the GUI thread
// keeps processing events meanwhile, so a modal progress window stays painted.
// Calls return QC_OK or a QC_ERR_* code; Error() tells what failed.
class CCalcSession
{
public:
    CCalcSession();
    ~CCalcSession();  // ends the office process and removes its profile
    CCalcSession(const CCalcSession&) = delete;
    CCalcSession& operator=(const CCalcSession&) = delete;

    static QString PluginPath();
    static QString SofficePath();  // empty: the plugin's default
    static constexpr int kDefaultTimeoutMs = 60000;

    // Loads the plugin and makes the session; QC_ERR_RUNTIME when either fails.
    int Load();
    int Start(int timeoutMs = kDefaultTimeoutMs);
    int Open(const QString& path);
    // Any spreadsheet file, read-only, its type detected from its content.
    int OpenReadOnly(const QString& path);
    // The used area of sheet index from A1 in one call: rows x cols texts in
    // row-major order, numbers as their shortest decimal text.
    int ReadSheet(int index, int& rows, int& cols, QStringList& texts);
    int New();
    int SelectSheet(int index);
    int SetText(int row, int col, const QString& text);
    // rows x cols texts in row-major order.
    int SetTexts(int row, int col, int rows, int cols, const QStringList& texts);
    // The same as NUL-terminated UTF-8 texts.
    int SetTexts(int row, int col, int rows, int cols, const char* const* utf8Texts);
    int BorderAround(int row1, int col1, int row2, int col2);
    int BorderGrid(int row1, int col1, int row2, int col2);
    int SetBold(int row1, int col1, int row2, int col2);
    int SetColumnWidth(int col, int width);
    int Save();
    int SaveAs(const QString& path);
    int CloseDocument();
    int Quit();
    // QC_OK when the office still answers within timeoutMs; otherwise it is ended.
    int Ping(int timeoutMs);
    // Ends the office now (see quorvan_calc_end); safe while Start runs on another thread.
    int End(int graceMs);

    struct CellContent
    {
        int kind = -1;  // QC_CELL_*, -1 on failure
        QString text;
    };
    CellContent Cell(int row, int col);
    struct Borders
    {
        int widths[4] = {};  // top, bottom, left, right; 0 = none
        int colors[4] = {};
        bool ok = false;
    };
    Borders CellBorders(int row, int col);
    int CellBold(int row, int col);
    bool UsedArea(int& lastRow, int& lastCol);

    QString Error() const { return m_error; }

private:
    template <class F>
    int Run(F&& work);

    const CalcPluginApi* m_api = nullptr;
    QuorvanCalc* m_calc = nullptr;
    QString m_error;
};
