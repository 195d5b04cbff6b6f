#include "domain/payroll/MonthPay.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "domain/payroll/SpecialDeductions.h"
#include "domain/records/AuditTrail.h"

#include <cmath>
#include <map>

namespace {

constexpr Fen kYuan = 100;
// The adjustment per unit under both sets, in fen.
constexpr Fen kTravelDay = 70 * kYuan;
constexpr Fen kOvertimeHour = 10 * kYuan;
constexpr Fen kLateHour = 20 * kYuan;
constexpr Fen kLeaveDay = 100 * kYuan;

const QString kWholePay = QStringLiteral("基本工资必须为整数！");
const QString kAmountPay = QStringLiteral("基本工资必须是不小于0的金额，最多两位小数！");

QString Signed(Fen amount)
{
    return (amount < 0 ? QStringLiteral("−") : QStringLiteral("+")) + AmountText(std::llabs(amount));
}

int LookupSum(CDbRecordset& rs, const QString& sql, const StatementParams& params)
{
    int value = 0;
    if (rs.Open(sql, params) && !rs.IsEOF()) rs.GetValueInt(QStringLiteral("a"), value);
    return value;
}

// Both rule sets' computations take the pay as typed and the attendance alike.
template <class Input>
Input WithAttendance(const MonthPayInput& in)
{
    Input input;
    input.basicPay = in.basicPay;
    input.lateHours = in.attendance.lateHours;
    input.overtimeHours = in.attendance.overtimeHours;
    input.travelDays = in.attendance.travelDays;
    input.monthLeaveDays = in.attendance.monthLeaveDays;
    input.priorLeaveDays = in.attendance.priorLeaveDays;
    return input;
}

}  // namespace

QString FractionRefusal(QStringView basicPay)
{
    // Read from the digits: a double would hide the fraction of a long number.
    if (!ParseDecimalNumber(basicPay)) return {};
    const qsizetype point = basicPay.indexOf(u'.');
    if (point < 0) return {};
    for (QChar c : basicPay.mid(point + 1))
        if (c >= u'1' && c <= u'9') return kWholePay;
    return {};
}

QString BasicPayRefusal(const QString& basicPay, const RuleSetStart* set)
{
    if (set) {
        if (set->rules != kCurrentRules)
            return QStringLiteral("未知的工资规则：") + set->rules + QStringLiteral("，未保存！");
        return ParseAmount(basicPay) ? QString() : kAmountPay;
    }
    // 原规则 computes from the whole pay: a fraction would be stored beside figures that ignore it.
    return ParseDecimalNumber(basicPay) ? FractionRefusal(basicPay) : kWholePay;
}

MonthPayResult ComputeMonthPay(const MonthPayInput& in, const RuleSetStart* set)
{
    MonthPay pay;
    pay.attendance = in.attendance;
    pay.department = in.department;
    pay.post = in.post;
    const MonthAttendance& a = in.attendance;
    pay.deductibleLeaveDays = DeductibleLeaveDays(a.priorLeaveDays, a.monthLeaveDays);
    if (!set) {
        const SalaryInput s = WithAttendance<SalaryInput>(in);
        pay.rules = kOriginalRules;
        pay.basicPay = in.basicPay;
        pay.figures = ComputeSalary(s);
        // The adjusted pay of the computation, in whole yuan as it computes it.
        const Fen basic = LeadingInteger(in.basicPay);
        pay.adjustment = kTravelDay * a.travelDays + kOvertimeHour * a.overtimeHours - kLateHour * a.lateHours -
                         kLeaveDay * pay.deductibleLeaveDays;
        pay.gross = basic * kYuan + pay.adjustment;
        return {pay, {}};
    }
    if (const QString refusal = BasicPayRefusal(in.basicPay, set); !refusal.isEmpty()) return {std::nullopt, refusal};
    WithholdingInput w = WithAttendance<WithholdingInput>(in);
    w.specialDeduction = in.specialDeduction;
    w.earlierMonths = in.earlierMonths;
    w.settings = in.settings;
    w.bases = in.bases;
    w.bonusSeparate = in.bonusSeparate;
    for (const PayItemAmount& item : in.items) {
        Fen& sum = item.kind == kDeductionLine ? w.deductions
                   : item.kind == kBonusLine   ? w.bonus
                   : item.kind == kTaxableLine ? w.taxableItems
                                               : w.exemptItems;
        sum += item.amount;
    }
    const std::optional<Withholding> result = ComputeWithholding(w);
    if (!result) return {std::nullopt, kAmountPay};
    pay.rules = kCurrentRules;
    pay.basicPay = AmountText(result->basicPay);
    pay.figures = result->Texts();
    pay.incomeItems = w.taxableItems + w.exemptItems + w.bonus;
    pay.deductionItems = w.deductions;
    pay.bonusTax = result->bonusTax;
    pay.bonusMerged = w.bonus > 0 && w.bonusSeparate && !result->bonusSeparate;
    pay.gross = result->income + pay.incomeItems;
    pay.adjustment = result->income - result->basicPay;
    pay.specialDeduction = in.specialDeduction;
    pay.cumulativeTaxable = result->cumulativeTaxable;
    pay.withLines = in.withLines;
    if (in.withLines) {
        for (const PayItemAmount& item : in.items) {
            QString kind = item.kind;
            if (kind == kBonusLine) kind = result->bonusSeparate ? kSeparateBonusLine : kTaxableLine;
            pay.lines.push_back({item.name, kind, std::nullopt, std::nullopt, item.amount});
        }
        for (int i = 0; i < kContributionCount; ++i)
            pay.lines.push_back({ContributionNames()[i], kContributionLine, result->bases[size_t(i)],
                                 in.settings[size_t(i)].rate, result->figures[size_t(i)]});
        if (result->bonusTax)
            pay.lines.push_back({kBonusTaxLine, kBonusTaxLine, std::nullopt, std::nullopt, result->bonusTax});
    }
    return {pay, {}};
}

std::optional<MonthPayInput> GatherMonthInput(CDbRecordset& rs, const QString& employee, const QString& year,
                                              const QString& month, const QString& basicPay, const RuleSetStart* set)
{
    MonthPayInput in;
    in.basicPay = basicPay;
    const StatementParams key = {NumberParam(employee), NumberParam(year), NumberParam(month)};
    MonthAttendance& a = in.attendance;
    if (rs.Open(QStringLiteral("select 迟到时间, 加班时间, 出差天数 from 考勤 where 员工号=? and 年=? and 月=?"),
                key) &&
        !rs.IsEOF()) {
        rs.GetValueInt(QStringLiteral("迟到时间"), a.lateHours);
        rs.GetValueInt(QStringLiteral("加班时间"), a.overtimeHours);
        rs.GetValueInt(QStringLiteral("出差天数"), a.travelDays);
    }
    if (month != u"1") {
        const QString monthBefore = QString::number(static_cast<qint64>(LeadingInteger(month)) - 1);
        a.priorLeaveDays =
            LookupSum(rs, QStringLiteral("select sum(天数) as a from 休假 where 员工号=? and 年=? and 月>=1 and 月<=?"),
                      {NumberParam(employee), NumberParam(year), NumberParam(monthBefore)});
    }
    a.monthLeaveDays =
        LookupSum(rs, QStringLiteral("select sum(天数) as a from 休假 where 员工号=? and 年=? and 月=?"), key);
    if (rs.Open(QStringLiteral("select 现部门, 现职位 from 员工 where 员工号=?"), {NumberParam(employee)}) &&
        !rs.IsEOF()) {
        rs.GetValueString(0, in.department);
        rs.GetValueString(1, in.post);
    }
    if (!set || set->rules != kCurrentRules) return in;

    // The year's months since the set applies, before this one, as they are stored now.
    const std::optional<int> y = WholeNumber(year);
    const std::optional<int> m = WholeNumber(month);
    if (!y || !m) return in;
    const int first = set->year == *y ? set->month : 1;
    if (!rs.Open(
            QStringLiteral(
                "select 月, 养老保险, 医疗保险, 失业保险, 工伤保险, 生育保险, 公积金, 工会费, 个人所得税, 税后工资 "
                "from 工资 where 员工号=? and 年=? and 月>=? and 月<?"),
            {NumberParam(employee), NumberParam(QString::number(*y)), NumberParam(QString::number(first)),
             NumberParam(QString::number(*m))}))
        return std::nullopt;
    std::map<int, EarlierMonth> earlier;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        int k = 0;
        rs.GetValueInt(0, k);
        EarlierMonth& e = earlier[k];
        for (int i = 0; i < kSalaryFigureCount; ++i) {
            const std::optional<Fen> amount = StoredFen(rs, 1 + i);
            if (!amount) return std::nullopt;
            e.stored[static_cast<size_t>(i)] += *amount;
        }
    }
    const std::optional<std::map<int, Fen>> deductions = ReadMonthlyDeductions(rs, employee, *y, first, *m);
    if (!deductions) return std::nullopt;
    const auto deductionOf = [&](int k) {
        const auto it = deductions->find(k);
        return it == deductions->end() ? Fen(0) : it->second;
    };
    in.specialDeduction = deductionOf(*m);
    in.withLines = HasPayItemTables(*rs.Connection());
    if (in.withLines) {
        const int number = LeadingInteger(employee);
        const std::optional<ContributionSettings> settings = ReadContributionSettings(rs, *y, *m);
        const std::optional<ContributionBases> bases = ReadContributionBases(rs, number, *y, *m);
        std::optional<std::vector<PayItemAmount>> items = ReadPayItemAmounts(rs, number, *y, *m);
        const std::optional<bool> separate = ReadBonusSeparate(rs, number, *y);
        if (!settings || !bases || !items || !separate) return std::nullopt;
        in.settings = *settings;
        in.bases = *bases;
        in.items = std::move(*items);
        in.bonusSeparate = *separate;
        if (!rs.Open(
                QStringLiteral("select 月, 类别, 金额 from 工资明细项目 where 员工号=? and 年=? and 月>=? and 月<?"),
                {NumberParam(employee), NumberParam(QString::number(*y)), NumberParam(QString::number(first)),
                 NumberParam(QString::number(*m))}))
            return std::nullopt;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int k = 0;
            rs.GetValueInt(0, k);
            const auto it = earlier.find(k);
            const std::optional<Fen> fen = StoredFen(rs, 2);
            if (!fen) return std::nullopt;
            if (it != earlier.end()) AddEarlierLine(it->second, rs.GetFieldText(1), *fen);
        }
    }
    for (auto& [k, e] : earlier) {
        e.specialDeduction = deductionOf(k);
        in.earlierMonths.push_back(e);
    }
    return in;
}

QStringList AdjustmentParts(const MonthAttendance& a, int deductibleLeaveDays)
{
    QStringList parts;
    if (a.travelDays) parts << QStringLiteral("出差%1天 ").arg(a.travelDays) + Signed(kTravelDay * a.travelDays);
    if (a.overtimeHours)
        parts << QStringLiteral("加班%1小时 ").arg(a.overtimeHours) + Signed(kOvertimeHour * a.overtimeHours);
    if (a.lateHours) parts << QStringLiteral("迟到%1小时 ").arg(a.lateHours) + Signed(-kLateHour * a.lateHours);
    if (deductibleLeaveDays)
        parts << QStringLiteral("休假扣款%1天 ").arg(deductibleLeaveDays) + Signed(-kLeaveDay * deductibleLeaveDays);
    return parts;
}

StatementParams PayDetailParams(int employee, int year, int month, const MonthPay& pay)
{
    const auto n = [](qint64 v) { return NumberParam(QString::number(v)); };
    const auto money = [](Fen v) { return NumberParam(AmountText(v)); };
    const MonthAttendance& a = pay.attendance;
    StatementParams params{n(employee),
                           n(year),
                           n(month),
                           TextParam(pay.rules),
                           TextParam(pay.department.isNull() ? QStringLiteral("") : pay.department),
                           TextParam(pay.post.isNull() ? QStringLiteral("") : pay.post),
                           n(a.lateHours),
                           n(a.overtimeHours),
                           n(a.travelDays),
                           n(a.monthLeaveDays),
                           n(a.priorLeaveDays),
                           n(pay.deductibleLeaveDays),
                           money(pay.adjustment),
                           money(pay.gross)};
    if (pay.specialDeduction) params.push_back(money(*pay.specialDeduction));
    if (pay.cumulativeTaxable) params.push_back(money(*pay.cumulativeTaxable));
    return params;
}

QString PayDetailInsert(bool currentRules)
{
    QString sql = InsertInto(kPayDetailTable).sql;
    // 原规则 has neither special deductions nor a cumulative taxable income.
    if (!currentRules) sql.replace(sql.lastIndexOf(QStringLiteral("?,?")), 3, QStringLiteral("null,null"));
    return sql;
}

QString PayLineInsert(bool withBase)
{
    QString sql = InsertInto(kPayLineTable).sql;
    // An item has neither base nor rate.
    if (!withBase) sql.replace(sql.lastIndexOf(QStringLiteral("?,?,?")), 5, QStringLiteral("null,null,?"));
    return sql;
}

std::vector<StatementParams> PayLineParams(int employee, int year, int month, const MonthPay& pay, bool withBase)
{
    std::vector<StatementParams> rows;
    const auto n = [](qint64 v) { return NumberParam(QString::number(v)); };
    qint64 number = 0;
    for (const PayLine& line : pay.lines) {
        ++number;
        if (line.base.has_value() != withBase) continue;
        StatementParams p{n(employee), n(year), n(month), n(number), TextParam(line.name), TextParam(line.kind)};
        if (withBase)
            p.insert(p.end(), {NumberParam(AmountText(*line.base)), NumberParam(AmountText(line.rate.value_or(0)))});
        p.push_back(NumberParam(AmountText(line.amount)));
        rows.push_back(std::move(p));
    }
    return rows;
}

bool RemovePayDetail(CDbConnection& connection, const QString& employee, const QString& year, const QString& month)
{
    const StatementParams key{NumberParam(employee), NumberParam(year), NumberParam(month)};
    return connection.ExecuteQuietly(DeleteFrom(kPayDetailTable, {"员工号", "年", "月"}).sql, key) &&
           (!HasPayItemTables(connection) ||
            connection.ExecuteQuietly(DeleteFrom(kPayLineTable, {"员工号", "年", "月"}).sql, key));
}

bool StorePayDetail(CDbConnection& connection, int employee, int year, int month, const MonthPay& pay)
{
    if (!RemovePayDetail(connection, QString::number(employee), QString::number(year), QString::number(month)) ||
        !connection.ExecuteQuietly(PayDetailInsert(pay.rules == kCurrentRules),
                                   PayDetailParams(employee, year, month, pay)))
        return false;
    for (const bool withBase : {false, true})
        for (const StatementParams& line : PayLineParams(employee, year, month, pay, withBase))
            if (!connection.ExecuteQuietly(PayLineInsert(withBase), line)) return false;
    return true;
}

QString PayDetailColumns()
{
    return QStringLiteral("d.规则, d.迟到时间, d.加班时间, d.出差天数, d.本月休假天数, d.此前休假天数, d.扣款休假天数, "
                          "d.考勤调整, d.应发工资");
}

std::optional<PayDetail> PayDetailOf(const CResultRows& rows, int row, int first)
{
    if (rows.Kind(row, first) == CResultRows::CellKind::Null) return std::nullopt;
    PayDetail d;
    d.rules = VariantToText(rows.Value(row, first));
    int* const counts[] = {&d.attendance.lateHours,      &d.attendance.overtimeHours,  &d.attendance.travelDays,
                           &d.attendance.monthLeaveDays, &d.attendance.priorLeaveDays, &d.deductibleLeaveDays};
    for (int i = 0; i < 6; ++i) *counts[i] = VariantToInt(rows.Value(row, first + 1 + i));
    const std::optional<Fen> adjustment = FenOfStored(VariantToReal(rows.Value(row, first + 7)));
    const std::optional<Fen> gross = FenOfStored(VariantToReal(rows.Value(row, first + 8)));
    if (!adjustment || !gross) return std::nullopt;
    d.adjustment = *adjustment;
    d.gross = *gross;
    return d;
}

std::optional<Fen> GrossWithoutDetail(const StoredSalary& stored, bool currentRules)
{
    for (double v : stored)
        if (!FenOfStored(v)) return std::nullopt;
    if (currentRules) {
        Fen gross = 0;
        for (size_t i = 1; i < stored.size(); ++i) gross += *FenOfStored(stored[i]);
        return gross;
    }
    // 原规则's adjusted pay is whole yuan, its pension that times 0.08 as "%f".
    const double pension = stored[1];
    const double adjusted = std::round(pension / 0.08);
    if (std::fabs(adjusted) > 2e9 || FormatFixed(adjusted * 0.08, 6) != FormatFixed(pension, 6)) return std::nullopt;
    return static_cast<Fen>(adjusted) * kYuan;
}

std::optional<PayDetail> ReadPayDetail(CDbRecordset& rs, const QString& employee, const QString& year,
                                       const QString& month)
{
    if (!rs.Open(QStringLiteral("select ") + PayDetailColumns() +
                     QStringLiteral(" from 工资明细 d where d.员工号=? and d.年=? and d.月=?"),
                 {NumberParam(employee), NumberParam(year), NumberParam(month)}) ||
        rs.IsEOF())
        return std::nullopt;
    const std::shared_ptr<const CResultRows> rows = rs.Rows();
    return rows ? PayDetailOf(*rows, 0, 0) : std::nullopt;
}

std::optional<StoredGross> GrossOfStored(const std::optional<PayDetail>& detail, const StoredSalary& stored,
                                         bool currentRules)
{
    if (detail)
        return StoredGross{detail->adjustment, detail->gross,
                           AdjustmentParts(detail->attendance, detail->deductibleLeaveDays)};
    const std::optional<Fen> gross = GrossWithoutDetail(stored, currentRules);
    const std::optional<Fen> basic = FenOfStored(stored[0]);
    if (!gross || !basic) return std::nullopt;
    return StoredGross{*gross - *basic, *gross, {}};
}

std::optional<std::map<int, std::vector<PayLine>>> ReadPayLines(CDbConnection& connection, int year, int month)
{
    std::map<int, std::vector<PayLine>> lines;
    if (!HasPayItemTables(connection)) return lines;
    const auto rows = connection.Query(QStringLiteral("select 员工号, 名称, 类别, 基数, 费率, 金额 from 工资明细项目 "
                                                      "where 年=? and 月=? order by 员工号, 序号"),
                                       {NumberParam(QString::number(year)), NumberParam(QString::number(month))});
    if (!rows) return std::nullopt;
    for (int r = 0; r < rows->RowCount(); ++r) {
        PayLine line;
        line.name = VariantToText(rows->Value(r, 1));
        line.kind = VariantToText(rows->Value(r, 2));
        const std::optional<Fen> amount = FenOfStored(VariantToReal(rows->Value(r, 5)));
        if (!amount) return std::nullopt;
        line.amount = *amount;
        if (rows->Kind(r, 3) != CResultRows::CellKind::Null) {
            line.base = FenOfStored(VariantToReal(rows->Value(r, 3)));
            const std::optional<Fen> rate = FenOfStored(VariantToReal(rows->Value(r, 4)));
            if (!line.base || !rate) return std::nullopt;
            line.rate = static_cast<int>(*rate);
        }
        lines[VariantToInt(rows->Value(r, 0))].push_back(std::move(line));
    }
    return lines;
}

PayLineTexts PayLineTextsOf(const std::vector<PayLine>& lines)
{
    QStringList items, contributions;
    for (const PayLine& line : lines) {
        if (line.kind == kContributionLine) {
            // The rate as short as it reads: "8%", "0.5%", "0.15%".
            QString rate = AmountText(line.rate.value_or(0));
            while (rate.endsWith(u'0')) rate.chop(1);
            if (rate.endsWith(u'.')) rate.chop(1);
            contributions << QStringLiteral("%1 %2×%3%=%4")
                                 .arg(line.name, AmountText(line.base.value_or(0)), rate, AmountText(line.amount));
        } else {
            const bool off = line.kind == kDeductionLine || line.kind == kBonusTaxLine;
            QString name = line.name;
            if (line.kind == kSeparateBonusLine) name += QStringLiteral("（单独计税）");
            items << name + u' ' + Signed(off ? -line.amount : line.amount);
        }
    }
    return {items.join(QStringLiteral("，")), contributions.join(QStringLiteral("，"))};
}
