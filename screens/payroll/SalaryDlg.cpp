#include "screens/payroll/SalaryDlg.h"

#include "data/DbCatalog.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/payroll/CumulativeWithholding.h"
#include "controls/ControlIds.h"

#include <QLabel>
#include <QLineEdit>

#include <map>
#include <optional>

namespace {

enum {
    Number,
    Name,
    Year,
    Month,
    BasicPay,
    Pension,
    Medical,
    Unemployment,
    WorkInjury,
    Maternity,
    HousingFund,
    UnionFee,
    IncomeTax,
    NetPay,
    Summary,
};
constexpr ParamClass N = ParamClass::Number;
constexpr int kYearBox = IDC_YEAR;
constexpr int kMonthBox = IDC_MONTH;

// The list; with 工资明细 also each row's sums of income items (应发工资 beyond the
// adjusted pay) and of deduction items (what 应发工资 loses besides the nine
// figures), by plain arithmetic so that a store still reads only its own rows again.
QString ListStatement(bool withDetail)
{
    QString sql = QStringLiteral("select g.员工号,y.员工名称,g.年,g.月,g.基本工资, g.养老保险, g.医疗保险, g.失业保险, "
                                 "g.工伤保险, g.生育保险, g.公积金, g.工会费, g.个人所得税,g.税后工资");
    if (withDetail)
        sql += QStringLiteral(
            ", d.应发工资-g.基本工资-d.考勤调整 as 收入项目, d.应发工资-g.养老保险-g.医疗保险-g.失业保险-"
            "g.工伤保险-g.生育保险-g.公积金-g.工会费-g.个人所得税-g.税后工资 as 扣款项目");
    sql += QStringLiteral(" from 工资 g left join 员工 y on g.员工号=y.员工号");
    if (withDetail) sql += QStringLiteral(" left join 工资明细 d on d.员工号=g.员工号 and d.年=g.年 and d.月=g.月");
    return sql + QStringLiteral(" order by g.员工号");
}

MaintenanceScreen Screen(CDbConnection* connection)
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_SALARY;
    const std::optional<QStringList> tables = connection ? ListTables(*connection) : std::nullopt;
    s.listQuery = ListStatement(tables && tables->contains(kPayDetailTable));
    s.columnWidths = {50, 50, 60, 50, 60, 80, 50, 50, 60, 50, 60, 80, 50, 80, 70, 70};
    s.listOrder = {{QStringLiteral("g.员工号"), Number}};
    s.totalsOf = QStringLiteral("工资");
    s.fields = {{F::Picker, IDC_EMPLOYEE, 0},
                {F::ClickOnly, 0, 1},
                {F::Edit, kYearBox, 2},
                {F::Edit, kMonthBox, 3},
                {F::Edit, IDC_BASIC_PAY, 4}};
    for (int column = 5; column <= 13; ++column) s.fields.push_back({F::ClickOnly, 0, column});
    s.fields.push_back({F::ClickOnly, 0, -1});  // the summary of a clicked row
    // Every employee once, attendance or not: a new hire is paid too.
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}};
    s.checks = {{BasicPay, QStringLiteral("基本工资不能为空！")},
                {Year, QStringLiteral("年不能为空！")},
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
                          {"员工号", "年", "月"}),
                change};
    s.remove = {DeleteFrom(table, {"员工号", "年", "月"}), month};
    return s;
}

}  // namespace

CSalaryDlg::CSalaryDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(connection), connection, parent)
{}

namespace {

const QString kReadFailed = QStringLiteral("读取工资规则或累计数据失败，未保存！");

QString StoredKey(QStringView column, const LoadedRow& loaded)
{
    const qsizetype at = loaded.columns.indexOf(column.toString());
    return at < 0 ? QString() : QString::number(VariantToInt(loaded.values[size_t(at)]));
}

bool SameSet(const std::optional<RuleSetStart>& a, const RuleSetStart* b)
{
    if (!a || !b) return !a && !b;
    return a->year == b->year && a->month == b->month && a->rules == b->rules;
}

}  // namespace

QString CSalaryDlg::CheckInputFor(StatementKind kind) { return CheckAndCompute(kind != StatementKind::Delete); }

QString CSalaryDlg::CheckInput() { return CheckAndCompute(false); }

QString CSalaryDlg::CheckAndCompute(bool storing)
{
    // The figures of 原规则 come from the whole pay, so a fraction would be stored
    // beside figures that ignore it. Its message stands first, where the basic
    // pay's emptiness would, and nothing is computed. A month to store must lie
    // in the leave screen's ranges; a stored row is deleted whatever it holds.
    const QString message = CMaintenanceDlg::CheckInput();
    const QString fraction = storing ? FractionRefusal(Field(BasicPay)) : QString();
    m_pay.reset();
    const QString range = storing ? TypedYearMonthRangeRefusal(Field(Year), Field(Month)) : QString();
    if (!message.isEmpty() || !range.isEmpty()) return fraction + message + range;

    const std::optional<std::vector<RuleSetStart>> sets =
        m_pConnection ? ReadRuleSets(*m_pConnection) : std::optional<std::vector<RuleSetStart>>();
    if (!sets) return kReadFailed;
    const RuleSetStart* set = RuleSetFor(*sets, LeadingInteger(Field(Year)), LeadingInteger(Field(Month)));
    m_computedBy = set ? std::optional<RuleSetStart>(*set) : std::nullopt;
    if (set && set->rules != kCurrentRules) return BasicPayRefusal(Field(BasicPay), set);
    if (!set && !fraction.isEmpty()) return fraction;
    if (set) {
        const std::optional<int> year = WholeNumber(Field(Year));
        const std::optional<int> month = WholeNumber(Field(Month));
        QString refusal = BasicPayRefusal(Field(BasicPay), set);
        if (!year || !month || *month < 1 || *month > 12)
            refusal += QStringLiteral("年、月必须是整数，月在1到12之间！");
        if (!refusal.isEmpty()) return refusal;
    }

    const std::optional<MonthPayInput> input =
        GatherMonthInput(m_recordset, Field(Number), Field(Year), Field(Month), Field(BasicPay), set);
    if (!input) return kReadFailed;
    MonthPayResult result = ComputeMonthPay(*input, set);
    if (!result.pay) return result.refusal;
    m_pay = std::move(*result.pay);
    if (set) {
        // Stored exactly as computed: the amount of the pay, and the month it is for.
        FieldRef(BasicPay) = m_pay->basicPay;
        FieldRef(Year) = QString::number(LeadingInteger(Field(Year)));
        FieldRef(Month) = QString::number(LeadingInteger(Field(Month)));
    }
    SetFigures(m_pay->figures);
    return {};
}

void CSalaryDlg::SetFigures(const SalaryFigures& f)
{
    const QString* figures[] = {&f.pension,     &f.medical,  &f.unemployment, &f.workInjury, &f.maternity,
                                &f.housingFund, &f.unionFee, &f.incomeTax,    &f.netPay};
    for (int i = 0; i < 9; ++i) FieldRef(Pension + i) = *figures[i];
}

bool CSalaryDlg::Run(StatementKind kind)
{
    if (!m_pConnection) return CMaintenanceDlg::Run(kind);
    // Adding or removing a set locks 工资 as this does, so the two take turns.
    CDbTransaction transaction(*m_pConnection);
    if (!transaction.IsActive() || !transaction.LockTable(QStringLiteral("工资"))) return false;
    if (kind != StatementKind::Delete) {
        const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(*m_pConnection);
        if (!sets) {
            m_ui.ShowWarning(kReadFailed);
            return false;
        }
        if (!SameSet(m_computedBy, RuleSetFor(*sets, LeadingInteger(Field(Year)), LeadingInteger(Field(Month))))) {
            m_ui.ShowWarning(QStringLiteral("工资规则已被修改，未保存！"));
            return false;
        }
    }
    if (!CMaintenanceDlg::Run(kind)) return false;
    // The row's detail goes and comes with it, in the same transaction.
    int rows = -1;
    m_recordset.Open(QStringLiteral("select count(*) from 工资 where 员工号=? and 年=? and 月=?"),
                     {NumberParam(Field(Number)), NumberParam(Field(Year)), NumberParam(Field(Month))});
    if (!m_recordset.IsEOF()) m_recordset.GetValueInt(0, rows);
    bool ok = rows >= 0;
    if (ok && rows == 0)
        ok = RemovePayDetail(*m_pConnection, Field(Number), Field(Year), Field(Month));
    else if (ok && kind != StatementKind::Delete && m_pay)
        ok = StorePayDetail(*m_pConnection, LeadingInteger(Field(Number)), LeadingInteger(Field(Year)),
                            LeadingInteger(Field(Month)), *m_pay);
    if (!ok) {
        if (!Faulted()) m_ui.ShowWarning(QStringLiteral("工资明细无法保存，未保存！"));
        return false;
    }
    if (!transaction.Commit()) return false;
    if (kind != StatementKind::Delete && m_pay && m_pay->bonusMerged) m_ui.ShowInfo(kBonusMergedNotice);
    return true;
}

void CSalaryDlg::ClearInput()
{
    // The year and month entries keep what they show, ready for the next employee.
    const QString year = Control<QLineEdit>(kYearBox)->text();
    const QString month = Control<QLineEdit>(kMonthBox)->text();
    CMaintenanceDlg::ClearInput();
    Control<QLineEdit>(kYearBox)->setText(year);
    Control<QLineEdit>(kMonthBox)->setText(month);
    Control<QLabel>(kSummaryLabel)->clear();
}

void CSalaryDlg::OnClickList()
{
    CMaintenanceDlg::OnClickList();
    static const char* const kNames[] = {"养老保险", "医疗保险", "失业保险",   "工伤保险", "生育保险",
                                         "公积金",   "工会费",   "个人所得税", "税后工资"};
    QStringList parts;
    for (int i = 0; i < 9; ++i) parts << QString::fromUtf8(kNames[i]) + u'=' + Field(Pension + i);
    if (const std::optional<StoredGross> gross = ClickedGross())
        parts << QStringLiteral("考勤调整=") + AmountText(gross->adjustment)
              << QStringLiteral("应发工资=") + AmountText(gross->gross);
    FieldRef(Summary) = parts.join(QStringLiteral(", "));
    Control<QLabel>(kSummaryLabel)->setText(Field(Summary));
}

std::optional<StoredGross> CSalaryDlg::ClickedGross()
{
    const std::optional<LoadedRow> loaded = ClickedRowAsLoaded();
    if (!loaded || !m_pConnection) return std::nullopt;
    StoredSalary stored{};
    static const char* const kColumns[] = {"基本工资", "养老保险", "医疗保险", "失业保险",   "工伤保险",
                                           "生育保险", "公积金",   "工会费",   "个人所得税", "税后工资"};
    for (size_t i = 0; i < stored.size(); ++i) {
        const qsizetype at = loaded->columns.indexOf(QString::fromUtf8(kColumns[i]));
        bool ok = false;
        if (at >= 0) stored[i] = VariantToReal(loaded->values[size_t(at)], &ok);
        if (!ok) return std::nullopt;
    }
    const QString number = StoredKey(u"员工号", *loaded), year = StoredKey(u"年", *loaded),
                  month = StoredKey(u"月", *loaded);
    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(*m_pConnection);
    if (!sets) return std::nullopt;
    const RuleSetStart* set = RuleSetFor(*sets, year.toInt(), month.toInt());
    return GrossOfStored(ReadPayDetail(m_recordset, number, year, month), stored, set && set->rules == kCurrentRules);
}
