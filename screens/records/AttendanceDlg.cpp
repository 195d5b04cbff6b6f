#include "screens/records/AttendanceDlg.h"

#include "controls/ControlIds.h"
#include "data/NumberText.h"
#include "domain/records/AttendanceChecks.h"

namespace {

enum { Number, Name, Year, Month, Late, Overtime, Travel };
constexpr ParamClass N = ParamClass::Number;

MaintenanceScreen Screen()
{
    MaintenanceScreen s;
    s.templateId = IDD_ATTENDANCE;
    s.listQuery =
        QStringLiteral("select k.员工号,y.员工名称,k.年, k.月, k.迟到时间, k.加班时间, k.出差天数 from 考勤 k "
                       "left join 员工 y on k.员工号=y.员工号 order by k.年,k.月");
    s.columnWidths = {50, 50, 60, 50, 60, 50, 50};
    s.listOrder = {{QStringLiteral("k.年"), Year}, {QStringLiteral("k.月"), Month}};
    s.fields = {
        {MaintenanceField::Picker, IDC_EMPLOYEE, 0},  {MaintenanceField::ClickOnly, 0, 1},
        {MaintenanceField::Edit, IDC_YEAR, 2},        {MaintenanceField::Edit, IDC_MONTH, 3},
        {MaintenanceField::Edit, IDC_LATE_HOURS, 4},  {MaintenanceField::Edit, IDC_OVERTIME_HOURS, 5},
        {MaintenanceField::Edit, IDC_TRAVEL_DAYS, 6},
    };
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}};
    s.checks = {{Year, QStringLiteral("年不能为空！")}, {Month, QStringLiteral("月不能为空！")}};
    const QString table = QStringLiteral("考勤");
    s.insert = {InsertInto(table), {{Number, N}, {Year, N}, {Month, N}, {Late, N}, {Overtime, N}, {Travel, N}}};
    s.update = {UpdateSet(table, {"迟到时间", "加班时间", "出差天数"}, {"员工号", "年", "月"}),
                {{Late, N}, {Overtime, N}, {Travel, N}, {Number, N}, {Year, N}, {Month, N}}};
    s.remove = {DeleteFrom(table, {"员工号", "年", "月"}), {{Number, N}, {Year, N}, {Month, N}}};
    return s;
}

}  // namespace

CAttendanceDlg::CAttendanceDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(), connection, parent)
{}

QString CAttendanceDlg::CheckInputFor(StatementKind kind)
{
    QString message = CheckInput();
    if (kind == StatementKind::Delete) return message;
    message += TypedYearMonthRangeRefusal(Field(Year), Field(Month));
    message += AttendanceFigureRefusals(Field(Year), Field(Month), Field(Late), Field(Overtime), Field(Travel))
                   .join(QString());
    return message;
}

bool CAttendanceDlg::Run(StatementKind kind)
{
    if (!CMaintenanceDlg::Run(kind)) return false;
    NoticePaidMonth(m_recordset, m_ui, Field(Number), Field(Year), Field(Month), false);
    return true;
}

void NoticePaidMonth(CDbRecordset& rs, const CUiHelper& ui, const QString& employee, const QString& year,
                     const QString& month, bool laterMonthsToo)
{
    if (const std::optional<int> paid = PaidMonthChanged(rs, employee, year, month, laterMonthsToo))
        ui.ShowInfo(PaidMonthNotice(LeadingInteger(year), *paid));
}
