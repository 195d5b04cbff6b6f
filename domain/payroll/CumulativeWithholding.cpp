#include "domain/payroll/CumulativeWithholding.h"

#include "data/DbRecordset.h"
#include "data/NumberText.h"

#include <cmath>

namespace {

// Wide enough for a cumulative amount times a rate and for the sums of stored
// figures as large as FenOfStored lets them be.
using Wide = __int128;

constexpr Fen kYuan = 100;
constexpr Fen kBasicDeduction = 5000 * kYuan;  // per month with a stored salary
constexpr Fen kTravelDay = 70 * kYuan;
constexpr Fen kOvertimeHour = 10 * kYuan;
constexpr Fen kLateHour = 20 * kYuan;
constexpr Fen kLeaveDay = 100 * kYuan;

// The union fee is only taken off the pay; the others also off the taxable amount.
constexpr int kUnionFee = 6;
constexpr int kHousingFund = 5;
constexpr bool Deductible(int i) { return i != kUnionFee; }
constexpr int kIncomeTax = kContributionCount;
constexpr int kNetPay = kContributionCount + 1;
static_assert(kNetPay + 1 == kSalaryFigureCount);

struct TaxBracket
{
    Fen upTo;  // inclusive; 0 for the last row
    int rate;
    Fen quickDeduction;
};
constexpr TaxBracket kBrackets[] = {
    {36000 * kYuan, 300, 0},
    {144000 * kYuan, 1000, 2520 * kYuan},
    {300000 * kYuan, 2000, 16920 * kYuan},
    {420000 * kYuan, 2500, 31920 * kYuan},
    {660000 * kYuan, 3000, 52920 * kYuan},
    {960000 * kYuan, 3500, 85920 * kYuan},
    {0, 4500, 181920 * kYuan},
};

// The monthly table, on the bonus ÷ 12.
constexpr TaxBracket kBonusBrackets[] = {
    {3000 * kYuan, 300, 0},
    {12000 * kYuan, 1000, 210 * kYuan},
    {25000 * kYuan, 2000, 1410 * kYuan},
    {35000 * kYuan, 2500, 2660 * kYuan},
    {55000 * kYuan, 3000, 4410 * kYuan},
    {80000 * kYuan, 3500, 7160 * kYuan},
    {0, 4500, 15160 * kYuan},
};

// n / d to the nearest whole number, a half upwards (d > 0).
Fen RoundHalfUp(Wide n, Wide d)
{
    Wide q = n / d;
    Wide r = n % d;
    if (r < 0) {
        q -= 1;
        r += d;
    }
    if (2 * r >= d) ++q;
    return static_cast<Fen>(q);
}

const TaxBracket& BracketOf(Wide taxable)
{
    for (const TaxBracket& b : kBrackets)
        if (b.upTo == 0 || taxable <= b.upTo) return b;
    return kBrackets[std::size(kBrackets) - 1];
}

}  // namespace

Fen ClampedBase(Fen base, const ContributionRule& rule)
{
    if (rule.floor && base < *rule.floor) base = *rule.floor;
    if (rule.cap && base > *rule.cap) base = *rule.cap;
    return base;
}

Fen DivideHalfUp(Fen n, Fen d) { return RoundHalfUp(n, d); }

ContributionSettings DefaultContributionSettings()
{
    ContributionSettings s;
    const int rates[kContributionCount] = {800, 200, 50, 0, 0, 1200, 15};
    for (int i = 0; i < kContributionCount; ++i) s[size_t(i)].rate = rates[i];
    return s;
}

Fen SeparateBonusTax(Fen bonus)
{
    if (bonus <= 0) return 0;
    // bonus ÷ 12 ≤ upTo exactly when bonus ≤ 12 × upTo.
    const TaxBracket* row = &kBonusBrackets[std::size(kBonusBrackets) - 1];
    for (const TaxBracket& b : kBonusBrackets)
        if (b.upTo != 0 && Wide(bonus) <= Wide(b.upTo) * 12) {
            row = &b;
            break;
        }
    const Wide owed = Wide(bonus) * row->rate - Wide(row->quickDeduction) * kRateScale;
    return owed > 0 ? RoundHalfUp(owed, kRateScale) : 0;
}

std::optional<Fen> ParseAmount(QStringView text)
{
    const QString t = TrimCWhiteSpace(text);
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    Fen yuan = 0;
    for (; i < t.size() && isDigit(t[i]); ++i) yuan = yuan * 10 + (t[i].unicode() - u'0');
    if (i == 0 || i > 9) return std::nullopt;
    Fen fen = 0;
    if (i < t.size()) {
        if (t[i] != u'.') return std::nullopt;
        const qsizetype first = ++i;
        for (; i < t.size() && isDigit(t[i]); ++i) fen = fen * 10 + (t[i].unicode() - u'0');
        const qsizetype decimals = i - first;
        if (decimals < 1 || decimals > 2 || i != t.size()) return std::nullopt;
        if (decimals == 1) fen *= 10;
    }
    return yuan * kYuan + fen;
}

QString AmountText(Fen amount)
{
    const bool negative = amount < 0;
    const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / kYuan)
        .arg(magnitude % kYuan, 2, 10, QChar(u'0'));
}

std::optional<Fen> FenOfStored(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e13) return std::nullopt;
    return static_cast<Fen>(std::llround(value * kYuan));
}

std::optional<Fen> StoredFen(CDbRecordset& rs, int column)
{
    double value = 0;
    rs.GetValueDouble(column, value);
    return FenOfStored(value);
}

SalaryFigures Withholding::Texts() const
{
    SalaryFigures f;
    QString* const texts[] = {&f.pension,     &f.medical,  &f.unemployment, &f.workInjury, &f.maternity,
                              &f.housingFund, &f.unionFee, &f.incomeTax,    &f.netPay};
    for (int i = 0; i < kSalaryFigureCount; ++i) *texts[i] = AmountText(figures[static_cast<size_t>(i)]);
    return f;
}

std::optional<Withholding> ComputeWithholding(const WithholdingInput& in)
{
    const std::optional<Fen> basic = ParseAmount(in.basicPay);
    if (!basic) return std::nullopt;
    Withholding w;
    w.basicPay = *basic;

    // Attendance and leave move the income, never the contributions.
    const Fen leave = DeductibleLeaveDays(in.priorLeaveDays, in.monthLeaveDays);
    const Fen income = w.basicPay + kTravelDay * in.travelDays + kOvertimeHour * in.overtimeHours -
                       kLateHour * in.lateHours - kLeaveDay * leave;

    // Without a base the basic pay, unbounded; items and the bonus never count.
    Fen contributions = 0;
    Wide deductible = 0;
    for (int i = 0; i < kContributionCount; ++i) {
        const ContributionRule& rule = in.settings[size_t(i)];
        const std::optional<Fen>& own = i == kHousingFund ? in.bases.housing : in.bases.social;
        Fen base = w.basicPay;
        if (i == kUnionFee)
            base = w.bases[0];  // 养老保险's, as taken
        else if (own)
            base = ClampedBase(*own, rule);
        const Fen c = RoundHalfUp(Wide(base) * rule.rate, kRateScale);
        w.bases[size_t(i)] = base;
        w.figures[static_cast<size_t>(i)] = c;
        contributions += c;
        if (Deductible(i)) deductible += c;
    }

    bool bonusSeparate = in.bonusSeparate && in.bonus > 0;
    Wide cumulativeIncome = income + in.taxableItems;
    Wide special = in.specialDeduction;
    Wide withheld = 0;
    for (const EarlierMonth& m : in.earlierMonths) {
        for (int i = 0; i < kSalaryFigureCount; ++i) cumulativeIncome += m.stored[static_cast<size_t>(i)];
        cumulativeIncome -= m.outsideIncome;
        for (int i = 0; i < kContributionCount; ++i)
            if (Deductible(i)) deductible += m.stored[static_cast<size_t>(i)];
        withheld += m.stored[kIncomeTax] - m.bonusTax;
        special += m.specialDeduction;
        // Once per tax year: a second bonus is merged.
        if (m.separateBonus) bonusSeparate = false;
    }
    if (!bonusSeparate) cumulativeIncome += in.bonus;
    const Wide months = static_cast<Wide>(in.earlierMonths.size()) + 1;
    const Wide taxable = cumulativeIncome - kBasicDeduction * months - deductible - special;

    // What the year owes so far, less what was withheld; never below 0, so an
    // excess withheld before a pay cut stays until the annual reconciliation.
    const TaxBracket& b = BracketOf(taxable);
    const Wide owed = taxable * b.rate - (Wide(b.quickDeduction) + withheld) * kRateScale;
    const Fen tax = owed > 0 ? RoundHalfUp(owed, kRateScale) : 0;

    w.bonusSeparate = bonusSeparate;
    w.bonusTax = bonusSeparate ? SeparateBonusTax(in.bonus) : 0;
    w.income = income;
    w.cumulativeTaxable = static_cast<Fen>(taxable);
    w.figures[kIncomeTax] = tax + w.bonusTax;
    w.figures[kNetPay] =
        income + in.taxableItems + in.exemptItems + in.bonus - contributions - tax - w.bonusTax - in.deductions;
    return w;
}
