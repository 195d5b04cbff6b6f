#include "controls/MultiColumnCombo.h"

#include "data/NumberText.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QListView>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace {

// Column texts are never null, so that a null answer of GetColumnText means "no entry".
const QString& EmptyText()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

QString NonNull(const QString& text) { return text.isNull() ? EmptyText() : text; }

}  // namespace

CMultiColumnCombo::CMultiColumnCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    view()->installEventFilter(this);
}

QString CMultiColumnCombo::ShownText(const QStringList& texts) const
{
    const QString text = NonNull(texts.value(static_cast<qsizetype>(m_nListColumn)));
    const QString key = TrimCWhiteSpace(texts.value(0));
    if (!m_bShowsKey || m_nListColumn == 0 || key.isEmpty() || key == TrimCWhiteSpace(text)) return text;
    return key + u' ' + text;
}

void CMultiColumnCombo::showPopup()
{
    m_strFilter.clear();
    ApplyPopupFilter();
    QComboBox::showPopup();
}

void CMultiColumnCombo::hidePopup()
{
    QComboBox::hidePopup();
    m_strFilter.clear();
    ApplyPopupFilter();
}

bool CMultiColumnCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace && !m_strFilter.isEmpty()) {
            m_strFilter.chop(1);
            ApplyPopupFilter();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_strFilter += text;
            ApplyPopupFilter();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CMultiColumnCombo::ApplyPopupFilter()
{
    auto* list = qobject_cast<QListView*>(view());
    if (!list) return;
    int first = -1;
    for (int i = 0; i < count(); ++i) {
        const bool shown = m_strFilter.isEmpty() || itemText(i).contains(m_strFilter, Qt::CaseInsensitive);
        list->setRowHidden(i, !shown);
        if (shown && first < 0) first = i;
    }
    const QModelIndex current = list->currentIndex();
    if (first >= 0 && (!current.isValid() || list->isRowHidden(current.row())))
        list->setCurrentIndex(model()->index(first, modelColumn()));
    list->setToolTip(m_strFilter.isEmpty() ? QString() : QStringLiteral("搜索：") + m_strFilter);
}

int CMultiColumnCombo::DroppedWidth() const { return std::max(view()->minimumWidth(), width()); }

// Negative widths become 0, as a widget cannot have a negative minimum width.
void CMultiColumnCombo::SetDroppedWidth(int width) { view()->setMinimumWidth(std::max(0, width)); }

void CMultiColumnCombo::InitColumns(unsigned columns, unsigned listColumn)
{
    m_nColumns = columns;
    m_nListColumn = listColumn;
    const int dropped = DroppedWidth();
    m_pWidths.assign(columns, static_cast<unsigned>(std::max(0, dropped - 4)));
    m_pColumnTexts.assign(columns, QStringList());
    // With a dropped width of 200 and 3 columns, each column gets 196 and the list 6 + 3 * 197 =
    // 597 pixels. The old width is read beforehand because this call changes what DroppedWidth
    // returns.
    SetDroppedWidth(6 + static_cast<int>(columns) * (dropped - 3));
}

void CMultiColumnCombo::SetColumnWidths(const std::vector<unsigned>& widths)
{
    // Surplus widths are ignored, and a column without a new width keeps its old one.
    for (unsigned i = 0; i < m_nColumns && i < widths.size(); ++i) m_pWidths[i] = widths[i];
    m_nTotalWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 6;
    // Widths 0, 80 and 120 with a 17-pixel scroll bar give 17 + 6 + 81 + 121 = 225; a hidden
    // column adds nothing.
    for (unsigned w : m_pWidths)
        if (w != 0) m_nTotalWidth += static_cast<int>(w) + 1;
    SetDroppedWidth(m_nTotalWidth);
}

void CMultiColumnCombo::CreateHeader(const QStringList& captions)
{
    m_header.clear();
    bool firstVisible = true;
    for (unsigned i = 0; i < m_nColumns; ++i) {
        const int w = static_cast<int>(ColumnWidth(i));
        HeaderItem item{captions.value(static_cast<qsizetype>(i)), 0};
        if (w != 0) {
            // The first visible column takes 3 pixels more than the others: widths 0, 80 and 120
            // become 0, 84 and 121.
            item.width = firstVisible ? w + 4 : w + 1;
            firstVisible = false;
        }
        m_header.push_back(item);
    }
}

void CMultiColumnCombo::ResetRows()
{
    const QSignalBlocker quiet(this);
    clear();
    for (QStringList& list : m_pColumnTexts) list.clear();
}

int CMultiColumnCombo::AddRow(const QStringList& texts) { return InsertRow(count(), texts); }

int CMultiColumnCombo::InsertRow(int index, const QStringList& texts)
{
    index = std::clamp(index, 0, count());
    const int selected = currentIndex();
    {
        // The box selects the first entry added to an empty list by itself; a
        // drop-down list of this program starts with no selection instead.
        const QSignalBlocker quiet(this);
        insertItem(index, ShownText(texts));
        if (selected < 0) setCurrentIndex(-1);
    }
    for (unsigned c = 0; c < m_nColumns; ++c)
        m_pColumnTexts[c].insert(index, NonNull(texts.value(static_cast<qsizetype>(c))));
    return index;
}

QString CMultiColumnCombo::GetColumnText(unsigned column) const
{
    const int selected = currentIndex();
    if (selected < 0 || column >= m_nColumns) return QString();
    return m_pColumnTexts[column].value(selected, EmptyText());
}

QString CMultiColumnCombo::RowText(int row, unsigned column) const
{
    if (column >= m_nColumns) return QString();
    return m_pColumnTexts[column].value(row);
}

int CMultiColumnCombo::FindRow(const QString& text, int column, int start) const
{
    if (column < 0 || static_cast<unsigned>(column) >= m_nColumns) return -1;
    const QStringList& texts = m_pColumnTexts[static_cast<unsigned>(column)];
    const int items = count();
    // Only the stored text is trimmed: an entry "A1  " is found by "A1", but a search for "A1  "
    // finds nothing. To go on to the next duplicate, pass the last result plus 1 as start.
    for (int i = std::max(0, start); i < items && i < texts.size(); ++i)
        if (TrimCWhiteSpace(texts[i]) == text) return i;
    return -1;
}

void CMultiColumnCombo::SetCurSel(int index)
{
    const QSignalBlocker quiet(this);
    // An index out of range clears the selection instead of keeping the old one.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}
