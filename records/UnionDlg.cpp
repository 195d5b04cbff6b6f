#include "records/UnionDlg.h"

namespace {

// KeyNumber and KeyTime identify the row a Modify rewrites: the clicked row as
// it stood in the list, so that the employee's other activities stay as they are.
enum { Number, Name, Time, Content, Minutes, KeyNumber, KeyTime };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = 181;
    s.listQuery = QStringLiteral("select y.员工号,y.员工名称, g.时间, g.内容,g.记录 from 工会 g "
                                 "left join 员工 y on g.员工号=y.员工号 order by g.员工号");
    s.columnWidths = {50, 50, 60, 50, 60};
    s.fields = {{F::Picker, 1071, 0}, {F::ClickOnly, 0, 1}, {F::Edit, 1057, 2}, {F::Edit, 1083, 3},
                {F::Edit, 1082, 4},   {F::ClickOnly, 0, 0}, {F::ClickOnly, 0, 2}};
    s.pickers = {{1071, kEmployeePickerQuery, {}}};
    s.rowKey = {{KeyNumber, Number}, {KeyTime, Time}};
    s.checks = {{Time, QStringLiteral("时间不能为空！")}, {Content, QStringLiteral("内容不能为空！")}};
    s.insert = {QStringLiteral("insert into 工会 values(?,?,?,?)"), {{Number, N}, {Time, T}, {Content, T}, {Minutes, T}}};
    s.update = {QStringLiteral("update 工会 set 时间=?, 内容=?, 记录=? where 员工号=? and 时间=?"),
                {{Time, T}, {Content, T}, {Minutes, T}, {KeyNumber, N}, {KeyTime, T}}};
    s.remove = {QStringLiteral("delete from 工会 where 员工号=? and 时间=?"), {{Number, N}, {Time, T}}};
    return s;
}

}  // namespace

CUnionDlg::CUnionDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent) {}
