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

BlockMetrics Metrics(const QPagedPaintDevice& device, bool lines)
{
    const double line = QFontMetricsF(BodyFont(), &device).height();
    BlockMetrics m;
    m.title = line * kTitleLines;
    m.row = line * kRowLines;
    m.block = m.title + (kGridRows + 1 + (lines ? 1 + kContributionRows : 0)) * m.row;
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
    for (const PayslipRow& row : m_rows) m_bLines = m_bLines || !row.items.isEmpty() || !row.contributions.isEmpty();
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
    const BlockMetrics m = Metrics(device, m_bLines);
    const double body = device.height() - FooterHeight(device);
    return std::max(1, static_cast<int>(std::floor((body + m.cut) / (m.block + m.cut))));
}

bool CPayslipDocument::Paint(QPagedPaintDevice& device) const
{
    const BlockMetrics m = Metrics(device, m_bLines);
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
            if (m_bLines) {
                across << QStringLiteral("工资项目：") + orNone(row.items);
                const QStringList parts = row.contributions.split(QStringLiteral("，"), Qt::SkipEmptyParts);
                for (int k = 0; k < kContributionRows; ++k)
                    across << (k == 0 ? QStringLiteral("缴费明细：") : QStringLiteral("　　　　　")) +
                                  (k == 0 && parts.isEmpty() ? QStringLiteral("无")
                                                             : parts.mid(k * kContributionsPerRow, kContributionsPerRow)
                                                                   .join(QStringLiteral("，")));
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
