#pragma once
#include "domain/payroll/SalaryComputation.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CDbRecordset;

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
// The value of a money column of the recordset's current row, as FenOfStored takes it.
std::optional<Fen> StoredFen(CDbRecordset& rs, int column);

// The nine figures of a salary in the order of SalaryFigures: the seven
// contributions, 个人所得税, 税后工资.
inline constexpr int kSalaryFigureCount = 9;
using SalaryAmounts = std::array<Fen, kSalaryFigureCount>;

// The seven contributions in the order of SalaryFigures: the five insurances,
// 公积金, 工会费. A rate is in parts per 10,000 (8 % = 800), floor and cap in fen.
inline constexpr int kContributionCount = 7;
inline constexpr int kRateScale = 10000;
struct ContributionRule
{
    int rate = 0;
    std::optional<Fen> floor, cap;  // none: no bound
};
using ContributionSettings = std::array<ContributionRule, kContributionCount>;
// The base within the rule's floor and cap.
Fen ClampedBase(Fen base, const ContributionRule& rule);
// n ÷ d to the nearest whole number, a half upwards (d > 0).
Fen DivideHalfUp(Fen n, Fen d);

// What 现行规则 takes without settings: 8 %, 2 %, 0.5 %, 0, 0, 12 %, 0.15 %, no bounds.
ContributionSettings DefaultContributionSettings();

// An employee's bases from a month on; none: the month's basic pay, unbounded.
struct ContributionBases
{
    std::optional<Fen> social;   // 社保基数: the five insurances and 工会费
    std::optional<Fen> housing;  // 公积金基数
};

// The annual one-off bonus taxed on its own: bonus × rate − quick deduction, the
// row chosen by bonus ÷ 12 on the monthly table, half up to the fen.
Fen SeparateBonusTax(Fen bonus);

// An earlier month of the tax year, as 工资 holds it, its special deduction and
// what of its stored figures is not cumulative taxable income.
struct EarlierMonth
{
    SalaryAmounts stored{};
    Fen specialDeduction = 0;
    // In 税后工资 but not taxable (tax-free items, a bonus taxed on its own) less
    // what came off after tax (deductions).
    Fen outsideIncome = 0;
    Fen bonusTax = 0;  // in 个人所得税 but not the cumulative withholding
    bool separateBonus = false;
};

struct WithholdingInput
{
    QString basicPay;  // as typed
    int lateHours = 0;
    int overtimeHours = 0;
    int travelDays = 0;
    int monthLeaveDays = 0;
    int priorLeaveDays = 0;    // months 1 to the month before, same year
    Fen specialDeduction = 0;  // of this month
    // The months of the year since the rule set applies, before this one, that
    // hold a stored salary; months without one count no basic deduction.
    std::vector<EarlierMonth> earlierMonths;
    ContributionSettings settings = DefaultContributionSettings();
    ContributionBases bases;
    // The month's pay items, each sum ≥ 0.
    Fen taxableItems = 0;
    Fen exemptItems = 0;
    Fen deductions = 0;         // off after tax
    Fen bonus = 0;              // 全年一次性奖金
    bool bonusSeparate = true;  // 单独计税 (unless an earlier month of the year had one)
};

struct Withholding
{
    Fen basicPay = 0;
    SalaryAmounts figures{};
    Fen income = 0;                               // the month's pay with its attendance and leave: 应发工资
    Fen cumulativeTaxable = 0;                    // the year's taxable income so far, this month included
    std::array<Fen, kContributionCount> bases{};  // each contribution's base as taken (clamped)
    bool bonusSeparate = false;                   // the bonus was taxed on its own
    Fen bonusTax = 0;                             // its tax, part of 个人所得税
    // The figures as the statements bind them: two decimals, exact.
    SalaryFigures Texts() const;
};

// None when the basic pay is not an amount.
std::optional<Withholding> ComputeWithholding(const WithholdingInput& input);
