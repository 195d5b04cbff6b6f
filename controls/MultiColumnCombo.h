#pragma once
#include <QComboBox>
#include <QStringList>

#include <vector>

// The picker of every dialog: a drop-down list whose entries keep several column
// texts; column 0 holds a hidden key, the list column the shown text.
// Invariant: entry i of every column list belongs to item i of the box, as long
// as entries change only through AddRow, InsertRow and ResetRows.
class CMultiColumnCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit CMultiColumnCombo(QWidget* parent = nullptr);

    void InitColumns(unsigned columns, unsigned listColumn);
    // One width in pixels per column; 0 hides the column.
    void SetColumnWidths(const std::vector<unsigned>& widths);
    void CreateHeader(const QStringList& captions);

    void ResetRows();
    // One text per column, column 0 first; the index of the new entry.
    int AddRow(const QStringList& texts);
    int InsertRow(int index, const QStringList& texts);

    // The column's text of the selected entry; a null string when nothing is
    // selected or the column does not exist (callers read that as empty text).
    QString GetColumnText(unsigned column) const;
    // The first entry from start whose text in the column, trimmed, equals text exactly; -1 if none.
    int FindRow(const QString& text, int column, int start = 0) const;
    // Selects an entry by index (-1: none) without a selection-change signal,
    // as the program does when it selects by key. Operator choices come as activated().
    void SetCurSel(int index);

    // Entries whose key is not their text show both, "1001 张三", so that two
    // people of one name differ; for entries added afterwards.
    void SetShowsKey(bool on) { m_bShowsKey = on; }
    bool ShowsKey() const { return m_bShowsKey; }
    // What the operator typed into the dropped list: it shows only the entries
    // containing it (Backspace takes a character back); empty when not dropped.
    const QString& PopupFilter() const { return m_strFilter; }

    void showPopup() override;
    void hidePopup() override;

    unsigned ColumnCount() const { return m_nColumns; }
    unsigned ListColumn() const { return m_nListColumn; }
    unsigned ColumnWidth(unsigned column) const { return column < m_pWidths.size() ? m_pWidths[column] : 0; }
    // Column texts of one entry (test and diagnostic use).
    QString RowText(int row, unsigned column) const;
    int TotalWidth() const { return m_nTotalWidth; }
    int DroppedWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeaderItem
    {
        QString caption;
        int width = 0;
    };
    void SetDroppedWidth(int width);
    void ApplyPopupFilter();
    QString ShownText(const QStringList& texts) const;

    unsigned m_nColumns = 0;
    unsigned m_nListColumn = 0;
    std::vector<unsigned> m_pWidths;
    std::vector<QStringList> m_pColumnTexts;
    // Captions and widths of the column header; a drop-down list never shows it.
    std::vector<HeaderItem> m_header;
    int m_nTotalWidth = 0;
    bool m_bShowsKey = false;
    QString m_strFilter;
};
