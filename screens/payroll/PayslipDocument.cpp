#include "screens/payroll/PayslipDocument.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kColumns = 8;  // two caption/value row pairs of eight cells, then the parts' row
constexpr int kGridRows = 4;
constexpr int kPartsField = 15;       // the adjustment's parts, on a row of their own
constexpr int kContributionRows = 3;  // seven contributions with base and rate, three a row
constexpr int kContributionsPerRow = 3;
constexpr int kItemsPerRow = 3;  // a long one: "全年一次性奖金（单独计税） +36001.00"
constexpr double kTitleLines = 1.6;
constexpr double kRowLines = 1.6;
constexpr double kCutLines = 2.0;  // the space between two blocks, the cut line in its middle
constexpr double kPaddingMm = 1.5;
constexpr double kLineMm = 0.25;

QFont BodyFont() { return DocumentFont(10); }
QFont TitleFont() { return DocumentFont(12); }

struct BlockMetrics
{
    double title, row, block, cut;
};

// A list "a，b，c，…" as rows of perRow entries.
QStringList ListRows(const QString& list, int perRow)
{
    const QStringList parts = list.split(QStringLiteral("，"), Qt::SkipEmptyParts);
    QStringList rows;
    for (qsizetype k = 0; k < parts.size(); k += perRow) rows << parts.mid(k, perRow).join(QStringLiteral("，"));
    return rows;
}

// itemRows: the rows of items in every block, followed by the contributions' (0: neither).
BlockMetrics Metrics(const QPagedPaintDevice& device, int itemRows)
{
    const int lines = itemRows > 0 ? itemRows + kContributionRows : 0;
    const double line = QFontMetricsF(BodyFont(), &device).height();
    BlockMetrics m;
    m.title = line * kTitleLines;
    m.row = line * kRowLines;
    m.block = m.title + (kGridRows + 1 + lines) * m.row;
    m.cut = line * kCutLines;
    return m;
}

QString CellText(const PayslipRow& row, int field)
{
    switch (field) {
    case 0: return row.number;
    case 1: return row.name;
    case 2: return row.department;
    case 3: return row.figures.value(0);
    case 4: return row.adjustment;
    case 5: return row.gross;
    case kPartsField:
        // "无" for a month without adjustment; blank where the parts are not known.
        if (row.adjustmentParts.isEmpty()) return row.adjustment == u"0.00" ? QStringLiteral("无") : QString();
        return row.adjustmentParts.join(QStringLiteral("，"));
    default: return row.figures.value(field - 5);
    }
}

}  // namespace

CPayslipDocument::CPayslipDocument(int year, int month, std::vector<PayslipRow> rows)
    : m_nYear(year), m_nMonth(month), m_rows(std::move(rows))
{
    // Every block is as tall as the one with the most items, so that blocks line up and never split.
    bool lines = false;
    int itemRows = 1;
    for (const PayslipRow& row : m_rows) {
        lines = lines || !row.items.isEmpty() || !row.contributions.isEmpty();
        itemRows = std::max(itemRows, static_cast<int>(ListRows(row.items, kItemsPerRow).size()));
    }
    m_itemRows = lines ? itemRows : 0;
}

const QStringList& CPayslipDocument::Captions()
{
    static const QStringList captions = {
        QStringLiteral("员工号"),       QStringLiteral("姓名"),       QStringLiteral("部门"),
        QStringLiteral("基本工资"),     QStringLiteral("考勤调整"),   QStringLiteral("应发工资"),
        QStringLiteral("养老保险"),     QStringLiteral("医疗保险"),   QStringLiteral("失业保险"),
        QStringLiteral("工伤保险"),     QStringLiteral("生育保险"),   QStringLiteral("公积金"),
        QStringLiteral("工会费"),       QStringLiteral("个人所得税"), QStringLiteral("税后工资"),
        QStringLiteral("考勤调整明细"),
    };
    return captions;
}

QPageLayout CPayslipDocument::PageLayout() const { return A4Layout(); }

QString CPayslipDocument::Title() const { return QStringLiteral("%1年%2月工资条").arg(m_nYear).arg(m_nMonth); }

int CPayslipDocument::BlocksPerPage(const QPagedPaintDevice& device) const
{
    const BlockMetrics m = Metrics(device, m_itemRows);
    const double body = device.height() - FooterHeight(device);
    return std::max(1, static_cast<int>(std::floor((body + m.cut) / (m.block + m.cut))));
}

bool CPayslipDocument::Paint(QPagedPaintDevice& device) const
{
    const BlockMetrics m = Metrics(device, m_itemRows);
    const int perPage = BlocksPerPage(device);
    const int rows = static_cast<int>(m_rows.size());
    const int pages = std::max(1, (rows + perPage - 1) / perPage);
    const double mm = PixelsPerMm(device);
    const QStringList& captions = Captions();
    const QString title = Title();

    return PaintPages(device, pages, [&](QPainter& painter, int page, const QRectF& body) {
        const QFontMetricsF metrics(BodyFont(), &device);
        const double cellWidth = body.width() / kColumns;
        const double padding = kPaddingMm * mm;
        QPen gridPen(Qt::black, kLineMm * mm);
        QPen cutPen(Qt::darkGray, kLineMm * mm, Qt::CustomDashLine);
        cutPen.setDashPattern({12, 6});

        double y = body.top();
        const int first = page * perPage;
        const int last = std::min(rows, first + perPage);
        for (int r = first; r < last; ++r) {
            if (r > first) {
                painter.setPen(cutPen);
                const double cutY = y + m.cut / 2;
                painter.drawLine(QPointF(body.left(), cutY), QPointF(body.right(), cutY));
                y += m.cut;
            }
            painter.setPen(Qt::black);
            painter.setFont(TitleFont());
            painter.drawText(QRectF(body.left(), y, body.width(), m.title), Qt::AlignCenter, title);
            y += m.title;

            painter.setFont(BodyFont());
            for (int gridRow = 0; gridRow < kGridRows; ++gridRow) {
                const bool captionRow = gridRow % 2 == 0;
                for (int c = 0; c < kColumns; ++c) {
                    const int field = (gridRow / 2) * kColumns + c;
                    const QRectF cell(body.left() + c * cellWidth, y, cellWidth, m.row);
                    if (captionRow) painter.fillRect(cell, QColor(235, 235, 235));
                    painter.setPen(gridPen);
                    painter.drawRect(cell);
                    if (field >= kPartsField) continue;
                    // Each text alone in its cell, kept inside the padding.
                    const QString text = captionRow ? captions[field] : CellText(m_rows[size_t(r)], field);
                    const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
                    painter.setPen(Qt::black);
                    painter.drawText(inner, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, inner.width()));
                }
                y += m.row;
            }
            // The adjustment's parts across the block, then the items and the contributions.
            const PayslipRow& row = m_rows[size_t(r)];
            QStringList across{captions[kPartsField] + QStringLiteral("：") + CellText(row, kPartsField)};
            const auto orNone = [](const QString& t) { return t.isEmpty() ? QStringLiteral("无") : t; };
            if (m_itemRows > 0) {
                const auto addRows = [&](const QString& caption, const QString& list, int perRow, int count) {
                    const QStringList rowsOfList = ListRows(list, perRow);
                    for (int k = 0; k < count; ++k)
                        across << (k == 0 ? caption + orNone(rowsOfList.value(0))
                                          : QStringLiteral("　　　　　") + rowsOfList.value(k));
                };
                addRows(QStringLiteral("工资项目："), row.items, kItemsPerRow, m_itemRows);
                addRows(QStringLiteral("缴费明细："), row.contributions, kContributionsPerRow, kContributionRows);
            }
            for (const QString& text : across) {
                const QRectF line(body.left(), y, body.width(), m.row);
                painter.setPen(gridPen);
                painter.drawRect(line);
                painter.setPen(Qt::black);
                const QRectF inner = line.adjusted(padding, 0, -padding, 0);
                painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(text, Qt::ElideRight, inner.width()));
                y += m.row;
            }
        }
    });
}
