#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class CResultRows;

// Rows that a list shows, asked for one cell's text at a time.
class CListRows {
public:
    virtual ~CListRows() = default;
    virtual int RowCount() const = 0;
    // The cell as the list shows it; empty text beyond the source's columns.
    virtual QString Text(int row, int column) const = 0;
    // The cell as it is stored, where the shown text differs (trimmed, say).
    virtual QString StoredText(int row, int column) const { return Text(row, column); }
    // The result that a row comes from and its index there; null for rows given as texts.
    virtual const CResultRows* ResultOf(int /*row*/, int& /*resultRow*/) const { return nullptr; }
};

// Titled columns over one or more row sources, shown in their order; the whole
// content changes in one step. Cell texts are made only when asked for.
class CListModel : public QAbstractTableModel {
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
    // Replaces the rows [first, first + count) by those of another source, in one step.
    void ReplaceRows(int first, int count, std::shared_ptr<const CListRows> rows);
    QString Text(int row, int column) const;
    QString StoredText(int row, int column) const;
    const CResultRows* ResultOf(int row, int& resultRow) const;

private:
    struct Part {
        std::shared_ptr<const CListRows> rows;
        int first;                     // the list row of its first row
        std::vector<int> insertedAt;   // columns inserted after it came, in order
    };
    // The part holding the list row, with that row's index and the column inside it (-1: an inserted column).
    const Part* Locate(int row, int column, int& partRow, int& partColumn) const;

    QStringList m_titles;
    std::vector<Part> m_parts;
    int m_nRows = 0;
};

// The report list of every screen: titled columns with widths, rows of texts,
// single full-row selection, grid lines, left-aligned, read-only.
class CListView : public QTableView {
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
    // Replaces the rows [first, first + count) by those of a source; the selection goes.
    void ReplaceRows(int first, int count, std::shared_ptr<const CListRows> rows);
    int RowCount() const;
    // The cell as the list shows it.
    QString ItemText(int row, int column) const;
    // The cell as it is stored: untrimmed where the list shows it trimmed.
    QString StoredText(int row, int column) const;
    // The result that a row comes from and its index there (CListRows::ResultOf).
    const CResultRows* ResultOf(int row, int& resultRow) const;

    // -1 when no row is selected.
    int SelectedRow() const;
    // -1 or a row out of range clears the selection.
    void SelectRow(int row);

signals:
    // Every left click in the list, on a row or not; the selection is already updated.
    void listClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void Settle();
    void ResizeColumn(int column, int width);

    CListModel* m_model;
};
