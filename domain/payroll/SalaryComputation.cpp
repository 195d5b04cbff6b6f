#include "domain/payroll/SalaryComputation.h"

#include "data/NumberText.h"

namespace {

constexpr int kLeaveAllowanceDays = 10;  // leave days a year without deduction
constexpr int kTaxThreshold = 2000;      // monthly amount free of income tax

struct TaxBracket
{
    int below;  // upper bound, exclusive; 0 for the last row
    double rate;
    double quickDeduction;
};

constexpr TaxBracket kBrackets[] = {
    {500, 0.05, 0},      {2000, 0.10, 25},    {5000, 0.15, 125},     {20000, 0.20, 375}, {40000, 0.25, 1375},
    {60000, 0.30, 3375}, {80000, 0.35, 6375}, {100000, 0.40, 10375}, {0, 0.45, 15375},
};

float IncomeTax(int taxable)
{
    if (taxable <= 0) return 0.0f;
    for (const TaxBracket& b : kBrackets)
        if (b.below == 0 || taxable < b.below)
            return static_cast<float>(static_cast<double>(taxable) * b.rate - b.quickDeduction);
    return 0.0f;
}

QString Figure(double value) { return FormatFixed(value, 6); }

}  // namespace

int DeductibleLeaveDays(int prior, int month)
{
    if (prior > kLeaveAllowanceDays) return month;  // the allowance is used up
    // Wider, so that absurd sums cannot overflow; the result is at most month.
    const long long days = static_cast<long long>(month) + prior - kLeaveAllowanceDays;
    return days < 0 ? 0 : static_cast<int>(days);
}

SalaryFigures ComputeSalary(const SalaryInput& in)
{
    const int basic = LeadingInteger(in.basicPay);
    const int leave = DeductibleLeaveDays(in.priorLeaveDays, in.monthLeaveDays);
    // 32-bit integer arithmetic; computed wider so that absurd inputs wrap instead of overflowing.
    const auto wrap32 = [](long long v) { return static_cast<int>(static_cast<unsigned int>(v)); };
    const int adjusted = wrap32(static_cast<long long>(basic) +
                                10LL * (7LL * in.travelDays + in.overtimeHours - 2LL * in.lateHours - 10LL * leave));
    const double a = static_cast<double>(adjusted);

    SalaryFigures f;
    QString* const contributions[] = {&f.pension,   &f.medical,     &f.unemployment, &f.workInjury,
                                      &f.maternity, &f.housingFund, &f.unionFee};
    const double rates[] = {0.08, 0.02, 0.002, 0.005, 0.001, 0.15, 0.0015};
    for (int i = 0; i < 7; ++i) *contributions[i] = Figure(a * rates[i]);

    const float tax = IncomeTax(wrap32(static_cast<long long>(adjusted) - kTaxThreshold));
    f.incomeTax = Figure(static_cast<double>(tax));

    // From the contributions as shown, not their unrounded products.
    double net = a;
    for (const QString* c : contributions) net -= LeadingReal(*c);
    net -= static_cast<double>(tax);
    f.netPay = Figure(net);
    return f;
}
