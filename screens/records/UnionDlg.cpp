#include "screens/records/UnionDlg.h"

#include "controls/ControlIds.h"

namespace {

// KeyNumber and KeyTime identify the row Modify and Delete act on: the clicked
// row as stored, so that the employee's other activities stay as they are.
enum { Number, Name, Time, Content, Minutes, KeyNumber, KeyTime };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_UNION;
    s.listQuery = QStringLiteral("select g.员工号,y.员工名称, g.时间, g.内容,g.记录 from 工会 g "
                                 "left join 员工 y on g.员工号=y.员工号 order by g.员工号");
    s.columnWidths = {50, 50, 60, 50, 60};
    s.fields = {{F::Picker, IDC_EMPLOYEE, 0}, {F::ClickOnly, 0, 1}, {F::Edit, IDC_TIME, 2}, {F::Edit, IDC_CONTENT, 3},
                {F::Edit, IDC_MINUTES, 4},    {F::ClickOnly, 0, 0}, {F::ClickOnly, 0, 2}};
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}};
    s.rowKey = {{KeyNumber, Number}, {KeyTime, Time}};
    s.checks = {{Time, QStringLiteral("时间不能为空！")}, {Content, QStringLiteral("内容不能为空！")}};
    const QString table = QStringLiteral("工会");
    s.insert = {InsertInto(table), {{Number, N}, {Time, T}, {Content, T}, {Minutes, T}}};
    s.update = {UpdateSet(table, {"时间", "内容", "记录"}, {"员工号", "时间"}),
                {{Time, T}, {Content, T}, {Minutes, T}, {KeyNumber, N}, {KeyTime, T}}};
    s.remove = {DeleteFrom(table, {"员工号", "时间"}), {{KeyNumber, N}, {KeyTime, T}}};
    return s;
}

}  // namespace

CUnionDlg::CUnionDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent) {}
