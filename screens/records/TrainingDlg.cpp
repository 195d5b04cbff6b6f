#include "screens/records/TrainingDlg.h"

#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "controls/ListFill.h"
#include "controls/ControlIds.h"

namespace {

// KeyNumber and KeyDate identify the row Modify and Delete act on: the clicked
// row as stored, so that the employee's other courses stay as they are.
enum { Department, Number, Name, Course, Date, Description, KeyNumber, KeyDate };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_TRAINING;
    // The department is part of the join, not a filter: every row lists, and only
    // those of the department's employees show a name and department.
    s.listQuery = QStringLiteral("select p.员工号, y.员工名称, y.现部门, p.培训名称, p.培训日期, p.简介 from 培训 p "
                                 "left join 员工 y on p.员工号=y.员工号 and y.现部门=? order by p.员工号");
    s.columnWidths = {50, 50, 60, 50, 60, 80};
    s.fields = {{F::Picker, CTrainingDlg::kDepartmentPicker, -1},
                {F::Picker, CMaintenanceDlg::kEmployeePicker, 0},
                {F::ClickOnly, 0, 1},
                {F::Edit, IDC_COURSE_NAME, 3},
                {F::Edit, IDC_TRAINING_DATE, 4},
                {F::Edit, IDC_DESCRIPTION, 5},
                {F::ClickOnly, 0, 0},
                {F::ClickOnly, 0, 4}};
    s.pickers = {{CTrainingDlg::kDepartmentPicker, kDepartmentPickerQuery, {}}};
    s.rowKey = {{KeyNumber, Number}, {KeyDate, Date}};
    s.checks = {{Number, QStringLiteral("ID不能为空！")}};
    const QString table = QStringLiteral("培训");
    s.insert = {InsertInto(table), {{Number, N}, {Course, T}, {Date, T}, {Description, T}}};
    s.update = {UpdateSet(table, {"培训名称", "培训日期", "简介"}, {"员工号", "培训日期"}),
                {{Course, T}, {Date, T}, {Description, T}, {KeyNumber, N}, {KeyDate, T}}};
    s.remove = {DeleteFrom(table, {"员工号", "培训日期"}), {{KeyNumber, N}, {KeyDate, T}}};
    return s;
}

}  // namespace

CTrainingDlg::CTrainingDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent)
{
    connect(Picker(kDepartmentPicker), &QComboBox::activated, this,
            AsAction(m_pConnection, [this] { OnSelChangeDepartment(); }));
}

void CTrainingDlg::SetUpPickers()
{
    CMaintenanceDlg::SetUpPickers();
    SetUpPicker(*Picker(kEmployeePicker));
    FieldRef(Department) = Picker(kDepartmentPicker)->GetColumnText(0);
    FillEmployeeCombo();
}

void CTrainingDlg::OnSelChangeDepartment()
{
    FieldRef(Department) = Picker(kDepartmentPicker)->GetColumnText(0);
    FillEmployeeCombo();
}

void CTrainingDlg::FillEmployeeCombo()
{
    CMultiColumnCombo& picker = *Picker(kEmployeePicker);
    FillMultiColumnCombo(
        m_recordset, picker,
        PickerStatement(QStringLiteral("select 员工号 as %s,员工名称 as %s from 员工 where 现部门=? order by 员工号")),
        {TextParam(Field(Department))});
    picker.SetCurSel(0);
}

void CTrainingDlg::ClearInput()
{
    CMaintenanceDlg::ClearInput();
    // Not refilled: it keeps the employees of the department it was last filled for.
    Picker(kEmployeePicker)->SetCurSel(0);
}

StatementParams CTrainingDlg::ListParams() const { return {TextParam(Field(Department))}; }
