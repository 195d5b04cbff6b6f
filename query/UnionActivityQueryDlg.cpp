#include "query/UnionActivityQueryDlg.h"

namespace {

constexpr ParamClass T = ParamClass::Text;

QueryScreen ScreenData()
{
    QueryScreen s;
    s.templateId = IDD_UNION_QUERY;
    s.statement = QStringLiteral(
        "select y.员工名称,h.时间,h.内容,h.记录 from 工会 h left join 员工 y on h.员工号=y.员工号");
    // The issuer is found by name, never by number.
    s.filters = {
        {1007, {QStringLiteral("y.员工名称")}, T},
        {1057, {QStringLiteral("h.时间")}, T},
        {1083, {QStringLiteral("h.内容")}, T},
        {1082, {QStringLiteral("h.记录")}, T},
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
{
}
