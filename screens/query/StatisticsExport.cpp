#include "screens/query/StatisticsExport.h"

#include "base/FileSave.h"
#include "controls/PrintOutput.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNoDataKey = 0;  // item data that marks the "没有数据" text

// The documents' font at a size in scene pixels, as the chart scales with its picture.
QFont ChartFont(double pixels, bool bold = false)
{
    QFont font = DocumentFont(10, bold);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

QGraphicsSimpleTextItem* NoDataText(QChart& chart)
{
    for (QGraphicsItem* item : chart.childItems())
        if (item->data(kNoDataKey).toBool()) return static_cast<QGraphicsSimpleTextItem*>(item);
    auto* text = new QGraphicsSimpleTextItem(QStringLiteral("没有数据"), &chart);
    text->setData(kNoDataKey, true);
    text->setZValue(10);
    text->hide();
    const auto centre = [&chart, text] {
        const QRectF box = text->boundingRect();
        text->setPos(chart.plotArea().center() - box.center());
    };
    QObject::connect(&chart, &QChart::plotAreaChanged, &chart, centre);
    QObject::connect(&chart, &QGraphicsWidget::geometryChanged, &chart, centre);
    return text;
}

void ShowNoData(QChart& chart, bool show, double scale)
{
    QGraphicsSimpleTextItem* text = NoDataText(chart);
    text->setFont(ChartFont(16 * scale));
    text->setVisible(show);
    text->setPos(chart.plotArea().center() - text->boundingRect().center());
}

// A value axis from 0 (or below, for negative figures) in round steps.
QValueAxis* ValueAxis(const StatisticsTable& table, double scale)
{
    double low = 0, high = 0;
    for (const StatisticsRow& row : table.rows)
        for (double v : row.figures) low = std::min(low, v), high = std::max(high, v);
    const bool whole =
        std::all_of(table.figures.begin(), table.figures.end(), [](FigureKind k) { return k == FigureKind::Whole; });
    const double span = std::max(high - low, whole ? 1.0 : 0.01);
    const double raw = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    if (whole) step = std::max(step, 1.0);
    // Room above the highest value for its label.
    low = std::floor(low / step) * step;
    high = (std::floor(high / step) + 1) * step;

    auto* axis = new QValueAxis;
    axis->setRange(low, high);
    axis->setTickCount(static_cast<int>(std::lround((high - low) / step)) + 1);
    axis->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    axis->setLabelsFont(ChartFont(11 * scale));
    return axis;
}

QBarCategoryAxis* CategoryAxis(const StatisticsTable& table, double scale)
{
    auto* axis = new QBarCategoryAxis;
    QStringList labels;
    for (const StatisticsRow& row : table.rows) labels << row.label;
    axis->append(labels);
    // Whole names, slanted when there are many and upright when there are very
    // many, in a font that fits each category's width so that they never overlap.
    const double width = 600.0 * 0.85 / std::max<qsizetype>(1, labels.size());
    axis->setLabelsFont(ChartFont(std::clamp(width * 0.8, 6.0, 11.0) * scale));
    axis->setTruncateLabels(false);
    if (labels.size() > 24)
        axis->setLabelsAngle(-90);
    else if (labels.size() > 8)
        axis->setLabelsAngle(-45);
    return axis;
}

void AddAxes(QChart& chart, const StatisticsTable& table, QAbstractSeries* const* series, size_t count, double scale)
{
    QBarCategoryAxis* categories = CategoryAxis(table, scale);
    QValueAxis* values = ValueAxis(table, scale);
    chart.addAxis(categories, Qt::AlignBottom);
    chart.addAxis(values, Qt::AlignLeft);
    for (size_t i = 0; i < count; ++i) {
        series[i]->attachAxis(categories);
        series[i]->attachAxis(values);
    }
}

// True when something was drawn.
bool AddSeries(QChart& chart, const StatisticsTable& table, double scale)
{
    if (table.rows.empty()) return false;
    switch (table.chart) {
    case StatisticsChart::Pie: {
        auto* pie = new QPieSeries;
        pie->setPieSize(0.65);
        for (const StatisticsRow& row : table.rows) {
            if (row.figures.empty() || !(row.figures[0] > 0)) continue;
            QPieSlice* slice = pie->append(
                row.label + u' ' + StatisticsTable::FigureText(table.figures[0], row.figures[0]), row.figures[0]);
            slice->setLabelVisible(true);
            slice->setLabelFont(ChartFont(12 * scale));
        }
        if (pie->count() == 0) {
            delete pie;
            return false;
        }
        chart.addSeries(pie);
        return true;
    }
    case StatisticsChart::Bars: {
        auto* bars = new QBarSeries;
        for (size_t column = 0; column < table.figures.size(); ++column) {
            auto* set = new QBarSet(table.headers.value(static_cast<int>(column) + 1));
            for (const StatisticsRow& row : table.rows) *set << row.figures[column];
            set->setLabelFont(ChartFont(11 * scale));
            bars->append(set);
        }
        bars->setLabelsVisible(true);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart.addSeries(bars);
        QAbstractSeries* series[] = {bars};
        AddAxes(chart, table, series, 1, scale);
        return true;
    }
    case StatisticsChart::Lines: {
        std::vector<QAbstractSeries*> series;
        for (size_t column = 0; column < table.figures.size(); ++column) {
            auto* line = new QLineSeries;
            line->setName(table.headers.value(static_cast<int>(column) + 1));
            for (size_t i = 0; i < table.rows.size(); ++i)
                line->append(static_cast<double>(i), table.rows[i].figures[column]);
            line->setPointsVisible(true);
            chart.addSeries(line);  // takes the theme's colour
            QPen pen = line->pen();
            pen.setWidthF(2 * scale);
            line->setPen(pen);
            series.push_back(line);
        }
        AddAxes(chart, table, series.data(), series.size(), scale);
        return true;
    }
    }
    return false;
}

// The chart in a scene of its own, laid out at that size.
struct SceneChart
{
    QGraphicsScene scene;
    QChart* chart;

    SceneChart(const StatisticsTable& table, QSizeF size, double scale) : chart(new QChart)
    {
        scene.addItem(chart);  // the scene owns it
        chart->setGeometry(QRectF(QPointF(0, 0), size));
        FillStatisticsChart(*chart, table, scale);
        chart->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scene.setSceneRect(QRectF(QPointF(0, 0), size));
    }
    // The scene owns the chart: a copy would share it.
    SceneChart(const SceneChart&) = delete;
    SceneChart& operator=(const SceneChart&) = delete;
    void Render(QPainter& painter, const QRectF& target) { scene.render(&painter, target, scene.sceneRect()); }
};

// The PDF's table: headers and rows under one another, the label column wider.
class PdfTable
{
public:
    PdfTable(QPainter& painter, const StatisticsTable& table, double width, double dotsPerMm)
        : m_painter(painter), m_font(DocumentFont(10)), m_bold(DocumentFont(10, true)), m_rowHeight(7 * dotsPerMm),
          m_padding(2 * dotsPerMm), m_headers(table.headers)
    {
        const int figures = static_cast<int>(table.figures.size());
        const double label = std::min(70 * dotsPerMm, width * 0.34);
        m_columns.push_back(label);
        for (int i = 0; i < figures; ++i) m_columns.push_back(std::min(45 * dotsPerMm, (width - label) / figures));
    }

    double Headers(double y) { return Row(y, m_headers, true); }
    double Row(double y, const QStringList& cells, bool bold = false)
    {
        m_painter.setFont(bold ? m_bold : m_font);
        double x = 0;
        for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
            const QRectF cell(x, y, m_columns[i], m_rowHeight);
            m_painter.drawRect(cell);
            const Qt::Alignment align = (i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            m_painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0), align, cells.value(i));
            x += m_columns[i];
        }
        return y + m_rowHeight;
    }

private:
    QPainter& m_painter;
    QFont m_font, m_bold;
    double m_rowHeight, m_padding;
    std::vector<double> m_columns;
    QStringList m_headers;
};

// The heading, the chart in vectors and the table below it; the rows that do
// not fit go on to further pages, each under the headers.
class CStatisticsDocument : public CPrintDocument
{
public:
    explicit CStatisticsDocument(const StatisticsTable& table) : m_table(table) {}

    QPageLayout PageLayout() const override { return A4Layout(QPageLayout::Landscape); }
    QString Title() const override { return m_table.title; }

    bool Paint(QPagedPaintDevice& device) const override
    {
        const double mm = PixelsPerMm(device);
        const double rowHeight = 7 * mm;
        const double bodyHeight = device.height() - FooterHeight(device);
        const QRectF title(0, 0, device.width(), 12 * mm);
        const QRectF chartArea(0, title.bottom() + 2 * mm, device.width(), 100 * mm);
        const double tableTop = chartArea.bottom() + 6 * mm;
        // Rows under the headers on the first page and on each further one.
        const int first = std::max(0, static_cast<int>((bodyHeight - tableTop) / rowHeight) - 1);
        const int further = std::max(1, static_cast<int>(bodyHeight / rowHeight) - 1);
        const std::vector<QStringList> rows = m_table.Texts();
        const int count = static_cast<int>(rows.size());
        const int pages = 1 + (std::max(0, count - first) + further - 1) / further;

        return PaintPages(device, pages, [&](QPainter& painter, int page, const QRectF& body) {
            double y = 0;
            int from = 0, to = std::min(count, first);
            if (page == 0) {
                painter.setFont(DocumentFont(16, true));
                painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, m_table.title);
                // The chart laid out at the picture's width in scene units, scaled onto the page.
                const double sceneWidth = kStatisticsPictureSize.width();
                SceneChart chart(m_table, QSizeF(sceneWidth, sceneWidth * chartArea.height() / chartArea.width()), 2.5);
                chart.Render(painter, chartArea);
                y = tableTop;
            } else {
                from = first + (page - 1) * further;
                to = std::min(count, from + further);
            }
            painter.setPen(QPen(Qt::black, 0.2 * mm));
            PdfTable grid(painter, m_table, body.width(), mm);
            y = grid.Headers(y);
            for (int i = from; i < to; ++i)
                y = grid.Row(y, rows[static_cast<size_t>(i)], i + 1 == count);  // 合计 in bold
        });
    }

private:
    const StatisticsTable& m_table;
};

}  // namespace

void ClearStatisticsChart(QChart& chart)
{
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    chart.setTitle(QString());
    chart.legend()->hide();
    NoDataText(chart)->hide();
}

void FillStatisticsChart(QChart& chart, const StatisticsTable& table, double scale)
{
    ClearStatisticsChart(chart);
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setBackgroundBrush(Qt::white);
    chart.setBackgroundRoundness(0);
    chart.setDropShadowEnabled(false);
    chart.setTitleFont(ChartFont(16 * scale, true));
    chart.setTitle(table.title);
    const bool drawn = AddSeries(chart, table, scale);
    QLegend* legend = chart.legend();
    legend->setFont(ChartFont(12 * scale));
    legend->setAlignment(Qt::AlignBottom);
    legend->setVisible(drawn && table.chart != StatisticsChart::Pie && table.figures.size() > 1);
    ShowNoData(chart, !drawn, scale);
}

QImage StatisticsPicture(const StatisticsTable& table)
{
    SceneChart chart(table, kStatisticsPictureSize, 2.5);
    QImage image(kStatisticsPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    chart.Render(painter, QRectF(QPointF(0, 0), kStatisticsPictureSize));
    painter.end();
    return image;
}

bool SaveStatisticsPng(const QString& path, const StatisticsTable& table, QString& reason)
{
    const QImage image = StatisticsPicture(table);
    return SaveFileWhole(
        path, [&image](QIODevice& file) { return image.save(&file, "PNG"); }, reason);
}

bool SaveStatisticsPdf(const QString& path, const StatisticsTable& table, QString& reason)
{
    return WritePdfFile(CStatisticsDocument(table), path, &reason);
}
