#pragma once
// The figures of the 统计分析 screen: nine entries, each a few grouped
// statements whose rows become a table of categories with their numbers and a
// last row "合计". The database counts, sums and groups; this merges the grouped
// rows with the lookup lists, makes the labels and adds the totals.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CDbRecordset;

enum class StatisticsChart { Bars, Pie, Lines };

// How a figure shows: counts, hours and days as integers, money with two decimals.
enum class FigureKind { Whole, Money };

// How the rows of an entry's statements become the table's categories.
enum class StatisticsRows {
    Lookup,      // statement 0 the lookup's names in order, statement 1 value and count
    AgeBands,    // band 0 to 4 (NULL for no age) and count
    ByCount,     // value and count; count descending, then the text
    Months,      // 年, 月 and figures; each statement fills the next columns
    Years,       // a date text and count, by the text's year
    DateMonths,  // a date text and count, by the text's month
};

struct StatisticsEntry
{
    QString text;         // the picker's text and the chart's title
    QStringList headers;  // the category's, then one per figure
    std::vector<FigureKind> figures;
    StatisticsRows rows;
    QStringList statements;
    StatisticsChart chart;
    bool pay = false;  // salary figures: offered only to a role that sees them
};

// The nine entries, in the picker's order.
const std::vector<StatisticsEntry>& StatisticsEntries();

inline const QString kStatisticsTotal = QStringLiteral("合计");
inline const QString kStatisticsUnfilled = QStringLiteral("未填");
inline const QString kStatisticsUndated = QStringLiteral("日期不明");

struct StatisticsRow
{
    QString label;
    std::vector<double> figures;  // one per figure column, unrounded
};

struct StatisticsTable
{
    QString title;
    QStringList headers;
    std::vector<FigureKind> figures;
    StatisticsChart chart = StatisticsChart::Bars;
    std::vector<StatisticsRow> rows;  // the categories, without "合计"
    std::vector<double> totals;       // each figure column's sum

    // A figure as the table shows it ("12", "45210.35").
    static QString FigureText(FigureKind kind, double value);
    // Every row as the table shows it, then "合计".
    std::vector<QStringList> Texts() const;
};

// Runs the entry's statements and makes its table; none when a statement did not open.
std::optional<StatisticsTable> ComputeStatistics(CDbRecordset& recordset, const StatisticsEntry& entry);

// Written whole or not at all (SaveFileWhole); false with the system's reason.
bool SaveStatisticsCsv(const QString& path, const StatisticsTable& table, QString& reason);
