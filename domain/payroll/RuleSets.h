#pragma once
#include <QString>

#include <optional>
#include <vector>

class CDbConnection;

// The payroll's rule sets. "原规则" is the built-in computation (ComputeSalary);
// a row of 工资规则 names the month from which another set computes, so far
// only "现行规则" (ComputeWithholding). A database without rows, or without the
// table, computes every month by 原规则.

inline const QString kRuleSetTable = QStringLiteral("工资规则");
inline const QString kOriginalRules = QStringLiteral("原规则");
inline const QString kCurrentRules = QStringLiteral("现行规则");

struct RuleSetStart
{
    int year = 0;
    int month = 0;
    QString rules;
};

// The rows of 工资规则 in order of their start; empty when the database has no
// such table; none when they cannot be read.
std::optional<std::vector<RuleSetStart>> ReadRuleSets(CDbConnection& connection);

// The row whose set computes the month: the latest start at or before it; null
// for 原规则.
const RuleSetStart* RuleSetFor(const std::vector<RuleSetStart>& sets, int year, int month);

// "2027年1月" and "2027-01".
QString MonthText(int year, int month);
QString IsoMonth(int year, int month);

// Adding and removing 现行规则, for the screen and quorvan-admin alike. Check
// only reads; Store checks again and stores in one transaction that keeps
// salaries from being stored meanwhile, so that no stored salary is ever under
// a set that did not compute it.
enum class RuleSetAction { Check, Store };

struct RuleSetChange
{
    enum Outcome {
        Done,
        BadStart,        // year outside 1900–9999 or month outside 1–12
        AlreadySet,      // adding while a set is there (set)
        SalariesStored,  // 工资 holds salaryRows rows from the month on
        NoSet,           // removing without a set
        Failed,          // a read or the store failed
    };
    Outcome outcome = Done;
    RuleSetStart set;  // the set there is (or, when adding, the one added)
    int salaryRows = 0;
};

RuleSetChange AddCurrentRules(CDbConnection& connection, int year, int month, RuleSetAction action);
RuleSetChange RemoveCurrentRules(CDbConnection& connection, RuleSetAction action);
