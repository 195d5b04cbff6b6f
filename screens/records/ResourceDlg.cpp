#include "screens/records/ResourceDlg.h"

#include "data/NumberText.h"
#include "controls/ControlIds.h"

#include <QLabel>

namespace {

enum { Number, Name, Housing, Since, Insurance, InsuranceAmount, Medical, MedicalAmount };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;
constexpr int kTotalLabel = IDC_RESOURCE_TOTAL;

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_RESOURCE;
    s.listQuery =
        QStringLiteral("select z.员工号,y.员工名称, z.使用住房, z.使用时间,z.保险名称, z.保险金额, z.医疗名称, "
                       "z.医疗金额 from 资源 z left join 员工 y on z.员工号=y.员工号 order by z.员工号");
    s.columnWidths = {50, 50, 60, 50, 60, 50, 50, 50};
    s.fields = {{F::Picker, IDC_EMPLOYEE, 0},     {F::ClickOnly, 0, 1},
                {F::Picker, IDC_HOUSING, 2},      {F::Edit, IDC_HOUSING_SINCE, 3},
                {F::Edit, IDC_INSURANCE_NAME, 4}, {F::Edit, IDC_INSURANCE_AMOUNT, 5},
                {F::Edit, IDC_MEDICAL_NAME, 6},   {F::Edit, IDC_MEDICAL_AMOUNT, 7}};
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}},
                 {IDC_HOUSING, QString(), {QStringLiteral("是"), QStringLiteral("否")}}};
    const QString table = QStringLiteral("资源");
    s.insert = {InsertInto(table),
                {{Number, N},
                 {Housing, T},
                 {Since, T},
                 {Insurance, T},
                 {InsuranceAmount, N},
                 {Medical, T},
                 {MedicalAmount, N}}};
    s.update = {UpdateSet(table, {"使用住房", "使用时间", "保险名称", "保险金额", "医疗名称", "医疗金额"}, {"员工号"}),
                {{Housing, T},
                 {Since, T},
                 {Insurance, T},
                 {InsuranceAmount, N},
                 {Medical, T},
                 {MedicalAmount, N},
                 {Number, N}}};
    s.remove = {DeleteFrom(table, {"员工号"}), {{Number, N}}};
    return s;
}

}  // namespace

CResourceDlg::CResourceDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent)
{}

void CResourceDlg::OnClickList()
{
    CMaintenanceDlg::OnClickList();
    // Whole parts only, as atoi reads them: 150.50 and 30.75 give 180.
    m_strTotal = QString::number(static_cast<qint64>(LeadingInteger(Field(InsuranceAmount))) +
                                 LeadingInteger(Field(MedicalAmount)));
    Control<QLabel>(kTotalLabel)->setText(m_strTotal);
}

void CResourceDlg::ClearInput()
{
    CMaintenanceDlg::ClearInput();
    m_strTotal.clear();
    if (auto* label = Control<QLabel>(kTotalLabel)) label->clear();
}
