#pragma once
#include "controls/ListDocument.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class CResultRows;
class QLabel;
class QLineEdit;
class QTimer;

// Rows that a list shows, asked for one cell's text at a time.
class CListRows
{
public:
    virtual ~CListRows() = default;
    virtual int RowCount() const = 0;
    // The cell as the list shows it; empty text beyond the source's columns.
    virtual QString Text(int row, int column) const = 0;
    // The cell as it is stored, where the shown text differs (trimmed, say).
    virtual QString StoredText(int row, int column) const { return Text(row, column); }
    // The result that a row comes from and its index there; null for rows given as texts.
    virtual const CResultRows* ResultOf(int /*row*/, int& /*resultRow*/) const { return nullptr; }
    // Adds to sums[i] the amount in whole fen that the row's cell in columns[i] reads (-1: none); a cell
    // that reads no amount adds nothing. For sums over many rows without making every cell's text.
    virtual void AddFens(int row, const std::vector<int>& columns, qint64* sums) const;
};

// A money text ("1234.50", "-3", "0.125") in whole fen, exactly, half away from zero.
std::optional<qint64> FenOfText(QStringView text);

// Titled columns over one or more row sources, shown in their order; the whole
// content changes in one step. Cell texts are made only when asked for.
class CListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void ClearAll();
    void InsertColumn(int index, const QString& title);
    // Rows given as texts; a row may hold fewer cells than there are columns.
    void SetRows(std::vector<QStringList> rows);
    void AppendRows(std::vector<QStringList> rows);
    // Rows of another source, added after the rows there are.
    void AppendRows(std::shared_ptr<const CListRows> rows);
    // Replaces the source rows [first, first + count) by those of another source, in one step; the rows
    // are then shown as they came until the list arranges them again.
    void ReplaceRows(int first, int count, std::shared_ptr<const CListRows> rows);
    // Cells by the row as shown (sorted and filtered).
    QString Text(int row, int column) const;
    QString StoredText(int row, int column) const;
    // The row as it came from its sources, for a row as shown; -1 out of range.
    int SourceRow(int row) const;
    // Every row of the sources, shown or not.
    int SourceRowCount() const { return m_nRows; }

    // Shows the rows containing filter (any column, any case), ordered by the
    // column (-1: as they came): numbers as numbers, dates as dates, other texts
    // by the Chinese collation (pinyin). Rows shown keep their selection.
    void Arrange(int sortColumn, Qt::SortOrder order, const QString& filter);
    // The result that a source row comes from and its index there.
    const CResultRows* SourceResultOf(int row, int& resultRow) const;
    // The sums in whole fen of these columns over the rows shown (CListRows::AddFens).
    std::vector<qint64> SumFens(const std::vector<int>& columns) const;

private:
    QString SourceText(int row, int column) const;
    QString SourceStoredText(int row, int column) const;
    std::vector<int> ArrangedRows(int sortColumn, Qt::SortOrder order, const QString& filter) const;
    bool Arranged() const { return m_bArranged; }

    struct Part
    {
        std::shared_ptr<const CListRows> rows;
        int first;                    // the list row of its first row
        std::vector<int> insertedAt;  // columns inserted after it came, in order
    };
    // The part holding the list row, with that row's index and the column inside it (-1: an inserted column).
    const Part* Locate(int row, int column, int& partRow, int& partColumn) const;
    static int PartColumn(const Part& part, int column);

    QStringList m_titles;
    std::vector<Part> m_parts;
    int m_nRows = 0;
    // The source row of each row shown, while sorted or filtered.
    bool m_bArranged = false;
    std::vector<int> m_shown;
};

// The report list of every screen: titled columns with widths, rows of texts,
// full-row selection of one or several rows, grid lines, left-aligned,
// read-only. A click on a header sorts by that column (again: reversed); a
// search field above the header ("搜索：", Ctrl+F) shows only the rows that
// contain its text, with "共N条，显示M条" beside it; sort and search stay while
// the rows are refilled. Ctrl+C and the context menu's "复制" copy the selected
// rows with the titles as tab-separated lines; the menu also previews, prints or
// saves as PDF the list (the selected rows when several are selected).
class CListView : public QTableView
{
    Q_OBJECT
public:
    explicit CListView(QWidget* parent = nullptr);

    // Removes every row and every column.
    void ClearAll();
    void InsertColumn(int index, const QString& title, int width);
    int ColumnCount() const;
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;

    // Replaces all rows at once, or adds rows at the end; no per-row signals.
    void SetRows(std::vector<QStringList> rows);
    void AppendRows(std::vector<QStringList> rows);
    // Adds the rows of a source at the end; the list keeps the source.
    void AppendRows(std::shared_ptr<const CListRows> rows);
    // Replaces the source rows [first, first + count) (rows as they came, shown or not) by those of a
    // source, then sorts and searches again; the selection goes.
    void ReplaceRows(int first, int count, std::shared_ptr<const CListRows> rows);
    int RowCount() const;
    // The cell as the list shows it.
    QString ItemText(int row, int column) const;
    // The cell as it is stored: untrimmed where the list shows it trimmed.
    QString StoredText(int row, int column) const;
    // The result that a source row (as it came, shown or not) comes from and its index there
    // (CListRows::ResultOf).
    const CResultRows* SourceResultOf(int sourceRow, int& resultRow) const;

    // The row as its source gave it (before sorting and searching).
    int SourceRow(int row) const;
    // All rows filled, also those the search hides.
    int TotalRowCount() const;

    // The current row when it is selected, else the first selected; -1 when none.
    int SelectedRow() const;
    // Selected rows, from the top.
    std::vector<int> SelectedRows() const;
    // The titles and the selected rows, tab-separated, one line each.
    QString SelectedRowsAsText() const;

    // Widths the operator gave columns (dragging a divider, or a double click on
    // it that fits the column to its content), by title; they win over the
    // widths a screen sets.
    const std::map<QString, int>& OperatorWidths() const { return m_operatorWidths; }
    void SetOperatorWidths(std::map<QString, int> widths);

    void SortByColumn(int column, Qt::SortOrder order);
    int SortColumn() const { return m_nSortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    QLineEdit* SearchField() const { return m_pSearch; }
    // A "合计" line under the rows that sums these columns (by title) over the
    // rows shown, exactly to the fen; none: no line.
    void SetTotalColumns(const QStringList& titles);
    QLabel* TotalsLine() const { return m_pTotals; }
    // A text in place of the counts (a query that found nothing says so); empty: the counts.
    void SetStatusText(const QString& text);
    QLabel* CountLabel() const { return m_pCount; }
    // "复制", "预览...", "打印..." and "保存为PDF..." at that place.
    void ShowContextMenu(const QPoint& globalPos);
    // The rows shown as a printed table, the selected ones when several are;
    // none, after saying so, for an empty list.
    std::optional<CListDocument> Document(const QString& caption) const;
    // -1 or a row out of range clears the selection.
    void SelectRow(int row);

signals:
    // Every left click in the list, on a row or not, and every move of the
    // current row by a key; the selection is already updated.
    void listClicked();
    // After the rows shown changed by a sort or a search.
    void rowsArranged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Home and End go to the first and last row, as in a report list.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void Settle();
    void ResizeColumn(int column, int width);
    void Rearrange();
    void ShowCounts();
    void SumTotals();
    void OnHeaderClicked(int column);

    CListModel* m_model;
    QLineEdit* m_pSearch = nullptr;
    QLabel* m_pCount = nullptr;
    QLabel* m_pTotals = nullptr;
    QTimer* m_pSearchDelay = nullptr;
    static constexpr int kRowsSearchedAtOnce = 100000;
    QStringList m_totalColumns;
    QString m_strStatus;
    std::map<QString, int> m_operatorWidths;
    int m_nSortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
