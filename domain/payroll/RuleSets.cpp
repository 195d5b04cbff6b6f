#include "domain/payroll/RuleSets.h"

#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "domain/records/AuditTrail.h"

#include <algorithm>

namespace {

const QStringList kStartColumns{QStringLiteral("起始年"), QStringLiteral("起始月")};

bool IsValidStart(int year, int month) { return year >= 1900 && year <= 9999 && month >= 1 && month <= 12; }

// Rows of 工资 from the month on; -1 when that cannot be read.
int SalaryRowsFrom(CDbConnection& connection, int year, int month)
{
    CDbRecordset rs;
    rs.SetConnection(&connection);
    const QString y = QString::number(year);
    int rows = -1;
    if (rs.Open(QStringLiteral("select count(*) from 工资 where 年>? or (年=? and 月>=?)"),
                {NumberParam(y), NumberParam(y), NumberParam(QString::number(month))}) &&
        !rs.IsEOF())
        rs.GetValueInt(0, rows);
    return rows;
}

// While a set is added or removed, nobody else changes the sets or stores a salary.
struct ChangeTransaction
{
    explicit ChangeTransaction(CDbConnection& connection) : transaction(connection, CDbTransaction::Failures::Quiet) {}
    bool Lock()
    {
        return transaction.IsActive() && transaction.LockTable(kRuleSetTable) &&
               transaction.LockTable(QStringLiteral("工资"));
    }
    CDbTransaction transaction;
};

RuleSetChange Outcome(RuleSetChange::Outcome outcome, RuleSetStart set = {}, int salaryRows = 0)
{
    return {outcome, std::move(set), salaryRows};
}

}  // namespace

std::optional<std::vector<RuleSetStart>> ReadRuleSets(CDbConnection& connection)
{
    // A database that could not be upgraded has no sets. Asked first: inside a
    // transaction a failed statement would end it on PostgreSQL.
    const std::optional<QStringList> tables = ListTables(connection);
    if (!tables) return std::nullopt;
    if (!tables->contains(kRuleSetTable)) return std::vector<RuleSetStart>{};
    CDbRecordset rs;
    rs.SetConnection(&connection);
    if (!rs.Open(QStringLiteral("select 起始年, 起始月, 规则 from 工资规则 order by 起始年, 起始月")))
        return std::nullopt;
    std::vector<RuleSetStart> sets;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        RuleSetStart s;
        rs.GetValueInt(0, s.year);
        rs.GetValueInt(1, s.month);
        rs.GetValueString(2, s.rules);
        sets.push_back(std::move(s));
    }
    return sets;
}

const RuleSetStart* RuleSetFor(const std::vector<RuleSetStart>& sets, int year, int month)
{
    const RuleSetStart* found = nullptr;
    for (const RuleSetStart& s : sets)
        if (s.year < year || (s.year == year && s.month <= month)) found = &s;
    return found;
}

QString MonthText(int year, int month) { return QStringLiteral("%1年%2月").arg(year).arg(month); }

QString IsoMonth(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

RuleSetChange AddCurrentRules(CDbConnection& connection, int year, int month, RuleSetAction action)
{
    if (!IsValidStart(year, month)) return Outcome(RuleSetChange::BadStart);
    std::optional<ChangeTransaction> change;
    if (action == RuleSetAction::Store && !change.emplace(connection).Lock()) return Outcome(RuleSetChange::Failed);

    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(connection);
    if (!sets) return Outcome(RuleSetChange::Failed);
    if (!sets->empty()) return Outcome(RuleSetChange::AlreadySet, sets->front());
    const RuleSetStart added{year, month, kCurrentRules};
    const int salaries = SalaryRowsFrom(connection, year, month);
    if (salaries < 0) return Outcome(RuleSetChange::Failed);
    if (salaries > 0) return Outcome(RuleSetChange::SalariesStored, added, salaries);
    if (!change) return Outcome(RuleSetChange::Done, added);

    if (!ExecuteAndLog(
            connection, InsertInto(kRuleSetTable),
            {NumberParam(QString::number(year)), NumberParam(QString::number(month)), TextParam(kCurrentRules)}) ||
        !change->transaction.Commit())
        return Outcome(RuleSetChange::Failed);
    return Outcome(RuleSetChange::Done, added);
}

RuleSetChange RemoveCurrentRules(CDbConnection& connection, RuleSetAction action)
{
    std::optional<ChangeTransaction> change;
    if (action == RuleSetAction::Store && !change.emplace(connection).Lock()) return Outcome(RuleSetChange::Failed);

    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(connection);
    if (!sets) return Outcome(RuleSetChange::Failed);
    const auto current =
        std::find_if(sets->begin(), sets->end(), [](const RuleSetStart& s) { return s.rules == kCurrentRules; });
    if (current == sets->end()) return Outcome(RuleSetChange::NoSet);
    const int salaries = SalaryRowsFrom(connection, current->year, current->month);
    if (salaries < 0) return Outcome(RuleSetChange::Failed);
    if (salaries > 0) return Outcome(RuleSetChange::SalariesStored, *current, salaries);
    if (!change) return Outcome(RuleSetChange::Done, *current);

    if (!ExecuteAndLog(connection, DeleteFrom(kRuleSetTable, kStartColumns),
                       {NumberParam(QString::number(current->year)), NumberParam(QString::number(current->month))}) ||
        !change->transaction.Commit())
        return Outcome(RuleSetChange::Failed);
    return Outcome(RuleSetChange::Done, *current);
}
