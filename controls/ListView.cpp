#include "controls/ListView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Rows given as texts.
class CTextRows : public CListRows {
public:
    explicit CTextRows(std::vector<QStringList> rows) : m_rows(std::move(rows)) {}
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    QString Text(int row, int column) const override { return m_rows[static_cast<size_t>(row)].value(column); }

private:
    std::vector<QStringList> m_rows;
};

// A run of another source's rows.
class CRowRange : public CListRows {
public:
    CRowRange(std::shared_ptr<const CListRows> rows, int first, int count)
        : m_rows(std::move(rows)), m_first(first), m_count(count)
    {
    }
    int RowCount() const override { return m_count; }
    QString Text(int row, int column) const override { return m_rows->Text(m_first + row, column); }
    QString StoredText(int row, int column) const override { return m_rows->StoredText(m_first + row, column); }
    const CResultRows* ResultOf(int row, int& resultRow) const override
    {
        return m_rows->ResultOf(m_first + row, resultRow);
    }

private:
    std::shared_ptr<const CListRows> m_rows;
    int m_first, m_count;
};

}  // namespace

int CListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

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

const CListModel::Part* CListModel::Locate(int row, int column, int& partRow, int& partColumn) const
{
    if (row < 0 || row >= m_nRows || column < 0 || column >= m_titles.size()) return nullptr;
    // The last part that starts at or before the row.
    auto it = std::upper_bound(m_parts.begin(), m_parts.end(), row, [](int r, const Part& p) { return r < p.first; });
    const Part& part = *(it - 1);
    partRow = row - part.first;
    // Undo the later column insertions, the latest first.
    partColumn = column;
    for (auto at = part.insertedAt.rbegin(); at != part.insertedAt.rend() && partColumn >= 0; ++at) {
        if (partColumn == *at) partColumn = -1;
        else if (partColumn > *at) --partColumn;
    }
    return &part;
}

QString CListModel::Text(int row, int column) const
{
    int partRow = 0, partColumn = 0;
    const Part* part = Locate(row, column, partRow, partColumn);
    return part && partColumn >= 0 ? part->rows->Text(partRow, partColumn) : QString();
}

QString CListModel::StoredText(int row, int column) const
{
    int partRow = 0, partColumn = 0;
    const Part* part = Locate(row, column, partRow, partColumn);
    return part && partColumn >= 0 ? part->rows->StoredText(partRow, partColumn) : QString();
}

const CResultRows* CListModel::ResultOf(int row, int& resultRow) const
{
    int partRow = 0, partColumn = 0;
    const Part* part = Locate(row, 0, partRow, partColumn);
    return part ? part->rows->ResultOf(partRow, resultRow) : nullptr;
}

void CListModel::ReplaceRows(int first, int count, std::shared_ptr<const CListRows> rows)
{
    first = std::clamp(first, 0, m_nRows);
    count = std::clamp(count, 0, m_nRows - first);
    const int last = first + count;  // the first row kept after the new ones
    beginResetModel();
    std::vector<Part> parts;
    int at = 0;
    const auto keep = [&](const Part& part, int from, int to) {  // the part's rows [from, to)
        if (from >= to) return;
        auto range = from == 0 && to == part.rows->RowCount() ? part.rows
                                                              : std::make_shared<CRowRange>(part.rows, from, to - from);
        parts.push_back({std::move(range), at, part.insertedAt});
        at += to - from;
    };
    bool added = false;
    const auto add = [&](const std::vector<int>& insertedAt) {
        added = true;
        const int n = rows ? rows->RowCount() : 0;
        if (n <= 0) return;
        // The new rows have the columns of the rows they sit among.
        parts.push_back({rows, at, insertedAt});
        at += n;
    };
    for (const Part& part : m_parts) {
        const int n = part.rows->RowCount();
        const int begin = part.first, end = part.first + n;
        keep(part, 0, std::min(n, first - begin));
        if (!added && end >= first) add(part.insertedAt);
        keep(part, std::max(0, last - begin), n);
    }
    if (!added) add({});
    m_parts = std::move(parts);
    m_nRows = at;
    endResetModel();
}

void CListModel::ClearAll()
{
    beginResetModel();
    m_titles.clear();
    m_parts.clear();
    m_nRows = 0;
    endResetModel();
}

void CListModel::InsertColumn(int index, const QString& title)
{
    index = std::clamp(index, 0, static_cast<int>(m_titles.size()));
    beginInsertColumns({}, index, index);
    m_titles.insert(index, title);
    for (Part& part : m_parts) part.insertedAt.push_back(index);
    endInsertColumns();
}

void CListModel::SetRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_parts.clear();
    m_nRows = 0;
    if (!rows.empty()) {
        m_parts.push_back({std::make_shared<CTextRows>(std::move(rows)), 0, {}});
        m_nRows = m_parts.back().rows->RowCount();
    }
    endResetModel();
}

void CListModel::AppendRows(std::vector<QStringList> rows)
{
    if (!rows.empty()) AppendRows(std::make_shared<CTextRows>(std::move(rows)));
}

void CListModel::AppendRows(std::shared_ptr<const CListRows> rows)
{
    const int count = rows ? rows->RowCount() : 0;
    if (count <= 0) return;
    beginInsertRows({}, m_nRows, m_nRows + count - 1);
    m_parts.push_back({std::move(rows), m_nRows, {}});
    m_nRows += count;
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

// Lays out rows, columns and scroll bars now rather than from a timer after the
// next paint, so that a filled list is painted once, with its final geometry.
void CListView::Settle()
{
    doItemsLayout();
}

void CListView::ResizeColumn(int column, int width)
{
    {
        // The view would otherwise repaint the resized columns from a timer.
        const QSignalBlocker quiet(horizontalHeader());
        setColumnWidth(column, std::max(0, width));
    }
    Settle();
}

void CListView::ClearAll()
{
    m_model->ClearAll();
    Settle();
}

void CListView::InsertColumn(int index, const QString& title, int width)
{
    index = std::clamp(index, 0, ColumnCount());
    m_model->InsertColumn(index, title);
    ResizeColumn(index, width);
}

int CListView::ColumnCount() const { return m_model->columnCount(); }

void CListView::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < ColumnCount()) ResizeColumn(column, width);
}

int CListView::ColumnWidth(int column) const { return columnWidth(column); }

void CListView::SetRows(std::vector<QStringList> rows)
{
    m_model->SetRows(std::move(rows));
    Settle();
}

void CListView::AppendRows(std::vector<QStringList> rows)
{
    m_model->AppendRows(std::move(rows));
    Settle();
}

void CListView::AppendRows(std::shared_ptr<const CListRows> rows)
{
    m_model->AppendRows(std::move(rows));
    Settle();
}

void CListView::ReplaceRows(int first, int count, std::shared_ptr<const CListRows> rows)
{
    m_model->ReplaceRows(first, count, std::move(rows));
    Settle();
}

const CResultRows* CListView::ResultOf(int row, int& resultRow) const { return m_model->ResultOf(row, resultRow); }

int CListView::RowCount() const { return m_model->rowCount(); }

QString CListView::ItemText(int row, int column) const { return m_model->Text(row, column); }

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

bool CListView::viewportEvent(QEvent* event)
{
    // Qt repaints every list when its window is activated or deactivated, for the
    // selection's colours; with the same colours either way that paint shows nothing new.
    const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
    if (activation && palette().isEqual(QPalette::Active, QPalette::Inactive))
        return QAbstractScrollArea::viewportEvent(event);
    return QTableView::viewportEvent(event);
}
