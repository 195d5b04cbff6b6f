#include "screens/records/EmployeeDlg.h"

#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "controls/ControlIds.h"

namespace {

// KeyNumber is the number of the clicked row: the row a Modify may change.
enum { Number, Name, Sex, Age, Education, School, State, FormerDepartment, FormerPost, Department, Post, KeyNumber };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_EMPLOYEE;
    s.listQuery = QStringLiteral("select * from 员工 order by 员工号");
    s.columnWidths = {50, 50, 60, 50, 50, 60, 120, 20, 20, 20, 20};
    s.fields = {
        {F::Edit, IDC_EMPLOYEE_NUMBER, 0},      {F::Edit, IDC_EMPLOYEE_NAME, 1},
        {F::Picker, IDC_SEX, 2},                {F::Edit, IDC_AGE, 3},
        {F::Edit, IDC_EDUCATION, 4},            {F::Edit, IDC_SCHOOL, 5},
        {F::Picker, IDC_STATE, 6},              {F::Picker, IDC_FORMER_DEPARTMENT, 7},
        {F::Picker, IDC_FORMER_POST, 8},        {F::Picker, IDC_CURRENT_DEPARTMENT, 9},
        {F::Picker, IDC_CURRENT_POST, 10},      {F::ClickOnly, 0, 0},
    };
    s.pickers = {
        {IDC_STATE, kStatePickerQuery, {}},
        {IDC_FORMER_DEPARTMENT, kDepartmentPickerQuery, {}},
        {IDC_CURRENT_DEPARTMENT, kDepartmentPickerQuery, {}},
        {IDC_FORMER_POST, kPostPickerQuery, {}},
        {IDC_CURRENT_POST, kPostPickerQuery, {}},
        {IDC_SEX, QString(), {QStringLiteral("男"), QStringLiteral("女")}},
    };
    s.rowKey = {{KeyNumber, Number}};
    s.checks = {{Number, QStringLiteral("ID不能为空！")}, {Name, QStringLiteral("员工名称不能为空！")}};
    const QString table = QStringLiteral("员工");
    s.insert = {InsertInto(table), {{Number, N}, {Name, T}, {Sex, T}, {Age, N}, {Education, T}, {School, T}, {State, T},
                                       {FormerDepartment, T}, {FormerPost, T}, {Department, T}, {Post, T}}};
    s.update = {UpdateSet(table,
                               {"员工名称", "性别", "年龄", "文化程度", "毕业学校", "人员状态", "原部门", "原职位", "现部门", "现职位"},
                               {"员工号"}),
                               {{Name, T}, {Sex, T}, {Age, N}, {Education, T}, {School, T}, {State, T}, {FormerDepartment, T},
                                {FormerPost, T}, {Department, T}, {Post, T}, {Number, N}}};
    s.remove = {DeleteFrom(table, {"员工号"}), {{Number, N}}};
    return s;
}

}  // namespace

CEmployeeDlg::CEmployeeDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent) {}

bool CEmployeeDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    const bool result = CMaintenanceDlg::OnInitDialog();
    if (action.Faulted()) return result;  // the pickers are empty for another reason
    // An empty lookup list leaves its pickers empty: say once where to fill it.
    for (int id : {IDC_STATE, IDC_CURRENT_DEPARTMENT, IDC_CURRENT_POST}) {
        if (CMultiColumnCombo* picker = Picker(id); picker && picker->count() == 0) {
            m_ui.ShowInfo(QStringLiteral("请先在“人事管理”菜单中设置部门、人员状态和职务。"));
            break;
        }
    }
    return result;
}

QString CEmployeeDlg::CheckInputFor(StatementKind kind)
{
    const QString message = CheckInput();
    // The number names the row: a Modify after a click changes the clicked employee or nothing.
    if (message.isEmpty() && kind == StatementKind::Update && Field(Number) != Field(KeyNumber))
        return QStringLiteral("员工号不能修改！");
    return message;
}
