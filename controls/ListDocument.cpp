#include "controls/ListDocument.h"

#include "controls/ListView.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

constexpr double kPaddingMm = 1.2;
constexpr double kVerticalPaddingMm = 0.8;
constexpr double kMaxColumnMm = 70;  // a longer text wraps
constexpr double kLineMm = 0.2;
// 180 mm: the width of an A4 sheet less 15 mm on either side.
constexpr double kPortraitWidthMm = 210 - 2 * 15;

QFont CellFont() { return DocumentFont(9); }
QFont HeaderFont() { return DocumentFont(9, true); }
QFont TitleFont() { return DocumentFont(12); }

// Each column as wide as its widest text, within the limit, on that device.
std::vector<double> ColumnWidths(const QPaintDevice& device, double pxPerMm, const QStringList& titles,
                                 const std::vector<QStringList>& rows)
{
    const QFontMetricsF cells(CellFont(), &device);
    const QFontMetricsF header(HeaderFont(), &device);
    std::vector<double> widths;
    for (qsizetype c = 0; c < titles.size(); ++c) {
        double widest = header.horizontalAdvance(titles[c]);
        for (const QStringList& row : rows) widest = std::max(widest, cells.horizontalAdvance(row.value(c)));
        // The limit holds for the text alone, so a full column takes 70 + 2 * 1.2 = 72.4 mm: two
        // of them fit the 180 mm of a portrait page, three (217.2 mm) turn it to landscape.
        widths.push_back(std::min(widest, kMaxColumnMm * pxPerMm) + 2 * kPaddingMm * pxPerMm);
    }
    return widths;
}

double RowHeight(const QFontMetricsF& metrics, const std::vector<double>& widths, const QStringList& texts,
                 double pxPerMm)
{
    // Starting from one line keeps a row of empty texts one line high.
    double height = metrics.height();
    for (size_t c = 0; c < widths.size(); ++c) {
        // The width is that of the drawn text, without padding; the huge height lets the wrapped
        // text grow freely, so the bounding box gives the height it needs.
        const QRectF room(0, 0, widths[c] - 2 * kPaddingMm * pxPerMm, 1e9);
        height = std::max(height, metrics.boundingRect(room, Qt::TextWrapAnywhere, texts.value(qsizetype(c))).height());
    }
    return height + 2 * kVerticalPaddingMm * pxPerMm;
}

QStringList TitlesOf(const CListView& list)
{
    QStringList titles;
    for (int c = 0; c < list.ColumnCount(); ++c)
        titles << list.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles;
}

std::vector<QStringList> RowsOf(const CListView& list)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < list.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < list.ColumnCount(); ++c) row << list.ItemText(r, c);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

CListDocument::CListDocument(const QString& caption, const QString& date, const CListView& list)
    : CListDocument(caption, date, TitlesOf(list), RowsOf(list))
{}

CListDocument::CListDocument(const QString& caption, const QString& date, QStringList titles,
                             std::vector<QStringList> rows)
    : m_strCaption(caption), m_strDate(date), m_titles(std::move(titles)), m_rows(std::move(rows))
{
    // Measured at a print resolution: the layout decides before any device exists.
    constexpr double kDpi = 300;
    // One pixel is enough, as nothing is drawn on it; the font metrics only take its resolution,
    // 11811 dots per metre.
    QImage reference(1, 1, QImage::Format_RGB32);
    reference.setDotsPerMeterX(qRound(kDpi / 0.0254));
    reference.setDotsPerMeterY(qRound(kDpi / 0.0254));
    const double pxPerMm = kDpi / 25.4;
    const std::vector<double> widths = ColumnWidths(reference, pxPerMm, m_titles, m_rows);
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (total > kPortraitWidthMm * pxPerMm) m_orientation = QPageLayout::Landscape;
}

QPageLayout CListDocument::PageLayout() const { return A4Layout(m_orientation); }

QString CListDocument::Title() const { return m_strCaption; }

bool CListDocument::Paint(QPagedPaintDevice& device) const
{
    const double mm = PixelsPerMm(device);
    const std::vector<double> widths = ColumnWidths(device, mm, m_titles, m_rows);
    const double total = std::max(1.0, std::accumulate(widths.begin(), widths.end(), 0.0));
    const double bodyHeight = device.height() - FooterHeight(device);
    const double titleHeight = QFontMetricsF(TitleFont(), &device).height() * 2;
    // Too wide even for the page as it is: the whole table shrinks to its width.
    const double scale = std::min(1.0, device.width() / total);
    const double room = (bodyHeight - titleHeight) / scale;

    const QFontMetricsF cellMetrics(CellFont(), &device);
    const double headerHeight =
        std::min(room / 2, RowHeight(QFontMetricsF(HeaderFont(), &device), widths, m_titles, mm));
    std::vector<double> heights;
    for (const QStringList& row : m_rows)
        heights.push_back(std::min(room - headerHeight, RowHeight(cellMetrics, widths, row, mm)));

    // Whole rows per page, below the repeated titles.
    std::vector<size_t> pageStarts{0};
    double used = headerHeight;
    for (size_t r = 0; r < heights.size(); ++r) {
        if (used + heights[r] > room && r > pageStarts.back()) {
            pageStarts.push_back(r);
            used = headerHeight;
        }
        used += heights[r];
    }

    const QString title = m_strCaption + QStringLiteral("　") + m_strDate;
    return PaintPages(device, int(pageStarts.size()), [&](QPainter& painter, int page, const QRectF& body) {
        painter.setFont(TitleFont());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(body.left(), body.top(), body.width(), titleHeight), Qt::AlignCenter, title);

        painter.translate(body.left(), body.top() + titleHeight);
        painter.scale(scale, scale);
        const QPen grid(Qt::black, kLineMm * mm / scale);
        const double padding = kPaddingMm * mm;
        auto drawRow = [&](const QStringList& texts, double y, double height, bool header) {
            double x = 0;
            for (size_t c = 0; c < widths.size(); ++c) {
                const QRectF cell(x, y, widths[c], height);
                if (header) painter.fillRect(cell, QColor(235, 235, 235));
                painter.setPen(grid);
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                painter.drawText(cell.adjusted(padding, 0, -padding, 0),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere, texts.value(qsizetype(c)));
                x += widths[c];
            }
        };
        painter.setFont(HeaderFont());
        drawRow(m_titles, 0, headerHeight, true);
        painter.setFont(CellFont());
        double y = headerHeight;
        const size_t first = pageStarts[size_t(page)];
        const size_t last = size_t(page) + 1 < pageStarts.size() ? pageStarts[size_t(page) + 1] : m_rows.size();
        for (size_t r = first; r < last; ++r) {
            drawRow(m_rows[r], y, heights[r], false);
            y += heights[r];
        }
    });
}

void RunListPrintMenu(QWidget* parent, const QPoint& globalPos, const QString& caption,
                      const std::function<std::optional<CListDocument>()>& make,
                      const std::function<void(QMenu&)>& addFirst)
{
    QMenu menu(parent);
    if (addFirst) {
        addFirst(menu);
        menu.addSeparator();
    }
    QAction* preview = menu.addAction(QStringLiteral("预览..."));
    QAction* print = menu.addAction(QStringLiteral("打印..."));
    QAction* save = menu.addAction(QStringLiteral("保存为PDF..."));
    QAction* chosen = menu.exec(globalPos);
    if (!chosen || (chosen != preview && chosen != print && chosen != save)) return;
    const std::optional<CListDocument> document = make();
    if (!document) return;
    if (chosen == preview)
        PreviewDocument(*document, caption + QStringLiteral("预览"), parent);
    else if (chosen == print)
        PrintDocument(*document, parent);
    else if (chosen == save)
        SaveDocumentAsPdf(*document, caption + QStringLiteral(".pdf"), parent);
}
