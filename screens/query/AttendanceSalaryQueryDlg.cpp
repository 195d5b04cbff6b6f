#include "screens/query/AttendanceSalaryQueryDlg.h"

#include "controls/ControlIds.h"
#include "domain/records/Roles.h"

namespace {

constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

// Without pay rights the salary figures are not read at all: the list and its
// workbook (a template without those columns) never hold them.
QueryScreen ScreenData(bool seesPay)
{
    QueryScreen s;
    s.templateId = IDD_ATTENDANCE_SALARY_QUERY;
    const QString pay = seesPay ? QStringLiteral("g.基本工资,g.养老保险,g.医疗保险,g.失业保险,g.工伤保险,"
                                                 "g.生育保险,g.公积金,g.工会费,g.个人所得税,g.税后工资,")
                                : QString();
    // With pay rights the rows are the stored salaries (a month stored without
    // attendance still lists, with its employee); without them the rows are the
    // attendance months, so the list does not tell who was paid in which month.
    const QString from = seesPay ? QStringLiteral("g") : QStringLiteral("k");
    s.statement = QStringLiteral("select y.员工号,y.员工名称,y.现部门,%1.年,%1.月,").arg(from) + pay +
                  QStringLiteral("x.天数 as 休假天数,k.迟到时间,k.加班时间,k.出差天数 ") +
                  (seesPay ? QStringLiteral("from 工资 g "
                                            "left join 考勤 k on g.员工号=k.员工号 and g.年=k.年 and g.月=k.月 ")
                           : QStringLiteral("from 考勤 k ")) +
                  QStringLiteral("left join 休假 x on %1.员工号=x.员工号 and %1.年=x.年 and %1.月=x.月 "
                                 "left join 员工 y on %1.员工号=y.员工号")
                      .arg(from);
    s.filters = {
        {IDC_EMPLOYEE_NUMBER, {QStringLiteral("y.员工号")}, N}, {IDC_EMPLOYEE_NAME, {QStringLiteral("y.员工名称")}, T},
        {IDC_DEPARTMENT, {QStringLiteral("y.现部门")}, T},      {IDC_STATE, {QStringLiteral("y.人员状态")}, T},
        {IDC_YEAR, {from + QStringLiteral(".年")}, N},          {IDC_MONTH, {from + QStringLiteral(".月")}, N},
    };
    s.columnWidths = {60, 100, 100, 160, 60, 60, 60, 60, 100, 100, 160, 60, 60, 100, 100, 160, 100, 100, 160};
    s.workbookFile = QStringLiteral("kqgz.xls");
    s.columnCount = 19;
    s.totalsOf = QStringLiteral("工资");
    if (!seesPay) {
        s.columnWidths = {60, 100, 100, 160, 60, 160, 100, 100, 160};
        s.workbookFile = QStringLiteral("kq.xls");
        s.columnCount = 9;
        s.totalsOf.clear();
    }
    return s;
}

}  // namespace

CAttendanceSalaryQueryDlg::CAttendanceSalaryQueryDlg(CDbConnection* connection, QWidget* parent)
    : CQueryDlg(ScreenData(!connection || SessionSeesPay(*connection)), connection, parent)
{}
