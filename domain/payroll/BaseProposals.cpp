#include "domain/payroll/BaseProposals.h"

#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/ResultRows.h"
#include "domain/payroll/MonthPay.h"
#include "domain/payroll/PayItems.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Roles.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr int kPension = 0;
constexpr int kHousingFund = 5;
constexpr Fen kMostBase = Fen(10000000) * 100;
const QString kFigureColumns = QStringLiteral("g.基本工资, g.养老保险, g.医疗保险, g.失业保险, g.工伤保险, g.生育保险, "
                                              "g.公积金, g.工会费, g.个人所得税, g.税后工资");

StatementParams YearParam(int year) { return {NumberParam(QString::number(year))}; }

}  // namespace

std::optional<BaseProposals> ProposeBases(CDbConnection& connection, int year)
{
    BaseProposals result;
    result.year = year;
    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(connection);
    if (!sets) return std::nullopt;
    const RuleSetStart* january = RuleSetFor(*sets, year, 1);
    if (!january || january->rules != kCurrentRules) {
        result.refusal = kOriginalRulesRefusal;
        return result;
    }
    CDbRecordset rs;
    rs.SetConnection(&connection);
    rs.SetCursorLocation(CDbRecordset::adUseClient);
    const std::optional<ContributionSettings> settings = ReadContributionSettings(rs, year, 1);
    const std::optional<QStringList> tables = ListTables(connection);
    if (!settings || !tables) return std::nullopt;

    // Each employee's stored months of the year before with the 应发工资 they tell.
    const bool details = tables->contains(kPayDetailTable);
    QString sql = QStringLiteral("select g.员工号, g.月, ") + kFigureColumns;
    if (details)
        sql += u',' + PayDetailColumns() +
               QStringLiteral(" from 工资 g left join 工资明细 d on d.员工号=g.员工号 and d.年=g.年 and d.月=g.月");
    else
        sql += QStringLiteral(" from 工资 g");
    const auto months = connection.Query(sql + QStringLiteral(" where g.年=?"), YearParam(year - 1));
    const auto employees = connection.Query(QStringLiteral("select 员工号, 员工名称 from 员工 order by 员工号"), {});
    const auto stored =
        connection.Query(QStringLiteral("select 员工号 from 缴费基数 where 起始年=? and 起始月=1"), YearParam(year));
    if (!months || !employees || !stored) return std::nullopt;
    struct Sum
    {
        Fen gross = 0;
        int months = 0;
    };
    std::map<int, Sum> sums;
    for (int r = 0; r < months->RowCount(); ++r) {
        StoredSalary figures{};
        for (size_t i = 0; i < figures.size(); ++i) figures[i] = VariantToReal(months->Value(r, 2 + int(i)));
        const int month = VariantToInt(months->Value(r, 1));
        const RuleSetStart* set = RuleSetFor(*sets, year - 1, month);
        const std::optional<PayDetail> detail =
            details ? PayDetailOf(*months, r, 2 + int(figures.size())) : std::nullopt;
        // A month that tells no 应发工资 (原规则 without its detail, figures changed by hand) does not count.
        const std::optional<StoredGross> gross = GrossOfStored(detail, figures, set && set->rules == kCurrentRules);
        if (!gross) continue;
        Sum& sum = sums[VariantToInt(months->Value(r, 0))];
        sum.gross += gross->gross;
        ++sum.months;
    }
    std::set<int> replaced;
    for (int r = 0; r < stored->RowCount(); ++r) replaced.insert(VariantToInt(stored->Value(r, 0)));
    for (int r = 0; r < employees->RowCount(); ++r) {
        const int number = VariantToInt(employees->Value(r, 0));
        const QString name = VariantToText(employees->Value(r, 1));
        const auto it = sums.find(number);
        BaseProposal p;
        p.number = number;
        p.name = name;
        if (it == sums.end()) {
            result.skipped.push_back(std::move(p));
            continue;
        }
        p.months = it->second.months;
        p.average = DivideHalfUp(it->second.gross, it->second.months);
        // Within what a typed base may be, whatever the settings bound.
        const Fen base = std::clamp<Fen>(p.average, 0, kMostBase);
        p.social = ClampedBase(base, (*settings)[kPension]);
        p.housing = ClampedBase(base, (*settings)[kHousingFund]);
        p.replaces = replaced.count(number) > 0;
        result.proposed.push_back(std::move(p));
    }
    return result;
}

BaseStoreResult StoreBaseProposals(CDbConnection& connection, const BaseProposals& proposals)
{
    BaseStoreResult result;
    if (!proposals.refusal.isEmpty() || proposals.proposed.empty()) {
        result.fault = proposals.refusal.isEmpty() ? QStringLiteral("没有可以生成的缴费基数。") : proposals.refusal;
        return result;
    }
    if (!MayChangeNow(connection, {kBaseTable})) {
        result.fault = kNoPermissionMessage;
        return result;
    }
    CDbTransaction transaction(connection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockTable(kBaseTable)) {
        result.fault = transaction.Error();
        return result;
    }
    const QStringList key{QStringLiteral("员工号"), QStringLiteral("起始年"), QStringLiteral("起始月")};
    const ChangeStatement insert = InsertInto(kBaseTable);
    const ChangeStatement update =
        UpdateSet(kBaseTable, {QStringLiteral("社保基数"), QStringLiteral("公积金基数")}, key);
    const QString year = QString::number(proposals.year);
    std::vector<QStringList> rows;
    for (const BaseProposal& p : proposals.proposed) {
        const QString number = QString::number(p.number);
        const auto found =
            connection.Query(QStringLiteral("select count(*) from 缴费基数 where 员工号=? and 起始年=? and 起始月=1"),
                             {NumberParam(number), NumberParam(year)});
        if (!found || found->RowCount() != 1) {
            result.fault = connection.LastError().simplified();
            return result;
        }
        const StatementParams bases{NumberParam(AmountText(p.social)), NumberParam(AmountText(p.housing))};
        const StatementParams month{NumberParam(number), NumberParam(year), NumberParam(QStringLiteral("1"))};
        // An insert takes the key first, an update the bases first.
        const bool exists = VariantToInt(found->Value(0, 0)) > 0;
        StatementParams params = exists ? bases : month;
        const StatementParams& rest = exists ? month : bases;
        params.insert(params.end(), rest.begin(), rest.end());
        const ChangeStatement& statement = exists ? update : insert;
        if (!ExecuteAndLogQuietly(connection, statement.sql, params, statement.audited)) {
            result.fault = QStringLiteral("%1 %2：").arg(p.number).arg(p.name) + connection.LastError().simplified();
            return result;
        }
        rows.push_back({number, year, QStringLiteral("1")});
    }
    if (!transaction.Commit()) {
        result.fault = transaction.Error();
        return result;
    }
    result.paidNotice = PaidMonthsNotice(connection, kBaseTable, rows);
    return result;
}
