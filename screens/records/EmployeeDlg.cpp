#include "screens/records/EmployeeDlg.h"

#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "controls/ControlIds.h"
#include "data/DbTransaction.h"
#include "screens/records/PersonDialogs.h"
#include "screens/records/ProfileCardDocument.h"
#include "domain/records/PersonStore.h"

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
        {F::Edit, IDC_EMPLOYEE_NUMBER, 0}, {F::Edit, IDC_EMPLOYEE_NAME, 1},
        {F::Picker, IDC_SEX, 2},           {F::Edit, IDC_AGE, 3},
        {F::Edit, IDC_EDUCATION, 4},       {F::Edit, IDC_SCHOOL, 5},
        {F::Picker, IDC_STATE, 6},         {F::Picker, IDC_FORMER_DEPARTMENT, 7},
        {F::Picker, IDC_FORMER_POST, 8},   {F::Picker, IDC_CURRENT_DEPARTMENT, 9},
        {F::Picker, IDC_CURRENT_POST, 10}, {F::ClickOnly, 0, 0},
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
    s.insert = {InsertInto(table),
                {{Number, N},
                 {Name, T},
                 {Sex, T},
                 {Age, N},
                 {Education, T},
                 {School, T},
                 {State, T},
                 {FormerDepartment, T},
                 {FormerPost, T},
                 {Department, T},
                 {Post, T}}};
    s.update = {UpdateSet(table,
                          {"员工名称", "性别", "年龄", "文化程度", "毕业学校", "人员状态", "原部门", "原职位", "现部门",
                           "现职位"},
                          {"员工号"}),
                {{Name, T},
                 {Sex, T},
                 {Age, N},
                 {Education, T},
                 {School, T},
                 {State, T},
                 {FormerDepartment, T},
                 {FormerPost, T},
                 {Department, T},
                 {Post, T},
                 {Number, N}}};
    s.remove = {DeleteFrom(table, {"员工号"}), {{Number, N}}};
    return s;
}

}  // namespace

CEmployeeDlg::CEmployeeDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(Screen(), connection, parent)
{
    const std::pair<int, void (CEmployeeDlg::*)()> commands[] = {{IDC_PROFILE, &CEmployeeDlg::OnProfile},
                                                                 {IDC_LEAVE_COMPANY, &CEmployeeDlg::OnLeaveCompany},
                                                                 {IDC_TRANSFERS, &CEmployeeDlg::OnTransfers},
                                                                 {IDC_PROFILE_CARD, &CEmployeeDlg::OnProfileCard}};
    for (auto [id, handler] : commands)
        if (auto* button = Control<QPushButton>(id))
            connect(button, &QPushButton::clicked, this,
                    AsAction(m_pConnection, [this, handler = handler] { (this->*handler)(); }));
}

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

void CEmployeeDlg::OnAdd()
{
    m_bAdded = false;
    if (!ConfirmAndRun(StatementKind::Insert) || !m_bAdded) return;
    // The offer to fill the new employee's profile: the row selected and
    // 档案(&R)... at hand, without a box beyond the register's own question.
    for (int row = 0; row < List().RowCount(); ++row)
        if (List().StoredText(row, 0).trimmed() == m_strLastAdded.trimmed()) {
            List().SelectRow(row);
            List().scrollTo(List().model()->index(row, 0));
            break;
        }
    if (auto* profile = Control<QPushButton>(IDC_PROFILE)) profile->setFocus();
}

QString CEmployeeDlg::CheckInputFor(StatementKind kind)
{
    const QString message = CheckInput();
    // The number names the row: a Modify after a click changes the clicked employee or nothing.
    if (message.isEmpty() && kind == StatementKind::Update && Field(Number) != Field(KeyNumber))
        return QStringLiteral("员工号不能修改！");
    // Whoever has records leaves instead: deleting would orphan them.
    if (message.isEmpty() && kind == StatementKind::Delete && m_pConnection) {
        const int records = EmployeeRecordCount(*m_pConnection, Field(Number));
        if (records > 0) return DeleteRefusedMessage(records);
    }
    return message;
}

bool CEmployeeDlg::MayRun(StatementKind kind)
{
    m_strTransferReason.clear();
    if (kind == StatementKind::Insert) {
        m_strLastAdded = Field(Number);
    }
    if (kind != StatementKind::Update || !m_pConnection) return true;
    const auto place = CurrentPlace(*m_pConnection, Field(KeyNumber));
    if (place && (place->first != Field(Department) || place->second != Field(Post))) {
        const std::optional<QString> reason = m_ui.AskText(QStringLiteral("调动原因（可不填）："));
        if (!reason) return false;
        m_strTransferReason = *reason;
    }
    return true;
}

bool CEmployeeDlg::Run(StatementKind kind)
{
    if (kind == StatementKind::Insert) return m_bAdded = RunOwnStatement(kind);
    if (!m_pConnection) return false;
    CDbTransaction transaction(*m_pConnection);
    if (!transaction.IsActive()) return false;
    if (kind == StatementKind::Delete) {
        // Counted again with the write lock: another desk may have added a record since the check.
        const int records = EmployeeRecordCount(*m_pConnection, Field(Number));
        if (records != 0) {
            if (records > 0) m_ui.ShowWarning(DeleteRefusedMessage(records));
            return false;
        }
        return RunOwnStatement(kind) && transaction.Commit();
    }
    // A Modify that changes 现部门 or 现职位 writes the move with it.
    const auto before = CurrentPlace(*m_pConnection, Field(KeyNumber));
    if (!RunOwnStatement(kind)) return false;
    if (before && (before->first != Field(Department) || before->second != Field(Post))) {
        const Transfer move{Field(KeyNumber), QDate::currentDate(), before->first,      Field(Department),
                            before->second,   Field(Post),          m_strTransferReason};
        if (!InsertTransfer(*m_pConnection, move)) return false;
    }
    return transaction.Commit();
}

bool CEmployeeDlg::ClickedEmployee(QString& number, QString& name)
{
    // The row the list selects: the one clicked, or the one just added.
    const int row = List().SelectedRow();
    if (row < 0) {
        m_ui.ShowWarning(QStringLiteral("请先在列表中选择一名员工！"));
        return false;
    }
    number = List().StoredText(row, 0).trimmed();
    name = List().ItemText(row, 1);
    return true;
}

void CEmployeeDlg::OnProfile()
{
    QString number, name;
    if (!ClickedEmployee(number, name)) return;
    CProfileDlg profile(m_pConnection, number, name, this);
    // The stored age may have changed with the birth date.
    if (profile.exec() == QDialog::Accepted) RefreshList();
}

void CEmployeeDlg::OnLeaveCompany()
{
    QString number, name;
    if (!ClickedEmployee(number, name)) return;
    CLeavingDlg leaving(m_pConnection, number, name, this);
    if (leaving.exec() == QDialog::Accepted) RefreshList();
}

void CEmployeeDlg::OnTransfers()
{
    QString number, name;
    if (!ClickedEmployee(number, name)) return;
    CTransferListDlg transfers(m_pConnection, number, name, this);
    transfers.exec();
}

void CEmployeeDlg::OnProfileCard()
{
    QString number, name;
    if (!ClickedEmployee(number, name) || !m_pConnection) return;
    SaveProfileCardAs(*m_pConnection, number, this);
}
