#include "controls/ListView.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

int CListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return m_titles.value(section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QString CListModel::Text(int row, int column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || column < 0 || column >= m_titles.size()) return {};
    return m_rows[static_cast<size_t>(row)].value(column);
}

void CListModel::SetStoredText(int row, int column, const QString& text)
{
    if (text == Text(row, column)) m_storedTexts.erase({row, column});
    else m_storedTexts[{row, column}] = text;
}

QString CListModel::StoredText(int row, int column) const
{
    const auto it = m_storedTexts.find({row, column});
    return it != m_storedTexts.end() ? it->second : Text(row, column);
}

void CListModel::ClearAll()
{
    beginResetModel();
    m_titles.clear();
    m_rows.clear();
    m_storedTexts.clear();
    endResetModel();
}

void CListModel::InsertColumn(int index, const QString& title)
{
    index = std::clamp(index, 0, static_cast<int>(m_titles.size()));
    beginInsertColumns({}, index, index);
    m_titles.insert(index, title);
    for (QStringList& row : m_rows)
        if (index <= row.size()) row.insert(index, QString());
    std::map<std::pair<int, int>, QString> shifted;
    for (auto& [cell, text] : m_storedTexts)
        shifted[{cell.first, cell.second >= index ? cell.second + 1 : cell.second}] = std::move(text);
    m_storedTexts = std::move(shifted);
    endInsertColumns();
}

void CListModel::SetRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_storedTexts.clear();
    endResetModel();
}

void CListModel::AppendRows(std::vector<QStringList> rows)
{
    if (rows.empty()) return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

CListView::CListView(QWidget* parent) : QTableView(parent), m_model(new CListModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    // A report list has no row headers; fixed row heights keep 100,000 rows cheap.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
}

void CListView::ClearAll() { m_model->ClearAll(); }

void CListView::InsertColumn(int index, const QString& title, int width)
{
    index = std::clamp(index, 0, ColumnCount());
    m_model->InsertColumn(index, title);
    setColumnWidth(index, std::max(0, width));
}

int CListView::ColumnCount() const { return m_model->columnCount(); }

void CListView::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < ColumnCount()) setColumnWidth(column, std::max(0, width));
}

int CListView::ColumnWidth(int column) const { return columnWidth(column); }

void CListView::SetRows(std::vector<QStringList> rows) { m_model->SetRows(std::move(rows)); }

void CListView::AppendRows(std::vector<QStringList> rows) { m_model->AppendRows(std::move(rows)); }

int CListView::RowCount() const { return m_model->rowCount(); }

QString CListView::ItemText(int row, int column) const { return m_model->Text(row, column); }

void CListView::SetStoredText(int row, int column, const QString& text) { m_model->SetStoredText(row, column, text); }

QString CListView::StoredText(int row, int column) const { return m_model->StoredText(row, column); }

int CListView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CListView::SelectRow(int row)
{
    if (row < 0 || row >= RowCount() || ColumnCount() == 0) {
        clearSelection();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void CListView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // A click where there is no row leaves no row selected.
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) SelectRow(-1);
}

void CListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit listClicked();
}
