#pragma once
#include "domain/payroll/CumulativeWithholding.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class CDbConnection;

// A month's 工资加减项 as one grid: a row per employee (those who left only
// when they have amounts in the month), a column per item of 工资项目 in its
// order. Cells are typed or pasted over what is stored and kept as typed until
// Store writes them all in one transaction, with the import's checks and audit
// trail: an empty cell is no row, so clearing a stored cell removes its row.
// Without widgets: the grid screen and the tests share it.

// Tab-separated rows of cells as a spreadsheet copies them: lines end in LF,
// CRLF or CR, the last line break ends the block, and a cell in double quotes
// may hold tabs, line breaks and "" for a quote.
std::vector<QStringList> SplitPastedCells(const QString& text);

class CPayItemMonth
{
public:
    struct Employee
    {
        int number = 0;
        QString name;
        QString department;
    };

    // Reads the month's employees, items and amounts; false with Fault() when a read fails.
    bool Load(CDbConnection& connection, int year, int month);

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    // The month takes no items (原规则): the grid only shows what is stored.
    bool OriginalRules() const { return m_originalRules; }
    const QString& Fault() const { return m_fault; }
    const std::vector<Employee>& Employees() const { return m_employees; }
    const QStringList& Items() const { return m_items; }
    int RowCount() const { return static_cast<int>(m_employees.size()); }
    int ColumnCount() const { return static_cast<int>(m_items.size()); }

    // What the cell shows: the text typed, else the amount stored ("1234.50"), else empty.
    QString Text(int row, int column) const;
    // Whether a text was typed over what is stored, and why it cannot be stored
    // (empty when it can).
    bool IsChanged(int row, int column) const;
    QString Refusal(int row, int column) const;
    // "1001 张三，绩效奖金": the employee and the item of the cell.
    QString CellName(int row, int column) const;

    // Types over the cell (a text equal to the stored amount is no change);
    // false outside the grid or under 原规则.
    bool SetText(int row, int column, const QString& text);

    // Puts the block of pasted cells from the cell on, to the right and down.
    // Refused whole, changing nothing, where a cell that is not empty would fall
    // outside the grid, and under 原规则. The block's size and the refusal.
    struct Paste
    {
        int rows = 0, columns = 0;
        QString refusal;
    };
    Paste PasteBlock(int row, int column, const QString& text);

    int ChangeCount() const { return static_cast<int>(m_typed.size()); }
    bool HasChanges() const { return !m_typed.empty(); }

    struct StoreResult
    {
        enum Outcome { Done, Refused, Failed };
        Outcome outcome = Done;
        int added = 0, changed = 0, removed = 0;
        QString message;     // Refused: the cells' lines (or why none may be stored); Failed: why
        QString paidNotice;  // Done: the salaries already stored that the change reaches
    };
    // Stores every change or none, checked again inside the transaction against
    // the rights, the rule set of the month, the items and employees there are
    // now and what another desk stored meanwhile. Load again afterwards.
    StoreResult Store(CDbConnection& connection);

private:
    using Cell = std::pair<int, int>;  // row, column
    std::optional<Fen> StoredAmount(int row, int column) const;

    int m_year = 0, m_month = 0;
    bool m_originalRules = false;
    QString m_fault;
    std::vector<Employee> m_employees;
    QStringList m_items;
    std::map<Cell, Fen> m_stored;
    std::map<Cell, QString> m_typed;
};
