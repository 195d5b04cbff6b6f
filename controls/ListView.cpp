#include "controls/ListView.h"

#include "controls/UiHelper.h"
#include "controls/ListDocument.h"
#include "data/NumberText.h"

#include <QClipboard>
#include <QCollator>
#include <QContextMenuEvent>
#include <QDate>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>

namespace {

// Rows given as texts.
class CTextRows : public CListRows
{
public:
    explicit CTextRows(std::vector<QStringList> rows) : m_rows(std::move(rows)) {}
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    // A row shorter than the column count gives empty text for the missing cells; the row itself
    // must be in range, which Locate ensures.
    QString Text(int row, int column) const override { return m_rows[static_cast<size_t>(row)].value(column); }

private:
    std::vector<QStringList> m_rows;
};

// A run of another source's rows.
class CRowRange : public CListRows
{
public:
    CRowRange(std::shared_ptr<const CListRows> rows, int first, int count)
        : m_rows(std::move(rows)), m_first(first), m_count(count)
    {}
    int RowCount() const override { return m_count; }
    QString Text(int row, int column) const override { return m_rows->Text(m_first + row, column); }
    QString StoredText(int row, int column) const override { return m_rows->StoredText(m_first + row, column); }
    const CResultRows* ResultOf(int row, int& resultRow) const override
    {
        return m_rows->ResultOf(m_first + row, resultRow);
    }
    void AddFens(int row, const std::vector<int>& columns, qint64* sums) const override
    {
        m_rows->AddFens(m_first + row, columns, sums);
    }

private:
    std::shared_ptr<const CListRows> m_rows;
    int m_first, m_count;
};

// The header of a list with the search bar above its sections.
class CListHeader : public QHeaderView
{
public:
    explicit CListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_bar(new QWidget(this))
    {
        m_bar->setAutoFillBackground(true);
    }
    QWidget* Bar() const { return m_bar; }
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.rheight() += BarHeight();
        return size;
    }
    void Place()
    {
        setViewportMargins(0, BarHeight(), 0, 0);
        m_bar->setGeometry(0, 0, width(), BarHeight());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QHeaderView::resizeEvent(event);
        Place();
    }

private:
    int BarHeight() const { return m_bar->sizeHint().height(); }
    QWidget* m_bar;
};

std::optional<qint64> DateKey(const QString& text)
{
    static const QString dateTimeFormats[] = {QStringLiteral("yyyy-M-d h:m:s"), QStringLiteral("yyyy/M/d h:m:s"),
                                              QStringLiteral("yyyy-M-d h:m"), QStringLiteral("yyyy-M-dTh:m:s")};
    static const QString dateFormats[] = {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"),
                                          QStringLiteral("yyyy.M.d"), QStringLiteral("yyyy年M月d日")};
    for (const QString& f : dateTimeFormats)
        if (const QDateTime t = QDateTime::fromString(text, f); t.isValid()) return t.toMSecsSinceEpoch();
    for (const QString& f : dateFormats)
        if (const QDate d = QDate::fromString(text, f); d.isValid())
            return QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch();
    return std::nullopt;
}

// The order of texts: numbers as numbers when every text that is not empty is
// one, else dates as dates, else the Chinese collation (pinyin). Empty texts
// come first.
std::vector<int> SortedPositions(const std::vector<QString>& texts, Qt::SortOrder order)
{
    const size_t n = texts.size();
    std::vector<int> positions(n);
    std::iota(positions.begin(), positions.end(), 0);
    std::vector<double> numbers(n);
    bool allNumbers = true;
    for (size_t i = 0; i < n && allNumbers; ++i) {
        if (texts[i].isEmpty()) continue;
        const std::optional<double> number = ParseDecimalNumber(texts[i]);
        if (number)
            numbers[i] = *number;
        else
            allNumbers = false;
    }
    std::function<bool(int, int)> less;
    std::vector<qint64> dates;
    std::vector<QCollatorSortKey> keys;
    if (allNumbers) {
        less = [&](int a, int b) { return numbers[size_t(a)] < numbers[size_t(b)]; };
    } else {
        dates.resize(n);
        bool allDates = true;
        for (size_t i = 0; i < n && allDates; ++i) {
            if (texts[i].isEmpty()) continue;
            const std::optional<qint64> date = DateKey(texts[i]);
            if (date)
                dates[i] = *date;
            else
                allDates = false;
        }
        if (allDates) {
            less = [&](int a, int b) { return dates[size_t(a)] < dates[size_t(b)]; };
        } else {
            QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
            keys.reserve(n);
            for (const QString& text : texts) keys.push_back(collator.sortKey(text));
            less = [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; };
        }
    }
    auto ordered = [&](int a, int b) {
        const bool emptyA = texts[size_t(a)].isEmpty(), emptyB = texts[size_t(b)].isEmpty();
        if (emptyA || emptyB) return emptyA && !emptyB;
        return less(a, b);
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(positions.begin(), positions.end(), ordered);
    else
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return ordered(b, a); });
    return positions;
}

}  // namespace

std::optional<qint64> FenOfText(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) negative = text[0] == u'-', text = text.mid(1);
    const qsizetype dot = text.indexOf(u'.');
    const QStringView whole = dot < 0 ? text : text.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : text.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    qint64 fen = 0;
    for (QChar c : whole) {
        if (!c.isDigit() || fen > 100000000000000LL) return std::nullopt;
        fen = fen * 10 + c.digitValue();
    }
    int digits[3] = {0, 0, 0};
    for (qsizetype i = 0; i < fraction.size(); ++i) {
        if (!fraction[i].isDigit()) return std::nullopt;
        if (i < 3) digits[i] = fraction[i].digitValue();
    }
    fen = fen * 100 + digits[0] * 10 + digits[1] + (digits[2] >= 5 ? 1 : 0);
    return negative ? -fen : fen;
}

void CListRows::AddFens(int row, const std::vector<int>& columns, qint64* sums) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] >= 0)
            if (const std::optional<qint64> fen = FenOfText(Text(row, columns[i]))) sums[i] += *fen;
}

namespace {

QString FenText(qint64 fen)
{
    const qint64 magnitude = fen < 0 ? -fen : fen;
    return (fen < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

int CListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return m_bArranged ? static_cast<int>(m_shown.size()) : m_nRows;
}

int CListModel::SourceRow(int row) const
{
    if (row < 0) return -1;
    if (m_bArranged) return static_cast<size_t>(row) < m_shown.size() ? m_shown[size_t(row)] : -1;
    return row < m_nRows ? row : -1;
}

std::vector<int> CListModel::ArrangedRows(int sortColumn, Qt::SortOrder order, const QString& filter) const
{
    std::vector<int> rows;
    const int columns = static_cast<int>(m_titles.size());
    if (filter.isEmpty()) {
        rows.resize(size_t(m_nRows));
        std::iota(rows.begin(), rows.end(), 0);
    } else {
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < columns; ++c)
                if (SourceText(r, c).contains(filter, Qt::CaseInsensitive)) {
                    rows.push_back(r);
                    break;
                }
    }
    if (sortColumn < 0 || sortColumn >= columns) return rows;
    std::vector<QString> texts;
    texts.reserve(rows.size());
    for (int r : rows) texts.push_back(SourceText(r, sortColumn));
    const std::vector<int> positions = SortedPositions(texts, order);
    std::vector<int> sorted;
    sorted.reserve(rows.size());
    for (int p : positions) sorted.push_back(rows[size_t(p)]);
    return sorted;
}

void CListModel::Arrange(int sortColumn, Qt::SortOrder order, const QString& filter)
{
    const bool arrange = (sortColumn >= 0 && sortColumn < m_titles.size()) || !filter.isEmpty();
    if (!arrange && !m_bArranged) return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceOf;
    for (const QModelIndex& index : before) sourceOf.push_back(SourceRow(index.row()));
    m_bArranged = arrange;
    m_shown = arrange ? ArrangedRows(sortColumn, order, filter) : std::vector<int>();
    QModelIndexList after;
    if (!before.isEmpty()) {
        std::vector<int> shownAt(size_t(m_nRows), -1);
        for (int r = 0; r < rowCount(); ++r) shownAt[size_t(SourceRow(r))] = r;
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int source = sourceOf[size_t(i)];
            const int row = source < 0 ? -1 : shownAt[size_t(source)];
            after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
        }
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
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

const CListModel::Part* CListModel::Locate(int row, int column, int& partRow, int& partColumn) const
{
    if (row < 0 || row >= m_nRows || column < 0 || column >= m_titles.size()) return nullptr;
    // The last part that starts at or before the row.
    auto it = std::upper_bound(m_parts.begin(), m_parts.end(), row, [](int r, const Part& p) { return r < p.first; });
    const Part& part = *(it - 1);
    partRow = row - part.first;
    partColumn = PartColumn(part, column);
    return &part;
}

int CListModel::PartColumn(const Part& part, int column)
{
    // Undo the later column insertions, the latest first.
    for (auto at = part.insertedAt.rbegin(); at != part.insertedAt.rend() && column >= 0; ++at) {
        if (column == *at)
            column = -1;
        else if (column > *at)
            --column;
    }
    return column;
}

std::vector<qint64> CListModel::SumFens(const std::vector<int>& columns) const
{
    std::vector<qint64> sums(columns.size(), 0);
    std::vector<int> partColumns(columns.size());
    const Part* columnsOf = nullptr;
    const auto add = [&](const Part& part, int partRow) {
        if (columnsOf != &part) {
            for (size_t i = 0; i < columns.size(); ++i) partColumns[i] = PartColumn(part, columns[i]);
            columnsOf = &part;
        }
        part.rows->AddFens(partRow, partColumns, sums.data());
    };
    // Every row shown, in any order, is every row: then part after part.
    if (!m_bArranged || m_shown.size() == size_t(m_nRows)) {
        for (const Part& part : m_parts)
            for (int r = 0, n = part.rows->RowCount(); r < n; ++r) add(part, r);
        return sums;
    }
    for (int row : m_shown) {
        int partRow = 0, partColumn = 0;
        if (const Part* part = Locate(row, 0, partRow, partColumn)) add(*part, partRow);
    }
    return sums;
}

QString CListModel::Text(int row, int column) const { return SourceText(SourceRow(row), column); }

QString CListModel::StoredText(int row, int column) const { return SourceStoredText(SourceRow(row), column); }

QString CListModel::SourceText(int row, int column) const
{
    int partRow = 0, partColumn = 0;
    const Part* part = Locate(row, column, partRow, partColumn);
    return part && partColumn >= 0 ? part->rows->Text(partRow, partColumn) : QString();
}

QString CListModel::SourceStoredText(int row, int column) const
{
    int partRow = 0, partColumn = 0;
    const Part* part = Locate(row, column, partRow, partColumn);
    return part && partColumn >= 0 ? part->rows->StoredText(partRow, partColumn) : QString();
}

const CResultRows* CListModel::SourceResultOf(int row, int& resultRow) const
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
    m_bArranged = false;
    m_shown.clear();
    endResetModel();
}

void CListModel::ClearAll()
{
    beginResetModel();
    m_titles.clear();
    m_parts.clear();
    m_nRows = 0;
    m_bArranged = false;
    m_shown.clear();
    endResetModel();
}

void CListModel::InsertColumn(int index, const QString& title)
{
    index = std::clamp(index, 0, static_cast<int>(m_titles.size()));
    beginInsertColumns({}, index, index);
    m_titles.insert(index, title);
    // The clamped index is recorded, as Locate must undo what really happened. Parts added later
    // start with an empty record: their source columns match the titles present at that time.
    for (Part& part : m_parts) part.insertedAt.push_back(index);
    endInsertColumns();
}

void CListModel::SetRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_parts.clear();
    m_nRows = 0;
    m_bArranged = false;
    m_shown.clear();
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
    if (m_bArranged) {
        // Shown in source order until the list arranges them again.
        beginResetModel();
        m_parts.push_back({std::move(rows), m_nRows, {}});
        m_nRows += count;
        m_bArranged = false;
        m_shown.clear();
        endResetModel();
        return;
    }
    beginInsertRows({}, m_nRows, m_nRows + count - 1);
    m_parts.push_back({std::move(rows), m_nRows, {}});
    m_nRows += count;
    endInsertRows();
}

CListView::CListView(QWidget* parent) : QTableView(parent), m_model(new CListModel(this))
{
    auto* header = new CListHeader(this);
    setHorizontalHeader(header);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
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
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CListView::OnHeaderClicked);
    // The program's own resizes come with the header's signals blocked: this is the operator's.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        m_operatorWidths[m_model->headerData(column, Qt::Horizontal).toString()] = width;
    });

    auto* bar = new QHBoxLayout(header->Bar());
    bar->setContentsMargins(2, 1, 2, 1);
    bar->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("搜索："), header->Bar());
    m_pSearch = new QLineEdit(header->Bar());
    m_pSearch->setClearButtonEnabled(true);
    m_pSearch->setObjectName(QStringLiteral("search"));
    label->setBuddy(m_pSearch);
    m_pCount = new QLabel(header->Bar());
    m_pCount->setObjectName(QStringLiteral("count"));
    bar->addWidget(label);
    bar->addWidget(m_pSearch, 1);
    bar->addWidget(m_pCount);
    header->Place();
    // A search over a very long list (a second per character at a million rows)
    // waits until the typing pauses; a short one follows every character.
    m_pSearchDelay = new QTimer(this);
    m_pSearchDelay->setSingleShot(true);
    m_pSearchDelay->setInterval(300);
    connect(m_pSearchDelay, &QTimer::timeout, this, &CListView::Rearrange);
    connect(m_pSearch, &QLineEdit::textChanged, this, [this] {
        if (TotalRowCount() > kRowsSearchedAtOnce)
            m_pSearchDelay->start();
        else
            Rearrange();
    });
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_pSearch->setFocus(Qt::ShortcutFocusReason);
        m_pSearch->selectAll();
    });
    Rearrange();
}

void CListView::OnHeaderClicked(int column)
{
    const Qt::SortOrder order =
        column == m_nSortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortByColumn(column, order);
}

void CListView::SortByColumn(int column, Qt::SortOrder order)
{
    m_nSortColumn = column;
    m_sortOrder = order;
    Rearrange();
}

void CListView::Rearrange()
{
    m_pSearchDelay->stop();
    const int sortColumn = m_nSortColumn < ColumnCount() ? m_nSortColumn : -1;
    m_model->Arrange(sortColumn, m_sortOrder, m_pSearch->text());
    horizontalHeader()->setSortIndicatorShown(sortColumn >= 0);
    if (sortColumn >= 0) horizontalHeader()->setSortIndicator(sortColumn, m_sortOrder);
    ShowCounts();
    SumTotals();
    Settle();
    emit rowsArranged();
}

void CListView::ShowCounts()
{
    m_pCount->setText(m_strStatus.isEmpty() ? QStringLiteral("共%1条，显示%2条").arg(TotalRowCount()).arg(RowCount())
                                            : m_strStatus);
}

void CListView::SetStatusText(const QString& text)
{
    m_strStatus = text;
    ShowCounts();
}

void CListView::SetTotalColumns(const QStringList& titles)
{
    m_totalColumns = titles;
    if (!m_pTotals) {
        // Beside the horizontal scroll bar, which then always shows: the line stays under the rows.
        m_pTotals = new QLabel(this);
        m_pTotals->setObjectName(QStringLiteral("totals"));
        m_pTotals->setTextInteractionFlags(Qt::TextSelectableByMouse);
        addScrollBarWidget(m_pTotals, Qt::AlignLeft);
    }
    setHorizontalScrollBarPolicy(titles.isEmpty() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
    m_pTotals->setVisible(!titles.isEmpty());
    SumTotals();
}

void CListView::SumTotals()
{
    if (!m_pTotals || m_totalColumns.isEmpty()) return;
    QStringList titles;
    std::vector<int> columns;
    for (int c = 0; c < ColumnCount(); ++c) {
        const QString title = m_model->headerData(c, Qt::Horizontal).toString();
        if (!m_totalColumns.contains(title)) continue;
        titles << title;
        columns.push_back(c);
    }
    const std::vector<qint64> sums = m_model->SumFens(columns);
    QStringList parts;
    for (qsizetype i = 0; i < titles.size(); ++i) parts << titles[i] + u' ' + FenText(sums[size_t(i)]);
    m_pTotals->setText(QStringLiteral("合计：") + parts.join(QStringLiteral("　")));
    m_pTotals->setToolTip(QStringLiteral("合计：\n") + parts.join(u'\n'));  // the whole line where the list is narrow
}

int CListView::SourceRow(int row) const { return m_model->SourceRow(row); }

int CListView::TotalRowCount() const { return m_model->SourceRowCount(); }

std::vector<int> CListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString CListView::SelectedRowsAsText() const
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return {};
    auto cell = [](QString text) {
        // A tab or line break inside a cell would split it.
        text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        return text;
    };
    QStringList line;
    for (int c = 0; c < ColumnCount(); ++c) line << cell(m_model->headerData(c, Qt::Horizontal).toString());
    QString text = line.join(u'\t') + u'\n';
    for (int r : rows) {
        line.clear();
        for (int c = 0; c < ColumnCount(); ++c) line << cell(ItemText(r, c));
        text += line.join(u'\t') + u'\n';
    }
    return text;
}

void CListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        if (const QString text = SelectedRowsAsText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
        return;
    }
    const int before = currentIndex().row();
    const std::vector<int> selectedBefore = SelectedRows();
    QTableView::keyPressEvent(event);
    // The focus makes the first row current without selecting it; a move key
    // that finds itself there selects it.
    static const Qt::Key moves[] = {Qt::Key_Up,  Qt::Key_Down,   Qt::Key_Home,
                                    Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->selectedRows().isEmpty() &&
        std::find(std::begin(moves), std::end(moves), event->key()) != std::end(moves))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moving with the keys loads the row as a click does.
    if (current.row() != before || SelectedRows() != selectedBefore) emit listClicked();
}

QModelIndex CListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if ((action == MoveHome || action == MoveEnd) && RowCount() > 0 && ColumnCount() > 0)
        return m_model->index(action == MoveHome ? 0 : RowCount() - 1, std::max(0, currentIndex().column()));
    return QTableView::moveCursor(action, modifiers);
}

void CListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    ShowContextMenu(event->globalPos());
}

void CListView::ShowContextMenu(const QPoint& globalPos)
{
    const QString caption = window()->windowTitle();
    const auto addCopy = [this](QMenu& menu) {
        QAction* copy = menu.addAction(QStringLiteral("复制"));
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(!SelectedRows().empty());
        connect(copy, &QAction::triggered, this,
                [this] { QGuiApplication::clipboard()->setText(SelectedRowsAsText()); });
    };
    RunListPrintMenu(
        this, globalPos, caption, [this, caption]() -> std::optional<CListDocument> { return Document(caption); },
        addCopy);
}

std::optional<CListDocument> CListView::Document(const QString& caption) const
{
    if (RowCount() == 0) {
        CUiHelper().ShowWarning(QStringLiteral("列表中没有数据！"));
        return std::nullopt;
    }
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const std::vector<int> selected = SelectedRows();
    if (selected.size() <= 1) return CListDocument(caption, date, *this);
    // Several rows selected: those.
    QStringList titles;
    for (int c = 0; c < ColumnCount(); ++c) titles << m_model->headerData(c, Qt::Horizontal).toString();
    std::vector<QStringList> rows;
    for (int r : selected) {
        QStringList row;
        for (int c = 0; c < ColumnCount(); ++c) row << ItemText(r, c);
        rows.push_back(row);
    }
    return CListDocument(caption, date, titles, std::move(rows));
}

// Lays out rows, columns and scroll bars now rather than from a timer after the
// next paint, so that a filled list is painted once, with its final geometry.
void CListView::Settle() { doItemsLayout(); }

void CListView::ResizeColumn(int column, int width)
{
    {
        // The view would otherwise repaint the resized columns from a timer.
        const QSignalBlocker quiet(horizontalHeader());
        setColumnWidth(column, std::max(0, width));
    }
    // The silenced header has not told the view of the new width, so the layout is redone here,
    // once the blocker is gone.
    Settle();
}

void CListView::ClearAll()
{
    m_model->ClearAll();
    Rearrange();
}

void CListView::InsertColumn(int index, const QString& title, int width)
{
    index = std::clamp(index, 0, ColumnCount());
    m_model->InsertColumn(index, title);
    SetColumnWidth(index, width);
}

int CListView::ColumnCount() const { return m_model->columnCount(); }

void CListView::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount()) return;
    const auto chosen = m_operatorWidths.find(m_model->headerData(column, Qt::Horizontal).toString());
    ResizeColumn(column, chosen == m_operatorWidths.end() ? width : chosen->second);
}

void CListView::SetOperatorWidths(std::map<QString, int> widths)
{
    m_operatorWidths = std::move(widths);
    for (int c = 0; c < ColumnCount(); ++c) SetColumnWidth(c, ColumnWidth(c));
}

int CListView::ColumnWidth(int column) const { return columnWidth(column); }

void CListView::SetRows(std::vector<QStringList> rows)
{
    m_model->SetRows(std::move(rows));
    Rearrange();
}

void CListView::AppendRows(std::vector<QStringList> rows)
{
    m_model->AppendRows(std::move(rows));
    Rearrange();
}

void CListView::AppendRows(std::shared_ptr<const CListRows> rows)
{
    m_model->AppendRows(std::move(rows));
    Rearrange();
}

void CListView::ReplaceRows(int first, int count, std::shared_ptr<const CListRows> rows)
{
    m_model->ReplaceRows(first, count, std::move(rows));
    Rearrange();
}

const CResultRows* CListView::SourceResultOf(int sourceRow, int& resultRow) const
{
    return m_model->SourceResultOf(sourceRow, resultRow);
}

int CListView::RowCount() const { return m_model->rowCount(); }

QString CListView::ItemText(int row, int column) const { return m_model->Text(row, column); }

QString CListView::StoredText(int row, int column) const { return m_model->StoredText(row, column); }

int CListView::SelectedRow() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {})) return current.row();
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void CListView::SelectRow(int row)
{
    if (row < 0 || row >= RowCount() || ColumnCount() == 0) {
        clearSelection();
        // The current cell is separate from the selection; left in place, it would be where the
        // arrow keys go on from.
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
    // The base class goes first, so listeners find its handling of the click finished and
    // SelectedRow() up to date.
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit listClicked();
}

bool CListView::viewportEvent(QEvent* event)
{
    // Qt repaints every list when its window is activated or deactivated, for the
    // selection's colours; with the same colours either way that paint shows nothing new.
    const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
    // Where the two palettes differ, the event takes the normal way below and the selection is
    // repainted in its new colours.
    if (activation && palette().isEqual(QPalette::Active, QPalette::Inactive))
        return QAbstractScrollArea::viewportEvent(event);
    return QTableView::viewportEvent(event);
}
