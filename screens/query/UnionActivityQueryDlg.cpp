#include "screens/query/UnionActivityQueryDlg.h"

#include "controls/ControlIds.h"

namespace {

constexpr ParamClass T = ParamClass::Text;

QueryScreen ScreenData()
{
    QueryScreen s;
    s.templateId = IDD_UNION_QUERY;
    s.statement =
        QStringLiteral("select y.员工名称,h.时间,h.内容,h.记录 from 工会 h left join 员工 y on h.员工号=y.员工号");
    // The issuer is found by name, never by number.
    s.filters = {
        {IDC_EMPLOYEE_NAME, {QStringLiteral("y.员工名称")}, T},
        {IDC_TIME, {QStringLiteral("h.时间")}, T},
        {IDC_CONTENT, {QStringLiteral("h.内容")}, T},
        {IDC_MINUTES, {QStringLiteral("h.记录")}, T},
    };
    s.hasPickers = false;
    s.columnWidths = {60, 100, 100, 160};
    s.workbookFile = QStringLiteral("ghhd.xls");
    s.columnCount = 4;
    return s;
}

}  // namespace

CUnionActivityQueryDlg::CUnionActivityQueryDlg(CDbConnection* connection, QWidget* parent)
    : CQueryDlg(ScreenData(), connection, parent)
{}
