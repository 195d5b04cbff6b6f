#include "payroll/SalaryDlg.h"

#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "payroll/CumulativeWithholding.h"
#include "payroll/SpecialDeductions.h"
#include "res/ControlIds.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <map>
#include <optional>

namespace {

// Positions in the fields list of Screen(), which must keep this order. Pension to NetPay must
// stay adjacent, since SetFigures and OnClickList reach them as Pension + i.
enum {
    Number, Name, Year, Month, BasicPay,
    Pension, Medical, Unemployment, WorkInjury, Maternity, HousingFund, UnionFee, IncomeTax, NetPay,
    Summary,
};
constexpr ParamClass N = ParamClass::Number;
constexpr int kYearBox = IDC_YEAR;
constexpr int kMonthBox = IDC_MONTH;

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_SALARY;
    s.listQuery = QStringLiteral("select g.员工号,y.员工名称,g.年,g.月,g.基本工资, g.养老保险, g.医疗保险, g.失业保险, "
                                 "g.工伤保险, g.生育保险, g.公积金, g.工会费, g.个人所得税,g.税后工资 from 工资 g "
                                 "left join 员工 y on g.员工号=y.员工号 order by g.员工号");
    s.columnWidths = {50, 50, 60, 50, 60, 80, 50, 50, 60, 50, 60, 80, 50, 80};
    s.totalsOf = QStringLiteral("工资");
    s.fields = {{F::Picker, IDC_EMPLOYEE, 0}, {F::ClickOnly, 0, 1}, {F::Edit, kYearBox, 2}, {F::Edit, kMonthBox, 3},
                {F::Edit, IDC_BASIC_PAY, 4}};
    for (int column = 5; column <= 13; ++column) s.fields.push_back({F::ClickOnly, 0, column});
    s.fields.push_back({F::ClickOnly, 0, -1});  // the summary of a clicked row
    // One entry per attendance row: the months with attendance are the ones paid.
    s.pickers = {{IDC_EMPLOYEE, QStringLiteral("select k.员工号 as %s,y.员工名称 as %s from 考勤 k left join 员工 y on "
                                               "k.员工号=y.员工号 order by k.员工号"), {}}};
    s.checks = {{BasicPay, QStringLiteral("基本工资不能为空！")}, {Year, QStringLiteral("年不能为空！")},
                {Month, QStringLiteral("月不能为空！")}};
    const std::vector<StatementValue> month{{Number, N}, {Year, N}, {Month, N}};
    std::vector<StatementValue> figures;
    for (int f = BasicPay; f <= NetPay; ++f) figures.push_back({f, N});
    const QString table = QStringLiteral("工资");
    std::vector<StatementValue> row = month;
    row.insert(row.end(), figures.begin(), figures.end());
    s.insert = {InsertInto(table), row};
    std::vector<StatementValue> change = figures;
    change.insert(change.end(), month.begin(), month.end());
    s.update = {UpdateSet(table,
                               {"基本工资", "养老保险", "医疗保险", "失业保险", "工伤保险", "生育保险", "公积金", "工会费",
                                "个人所得税", "税后工资"},
                               {"员工号", "年", "月"}), change};
    s.remove = {DeleteFrom(table, {"员工号", "年", "月"}), month};
    return s;
}

}  // namespace

CSalaryDlg::CSalaryDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent) {}

// Gives 0 when the query fails or has no row. It opens m_recordset anew, so a caller must have
// finished with an earlier result.
int CSalaryDlg::LookupInt(const QString& statement, const StatementParams& params, const QString& column)
{
    int value = 0;
    if (m_recordset.Open(statement, params) && !m_recordset.IsEOF()) m_recordset.GetValueInt(column, value);
    return value;
}

namespace {

const QString kReadFailed = QStringLiteral("读取工资规则或累计数据失败，未保存！");

// Text that does not parse counts as having no fraction and is left to the other checks: 5000.5 is
// true, 5000 is false.
bool HasFraction(const QString& basicPay)
{
    const std::optional<double> value = ParseDecimalNumber(basicPay);
    return value && *value != std::trunc(*value);
}

// None on both sides means 原规则 on both and is equal. The start is compared as well as the name,
// because it decides which earlier months enter the cumulative figures.
bool SameSet(const std::optional<RuleSetStart>& a, const RuleSetStart* b)
{
    if (!a || !b) return !a && !b;
    return a->year == b->year && a->month == b->month && a->rules == b->rules;
}

}  // namespace

// Only Delete goes without the check for a whole basic pay.
QString CSalaryDlg::CheckInputFor(StatementKind kind) { return CheckAndCompute(kind != StatementKind::Delete); }

QString CSalaryDlg::CheckInput() { return CheckAndCompute(false); }

QString CSalaryDlg::CheckAndCompute(bool wholePay)
{
    // The figures of 原规则 come from the whole pay, so a fraction would be stored
    // beside figures that ignore it. Its message stands first, where the basic
    // pay's emptiness would, and nothing is computed.
    const QString message = CMaintenanceDlg::CheckInput();
    // Worked out before the rule set is known but only held ready. If no other message stands, it
    // refuses just under 原规则; under 现行规则 a pay of 5000.50 goes on.
    const QString fraction = wholePay && HasFraction(Field(BasicPay)) ? QStringLiteral("基本工资必须为整数！") : QString();
    if (!message.isEmpty()) return fraction + message;

    const std::optional<std::vector<RuleSetStart>> sets =
        m_pConnection ? ReadRuleSets(*m_pConnection) : std::optional<std::vector<RuleSetStart>>();
    if (!sets) return kReadFailed;
    const RuleSetStart* set = RuleSetFor(*sets, LeadingInteger(Field(Year)), LeadingInteger(Field(Month)));
    // Copied, because set points into the local list. Run compares this copy with the set it finds
    // under its lock.
    m_computedBy = set ? std::optional<RuleSetStart>(*set) : std::nullopt;
    // A set this code cannot compute is refused, so no salary is stored by the wrong rules.
    if (set && set->rules != kCurrentRules) return QStringLiteral("未知的工资规则：") + set->rules + QStringLiteral("，未保存！");
    if (!set && !fraction.isEmpty()) return fraction;

    const SalaryInput attendance = ReadAttendanceAndLeave();
    if (set) return ComputeCurrentRules(*set, attendance);
    SetFigures(ComputeSalary(attendance));
    return {};
}

// Collects the input both rule sets share. A month without an attendance row leaves late hours,
// overtime and travel days at 0.
SalaryInput CSalaryDlg::ReadAttendanceAndLeave()
{
    const StatementParams key = {NumberParam(Field(Number)), NumberParam(Field(Year)), NumberParam(Field(Month))};
    SalaryInput in;
    in.basicPay = Field(BasicPay);
    m_strSql = QStringLiteral("select 迟到时间, 加班时间, 出差天数 from 考勤 where 员工号=? and 年=? and 月=?");
    if (m_recordset.Open(m_strSql, key) && !m_recordset.IsEOF()) {
        m_recordset.GetValueInt(QStringLiteral("迟到时间"), in.lateHours);
        m_recordset.GetValueInt(QStringLiteral("加班时间"), in.overtimeHours);
        m_recordset.GetValueInt(QStringLiteral("出差天数"), in.travelDays);
    }
    // January has no earlier months. For month 7 the sum covers 1 to 6. The comparison is by text,
    // so "01" does run the query, but with 0 as its upper bound, which matches no month.
    if (Field(Month) != u"1") {
        // Widened first, so that subtracting 1 cannot overflow even for the smallest int.
        const QString monthBefore = QString::number(static_cast<qint64>(LeadingInteger(Field(Month))) - 1);
        in.priorLeaveDays = LookupInt(QStringLiteral("select sum(天数) as a from 休假 where 员工号=? and 年=? and 月>=1 and 月<=?"),
                                      {NumberParam(Field(Number)), NumberParam(Field(Year)), NumberParam(monthBefore)},
                                      QStringLiteral("a"));
    }
    in.monthLeaveDays = LookupInt(QStringLiteral("select sum(天数) as a from 休假 where 员工号=? and 年=? and 月=?"), key,
                                  QStringLiteral("a"));
    return in;
}

// Computes by 现行规则 and fills the fields; an empty result means success. The entries are checked
// before the first query, and both complaints can appear together.
QString CSalaryDlg::ComputeCurrentRules(const RuleSetStart& set, const SalaryInput& attendance)
{
    const std::optional<int> year = WholeNumber(Field(Year));
    const std::optional<int> month = WholeNumber(Field(Month));
    QString message;
    if (!ParseAmount(Field(BasicPay))) message += QStringLiteral("基本工资必须是不小于0的金额，最多两位小数！");
    if (!year || !month || *month < 1 || *month > 12) message += QStringLiteral("年、月必须是整数，月在1到12之间！");
    if (!message.isEmpty()) return message;

    // The year's months since the set applies, before this one, as they are stored now.
    const int first = set.year == *year ? set.month : 1;
    // The start month limits the range only in the year the set begins. With a start of 2027-03,
    // June 2027 reads months 3 to 5, while June 2028 reads 1 to 5.
    m_strSql = QStringLiteral("select 月, 养老保险, 医疗保险, 失业保险, 工伤保险, 生育保险, 公积金, 工会费, 个人所得税, 税后工资 "
                              "from 工资 where 员工号=? and 年=? and 月>=? and 月<?");
    if (!m_recordset.Open(m_strSql, {NumberParam(Field(Number)), NumberParam(QString::number(*year)),
                                     NumberParam(QString::number(first)), NumberParam(QString::number(*month))}))
        return kReadFailed;
    // Keyed by month, so the earlier months are later handed on in ascending order.
    std::map<int, EarlierMonth> earlier;
    for (; !m_recordset.IsEOF(); m_recordset.MoveNext()) {
        int k = 0;
        m_recordset.GetValueInt(0, k);
        // Created with the first row of its month; a further row of that month would be added to
        // the same sums.
        EarlierMonth& m = earlier[k];
        for (int i = 0; i < kSalaryFigureCount; ++i) {
            double value = 0;
            // Column 0 is the month, so figure i stands in column 1 + i; the select must keep the
            // order of the stored figures.
            m_recordset.GetValueDouble(1 + i, value);
            const std::optional<Fen> amount = FenOfStored(value);
            // One amount that cannot be taken as Fen stops everything, since the tax builds on the
            // sums of these months.
            if (!amount) return kReadFailed;
            m.stored[static_cast<size_t>(i)] += *amount;
        }
    }
    // Uses m_recordset again, so it has to follow the loop above.
    const std::optional<std::map<int, Fen>> deductions =
        ReadMonthlyDeductions(m_recordset, Field(Number), *year, first, *month);
    if (!deductions) return kReadFailed;
    // A month without a deduction row counts as 0.
    const auto deductionOf = [&](int k) {
        const auto it = deductions->find(k);
        return it == deductions->end() ? Fen(0) : it->second;
    };

    WithholdingInput in;
    in.basicPay = Field(BasicPay);
    in.lateHours = attendance.lateHours;
    in.overtimeHours = attendance.overtimeHours;
    in.travelDays = attendance.travelDays;
    in.monthLeaveDays = attendance.monthLeaveDays;
    in.priorLeaveDays = attendance.priorLeaveDays;
    in.specialDeduction = deductionOf(*month);
    // Only months with a stored salary are passed on; the deduction of a month without one does
    // not enter the input.
    for (auto& [k, m] : earlier) {
        m.specialDeduction = deductionOf(k);
        in.earlierMonths.push_back(m);
    }
    const std::optional<Withholding> w = ComputeWithholding(in);
    if (!w) return QStringLiteral("基本工资必须是不小于0的金额，最多两位小数！");
    // Stored exactly as computed: the amount of the pay, and the month it is for.
    FieldRef(BasicPay) = AmountText(w->basicPay);
    FieldRef(Year) = QString::number(*year);
    FieldRef(Month) = QString::number(*month);
    SetFigures(w->Texts());
    return {};
}

// The order of this array must match the enum from Pension to NetPay.
void CSalaryDlg::SetFigures(const SalaryFigures& f)
{
    const QString* figures[] = {&f.pension, &f.medical, &f.unemployment, &f.workInjury, &f.maternity,
                                &f.housingFund, &f.unionFee, &f.incomeTax, &f.netPay};
    for (int i = 0; i < 9; ++i) FieldRef(Pension + i) = *figures[i];
}

// Ties the stored figures to the rules that produced them: the check has filled the fields before,
// and nothing is recomputed here.
bool CSalaryDlg::Run(StatementKind kind)
{
    // Deleting stores no figures, so the rule set does not matter to it.
    if (kind == StatementKind::Delete || !m_pConnection) return CMaintenanceDlg::Run(kind);
    // Adding or removing a set locks 工资 as this does, so the two take turns.
    CDbTransaction transaction(*m_pConnection);
    // The lock comes before the sets are read; the other way round, a set could change between the
    // comparison and the store.
    if (!transaction.IsActive() || !transaction.LockTable(QStringLiteral("工资"))) return false;
    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(*m_pConnection);
    if (!sets) {
        m_ui.ShowWarning(kReadFailed);
        return false;
    }
    // If the figures came from 原规则 and 现行规则 was meanwhile added from this month or an earlier one,
    // the two differ and the salary is refused.
    if (!SameSet(m_computedBy, RuleSetFor(*sets, LeadingInteger(Field(Year)), LeadingInteger(Field(Month))))) {
        m_ui.ShowWarning(QStringLiteral("工资规则已被修改，未保存！"));
        return false;
    }
    // Commit is reached only when the base class reports the statement as done.
    return CMaintenanceDlg::Run(kind) && transaction.Commit();
}

void CSalaryDlg::ClearInput()
{
    // The year and month entries keep what they show, ready for the next employee.
    const QString year = Control<QLineEdit>(kYearBox)->text();
    const QString month = Control<QLineEdit>(kMonthBox)->text();
    // The base class clears these entries as well, hence the copies taken before and put back
    // after.
    CMaintenanceDlg::ClearInput();
    Control<QLineEdit>(kYearBox)->setText(year);
    Control<QLineEdit>(kMonthBox)->setText(month);
    Control<QLabel>(kSummaryLabel)->clear();
}

void CSalaryDlg::OnClickList()
{
    CMaintenanceDlg::OnClickList();
    static const char* const kNames[] = {"养老保险", "医疗保险", "失业保险", "工伤保险", "生育保险",
                                         "公积金",   "工会费",   "个人所得税", "税后工资"};
    QStringList parts;
    for (int i = 0; i < 9; ++i) parts << QString::fromUtf8(kNames[i]) + u'=' + Field(Pension + i);
    // Summary has no list column, so it is put together here, after the base class has filled the
    // figure fields from the clicked row.
    FieldRef(Summary) = parts.join(QStringLiteral(", "));
    Control<QLabel>(kSummaryLabel)->setText(Field(Summary));
}
