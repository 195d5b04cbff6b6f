#include "screens/query/OtherQueryDlg.h"

#include "controls/ControlIds.h"

namespace {

constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

QueryScreen ScreenData()
{
    QueryScreen s;
    s.templateId = IDD_OTHER_QUERY;
    s.statement = QStringLiteral(
        "select y.员工号,y.员工名称,y.现部门,case when d.员工号 is null then '否' else '是' end as 是否党员,"
        "d.入党时间,z.使用住房,z.使用时间,z.保险名称,z.保险金额,z.医疗名称,z.医疗金额,"
        "z.保险金额+z.医疗金额 as 总金额 "
        "from 员工 y left join 党员 d on y.员工号=d.员工号 left join 资源 z on y.员工号=z.员工号");
    s.filters = {
        {IDC_EMPLOYEE_NUMBER, {QStringLiteral("y.员工号")}, N},
        {IDC_EMPLOYEE_NAME, {QStringLiteral("y.员工名称")}, T},
        {IDC_DEPARTMENT, {QStringLiteral("y.现部门")}, T},
        {IDC_STATE, {QStringLiteral("y.人员状态")}, T},
        // One date, matched against the time of use or the party joining date.
        {IDC_QUERY_DATE, {QStringLiteral("z.使用时间"), QStringLiteral("d.入党时间")}, T},
    };
    // The total is money like the two amounts before it.
    s.columnWidths = {60, 100, 100, 160, 60, 60, 100, 100, 160, 60, 60, 100};
    s.workbookFile = QStringLiteral("gszy.xls");
    s.columnCount = 12;
    return s;
}

}  // namespace

COtherQueryDlg::COtherQueryDlg(CDbConnection* connection, QWidget* parent) : CQueryDlg(ScreenData(), connection, parent)
{}
