#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <map>
#include <utility>
#include <vector>

// Rows of texts under titled columns; the whole content changes in one step.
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
    void SetRows(std::vector<QStringList> rows);
    void AppendRows(std::vector<QStringList> rows);
    QString Text(int row, int column) const;
    void SetStoredText(int row, int column, const QString& text);
    QString StoredText(int row, int column) const;

private:
    QStringList m_titles;
    std::vector<QStringList> m_rows;  // a row may hold fewer cells than there are columns
    // (row, column) -> the text as stored, only for cells shown otherwise.
    std::map<std::pair<int, int>, QString> m_storedTexts;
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
    int RowCount() const;
    QString ItemText(int row, int column) const;
    // A cell shown otherwise than stored (a text trimmed for the list) keeps the
    // stored text beside it; StoredText is ItemText for every other cell.
    void SetStoredText(int row, int column, const QString& text);
    QString StoredText(int row, int column) const;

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

private:
    CListModel* m_model;
};
