#include "screens/payroll/SpecialDeductionDlg.h"

#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/payroll/RuleSets.h"
#include "domain/payroll/SpecialDeductions.h"
#include "controls/ControlIds.h"

#include <array>

namespace {

enum { Number, Name, Year, Month, FirstAmount, Children = FirstAmount + kDeductionKindCount, Infants, ToMonth };
constexpr ParamClass N = ParamClass::Number;
constexpr int kAmountBoxes[kDeductionKindCount] = {IDC_CHILD_EDUCATION,   IDC_INFANT_CARE,  IDC_CONTINUING_EDUCATION,
                                                   IDC_MORTGAGE_INTEREST, IDC_HOUSING_RENT, IDC_ELDERLY_SUPPORT};

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_SPECIAL_DEDUCTION;
    s.listQuery =
        QStringLiteral("select d.员工号,y.员工名称,d.年,d.月,d.") + DeductionColumns().join(QStringLiteral(",d.")) +
        QStringLiteral(",d.") + DeductionCountColumns().join(QStringLiteral(",d.")) +
        QStringLiteral(" from 专项附加扣除 d left join 员工 y on d.员工号=y.员工号 order by d.员工号,d.年,d.月");
    s.columnWidths = {50, 60, 40, 30, 60, 70, 60, 80, 60, 60, 50, 60};
    s.fields = {{F::Picker, IDC_EMPLOYEE, 0}, {F::ClickOnly, 0, 1}, {F::Edit, IDC_YEAR, 2}, {F::Edit, IDC_MONTH, 3}};
    for (int i = 0; i < kDeductionKindCount; ++i) s.fields.push_back({F::Edit, kAmountBoxes[i], 4 + i});
    s.fields.push_back({F::Edit, IDC_CHILDREN, 4 + kDeductionKindCount});
    s.fields.push_back({F::Edit, IDC_INFANTS, 5 + kDeductionKindCount});
    s.fields.push_back({F::Edit, IDC_DEDUCTION_TO_MONTH, -1});
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}};
    s.checks = {{Year, QStringLiteral("年不能为空！")}, {Month, QStringLiteral("月不能为空！")}};

    const std::vector<StatementValue> month{{Number, N}, {Year, N}, {Month, N}};
    std::vector<StatementValue> values;
    for (int f = FirstAmount; f <= Infants; ++f) values.push_back({f, N});
    std::vector<StatementValue> row = month;
    row.insert(row.end(), values.begin(), values.end());
    s.insert = {InsertInto(kSpecialDeductionTable), row};
    std::vector<StatementValue> change = values;
    change.insert(change.end(), month.begin(), month.end());
    const QStringList key{QStringLiteral("员工号"), QStringLiteral("年"), QStringLiteral("月")};
    s.update = {UpdateSet(kSpecialDeductionTable, DeductionColumns() + DeductionCountColumns(), key), change};
    s.remove = {DeleteFrom(kSpecialDeductionTable, key), month};
    return s;
}

bool IsMonth(const std::optional<int>& month) { return month && *month >= 1 && *month <= 12; }

}  // namespace

CSpecialDeductionDlg::CSpecialDeductionDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(), connection, parent)
{}

void CSpecialDeductionDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    for (int f = FirstAmount; f < Children; ++f) {
        if (TrimCWhiteSpace(Field(f)).isEmpty())
            FieldRef(f) = QStringLiteral("0");
        else if (const std::optional<Fen> amount = ParseAmount(Field(f)))
            FieldRef(f) = AmountText(*amount);
    }
    for (int f : {Children, Infants})
        if (const std::optional<int> count = ParseDeductionCount(Field(f))) FieldRef(f) = QString::number(*count);
    for (int f : {Year, Month, ToMonth})
        if (const std::optional<int> n = WholeNumber(Field(f))) FieldRef(f) = QString::number(*n);
    if (TrimCWhiteSpace(Field(ToMonth)).isEmpty()) FieldRef(ToMonth).clear();  // one month only
}

QString CSpecialDeductionDlg::CheckInputFor(StatementKind kind)
{
    QString message = CheckInput();
    const std::optional<int> year = WholeNumber(Field(Year));
    const std::optional<int> month = WholeNumber(Field(Month));
    if ((!Field(Year).isEmpty() && !year) || (!Field(Month).isEmpty() && !IsMonth(month)))
        message += QStringLiteral("年、月必须是整数，月在1到12之间！");
    if (kind == StatementKind::Delete) return message;

    std::array<QString, kDeductionKindCount> amounts;
    for (int i = 0; i < kDeductionKindCount; ++i) amounts[static_cast<size_t>(i)] = Field(FirstAmount + i);
    message += CheckDeductionEntry(amounts, Field(Children), Field(Infants));
    if (kind != StatementKind::Insert) return message;

    int last = month.value_or(0);
    if (!Field(ToMonth).isEmpty()) {
        const std::optional<int> to = WholeNumber(Field(ToMonth));
        if (IsMonth(month) && (!IsMonth(to) || *to < *month))
            message += QStringLiteral("至月不正确！");
        else
            last = to.value_or(last);
    }
    if (message.isEmpty() && year && IsMonth(month))
        if (const std::optional<int> stored = FirstStoredMonth(*year, *month, last))
            message = MonthText(*year, *stored) + QStringLiteral("的专项附加扣除已存在！");
    return message;
}

std::optional<int> CSpecialDeductionDlg::FirstStoredMonth(int year, int from, int to)
{
    m_strSql = QStringLiteral("select 月 from 专项附加扣除 where 员工号=? and 年=? and 月>=? and 月<=? order by 月");
    int month = 0;
    // Unreadable: the database refuses a month stored twice all the same.
    if (!m_recordset.Open(m_strSql, {NumberParam(Field(Number)), NumberParam(QString::number(year)),
                                     NumberParam(QString::number(from)), NumberParam(QString::number(to))}) ||
        m_recordset.IsEOF() || !m_recordset.GetValueInt(0, month))
        return std::nullopt;
    return month;
}

bool CSpecialDeductionDlg::Run(StatementKind kind)
{
    if (kind != StatementKind::Insert || Field(ToMonth).isEmpty() || !m_pConnection) return CMaintenanceDlg::Run(kind);
    CDbTransaction transaction(*m_pConnection);
    if (!transaction.IsActive()) return false;
    const QString month = Field(Month);
    const int last = Field(ToMonth).toInt();
    bool ok = true;
    for (int k = month.toInt(); ok && k <= last; ++k) {
        FieldRef(Month) = QString::number(k);
        ok = Execute(Statement(StatementKind::Insert));
    }
    FieldRef(Month) = month;
    return ok && transaction.Commit();
}
