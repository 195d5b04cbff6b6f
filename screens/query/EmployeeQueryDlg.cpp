#include "screens/query/EmployeeQueryDlg.h"

#include "controls/ControlIds.h"

namespace {

constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

QueryScreen ScreenData()
{
    QueryScreen s;
    s.templateId = IDD_EMPLOYEE_QUERY;
    // One row per training course; an employee without training once, with empty course columns.
    s.statement = QStringLiteral(
        "select y.员工号,y.员工名称,y.性别,y.年龄,y.文化程度,y.毕业学校,y.人员状态,y.原部门,y.原职位,y.现部门,y.现职位,"
        "p.培训名称,p.培训日期,p.简介 from 员工 y left join 培训 p on y.员工号=p.员工号");
    s.filters = {
        {IDC_EMPLOYEE_NUMBER, {QStringLiteral("y.员工号")}, N}, {IDC_EMPLOYEE_NAME, {QStringLiteral("y.员工名称")}, T},
        {IDC_DEPARTMENT, {QStringLiteral("y.现部门")}, T},      {IDC_STATE, {QStringLiteral("y.人员状态")}, T},
        {IDC_QUERY_DATE, {QStringLiteral("p.培训日期")}, T},
    };
    s.columnWidths = {60, 100, 100, 160, 60, 60, 100, 100, 160, 60, 60, 100, 100, 160};
    s.workbookFile = QStringLiteral("ygxx.xls");
    s.columnCount = 14;
    return s;
}

}  // namespace

CEmployeeQueryDlg::CEmployeeQueryDlg(CDbConnection* connection, QWidget* parent)
    : CQueryDlg(ScreenData(), connection, parent)
{}
