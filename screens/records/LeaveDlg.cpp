#include "screens/records/LeaveDlg.h"

#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "data/NumberText.h"
#include "controls/ControlIds.h"
#include "domain/records/PersonStore.h"

#include <QLabel>
#include <QLineEdit>
#include "screens/records/AttendanceDlg.h"

namespace {

enum { Number, Name, Year, Month, Days };
constexpr ParamClass N = ParamClass::Number;

MaintenanceScreen Screen()
{
    MaintenanceScreen s;
    s.templateId = IDD_LEAVE;
    s.listQuery = QStringLiteral("select x.员工号,y.员工名称, x.年, x.月, x.天数 from 休假 x "
                                 "left join 员工 y on x.员工号=y.员工号 order by x.员工号");
    s.columnWidths = {50, 50, 60, 50, 50};
    s.fields = {
        {MaintenanceField::Picker, IDC_EMPLOYEE, 0}, {MaintenanceField::ClickOnly, 0, 1},
        {MaintenanceField::Edit, IDC_YEAR, 2},       {MaintenanceField::Edit, IDC_MONTH, 3},
        {MaintenanceField::Edit, IDC_LEAVE_DAYS, 4},
    };
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}};
    const QString table = QStringLiteral("休假");
    s.insert = {InsertInto(table), {{Number, N}, {Year, N}, {Month, N}, {Days, N}}};
    s.update = {UpdateSet(table, {"天数"}, {"员工号", "年", "月"}), {{Days, N}, {Number, N}, {Year, N}, {Month, N}}};
    s.remove = {DeleteFrom(table, {"员工号", "年", "月"}), {{Number, N}, {Year, N}, {Month, N}}};
    return s;
}

struct RangeCheck
{
    int field;
    const char* emptyMessage;
    int low, high;
    const char* rangeMessage;
};

const RangeCheck kChecks[] = {
    {Year, "年不能为空", 2000, 2050, "允许的年份为2000-2050"},
    {Month, "月不能为空", 1, 12, "允许的月份为1-12"},
    {Days, "天数不能为空", 1, 31, "允许的休假天数为1-31"},
};

}  // namespace

CLeaveDlg::CLeaveDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent)
{
    auto show = AsAction(m_pConnection, [this] { ShowAnnualLeave(); });
    if (CMultiColumnCombo* picker = Picker(IDC_EMPLOYEE)) connect(picker, &QComboBox::activated, this, show);
    if (auto* year = Control<QLineEdit>(IDC_YEAR)) connect(year, &QLineEdit::textEdited, this, show);
}

bool CLeaveDlg::OnInitDialog()
{
    m_bHasProfiles = m_pConnection && HasPersonTables(*m_pConnection);
    const bool result = CMaintenanceDlg::OnInitDialog();
    ShowAnnualLeave();
    return result;
}

void CLeaveDlg::OnClickList()
{
    CMaintenanceDlg::OnClickList();
    ShowAnnualLeave();
}

void CLeaveDlg::ClearInput()
{
    CMaintenanceDlg::ClearInput();
    ShowAnnualLeave();
}

void CLeaveDlg::ShowAnnualLeave()
{
    auto* line = Control<QLabel>(IDC_ANNUAL_LEAVE);
    CMultiColumnCombo* picker = Picker(IDC_EMPLOYEE);
    auto* yearEdit = Control<QLineEdit>(IDC_YEAR);
    if (!line || !picker || !yearEdit || !m_pConnection || !m_bHasProfiles || Faulted()) return;
    const QString number = picker->GetColumnText(0);
    // The year typed, else this year.
    const std::optional<int> typed = WholeNumber(yearEdit->text().trimmed());
    const int year = typed && *typed >= 1900 && *typed <= 9999 ? *typed : QDate::currentDate().year();
    if (number.isEmpty()) {
        line->clear();
        return;
    }
    const std::optional<PersonProfile> profile = LoadProfile(*m_pConnection, number);
    if (!profile) return;
    const int entitled = AnnualLeaveDays(DateOf(profile->workStartDate), DateOf(profile->hireDate), year);
    line->setText(AnnualLeaveText(entitled, LeaveDaysTaken(*m_pConnection, number, year)));
}

QString CLeaveDlg::CheckInput()
{
    ReadInput();
    QString message;
    for (const RangeCheck& c : kChecks) {
        // The range is checked on the leading digits, as atoi reads them.
        const int value = LeadingInteger(Field(c.field));
        if (Field(c.field).isEmpty()) message += QString::fromUtf8(c.emptyMessage);
        if (value < c.low || value > c.high) message += QString::fromUtf8(c.rangeMessage);
    }
    return message;
}

bool CLeaveDlg::Run(StatementKind kind)
{
    if (!CMaintenanceDlg::Run(kind)) return false;
    // The month's days, and through the year's allowance those of the later months.
    NoticePaidMonth(m_recordset, m_ui, Field(Number), Field(Year), Field(Month), true);
    return true;
}
