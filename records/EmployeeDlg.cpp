#include "records/EmployeeDlg.h"

namespace {

enum { Number, Name, Sex, Age, Education, School, State, FormerDepartment, FormerPost, Department, Post };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = 195;
    s.listQuery = QStringLiteral("select * from 员工 order by 员工号");
    s.columnWidths = {50, 50, 60, 50, 50, 60, 120, 20, 20, 20, 20};
    s.fields = {
        {F::Edit, 1006, 0},   {F::Edit, 1007, 1},   {F::Picker, 1014, 2}, {F::Edit, 1037, 3},
        {F::Edit, 1009, 4},   {F::Edit, 1012, 5},   {F::Picker, 1015, 6}, {F::Picker, 1016, 7},
        {F::Picker, 1017, 8}, {F::Picker, 1018, 9}, {F::Picker, 1019, 10},
    };
    s.pickers = {
        {1015, kStatePickerQuery, {}},      {1016, kDepartmentPickerQuery, {}}, {1018, kDepartmentPickerQuery, {}},
        {1017, kPostPickerQuery, {}},       {1019, kPostPickerQuery, {}},
        {1014, QString(), {QStringLiteral("男"), QStringLiteral("女")}},
    };
    s.checks = {{Number, QStringLiteral("ID不能为空！")}, {Name, QStringLiteral("员工名称不能为空！")}};
    s.insert = {QStringLiteral("insert into 员工 values(?,?,?,?,?,?,?,?,?,?,?)"),
                {{Number, N}, {Name, T}, {Sex, T}, {Age, N}, {Education, T}, {School, T}, {State, T},
                 {FormerDepartment, T}, {FormerPost, T}, {Department, T}, {Post, T}}};
    s.update = {QStringLiteral("update 员工 set 员工名称=?, 性别=?, 年龄=?, 文化程度=?, 毕业学校=?, 人员状态=?, "
                               "原部门=?, 原职位=?, 现部门=?, 现职位=? where 员工号=?"),
                {{Name, T}, {Sex, T}, {Age, N}, {Education, T}, {School, T}, {State, T}, {FormerDepartment, T},
                 {FormerPost, T}, {Department, T}, {Post, T}, {Number, N}}};
    s.remove = {QStringLiteral("delete from 员工 where 员工号=?"), {{Number, N}}};
    return s;
}

}  // namespace

CEmployeeDlg::CEmployeeDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent) {}
