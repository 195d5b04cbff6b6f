#include "domain/query/Statistics.h"

#include "base/CsvText.h"
#include "base/FileSave.h"
#include "data/DbRecordset.h"
#include "data/FieldValue.h"
#include "data/NumberText.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr FigureKind W = FigureKind::Whole;
constexpr FigureKind M = FigureKind::Money;

const QString kDepartments = QStringLiteral("select 部门名 from 部门 order by 部门号");

}  // namespace

const std::vector<StatisticsEntry>& StatisticsEntries()
{
    static const std::vector<StatisticsEntry> entries = {
        {QStringLiteral("按部门统计人数"),
         {QStringLiteral("部门"), QStringLiteral("人数")},
         {W},
         StatisticsRows::Lookup,
         {kDepartments, QStringLiteral("select 现部门, count(*) from 员工 group by 现部门")},
         StatisticsChart::Bars},
        {QStringLiteral("按人员状态统计人数"),
         {QStringLiteral("人员状态"), QStringLiteral("人数")},
         {W},
         StatisticsRows::Lookup,
         {QStringLiteral("select 状态名 from 人员状态 order by 状态号"),
          QStringLiteral("select 人员状态, count(*) from 员工 group by 人员状态")},
         StatisticsChart::Pie},
        {QStringLiteral("按年龄段统计人数"),
         {QStringLiteral("年龄段"), QStringLiteral("人数")},
         {W},
         StatisticsRows::AgeBands,
         {QStringLiteral("select case when 年龄 is null then null when 年龄<=25 then 0 when 年龄<=35 then 1 "
                         "when 年龄<=45 then 2 when 年龄<=55 then 3 else 4 end, count(*) from 员工 group by 1")},
         StatisticsChart::Bars},
        {QStringLiteral("按文化程度统计人数"),
         {QStringLiteral("文化程度"), QStringLiteral("人数")},
         {W},
         StatisticsRows::ByCount,
         {QStringLiteral("select 文化程度, count(*) from 员工 group by 文化程度")},
         StatisticsChart::Pie},
        // 应发工资 is the pay before any deduction: every deduction and the pay after tax.
        {QStringLiteral("按月统计工资"),
         {QStringLiteral("月份"), QStringLiteral("应发工资"), QStringLiteral("个人所得税"), QStringLiteral("实发工资")},
         {M, M, M},
         StatisticsRows::Months,
         {QStringLiteral("select 年, 月, sum(coalesce(养老保险,0)+coalesce(医疗保险,0)+coalesce(失业保险,0)+"
                         "coalesce(工伤保险,0)+coalesce(生育保险,0)+coalesce(公积金,0)+coalesce(工会费,0)+"
                         "coalesce(个人所得税,0)+coalesce(税后工资,0)), sum(个人所得税), sum(税后工资) "
                         "from 工资 group by 年, 月")},
         StatisticsChart::Lines,
         true},
        {QStringLiteral("按月统计考勤"),
         {QStringLiteral("月份"), QStringLiteral("迟到时间"), QStringLiteral("加班时间"), QStringLiteral("出差天数"),
          QStringLiteral("休假天数")},
         {W, W, W, W},
         StatisticsRows::Months,
         {QStringLiteral("select 年, 月, sum(迟到时间), sum(加班时间), sum(出差天数) from 考勤 group by 年, 月"),
          QStringLiteral("select 年, 月, sum(天数) from 休假 group by 年, 月")},
         StatisticsChart::Lines},
        // A member without an employee row has no department.
        {QStringLiteral("按部门统计党员"),
         {QStringLiteral("部门"), QStringLiteral("党员人数")},
         {W},
         StatisticsRows::Lookup,
         {kDepartments, QStringLiteral("select y.现部门, count(*) from 党员 d left join 员工 y on y.员工号=d.员工号 "
                                       "group by y.现部门")},
         StatisticsChart::Bars},
        {QStringLiteral("按入党年份统计党员"),
         {QStringLiteral("入党年份"), QStringLiteral("党员人数")},
         {W},
         StatisticsRows::Years,
         {QStringLiteral("select 入党时间, count(*) from 党员 group by 入党时间")},
         StatisticsChart::Bars},
        {QStringLiteral("按月统计工会活动"),
         {QStringLiteral("月份"), QStringLiteral("活动次数")},
         {W},
         StatisticsRows::DateMonths,
         {QStringLiteral("select 时间, count(*) from 工会 group by 时间")},
         StatisticsChart::Bars},
    };
    return entries;
}

namespace {

bool IsAsciiDigit(uint c) { return c >= u'0' && c <= u'9'; }

// A date text's year: it begins with four ASCII digits and no fifth.
std::optional<int> YearOf(const QList<uint>& text)
{
    if (text.size() < 4) return std::nullopt;
    int year = 0;
    for (int i = 0; i < 4; ++i) {
        if (!IsAsciiDigit(text[i])) return std::nullopt;
        year = year * 10 + static_cast<int>(text[i] - u'0');
    }
    if (text.size() > 4 && IsAsciiDigit(text[4])) return std::nullopt;
    return year;
}

// Its year and month: the year, one other character (a code point), then one or
// two digits and no third, 1 to 12 ("2026-01-20", "2026年3月", "2026-4").
std::optional<std::pair<int, int>> MonthOf(const QList<uint>& text)
{
    const std::optional<int> year = YearOf(text);
    if (!year || text.size() < 6 || !IsAsciiDigit(text[5])) return std::nullopt;
    int month = static_cast<int>(text[5] - u'0');
    if (text.size() > 6 && IsAsciiDigit(text[6])) {
        month = month * 10 + static_cast<int>(text[6] - u'0');
        if (text.size() > 7 && IsAsciiDigit(text[7])) return std::nullopt;
    }
    if (month < 1 || month > 12) return std::nullopt;
    return std::make_pair(*year, month);
}

QString MonthLabel(int year, int month) { return QString::asprintf("%d-%02d", year, month); }

bool CodePointLess(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4(), y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// A count or sum as a number: a NULL is 0, and a sum beyond 32 bits keeps its value.
double Figure(const CDbRecordset& rs, int column)
{
    const FieldValue value = rs.GetFieldValue(column);
    if (value.vt == VT_I8) return static_cast<double>(value.integer);
    return VariantToReal(value);
}

QString Text(const CDbRecordset& rs, int column) { return VariantToText(rs.GetFieldValue(column)); }

// Counts by text, in the order the caller sorts them; NULL and empty texts apart.
struct Tally
{
    std::map<QString, double> counts;
    double unfilled = 0;
    void Add(const QString& text, double count)
    {
        if (text.isEmpty())
            unfilled += count;
        else
            counts[text] += count;
    }
};

void AppendUnlessZero(std::vector<StatisticsRow>& rows, const QString& label, double count)
{
    if (count > 0) rows.push_back({label, {count}});
}

bool ReadTally(CDbRecordset& rs, const QString& statement, Tally& tally)
{
    if (!rs.Open(statement)) return false;
    for (; !rs.IsEOF(); rs.MoveNext()) tally.Add(Text(rs, 0), Figure(rs, 1));
    return true;
}

// The lookup's names in order, each once, with their counts (also 0); then the
// other values in code-point order; then "未填".
bool LookupRows(CDbRecordset& rs, const StatisticsEntry& entry, std::vector<StatisticsRow>& rows)
{
    Tally tally;
    if (!rs.Open(entry.statements[0])) return false;
    QStringList names;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QString name = Text(rs, 0);
        if (!name.isEmpty() && !names.contains(name)) names << name;
    }
    if (!ReadTally(rs, entry.statements[1], tally)) return false;
    for (const QString& name : names) {
        const auto it = tally.counts.find(name);
        rows.push_back({name, {it == tally.counts.end() ? 0.0 : it->second}});
        if (it != tally.counts.end()) tally.counts.erase(it);
    }
    QStringList others;
    for (const auto& [text, count] : tally.counts) others << text;
    std::sort(others.begin(), others.end(), CodePointLess);
    for (const QString& text : others) rows.push_back({text, {tally.counts[text]}});
    AppendUnlessZero(rows, kStatisticsUnfilled, tally.unfilled);
    return true;
}

bool AgeBandRows(CDbRecordset& rs, const StatisticsEntry& entry, std::vector<StatisticsRow>& rows)
{
    static const QString bands[] = {QStringLiteral("25岁及以下"), QStringLiteral("26-35岁"), QStringLiteral("36-45岁"),
                                    QStringLiteral("46-55岁"), QStringLiteral("56岁及以上")};
    if (!rs.Open(entry.statements[0])) return false;
    if (rs.IsEOF()) return true;  // nobody to count
    double counts[5] = {};
    double unfilled = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const FieldValue band = rs.GetFieldValue(0);
        const int index = VariantToInt(band);
        if (band.vt == VT_NULL || index < 0 || index > 4)
            unfilled += Figure(rs, 1);
        else
            counts[index] += Figure(rs, 1);
    }
    for (int i = 0; i < 5; ++i) rows.push_back({bands[i], {counts[i]}});
    AppendUnlessZero(rows, kStatisticsUnfilled, unfilled);
    return true;
}

bool ByCountRows(CDbRecordset& rs, const StatisticsEntry& entry, std::vector<StatisticsRow>& rows)
{
    Tally tally;
    if (!ReadTally(rs, entry.statements[0], tally)) return false;
    for (const auto& [text, count] : tally.counts) rows.push_back({text, {count}});
    std::sort(rows.begin(), rows.end(), [](const StatisticsRow& a, const StatisticsRow& b) {
        if (a.figures[0] != b.figures[0]) return a.figures[0] > b.figures[0];
        return CodePointLess(a.label, b.label);
    });
    AppendUnlessZero(rows, kStatisticsUnfilled, tally.unfilled);
    return true;
}

// Each statement gives 年, 月 and its figures; a month that one of them lacks has 0 there.
bool MonthRows(CDbRecordset& rs, const StatisticsEntry& entry, std::vector<StatisticsRow>& rows)
{
    const size_t columns = entry.figures.size();
    std::map<std::pair<int, int>, std::vector<double>> months;
    size_t first = 0;
    for (const QString& statement : entry.statements) {
        if (!rs.Open(statement)) return false;
        const int count = rs.GetFieldCount() - 2;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            std::vector<double>& figures =
                months[{VariantToInt(rs.GetFieldValue(0)), VariantToInt(rs.GetFieldValue(1))}];
            figures.resize(columns);
            for (int i = 0; i < count && first + i < columns; ++i) figures[first + i] += Figure(rs, 2 + i);
        }
        first += static_cast<size_t>(std::max(count, 0));
    }
    for (const auto& [month, figures] : months) rows.push_back({MonthLabel(month.first, month.second), figures});
    return true;
}

// Grouped date texts by their year or month, ascending, then "日期不明".
bool DateRows(CDbRecordset& rs, const StatisticsEntry& entry, bool byMonth, std::vector<StatisticsRow>& rows)
{
    if (!rs.Open(entry.statements[0])) return false;
    std::map<std::pair<int, int>, double> dated;
    double undated = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QList<uint> text = Text(rs, 0).toUcs4();
        const double count = Figure(rs, 1);
        if (byMonth) {
            if (const auto month = MonthOf(text))
                dated[*month] += count;
            else
                undated += count;
        } else {
            if (const auto year = YearOf(text))
                dated[{*year, 0}] += count;
            else
                undated += count;
        }
    }
    for (const auto& [when, count] : dated)
        rows.push_back(
            {byMonth ? MonthLabel(when.first, when.second) : QString::asprintf("%04d", when.first), {count}});
    AppendUnlessZero(rows, kStatisticsUndated, undated);
    return true;
}

bool MakeRows(CDbRecordset& rs, const StatisticsEntry& entry, std::vector<StatisticsRow>& rows)
{
    switch (entry.rows) {
    case StatisticsRows::Lookup: return LookupRows(rs, entry, rows);
    case StatisticsRows::AgeBands: return AgeBandRows(rs, entry, rows);
    case StatisticsRows::ByCount: return ByCountRows(rs, entry, rows);
    case StatisticsRows::Months: return MonthRows(rs, entry, rows);
    case StatisticsRows::Years: return DateRows(rs, entry, false, rows);
    case StatisticsRows::DateMonths: return DateRows(rs, entry, true, rows);
    }
    return false;
}

}  // namespace

QString StatisticsTable::FigureText(FigureKind kind, double value)
{
    if (kind == FigureKind::Money) return FormatFixed(value, 2);
    return QString::number(static_cast<qint64>(std::llround(value)));
}

std::vector<QStringList> StatisticsTable::Texts() const
{
    std::vector<QStringList> texts;
    texts.reserve(rows.size() + 1);
    const auto line = [this](const QString& label, const std::vector<double>& values) {
        QStringList cells{label};
        for (size_t i = 0; i < figures.size(); ++i)
            cells << FigureText(figures[i], i < values.size() ? values[i] : 0.0);
        return cells;
    };
    for (const StatisticsRow& row : rows) texts.push_back(line(row.label, row.figures));
    texts.push_back(line(kStatisticsTotal, totals));
    return texts;
}

std::optional<StatisticsTable> ComputeStatistics(CDbRecordset& recordset, const StatisticsEntry& entry)
{
    StatisticsTable table;
    table.title = entry.text;
    table.headers = entry.headers;
    table.figures = entry.figures;
    table.chart = entry.chart;
    if (!MakeRows(recordset, entry, table.rows)) return std::nullopt;
    table.totals.assign(entry.figures.size(), 0.0);
    for (const StatisticsRow& row : table.rows)
        for (size_t i = 0; i < table.totals.size() && i < row.figures.size(); ++i) table.totals[i] += row.figures[i];
    return table;
}

bool SaveStatisticsCsv(const QString& path, const StatisticsTable& table, QString& reason)
{
    const QByteArray bytes = CsvBytes(table.headers, table.Texts());
    return SaveFileWhole(
        path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, reason);
}
