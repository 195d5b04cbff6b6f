#pragma once
#include "domain/payroll/CumulativeWithholding.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>

class CDbRecordset;

// The monthly special additional deductions of 专项附加扣除: six amounts, each
// within its legal monthly cap, and the two counts the per-child caps take.

inline const QString kSpecialDeductionTable = QStringLiteral("专项附加扣除");

inline constexpr int kDeductionKindCount = 6;
// The amount columns, in table order.
const QStringList& DeductionColumns();
// The count columns: 子女数, 婴幼儿数.
const QStringList& DeductionCountColumns();

struct DeductionRow
{
    std::array<Fen, kDeductionKindCount> amounts{};
    int children = 0;
    int infants = 0;
};

// What the month deducts: each amount within its cap (0 when negative), and of
// the two housing kinds only the larger.
Fen MonthlyDeduction(const DeductionRow& row);

// The checks of an entry before it is stored, each failing check's message in
// column order, joined with no separator; empty when it passes. Amounts and
// counts as typed (an empty one is 0).
QString CheckDeductionEntry(const std::array<QString, kDeductionKindCount>& amounts, const QString& children,
                            const QString& infants);

// A count as typed: a whole number from 0 to 20; empty is 0.
std::optional<int> ParseDeductionCount(const QString& text);

// The deduction of each month from..to of the employee's year that has a row,
// read as any client wrote it; none when that cannot be read.
std::optional<std::map<int, Fen>> ReadMonthlyDeductions(CDbRecordset& rs, const QString& employee, int year,
                                                        int fromMonth, int toMonth);
