#include "domain/payroll/SpecialDeductions.h"

#include "data/DbRecordset.h"
#include "data/NumberText.h"

#include <algorithm>

namespace {

constexpr Fen kYuan = 100;
constexpr int kMaxCount = 20;

enum class CapBy { Month, Children, Infants };

// The legal monthly caps. 大病医疗 and the 3,600 certificate deduction are
// settled in the annual reconciliation, not month by month.
struct DeductionKind
{
    const char* column;
    Fen cap;  // per month, or per child with CapBy::Children / Infants
    CapBy capBy;
    bool housing;  // 住房贷款利息 and 住房租金: one or the other
};
constexpr DeductionKind kKinds[kDeductionKindCount] = {
    {"子女教育", 2000 * kYuan, CapBy::Children, false}, {"婴幼儿照护", 2000 * kYuan, CapBy::Infants, false},
    {"继续教育", 400 * kYuan, CapBy::Month, false},     {"住房贷款利息", 1000 * kYuan, CapBy::Month, true},
    {"住房租金", 1500 * kYuan, CapBy::Month, true},     {"赡养老人", 3000 * kYuan, CapBy::Month, false},
};

Fen CapOf(const DeductionKind& kind, int children, int infants)
{
    switch (kind.capBy) {
    case CapBy::Children: return kind.cap * std::max(children, 0);
    case CapBy::Infants: return kind.cap * std::max(infants, 0);
    case CapBy::Month: break;
    }
    return kind.cap;
}

QString CapMessage(const DeductionKind& kind)
{
    const QString column = QString::fromUtf8(kind.column);
    const QString cap = QString::number(kind.cap / kYuan);
    switch (kind.capBy) {
    case CapBy::Children: return column + QStringLiteral("每月最多为子女数×") + cap + QStringLiteral("元！");
    case CapBy::Infants: return column + QStringLiteral("每月最多为婴幼儿数×") + cap + QStringLiteral("元！");
    case CapBy::Month: break;
    }
    return column + QStringLiteral("每月最多") + cap + QStringLiteral("元！");
}

}  // namespace

const QStringList& DeductionColumns()
{
    static const QStringList columns = [] {
        QStringList c;
        for (const DeductionKind& k : kKinds) c << QString::fromUtf8(k.column);
        return c;
    }();
    return columns;
}

const QStringList& DeductionCountColumns()
{
    static const QStringList columns{QStringLiteral("子女数"), QStringLiteral("婴幼儿数")};
    return columns;
}

Fen MonthlyDeduction(const DeductionRow& row)
{
    Fen total = 0;
    Fen housing = 0;
    for (int i = 0; i < kDeductionKindCount; ++i) {
        const Fen amount =
            std::clamp<Fen>(row.amounts[static_cast<size_t>(i)], 0, CapOf(kKinds[i], row.children, row.infants));
        if (kKinds[i].housing)
            housing = std::max(housing, amount);
        else
            total += amount;
    }
    return total + housing;
}

std::optional<int> ParseDeductionCount(const QString& text)
{
    if (TrimCWhiteSpace(text).isEmpty()) return 0;
    const std::optional<int> count = WholeNumber(text);
    if (!count || *count < 0 || *count > kMaxCount) return std::nullopt;
    return count;
}

QString CheckDeductionEntry(const std::array<QString, kDeductionKindCount>& amounts, const QString& childrenText,
                            const QString& infantsText)
{
    const std::optional<int> children = ParseDeductionCount(childrenText);
    const std::optional<int> infants = ParseDeductionCount(infantsText);
    QString message;
    std::array<Fen, kDeductionKindCount> parsed{};
    for (int i = 0; i < kDeductionKindCount; ++i) {
        const DeductionKind& kind = kKinds[i];
        const QString& text = amounts[static_cast<size_t>(i)];
        const std::optional<Fen> amount = TrimCWhiteSpace(text).isEmpty() ? std::optional<Fen>(0) : ParseAmount(text);
        if (!amount) {
            message += QString::fromUtf8(kind.column) + QStringLiteral("必须是不小于0的金额，最多两位小数！");
            continue;
        }
        parsed[static_cast<size_t>(i)] = *amount;
        // A per-child cap is checked once its count is a valid one.
        const bool countKnown = kind.capBy == CapBy::Month || (kind.capBy == CapBy::Children ? children : infants);
        if (countKnown && *amount > CapOf(kind, children.value_or(0), infants.value_or(0))) message += CapMessage(kind);
    }
    int housingKinds = 0;
    for (int i = 0; i < kDeductionKindCount; ++i)
        if (kKinds[i].housing && parsed[static_cast<size_t>(i)] > 0) ++housingKinds;
    if (housingKinds > 1) message += QStringLiteral("住房贷款利息和住房租金不能同时扣除！");
    if (!children || !infants) message += QStringLiteral("子女数和婴幼儿数必须是0到20的整数！");
    return message;
}

std::optional<std::map<int, Fen>> ReadMonthlyDeductions(CDbRecordset& rs, const QString& employee, int year,
                                                        int fromMonth, int toMonth)
{
    const QString sql = QStringLiteral("select 月,") + DeductionColumns().join(u',') + u',' +
                        DeductionCountColumns().join(u',') +
                        QStringLiteral(" from 专项附加扣除 where 员工号=? and 年=? and 月>=? and 月<=?");
    if (!rs.Open(sql, {NumberParam(employee), NumberParam(QString::number(year)),
                       NumberParam(QString::number(fromMonth)), NumberParam(QString::number(toMonth))}))
        return std::nullopt;
    std::map<int, Fen> months;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        int month = 0;
        rs.GetValueInt(0, month);
        DeductionRow row;
        for (int i = 0; i < kDeductionKindCount; ++i) {
            const std::optional<Fen> amount = StoredFen(rs, 1 + i);
            if (!amount) return std::nullopt;
            row.amounts[static_cast<size_t>(i)] = *amount;
        }
        rs.GetValueInt(1 + kDeductionKindCount, row.children);
        rs.GetValueInt(2 + kDeductionKindCount, row.infants);
        months[month] += MonthlyDeduction(row);
    }
    return months;
}
