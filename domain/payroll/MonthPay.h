#pragma once
#include "domain/payroll/CumulativeWithholding.h"
#include "domain/payroll/PayItems.h"
#include "domain/payroll/RuleSets.h"
#include "domain/payroll/SalaryComputation.h"
#include "data/StatementParams.h"
#include "domain/records/AttendanceChecks.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

class CDbConnection;
class CDbRecordset;

// One employee's month as every place that pays it computes it: the salary
// screen, the payroll run and its command. Gathering reads the database; the
// computation itself is pure, so the run can gather all employees at once and
// still compute each of them exactly as the screen does.

inline const QString kPayDetailTable = QStringLiteral("工资明细");

struct MonthAttendance
{
    int lateHours = 0;
    int overtimeHours = 0;
    int travelDays = 0;
    int monthLeaveDays = 0;
    int priorLeaveDays = 0;  // months 1 to the month before, same year
};

struct MonthPayInput
{
    QString basicPay;  // as typed
    MonthAttendance attendance;
    QString department;  // 现部门 and 现职位 at the time of the computation
    QString post;
    // 现行规则 only: this month's special deduction and the year's earlier stored months.
    Fen specialDeduction = 0;
    std::vector<EarlierMonth> earlierMonths;
    ContributionSettings settings = DefaultContributionSettings();
    ContributionBases bases;
    std::vector<PayItemAmount> items;
    bool bonusSeparate = true;  // the employee's choice for the year
    bool withLines = false;     // the database keeps 工资明细项目
};

// A line of 工资明细项目: an item, a contribution with its base and rate, the bonus's tax.
struct PayLine
{
    QString name;
    QString kind;
    std::optional<Fen> base;
    std::optional<int> rate;  // parts per 10,000
    Fen amount = 0;
};

struct MonthPay
{
    QString rules;     // kOriginalRules or kCurrentRules
    QString basicPay;  // as stored: the typed text under 原规则, the exact amount under 现行规则
    SalaryFigures figures;
    MonthAttendance attendance;
    int deductibleLeaveDays = 0;
    Fen gross = 0;       // 应发工资
    Fen adjustment = 0;  // 考勤调整 = 应发工资 − 基本工资
    QString department;
    QString post;
    std::optional<Fen> specialDeduction;   // 现行规则 only
    std::optional<Fen> cumulativeTaxable;  // 现行规则 only
    Fen incomeItems = 0;                   // income items and the bonus, in 应发工资
    Fen deductionItems = 0;                // off after tax
    Fen bonusTax = 0;                      // part of 个人所得税
    bool bonusMerged = false;              // a bonus to be taxed on its own, merged: the year had one already
    std::vector<PayLine> lines;            // 现行规则 with withLines only
    bool withLines = false;
};

struct MonthPayResult
{
    std::optional<MonthPay> pay;
    QString refusal;  // why not, when there is no pay
};

// Why the basic pay cannot be stored for a month under the set (null: 原规则);
// empty when it can. 原规则 takes whole numbers, 现行规则 amounts of two decimals.
QString BasicPayRefusal(const QString& basicPay, const RuleSetStart* set);
// "基本工资必须为整数！" for a number with digits other than 0 after its point, else empty.
QString FractionRefusal(QStringView basicPay);

// The computation of the month under the set (null: 原规则).
MonthPayResult ComputeMonthPay(const MonthPayInput& input, const RuleSetStart* set);

// Gathers one employee's month as the salary screen reads it (the attendance row,
// the two leave sums by the month's text, under 现行规则 the earlier months and
// special deductions); none when a read failed.
std::optional<MonthPayInput> GatherMonthInput(CDbRecordset& rs, const QString& employee, const QString& year,
                                              const QString& month, const QString& basicPay, const RuleSetStart* set);

// The adjustment's parts that are not zero: "出差3天 +210.00", "加班11小时 +110.00",
// "迟到2小时 −40.00", "休假扣款1天 −100.00".
QStringList AdjustmentParts(const MonthAttendance& attendance, int deductibleLeaveDays);

// 工资明细 of a salary row: replaced (or removed) in the caller's transaction, quietly.
bool StorePayDetail(CDbConnection& connection, int employee, int year, int month, const MonthPay& pay);
bool RemovePayDetail(CDbConnection& connection, const QString& employee, const QString& year, const QString& month);
// The insert of a row and its values, for batches: 原规则's rows leave the two
// amounts of 现行规则 NULL.
QString PayDetailInsert(bool currentRules);
StatementParams PayDetailParams(int employee, int year, int month, const MonthPay& pay);
// The lines of a pay, those with a base (contributions) or those without, apart.
QString PayLineInsert(bool withBase);
std::vector<StatementParams> PayLineParams(int employee, int year, int month, const MonthPay& pay, bool withBase);

// The stored figures of a 工资 row, 基本工资 and the nine, as its REAL columns hold
// them (原规则 keeps six decimals): compared as stored, turned to fen where summed.
using StoredSalary = std::array<double, 1 + kSalaryFigureCount>;

// What 工资明细 holds of a row, as read back.
struct PayDetail
{
    QString rules;
    MonthAttendance attendance;
    int deductibleLeaveDays = 0;
    Fen adjustment = 0;
    Fen gross = 0;
};
// The select of a month's details by 员工号 (a "d." alias), for joining to 工资 g.
QString PayDetailColumns();
// One detail from the row's cells from column first on (PayDetailColumns' order); none when NULL.
class CResultRows;
std::optional<PayDetail> PayDetailOf(const CResultRows& rows, int row, int first);

// The 应发工资 of a row without 工资明细: under 原规则 the pension ÷ 0.08 when it
// reproduces the stored pension to the last decimal; under 现行规则 the pay after
// tax plus every deduction (which is how that set takes them). None otherwise.
std::optional<Fen> GrossWithoutDetail(const StoredSalary& stored, bool currentRules);

// The 工资明细 of one salary row; none when it has none (or it cannot be read).
std::optional<PayDetail> ReadPayDetail(CDbRecordset& rs, const QString& employee, const QString& year,
                                       const QString& month);

// 考勤调整 and 应发工资 of a stored row, as a payslip shows them: from its detail
// (with the adjustment's parts), else by GrossWithoutDetail (no parts); none when
// neither tells them.
struct StoredGross
{
    Fen adjustment = 0;
    Fen gross = 0;
    QStringList parts;
};
std::optional<StoredGross> GrossOfStored(const std::optional<PayDetail>& detail, const StoredSalary& stored,
                                         bool currentRules);

// The lines of a month's salary rows by 员工号; empty without 工资明细项目; none when they cannot be read.
std::optional<std::map<int, std::vector<PayLine>>> ReadPayLines(CDbConnection& connection, int year, int month);
// A payslip's two lines: each item signed ("绩效奖金 +1000.00，其他扣款 −200.00，年终奖个税 −3390.10")
// and each contribution with its base and rate ("养老保险 3000.00×8%=240.00").
struct PayLineTexts
{
    QString items;
    QString contributions;
};
PayLineTexts PayLineTextsOf(const std::vector<PayLine>& lines);

inline const QString kBonusMergedNotice =
    QStringLiteral("本纳税年度已有单独计税的全年一次性奖金，本月的全年一次性奖金并入综合所得计税。");
