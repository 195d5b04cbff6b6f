#pragma once
#include "domain/payroll/SalaryComputation.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Wage tax withheld cumulatively over the tax year ("现行规则"), in exact
// decimals: every amount is a whole number of fen (0.01 yuan), every rate a
// whole number of parts per 10,000, and no binary floating point is involved.

using Fen = std::int64_t;

// An amount as typed: blanks at both ends, then 1 to 9 digits, optionally a
// point and 1 or 2 digits. None for anything else (a sign, a third decimal).
std::optional<Fen> ParseAmount(QStringView text);
// "6543.21", "-0.05", "0.00".
QString AmountText(Fen amount);
// A stored money value to the nearest fen; none when it is not finite or beyond
// 10^13 yuan, where a double no longer holds every fen.
std::optional<Fen> FenOfStored(double value);

// The nine figures of a salary in the order of SalaryFigures: the seven
// contributions, 个人所得税, 税后工资.
inline constexpr int kSalaryFigureCount = 9;
using SalaryAmounts = std::array<Fen, kSalaryFigureCount>;

// An earlier month of the tax year, as 工资 holds it, and its special deduction.
struct EarlierMonth {
    SalaryAmounts stored{};
    Fen specialDeduction = 0;
};

struct WithholdingInput {
    QString basicPay;  // as typed
    int lateHours = 0;
    int overtimeHours = 0;
    int travelDays = 0;
    int monthLeaveDays = 0;
    int priorLeaveDays = 0;  // months 1 to the month before, same year
    Fen specialDeduction = 0;  // of this month
    // The months of the year since the rule set applies, before this one, that
    // hold a stored salary; months without one count no basic deduction.
    std::vector<EarlierMonth> earlierMonths;
};

struct Withholding {
    Fen basicPay = 0;
    SalaryAmounts figures{};
    Fen income = 0;             // the month's pay with its attendance and leave: 应发工资
    Fen cumulativeTaxable = 0;  // the year's taxable income so far, this month included
    // The figures as the statements bind them: two decimals, exact.
    SalaryFigures Texts() const;
};

// None when the basic pay is not an amount.
std::optional<Withholding> ComputeWithholding(const WithholdingInput& input);
