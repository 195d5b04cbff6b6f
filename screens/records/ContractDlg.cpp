#include "screens/records/ContractDlg.h"

#include "data/NumberText.h"
#include "domain/records/PersonRules.h"
#include "domain/records/PersonStore.h"
#include "controls/ControlIds.h"

namespace {

// KeyContract is the clicked row's 合同编号: the row a Modify may change.
enum { Number, Name, ContractNumber, Type, Start, End, ProbationEnd, Note, KeyContract };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

// The employees by number and name, so that two of one name can be told apart.
const QString kEmployeeByNumberQuery = QStringLiteral(
    "select 员工号 as %s, cast(员工号 as text) || ' ' || coalesce(员工名称,'') as %s from 员工 order by 员工号");

MaintenanceScreen Screen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_CONTRACT;
    s.listQuery = QStringLiteral("select h.员工号, y.员工名称, h.合同编号, h.合同类型, h.开始日期, h.结束日期, "
                                 "h.试用期结束日期, h.备注 from 劳动合同 h left join 员工 y on h.员工号=y.员工号 "
                                 "order by h.员工号, h.开始日期");
    s.columnWidths = {45, 55, 70, 110, 75, 75, 85, 60};
    s.fields = {
        {F::Picker, IDC_EMPLOYEE, 0},
        {F::ClickOnly, 0, 1},
        {F::Edit, IDC_CONTRACT_NUMBER, 2},
        {F::Picker, IDC_CONTRACT_TYPE, 3},
        {F::Edit, IDC_CONTRACT_START, 4},
        {F::Edit, IDC_CONTRACT_END, 5},
        {F::Edit, IDC_PROBATION_END, 6},
        {F::Edit, IDC_CONTRACT_NOTE, 7},
        {F::ClickOnly, 0, 2},
    };
    s.pickers = {{IDC_EMPLOYEE, kEmployeeByNumberQuery, {}}, {IDC_CONTRACT_TYPE, QString(), ContractTypes()}};
    s.rowKey = {{KeyContract, ContractNumber}};
    s.checks = {{Number, QStringLiteral("员工不能为空！")}};
    const QString table = kContractTable;
    s.insert = {InsertInto(table),
                {{Number, N}, {ContractNumber, T}, {Type, T}, {Start, T}, {End, T}, {ProbationEnd, T}, {Note, T}}};
    s.update = {
        UpdateSet(table, {"员工号", "合同类型", "开始日期", "结束日期", "试用期结束日期", "备注"}, {"合同编号"}),
        {{Number, N}, {Type, T}, {Start, T}, {End, T}, {ProbationEnd, T}, {Note, T}, {KeyContract, T}}};
    s.remove = {DeleteFrom(table, {"合同编号"}), {{KeyContract, T}}};
    return s;
}

}  // namespace

CContractDlg::CContractDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent)
{}

QString CContractDlg::CheckInput()
{
    QString message = CMaintenanceDlg::CheckInput();
    for (int field : {Start, End, ProbationEnd}) FieldRef(field) = Field(field).trimmed();
    message += ContractDateProblems(Field(Start), Field(End), Field(ProbationEnd));
    FieldRef(ContractNumber) = Field(ContractNumber).trimmed();
    if (!message.isEmpty()) return message;
    const LabourContract contract{WholeNumber(Field(Number)).value_or(0),
                                  Field(ContractNumber),
                                  Field(Type),
                                  DateOf(Field(Start)),
                                  DateOf(Field(End)),
                                  DateOf(Field(ProbationEnd))};
    std::vector<LabourContract> others = m_pConnection ? LoadContracts(*m_pConnection) : std::vector<LabourContract>{};
    // A Modify replaces the clicked contract: it does not overlap itself.
    const QString replaced = Field(KeyContract);
    std::erase_if(others, [&](const LabourContract& o) { return o.number == replaced; });
    return CheckContract(contract, others);
}

QString CContractDlg::CheckInputFor(StatementKind kind)
{
    if (kind == StatementKind::Delete) {
        ReadInput();
        return Field(KeyContract).isEmpty() ? QStringLiteral("请先在列表中选择一份合同！") : QString();
    }
    const QString message = CheckInput();
    if (message.isEmpty() && kind == StatementKind::Update && Field(ContractNumber) != Field(KeyContract))
        return QStringLiteral("合同编号不能修改！");
    if (message.isEmpty() && kind == StatementKind::Insert && m_pConnection)
        for (const LabourContract& c : LoadContracts(*m_pConnection))
            if (c.number == Field(ContractNumber)) return QStringLiteral("合同编号%1已经存在！").arg(c.number);
    return message;
}
