#pragma once
// The chart of a statistics table, on screen and in the saved pictures and documents.

#include "domain/query/Statistics.h"

#include <QImage>
#include <QSize>
#include <QString>

class QChart;

// Puts the table into the chart: its title, bars or lines over the categories
// (or one pie of the rows above 0), a value axis from 0, a legend when there is
// more than one series, and "没有数据" when there is nothing to draw. Fonts and
// lines are sized for a chart about 600 pixels wide, times scale.
void FillStatisticsChart(QChart& chart, const StatisticsTable& table, double scale = 1.0);
// No series, axes, title or text.
void ClearStatisticsChart(QChart& chart);

inline constexpr QSize kStatisticsPictureSize{1600, 1000};
// The chart alone, drawn at kStatisticsPictureSize on white with title and legend.
QImage StatisticsPicture(const StatisticsTable& table);

// Each writes the file whole or not at all (SaveFileWhole); false with the reason.
bool SaveStatisticsPng(const QString& path, const StatisticsTable& table, QString& reason);
// A4 landscape with 15 mm margins: the title as heading, the chart in vectors,
// then the table as text, continued on further pages under repeated headers;
// each page numbered at its foot.
bool SaveStatisticsPdf(const QString& path, const StatisticsTable& table, QString& reason);
