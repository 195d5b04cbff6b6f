#include "domain/payroll/PayrollRun.h"

#include "data/DbCatalog.h"

#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "domain/payroll/SpecialDeductions.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Roles.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

const QString kSalaryTable = QStringLiteral("工资");
const QStringList kSalaryKey{QStringLiteral("员工号"), QStringLiteral("年"), QStringLiteral("月")};
const QStringList kFigureColumns{QStringLiteral("基本工资"), QStringLiteral("养老保险"), QStringLiteral("医疗保险"),
                                 QStringLiteral("失业保险"), QStringLiteral("工伤保险"), QStringLiteral("生育保险"),
                                 QStringLiteral("公积金"),   QStringLiteral("工会费"),   QStringLiteral("个人所得税"),
                                 QStringLiteral("税后工资")};
constexpr int kStoreChunk = 1000;  // rows between two progress reports

QString N(int v) { return QString::number(v); }

int IntOf(const CResultRows& rows, int r, int c) { return VariantToInt(rows.Value(r, c)); }

const QString* Figures(const SalaryFigures& f, int i)
{
    const QString* figures[] = {&f.pension,     &f.medical,  &f.unemployment, &f.workInjury, &f.maternity,
                                &f.housingFund, &f.unionFee, &f.incomeTax,    &f.netPay};
    return figures[i];
}

// Whether storing the pay would change the stored row: its ten figures as the
// database would hold them.
bool Differs(const PayrollRow& row)
{
    if (LeadingReal(row.pay->basicPay) != row.storedFigures[0]) return true;
    for (int i = 0; i < kSalaryFigureCount; ++i)
        if (LeadingReal(*Figures(row.pay->figures, i)) != row.storedFigures[size_t(i) + 1]) return true;
    return false;
}

StatementParams SalaryParams(const PayrollRow& row, int year, int month)
{
    StatementParams params{NumberParam(N(row.number)), NumberParam(N(year)), NumberParam(N(month)),
                           NumberParam(row.pay->basicPay)};
    for (int i = 0; i < kSalaryFigureCount; ++i) params.push_back(NumberParam(*Figures(row.pay->figures, i)));
    return params;
}

}  // namespace

QString PayrollRow::StatusText() const
{
    switch (status) {
    case NotComputed: return QStringLiteral("未计算");
    case Stored: return QStringLiteral("已保存");
    case StoredWillChange: return QStringLiteral("已保存，将改变");
    case Refused: break;
    }
    return refusal;
}

QString PayrollRow::Notice() const { return pay && pay->bonusMerged ? kBonusMergedNotice : QString(); }

Fen FenOfFigure(const QString& text)
{
    // Rounded as the lists and payslips print it, so that sums match the cells.
    const double value = LeadingReal(text);
    return std::fabs(value) < 1e12 ? HundredthsAsPrinted(value) : 0;
}

Fen ContributionsOf(const SalaryFigures& f)
{
    Fen sum = 0;
    for (int i = 0; i < 6; ++i) sum += FenOfFigure(*Figures(f, i));
    return sum;
}

std::pair<int, int> NextPayrollMonth(CDbConnection& connection)
{
    const QDate today = QDate::currentDate();
    const auto rows = connection.Query(QStringLiteral("select max(年*100+月) from 工资 where 月>=1 and 月<=12"), {});
    if (!rows || rows->RowCount() == 0 || rows->Kind(0, 0) == CResultRows::CellKind::Null)
        return {today.year(), today.month()};
    const int latest = IntOf(*rows, 0, 0);
    const int year = latest / 100, month = latest % 100;
    return month == 12 ? std::pair(year + 1, 1) : std::pair(year, month + 1);
}

bool CPayrollRun::Load(CDbConnection& connection, const PayrollSelection& selection)
{
    m_selection = selection;
    m_rows.clear();
    m_fault.clear();
    return ReadAll(connection);
}

bool CPayrollRun::ReadAll(CDbConnection& connection)
{
    const int year = m_selection.year, month = m_selection.month;
    auto read = [&](const QString& sql, const StatementParams& params) {
        auto rows = connection.Query(sql, params);
        if (!rows && m_fault.isEmpty())
            m_fault = QStringLiteral("读取工资数据失败：") + connection.LastError().simplified();
        return rows;
    };

    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(connection);
    if (!sets) {
        m_fault = QStringLiteral("读取工资规则失败：") + connection.LastError().simplified();
        return false;
    }
    const RuleSetStart* set = RuleSetFor(*sets, year, month);
    m_ruleSet = set ? std::optional<RuleSetStart>(*set) : std::nullopt;

    QString sql = QStringLiteral("select 员工号, 员工名称, 现部门, 现职位 from 员工");
    QStringList conditions;
    StatementParams params;
    if (!m_selection.department.isEmpty()) {
        conditions << QStringLiteral("现部门=?");
        params.push_back(TextParam(m_selection.department));
    }
    if (!m_selection.state.isEmpty()) {
        conditions << QStringLiteral("人员状态=?");
        params.push_back(TextParam(m_selection.state));
    }
    if (!m_selection.exceptState.isEmpty()) {
        conditions << QStringLiteral("(人员状态 is null or 人员状态<>?)");
        params.push_back(TextParam(m_selection.exceptState));
    }
    if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    const auto employees = read(sql + QStringLiteral(" order by 员工号"), params);
    if (!employees) return false;
    std::unordered_map<int, size_t> rowOf;
    m_rows.resize(size_t(employees->RowCount()));
    for (int r = 0; r < employees->RowCount(); ++r) {
        PayrollRow& row = m_rows[size_t(r)];
        row.number = IntOf(*employees, r, 0);
        row.name = VariantToText(employees->Value(r, 1));
        row.department = VariantToText(employees->Value(r, 2));
        row.input.department = row.department;
        row.input.post = VariantToText(employees->Value(r, 3));
        rowOf.emplace(row.number, size_t(r));
    }
    const auto each = [&](const std::shared_ptr<const CResultRows>& rows, const auto& take) {
        for (int r = 0; r < rows->RowCount(); ++r)
            if (const auto it = rowOf.find(IntOf(*rows, r, 0)); it != rowOf.end()) take(m_rows[it->second], r);
    };
    const StatementParams yearMonth{NumberParam(N(year)), NumberParam(N(month))};

    // The month's attendance (the first row, as the screen takes it) and the two leave sums.
    const auto attendance =
        read(QStringLiteral("select 员工号, 迟到时间, 加班时间, 出差天数 from 考勤 where 年=? and 月=?"), yearMonth);
    if (!attendance) return false;
    std::vector<bool> seen(m_rows.size());
    each(attendance, [&](PayrollRow& row, int r) {
        const size_t index = size_t(&row - m_rows.data());
        if (seen[index]) return;
        seen[index] = true;
        row.input.attendance.lateHours = IntOf(*attendance, r, 1);
        row.input.attendance.overtimeHours = IntOf(*attendance, r, 2);
        row.input.attendance.travelDays = IntOf(*attendance, r, 3);
    });
    const auto leave =
        read(QStringLiteral("select 员工号, sum(天数) from 休假 where 年=? and 月=? group by 员工号"), yearMonth);
    if (!leave) return false;
    each(leave, [&](PayrollRow& row, int r) { row.input.attendance.monthLeaveDays = IntOf(*leave, r, 1); });
    if (month != 1) {
        const auto prior =
            read(QStringLiteral("select 员工号, sum(天数) from 休假 where 年=? and 月>=1 and 月<=? group by 员工号"),
                 {NumberParam(N(year)), NumberParam(N(month - 1))});
        if (!prior) return false;
        each(prior, [&](PayrollRow& row, int r) { row.input.attendance.priorLeaveDays = IntOf(*prior, r, 1); });
    }

    // The basic pay of the latest earlier month, and what the month holds already.
    const auto latest =
        read(QStringLiteral("select g.员工号, g.基本工资 from 工资 g join (select 员工号, max(年*100+月) as k "
                            "from 工资 where 年*100+月<? and 月>=1 and 月<=12 group by 员工号) m "
                            "on g.员工号=m.员工号 and g.年*100+g.月=m.k"),
             {NumberParam(N(year * 100 + month))});
    if (!latest) return false;
    each(latest, [&](PayrollRow& row, int r) {
        const std::optional<Fen> pay = FenOfStored(VariantToReal(latest->Value(r, 1)));
        if (!pay || latest->Kind(r, 1) == CResultRows::CellKind::Null) return;
        // 原规则 takes whole yuan, as the salary screen shows them.
        row.basicPay = m_ruleSet ? AmountText(*pay) : QString::number(*pay / 100);
        if (!m_ruleSet && *pay % 100 != 0) row.basicPay = AmountText(*pay);
        row.proposed = true;
    });
    const auto stored = read(QStringLiteral("select 员工号, ") + kFigureColumns.join(u',') +
                                 QStringLiteral(" from 工资 where 年=? and 月=?"),
                             yearMonth);
    if (!stored) return false;
    each(stored, [&](PayrollRow& row, int r) {
        row.stored = true;
        for (int i = 0; i < 10; ++i) row.storedFigures[size_t(i)] = VariantToReal(stored->Value(r, 1 + i));
        // A stored month keeps its own basic pay.
        const Fen pay = FenOfStored(row.storedFigures[0]).value_or(0);
        row.basicPay = m_ruleSet || pay % 100 != 0 ? AmountText(pay) : QString::number(pay / 100);
        row.proposed = false;
    });
    // A stored month keeps the department and post it was computed in, also
    // when it is computed again after a move.
    if (const std::optional<QStringList> tables = ListTables(connection); tables && tables->contains(kPayDetailTable)) {
        const auto places =
            read(QStringLiteral("select 员工号, 部门, 职位 from 工资明细 where 年=? and 月=?"), yearMonth);
        if (!places) return false;
        each(places, [&](PayrollRow& row, int r) {
            if (!row.stored || places->Kind(r, 1) == CResultRows::CellKind::Null) return;
            row.department = row.input.department = VariantToText(places->Value(r, 1));
            row.input.post = VariantToText(places->Value(r, 2));
        });
    }

    if (m_ruleSet && m_ruleSet->rules == kCurrentRules) {
        // The year's earlier months since the set applies, and the special deductions.
        const int first = m_ruleSet->year == year ? m_ruleSet->month : 1;
        const StatementParams range{NumberParam(N(year)), NumberParam(N(first)), NumberParam(N(month))};
        const auto earlier = read(QStringLiteral("select 员工号, 月, ") + kFigureColumns.mid(1).join(u',') +
                                      QStringLiteral(" from 工资 where 年=? and 月>=? and 月<? order by 员工号, 月"),
                                  range);
        if (!earlier) return false;
        std::unordered_map<int, std::map<int, EarlierMonth>> months;
        bool exact = true;
        for (int r = 0; r < earlier->RowCount(); ++r) {
            EarlierMonth& e = months[IntOf(*earlier, r, 0)][IntOf(*earlier, r, 1)];
            for (int i = 0; i < kSalaryFigureCount; ++i) {
                const std::optional<Fen> amount = FenOfStored(VariantToReal(earlier->Value(r, 2 + i)));
                exact = exact && amount;
                e.stored[size_t(i)] += amount.value_or(0);
            }
        }
        const auto deductions = read(QStringLiteral("select 员工号, 月, ") + DeductionColumns().join(u',') + u',' +
                                         DeductionCountColumns().join(u',') +
                                         QStringLiteral(" from 专项附加扣除 where 年=? and 月>=? and 月<=?"),
                                     range);
        if (!deductions || !exact) {
            if (m_fault.isEmpty()) m_fault = QStringLiteral("读取工资规则或累计数据失败，未保存！");
            return false;
        }
        std::unordered_map<int, std::map<int, Fen>> deducted;
        for (int r = 0; r < deductions->RowCount(); ++r) {
            DeductionRow d;
            for (int i = 0; i < kDeductionKindCount; ++i) {
                const std::optional<Fen> amount = FenOfStored(VariantToReal(deductions->Value(r, 2 + i)));
                if (!amount) {
                    m_fault = QStringLiteral("读取工资规则或累计数据失败，未保存！");
                    return false;
                }
                d.amounts[size_t(i)] = *amount;
            }
            d.children = IntOf(*deductions, r, 2 + kDeductionKindCount);
            d.infants = IntOf(*deductions, r, 3 + kDeductionKindCount);
            deducted[IntOf(*deductions, r, 0)][IntOf(*deductions, r, 1)] += MonthlyDeduction(d);
        }
        if (!ReadPayItems(connection, months)) return false;
        for (PayrollRow& row : m_rows) {
            const auto& own = deducted[row.number];
            const auto deductionOf = [&](int k) {
                const auto it = own.find(k);
                return it == own.end() ? Fen(0) : it->second;
            };
            row.input.specialDeduction = deductionOf(month);
            for (auto& [k, e] : months[row.number]) {
                e.specialDeduction = deductionOf(k);
                row.input.earlierMonths.push_back(e);
            }
        }
    }
    for (PayrollRow& row : m_rows) Compute(row);
    return true;
}

bool CPayrollRun::ReadPayItems(CDbConnection& connection, std::unordered_map<int, std::map<int, EarlierMonth>>& months)
{
    if (!HasPayItemTables(connection)) return true;
    const int year = m_selection.year, month = m_selection.month;
    const QString bad = QStringLiteral("读取缴费参数、缴费基数或工资加减项失败，未保存！");
    const auto fail = [&] {
        if (m_fault.isEmpty()) m_fault = bad;
        return false;
    };
    std::unordered_map<int, size_t> rowOf;
    for (size_t i = 0; i < m_rows.size(); ++i) rowOf.emplace(m_rows[i].number, i);
    const auto rowFor = [&](int number) -> PayrollRow* {
        const auto it = rowOf.find(number);
        return it == rowOf.end() ? nullptr : &m_rows[it->second];
    };
    const auto fen = [](const CResultRows& rows, int r, int c) { return FenOfStored(VariantToReal(rows.Value(r, c))); };

    CDbRecordset rs;
    rs.SetConnection(&connection);
    const std::optional<ContributionSettings> settings = ReadContributionSettings(rs, year, month);
    if (!settings) return fail();
    const StatementParams upTo{NumberParam(N(year)), NumberParam(N(year)), NumberParam(N(month))};
    const auto bases =
        connection.Query(QStringLiteral("select 员工号, 社保基数, 公积金基数 from 缴费基数 where 起始年<? or "
                                        "(起始年=? and 起始月<=?) order by 员工号, 起始年, 起始月"),
                         upTo);
    const auto items = connection.Query(PayItemAmountsSelect(true), {NumberParam(N(year)), NumberParam(N(month))});
    const auto choices =
        connection.Query(QStringLiteral("select 员工号, 计税方式 from 年终奖计税 where 年=?"), {NumberParam(N(year))});
    const int first = m_ruleSet->year == year ? m_ruleSet->month : 1;
    const auto lines = connection.Query(
        QStringLiteral("select 员工号, 月, 类别, 金额 from 工资明细项目 where 年=? and 月>=? and 月<?"),
        {NumberParam(N(year)), NumberParam(N(first)), NumberParam(N(month))});
    if (!bases || !items || !choices || !lines) return fail();
    for (PayrollRow& row : m_rows) {
        row.input.settings = *settings;
        row.input.bonusSeparate = DefaultBonusSeparate(year);
        row.input.withLines = true;
    }
    for (int r = 0; r < bases->RowCount(); ++r) {
        PayrollRow* row = rowFor(IntOf(*bases, r, 0));
        if (!row) continue;
        row->input.bases = {fen(*bases, r, 1), fen(*bases, r, 2)};  // the latest start last
        if (!row->input.bases.social || !row->input.bases.housing) return fail();
    }
    for (int r = 0; r < items->RowCount(); ++r) {
        PayrollRow* row = rowFor(IntOf(*items, r, 0));
        if (!row) continue;
        const std::optional<Fen> amount = fen(*items, r, 5);
        if (!amount) return fail();
        row->input.items.push_back({VariantToText(items->Value(r, 1)),
                                    PayItemKind(VariantToText(items->Value(r, 2)), VariantToText(items->Value(r, 3)),
                                                VariantToText(items->Value(r, 4))),
                                    *amount});
    }
    for (int r = 0; r < choices->RowCount(); ++r)
        if (PayrollRow* row = rowFor(IntOf(*choices, r, 0)))
            row->input.bonusSeparate = VariantToText(choices->Value(r, 1)) == kSeparateBonus;
    for (int r = 0; r < lines->RowCount(); ++r) {
        const auto own = months.find(IntOf(*lines, r, 0));
        if (own == months.end()) continue;
        const auto m = own->second.find(IntOf(*lines, r, 1));
        const std::optional<Fen> amount = fen(*lines, r, 3);
        if (!amount) return fail();
        if (m != own->second.end()) AddEarlierLine(m->second, VariantToText(lines->Value(r, 2)), *amount);
    }
    return true;
}

void CPayrollRun::Compute(PayrollRow& row) const
{
    row.pay.reset();
    row.refusal.clear();
    if (row.IsEmpty()) {
        row.status = row.stored ? PayrollRow::Stored : PayrollRow::NotComputed;
        return;
    }
    const RuleSetStart* set = RuleSet();
    QString refusal = YearMonthRangeRefusal(N(m_selection.year), N(m_selection.month));
    if (refusal.isEmpty()) refusal = BasicPayRefusal(row.basicPay, set);
    MonthPayResult result;
    if (refusal.isEmpty()) {
        MonthPayInput input = row.input;
        input.basicPay = row.basicPay;
        result = ComputeMonthPay(input, set);
        refusal = result.refusal;
    }
    if (!refusal.isEmpty()) {
        row.refusal = refusal;
        row.status = PayrollRow::Refused;
        return;
    }
    row.pay = std::move(result.pay);
    const SalaryFigures& f = row.pay->figures;
    row.shown = {FenOfFigure(row.pay->basicPay), ContributionsOf(f), FenOfFigure(f.unionFee), FenOfFigure(f.incomeTax),
                 FenOfFigure(f.netPay)};
    row.status = !row.stored    ? PayrollRow::NotComputed
                 : Differs(row) ? PayrollRow::StoredWillChange
                                : PayrollRow::Stored;
}

void CPayrollRun::SetBasicPay(int index, const QString& basicPay)
{
    if (index < 0 || size_t(index) >= m_rows.size()) return;
    PayrollRow& row = m_rows[size_t(index)];
    row.basicPay = basicPay;
    row.proposed = false;
    Compute(row);
}

std::vector<PayrollTotals> CPayrollRun::Totals() const
{
    std::map<QString, PayrollTotals> departments;
    PayrollTotals all;
    for (const PayrollRow& row : m_rows) {
        if (!row.pay) continue;
        PayrollTotals& d = departments[row.department];
        d.department = row.department;
        for (PayrollTotals* t : {&d, &all}) {
            const MonthPay& p = *row.pay;
            ++t->employees;
            t->basicPay += row.shown.basicPay;
            t->adjustment += p.adjustment;
            t->gross += p.gross;
            t->incomeItems += p.incomeItems;
            t->deductionItems += p.deductionItems;
            t->contributions += row.shown.contributions;
            t->unionFee += row.shown.unionFee;
            t->incomeTax += row.shown.incomeTax;
            t->netPay += row.shown.netPay;
            t->lateHours += p.attendance.lateHours;
            t->overtimeHours += p.attendance.overtimeHours;
            t->travelDays += p.attendance.travelDays;
            t->leaveDays += p.deductibleLeaveDays;
        }
    }
    std::vector<PayrollTotals> totals;
    for (auto& [name, t] : departments) totals.push_back(t);
    totals.push_back(all);
    return totals;
}

CPayrollRun::Plan CPayrollRun::Planned(bool recompute) const
{
    Plan plan;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const PayrollRow& row = m_rows[i];
        if (row.IsEmpty()) continue;
        if (row.status == PayrollRow::Refused) {
            plan.refusals << QStringLiteral("%1 %2：%3").arg(row.number).arg(row.name, row.refusal);
            continue;
        }
        if (!row.stored)
            plan.inserts.push_back(int(i));
        else if (recompute && row.status == PayrollRow::StoredWillChange)
            plan.updates.push_back(int(i));
    }
    return plan;
}

CPayrollRun::StoreResult CPayrollRun::Store(CDbConnection& connection, bool recompute, const Progress& progress)
{
    StoreResult result;
    if (!MayChangeNow(connection, {kSalaryTable, kPayDetailTable})) {
        result.outcome = StoreResult::Refused;
        result.message = kNoPermissionMessage;
        return result;
    }
    const Plan before = Planned(recompute);
    if (!before.refusals.isEmpty()) {
        result.outcome = StoreResult::Refused;
        result.message = before.refusals.join(u'\n');
        return result;
    }
    if (before.Count() == 0) return result;

    // The salary screen's store and the rule sets' changes lock 工资 as this does.
    CDbTransaction transaction(connection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockTable(kSalaryTable)) {
        result.outcome = StoreResult::Failed;
        result.message = transaction.Error();
        return result;
    }
    // Everything as it stands now, with the basic pays typed.
    std::unordered_map<int, QString> typed;
    for (const PayrollRow& row : m_rows) typed.emplace(row.number, row.basicPay);
    const std::optional<RuleSetStart> loadedSet = m_ruleSet;
    CPayrollRun now;
    if (!now.Load(connection, m_selection)) {
        result.outcome = StoreResult::Failed;
        result.message = now.Fault();
        return result;
    }
    const auto sameSet = [](const std::optional<RuleSetStart>& a, const std::optional<RuleSetStart>& b) {
        if (!a || !b) return !a && !b;
        return a->year == b->year && a->month == b->month && a->rules == b->rules;
    };
    if (!sameSet(loadedSet, now.m_ruleSet)) {
        result.outcome = StoreResult::Changed;
        result.message = QStringLiteral("工资规则已被修改，未保存！");
        return result;
    }
    for (size_t i = 0; i < now.m_rows.size(); ++i) {
        PayrollRow& row = now.m_rows[i];
        const auto it = typed.find(row.number);
        // An employee who joined the selection meanwhile is not paid by this store.
        if (it == typed.end())
            row.basicPay.clear();
        else if (!row.stored || recompute)
            row.basicPay = it->second;
        now.Compute(row);
    }
    const Plan plan = now.Planned(recompute);
    if (!plan.refusals.isEmpty()) {
        result.outcome = StoreResult::Refused;
        result.message = plan.refusals.join(u'\n');
        return result;
    }

    const int year = m_selection.year, month = m_selection.month;
    const int total = plan.Count();
    const bool current = now.m_ruleSet.has_value();
    const bool withLines = HasPayItemTables(connection);
    int done = 0;
    for (size_t first = 0; first < plan.inserts.size(); first += kStoreChunk) {
        StatementBatch salaries{InsertInto(kSalaryTable).sql, {}};
        StatementBatch details{PayDetailInsert(current), {}};
        StatementBatch items{PayLineInsert(false), {}}, contributions{PayLineInsert(true), {}};
        const size_t last = std::min(plan.inserts.size(), first + kStoreChunk);
        for (size_t k = first; k < last; ++k) {
            const PayrollRow& row = now.m_rows[size_t(plan.inserts[k])];
            salaries.rows.push_back(SalaryParams(row, year, month));
            details.rows.push_back(PayDetailParams(row.number, year, month, *row.pay));
            for (StatementParams& p : PayLineParams(row.number, year, month, *row.pay, false))
                items.rows.push_back(std::move(p));
            for (StatementParams& p : PayLineParams(row.number, year, month, *row.pay, true))
                contributions.rows.push_back(std::move(p));
        }
        StatementBatch log = InsertLogBatch(connection, kSalaryTable, salaries.rows);
        // No detail of an earlier salary row may stand in the way of the new one.
        StatementBatch stale{DeleteFrom(kPayDetailTable, kSalaryKey).sql, {}};
        for (const StatementParams& p : salaries.rows) stale.rows.push_back({p[0], p[1], p[2]});
        std::vector<StatementBatch> batches;
        batches.push_back(std::move(salaries));
        batches.push_back(std::move(log));
        if (withLines) {
            StatementBatch staleLines{DeleteFrom(kPayLineTable, kSalaryKey).sql, stale.rows};
            batches.push_back(std::move(staleLines));
        }
        batches.push_back(std::move(stale));
        batches.push_back(std::move(details));
        if (!items.rows.empty()) batches.push_back(std::move(items));
        if (!contributions.rows.empty()) batches.push_back(std::move(contributions));
        if (const std::optional<BatchRefusal> refusal = connection.ExecuteMany(std::move(batches))) {
            result.outcome = StoreResult::Failed;
            result.message = refusal->message.simplified();
            if (refusal->batch == 0 && refusal->row >= 0) {
                const PayrollRow& row = now.m_rows[size_t(plan.inserts[first + size_t(refusal->row)])];
                result.message = QStringLiteral("%1 %2：").arg(row.number).arg(row.name) + result.message;
            }
            return result;
        }
        done += int(last - first);
        if (progress) progress(done, total);
    }
    const ChangeStatement update = UpdateSet(kSalaryTable, kFigureColumns, kSalaryKey);
    for (int index : plan.updates) {
        const PayrollRow& row = now.m_rows[size_t(index)];
        StatementParams params = SalaryParams(row, year, month);
        std::rotate(params.begin(), params.begin() + 3, params.end());  // the figures, then the key
        if (!ExecuteAndLogQuietly(connection, update.sql, params, update.audited) ||
            !StorePayDetail(connection, row.number, year, month, *row.pay)) {
            result.outcome = StoreResult::Failed;
            result.message =
                QStringLiteral("%1 %2：").arg(row.number).arg(row.name) + connection.LastError().simplified();
            return result;
        }
        if (progress && (++done % kStoreChunk == 0 || done == total)) progress(done, total);
    }
    if (!transaction.Commit()) {
        result.outcome = StoreResult::Failed;
        result.message = transaction.Error();
        return result;
    }
    result.inserted = int(plan.inserts.size());
    result.updated = int(plan.updates.size());
    return result;
}
