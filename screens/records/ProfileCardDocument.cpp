#include "screens/records/ProfileCardDocument.h"

#include "controls/UiHelper.h"
#include "data/DbAction.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kRowLines = 1.6;
constexpr double kTitleLines = 2.2;
constexpr double kPaddingMm = 1.2;
constexpr double kLineMm = 0.25;

QFont BodyFont() { return DocumentFont(9); }
QFont CaptionFont() { return DocumentFont(10, true); }
QFont TitleFont() { return DocumentFont(14, true); }

// The card as lines in order: each section's caption, its header and its rows
// (a "无" row for an empty section).
struct Line
{
    enum Kind { Caption, Header, Row } kind;
    const CardSection* section;
    QStringList cells;
};

std::vector<Line> Lines(const ProfileCard& card)
{
    std::vector<Line> lines;
    for (const CardSection& s : card.sections) {
        lines.push_back({Line::Caption, &s, {s.caption}});
        lines.push_back({Line::Header, &s, s.headers});
        if (s.rows.empty()) lines.push_back({Line::Row, &s, {QStringLiteral("无")}});
        for (const QStringList& row : s.rows) lines.push_back({Line::Row, &s, row});
    }
    return lines;
}

double RowHeight(const QPagedPaintDevice& device) { return QFontMetricsF(BodyFont(), &device).height() * kRowLines; }

}  // namespace

CProfileCardDocument::CProfileCardDocument(ProfileCard card) : m_card(std::move(card)) {}

QPageLayout CProfileCardDocument::PageLayout() const { return A4Layout(); }

QString CProfileCardDocument::Title() const { return m_card.title; }

std::vector<int> CProfileCardDocument::LineBreaks(const QPagedPaintDevice& device) const
{
    const double row = RowHeight(device);
    const double title = QFontMetricsF(TitleFont(), &device).height() * kTitleLines;
    const double body = device.height() - FooterHeight(device);
    std::vector<int> pageOfLine;
    int page = 0;
    double y = title;
    const std::vector<Line> lines = Lines(m_card);
    for (size_t i = 0; i < lines.size(); ++i) {
        // A caption keeps its header and first row with it.
        const double need = lines[i].kind == Line::Caption ? 3 * row : row;
        if (y + need > body && y > 0) {
            ++page;
            y = 0;
        }
        pageOfLine.push_back(page);
        y += row;
    }
    return pageOfLine;
}

int CProfileCardDocument::PageCount(const QPagedPaintDevice& device) const
{
    const std::vector<int> breaks = LineBreaks(device);
    return breaks.empty() ? 1 : breaks.back() + 1;
}

bool CProfileCardDocument::Paint(QPagedPaintDevice& device) const
{
    const std::vector<Line> lines = Lines(m_card);
    const std::vector<int> pageOfLine = LineBreaks(device);
    const double row = RowHeight(device);
    const double mm = PixelsPerMm(device);
    return PaintPages(device, PageCount(device), [&](QPainter& painter, int page, const QRectF& body) {
        const QFontMetricsF metrics(BodyFont(), &device);
        const double padding = kPaddingMm * mm;
        QPen gridPen(Qt::black, kLineMm * mm);
        double y = body.top();
        if (page == 0) {
            const double title = QFontMetricsF(TitleFont(), &device).height() * kTitleLines;
            painter.setFont(TitleFont());
            painter.setPen(Qt::black);
            painter.drawText(QRectF(body.left(), y, body.width(), title), Qt::AlignCenter, m_card.title);
            y += title;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            if (pageOfLine[i] != page) continue;
            const Line& line = lines[i];
            const QRectF band(body.left(), y, body.width(), row);
            y += row;
            if (line.kind == Line::Caption) {
                painter.setFont(CaptionFont());
                painter.setPen(Qt::black);
                painter.drawText(band.adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom, line.cells.value(0));
                continue;
            }
            painter.setFont(BodyFont());
            const int columns = std::max<int>(1, static_cast<int>(line.section->headers.size()));
            const double width = body.width() / columns;
            // An empty section's one cell spans the grid.
            const int cells = line.cells.size() == 1 && columns > 1 ? 1 : columns;
            for (int c = 0; c < cells; ++c) {
                const QRectF cell(body.left() + c * width, band.top(), cells == 1 ? body.width() : width, row);
                if (line.kind == Line::Header) painter.fillRect(cell, QColor(235, 235, 235));
                painter.setPen(gridPen);
                painter.drawRect(cell);
                const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
                painter.setPen(Qt::black);
                painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                                 metrics.elidedText(line.cells.value(c), Qt::ElideRight, inner.width()));
            }
        }
    });
}

void SaveProfileCardAs(CDbConnection& connection, const QString& number, QWidget* parent)
{
    std::optional<ProfileCard> card;
    {
        CDbAction action(&connection);
        card = LoadProfileCard(connection, number, QDate::currentDate().year());
        if (action.Faulted()) return;
    }
    if (!card) {
        CUiHelper().ShowWarning(QStringLiteral("员工%1的档案卡无法读取！").arg(number));
        return;
    }
    SaveDocumentAsPdf(CProfileCardDocument(std::move(*card)), QStringLiteral("员工档案卡_%1.pdf").arg(number), parent);
}
