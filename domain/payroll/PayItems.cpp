#include "domain/payroll/PayItems.h"

#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "domain/records/AttendanceChecks.h"

#include <memory>
#include <set>
#include <tuple>

namespace {

constexpr Fen kMaxPayAmount = Fen(10000000) * 100;
constexpr int kBoundedCount = kContributionCount - 1;  // 工会费 has a rate only

// A rate as typed in per cent: as ParseAmount reads it, that is parts per 10,000.
std::optional<int> ParseRate(const QString& text)
{
    const std::optional<Fen> rate = ParseAmount(text);
    if (!rate || *rate > kRateScale) return std::nullopt;
    return static_cast<int>(*rate);
}

QString RateText(int rate) { return AmountText(rate) + u'%'; }

bool IsNull(CDbRecordset& rs, int column) { return rs.GetFieldValue(column).vt == VT_NULL; }

}  // namespace

const QStringList& ContributionNames()
{
    static const QStringList names{QStringLiteral("养老保险"), QStringLiteral("医疗保险"), QStringLiteral("失业保险"),
                                   QStringLiteral("工伤保险"), QStringLiteral("生育保险"), QStringLiteral("公积金"),
                                   QStringLiteral("工会费")};
    return names;
}

QStringList ContributionColumns()
{
    QStringList columns;
    for (int i = 0; i < kBoundedCount; ++i)
        for (const char* part : {"费率", "下限", "上限"}) columns << ContributionNames()[i] + QString::fromUtf8(part);
    columns << ContributionNames()[kBoundedCount] + QStringLiteral("费率");
    return columns;
}

QStringList FirstPayItemRows()
{
    QStringList values{QStringLiteral("1900"), QStringLiteral("1")};
    const ContributionSettings defaults = DefaultContributionSettings();
    for (int i = 0; i < kContributionCount; ++i) {
        values << AmountText(defaults[size_t(i)].rate);
        if (i < kBoundedCount) values << QStringLiteral("null") << QStringLiteral("null");
    }
    QStringList rows{QStringLiteral("insert into 缴费参数 values(") + values.join(u',') + u')'};
    rows << QStringLiteral(
        "insert into 工资项目 values('绩效奖金','收入','是',1,'普通'),('岗位津贴','收入','是',2,'普通'),"
        "('交通补贴','收入','是',3,'普通'),('餐费补贴','收入','是',4,'普通'),"
        "('全年一次性奖金','收入','是',5,'全年一次性奖金'),('其他扣款','扣款','否',6,'普通')");
    return rows;
}

std::optional<Fen> ParsePayAmount(const QString& text)
{
    const std::optional<Fen> amount = ParseAmount(text);
    if (!amount || *amount > kMaxPayAmount) return std::nullopt;
    return amount;
}

QString PayAmountRefusal(const QString& field)
{
    return field + QStringLiteral("必须是0到10000000的金额，最多两位小数");
}

ContributionEntry CheckContributionEntry(const QStringList& texts)
{
    ContributionEntry entry;
    const QStringList columns = ContributionColumns();
    int at = 0;
    for (int i = 0; i < kContributionCount; ++i) {
        ContributionRule& rule = entry.settings[size_t(i)];
        const QString rateText = texts.value(at);
        if (const std::optional<int> rate = ParseRate(rateText))
            rule.rate = *rate;
        else
            entry.refusals << columns[at] + QStringLiteral("必须是0到100的百分数，最多两位小数");
        ++at;
        if (i == kBoundedCount) break;
        for (std::optional<Fen>* bound : {&rule.floor, &rule.cap}) {
            const QString text = texts.value(at).trimmed();
            if (!text.isEmpty()) {
                *bound = ParsePayAmount(text);
                if (!*bound)
                    entry.refusals << PayAmountRefusal(columns[at]);
                else if (**bound == 0)
                    bound->reset();
            }
            ++at;
        }
        if (rule.floor && rule.cap && *rule.floor > *rule.cap)
            entry.refusals << ContributionNames()[i] + QStringLiteral("的下限不能大于上限");
    }
    return entry;
}

bool HasPayItemTables(CDbConnection& connection)
{
    const std::optional<QStringList> tables = ListTables(connection);
    return tables && tables->contains(kPayLineTable);
}

std::optional<ContributionSettings> ReadContributionSettings(CDbRecordset& rs, int year, int month)
{
    if (!HasPayItemTables(*rs.Connection())) return DefaultContributionSettings();
    const QString y = QString::number(year);
    if (!rs.Open(QStringLiteral("select ") + ContributionColumns().join(u',') +
                     QStringLiteral(
                         " from 缴费参数 where 起始年<? or (起始年=? and 起始月<=?) order by 起始年 desc, 起始月 desc"),
                 {NumberParam(y), NumberParam(y), NumberParam(QString::number(month))}))
        return std::nullopt;
    if (rs.IsEOF()) return DefaultContributionSettings();
    ContributionSettings s;
    int column = 0;
    for (int i = 0; i < kContributionCount; ++i) {
        const std::optional<Fen> rate = StoredFen(rs, column++);
        if (!rate || *rate < 0 || *rate > kRateScale) return std::nullopt;
        s[size_t(i)].rate = static_cast<int>(*rate);
        if (i == kBoundedCount) break;
        for (std::optional<Fen>* bound : {&s[size_t(i)].floor, &s[size_t(i)].cap}) {
            if (!IsNull(rs, column)) {
                *bound = StoredFen(rs, column);
                if (!*bound) return std::nullopt;
                if (**bound == 0) bound->reset();  // 0 bounds nothing, as the screen stores an empty entry
            }
            ++column;
        }
    }
    return s;
}

std::optional<ContributionBases> ReadContributionBases(CDbRecordset& rs, int employee, int year, int month)
{
    if (!HasPayItemTables(*rs.Connection())) return ContributionBases{};
    const QString y = QString::number(year);
    if (!rs.Open(
            QStringLiteral(
                "select 社保基数, 公积金基数 from 缴费基数 where 员工号=? and (起始年<? or (起始年=? and 起始月<=?)) "
                "order by 起始年 desc, 起始月 desc"),
            {NumberParam(QString::number(employee)), NumberParam(y), NumberParam(y),
             NumberParam(QString::number(month))}))
        return std::nullopt;
    ContributionBases bases;
    if (rs.IsEOF()) return bases;
    bases.social = StoredFen(rs, 0);
    bases.housing = StoredFen(rs, 1);
    if (!bases.social || !bases.housing) return std::nullopt;
    return bases;
}

QString PayItemKind(const QString& type, const QString& taxed, const QString& kind)
{
    if (type == u"扣款") return kDeductionLine;
    if (kind == kBonusLine) return kBonusLine;
    return taxed == u"是" ? kTaxableLine : kExemptLine;
}

QString PayItemAmountsSelect(bool allEmployees)
{
    return QStringLiteral(
               "select %1e.项目, i.类型, i.计税, i.种类, e.金额 from 工资加减项 e join 工资项目 i on i.名称=e.项目 "
               "where %2e.年=? and e.月=? order by %3i.序号, e.项目")
        .arg(allEmployees ? QStringLiteral("e.员工号, ") : QString(),
             allEmployees ? QString() : QStringLiteral("e.员工号=? and "),
             allEmployees ? QStringLiteral("e.员工号, ") : QString());
}

std::optional<std::vector<PayItemAmount>> ReadPayItemAmounts(CDbRecordset& rs, int employee, int year, int month)
{
    std::vector<PayItemAmount> items;
    if (!HasPayItemTables(*rs.Connection())) return items;
    if (!rs.Open(PayItemAmountsSelect(false),
                 {NumberParam(QString::number(employee)), NumberParam(QString::number(year)),
                  NumberParam(QString::number(month))}))
        return std::nullopt;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        PayItemAmount item;
        item.name = rs.GetFieldText(0);
        item.kind = PayItemKind(rs.GetFieldText(1), rs.GetFieldText(2), rs.GetFieldText(3));
        const std::optional<Fen> amount = StoredFen(rs, 4);
        if (!amount) return std::nullopt;
        item.amount = *amount;
        items.push_back(std::move(item));
    }
    return items;
}

bool DefaultBonusSeparate(int year) { return year <= kSeparateBonusLastYear; }

std::optional<bool> ReadBonusSeparate(CDbRecordset& rs, int employee, int year)
{
    if (!HasPayItemTables(*rs.Connection())) return DefaultBonusSeparate(year);
    if (!rs.Open(QStringLiteral("select 计税方式 from 年终奖计税 where 员工号=? and 年=?"),
                 {NumberParam(QString::number(employee)), NumberParam(QString::number(year))}))
        return std::nullopt;
    if (rs.IsEOF()) return DefaultBonusSeparate(year);
    return rs.GetFieldText(0) == kSeparateBonus;
}

void AddEarlierLine(EarlierMonth& month, const QString& kind, Fen amount)
{
    if (kind == kExemptLine)
        month.outsideIncome += amount;
    else if (kind == kDeductionLine)
        month.outsideIncome -= amount;
    else if (kind == kSeparateBonusLine) {
        month.outsideIncome += amount;
        month.separateBonus = true;
    } else if (kind == kBonusTaxLine)
        month.bonusTax += amount;
}

QStringList DescribeContributionSettings(const ContributionSettings& settings)
{
    QStringList lines;
    const auto bound = [](const std::optional<Fen>& b) { return b ? AmountText(*b) : QStringLiteral("无"); };
    for (int i = 0; i < kContributionCount; ++i) {
        const ContributionRule& r = settings[size_t(i)];
        QString line = ContributionNames()[i] + u' ' + RateText(r.rate);
        if (i < kBoundedCount) line += QStringLiteral(" 下限 %1 上限 %2").arg(bound(r.floor), bound(r.cap));
        lines << line;
    }
    return lines;
}

std::optional<PayRowCheck> PayImportCheck(CDbConnection& connection, const QString& table, StoredEntries stored)
{
    const bool bases = table == kBaseTable;
    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(connection);
    if (!sets) return std::nullopt;
    auto items = std::make_shared<QSet<QString>>();
    using EntryKey = std::tuple<int, int, int, QString>;
    auto entries = std::make_shared<std::set<EntryKey>>();
    if (!bases) {
        const auto names = connection.Query(QStringLiteral("select 名称 from 工资项目"), {});
        if (!names) return std::nullopt;
        for (int r = 0; r < names->RowCount(); ++r) items->insert(VariantToText(names->Value(r, 0)));
        if (stored == StoredEntries::Refused) {
            const auto rows = connection.Query(QStringLiteral("select 员工号, 年, 月, 项目 from 工资加减项"), {});
            if (!rows) return std::nullopt;
            for (int r = 0; r < rows->RowCount(); ++r)
                entries->emplace(VariantToInt(rows->Value(r, 0)), VariantToInt(rows->Value(r, 1)),
                                 VariantToInt(rows->Value(r, 2)), VariantToText(rows->Value(r, 3)));
        }
    }
    return [bases, sets = *sets, items, entries](QStringList& v) {
        QStringList reasons;
        const QString year = v.value(1), month = v.value(2);
        if (const QString r = YearMonthRangeRefusal(year, month); !r.isEmpty()) return QStringList{r};
        const int y = LeadingInteger(year), m = LeadingInteger(month);
        const QStringList amounts = bases ? QStringList{QStringLiteral("社保基数"), QStringLiteral("公积金基数")}
                                          : QStringList{QStringLiteral("金额")};
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            QString& text = v[bases ? 3 + i : 4];
            if (const std::optional<Fen> amount = ParsePayAmount(text))
                text = AmountText(*amount);  // as stored
            else
                reasons << PayAmountRefusal(amounts[i]);
        }
        const RuleSetStart* set = RuleSetFor(sets, y, m);
        if (!set || set->rules != kCurrentRules) reasons << kOriginalRulesRefusal;
        if (!bases) {
            const QString item = v.value(3);
            if (!items->contains(item)) reasons << QStringLiteral("项目“%1”不在工资项目表中").arg(item);
            const EntryKey key{LeadingInteger(v.value(0)), y, m, item};
            if (entries->count(key))
                reasons << QStringLiteral("工资加减项中已有员工号%1的%2年%3月“%4”").arg(v.value(0), year, month, item);
            else if (reasons.isEmpty())
                entries->insert(key);  // a second row of the key in the file is refused
        }
        return reasons;
    };
}

QString PaidMonthsNotice(CDbConnection& connection, const QString& table, const std::vector<QStringList>& rows)
{
    const auto paid = connection.Query(QStringLiteral("select 员工号, 年, 月 from 工资 order by 员工号, 年, 月"), {});
    if (!paid) return {};
    const bool fromOn = table == kBaseTable;  // a base counts from its month on
    QStringList months;
    for (int r = 0; r < paid->RowCount(); ++r) {
        const int e = VariantToInt(paid->Value(r, 0));
        const int y = VariantToInt(paid->Value(r, 1)), m = VariantToInt(paid->Value(r, 2));
        for (const QStringList& row : rows) {
            const int k = LeadingInteger(row.value(1)) * 100 + LeadingInteger(row.value(2));
            if (LeadingInteger(row.value(0)) == e && (fromOn ? y * 100 + m >= k : y * 100 + m == k)) {
                months << QStringLiteral("员工号%1的%2年%3月").arg(e).arg(y).arg(m);
                break;
            }
        }
    }
    if (months.isEmpty()) return {};
    return QStringLiteral("以下员工该月的工资已经计算，%1改变后请重新计算工资：").arg(table) +
           months.join(QStringLiteral("、"));
}
