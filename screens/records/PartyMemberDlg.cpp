#include "screens/records/PartyMemberDlg.h"

#include "controls/ControlIds.h"

namespace {

enum { Number, Name, Joined, Description };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

MaintenanceScreen Screen()
{
    MaintenanceScreen s;
    s.templateId = IDD_PARTY_MEMBER;
    s.listQuery = QStringLiteral("select d.员工号,y.员工名称, d.入党时间, d.简介 from 党员 d "
                                 "left join 员工 y on d.员工号=y.员工号 order by d.员工号");
    s.columnWidths = {50, 50, 60, 50};
    s.fields = {{MaintenanceField::Picker, IDC_EMPLOYEE, 0},
                {MaintenanceField::ClickOnly, 0, 1},
                {MaintenanceField::Edit, IDC_TIME, 2},
                {MaintenanceField::Edit, IDC_DESCRIPTION, 3}};
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}};
    const QString table = QStringLiteral("党员");
    s.insert = {InsertInto(table), {{Number, N}, {Joined, T}, {Description, T}}};
    s.update = {UpdateSet(table, {"入党时间", "简介"}, {"员工号"}), {{Joined, T}, {Description, T}, {Number, N}}};
    s.remove = {DeleteFrom(table, {"员工号"}), {{Number, N}}};
    return s;
}

}  // namespace

CPartyMemberDlg::CPartyMemberDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(), connection, parent)
{}
