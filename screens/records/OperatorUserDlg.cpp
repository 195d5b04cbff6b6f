#include "screens/records/OperatorUserDlg.h"

#include "base/PasswordHash.h"
#include "data/DbTransaction.h"
#include "domain/records/Roles.h"
#include "controls/ControlIds.h"
#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/NumberText.h"
#include "domain/operations/OperatorAccounts.h"
#include "domain/records/Operators.h"

#include <QLineEdit>

namespace {

enum { UserName, Password, RoleField, Confirm };
constexpr ParamClass T = ParamClass::Text;
constexpr int kPasswordBox = IDC_OPERATOR_PASSWORD;
constexpr int kConfirmBox = IDC_OPERATOR_CONFIRM;

// The picker offers the least role first, which a new operator gets unless
// another is picked.
QStringList PickerRoles()
{
    QStringList names = RoleNames();
    std::reverse(names.begin(), names.end());
    return names;
}

// Names are matched as the login matches them, so that "alice " and "alice" are one
// account; in an older database that holds both, Modify and Delete act on both.
MaintenanceScreen Screen()
{
    MaintenanceScreen s;
    s.templateId = IDD_OPERATOR_USER;
    s.listId = IDC_OPERATOR_LIST;
    s.listQuery = QStringLiteral("select o.用户名, r.角色 from 操作用户 o left join 操作员角色 r "
                                 "on r.用户名=rtrim(o.用户名) order by o.用户名");
    // The fill sizes a column by its title: "角色" would cut "系统管理员" short. An empty list
    // (disabled with widths) cannot happen: the operator at the screen is in it.
    s.columnWidths = {100, 80};
    s.fields = {{MaintenanceField::Edit, IDC_OPERATOR_NAME, 0},
                {MaintenanceField::Edit, kPasswordBox, -1},
                {MaintenanceField::Picker, IDC_OPERATOR_ROLE, 1},
                {MaintenanceField::Edit, kConfirmBox, -1}};
    s.pickers = {{IDC_OPERATOR_ROLE, {}, PickerRoles()}};
    s.checks = {{UserName, QStringLiteral("用户名不能为空！")}};
    const QString table = QStringLiteral("操作用户");
    s.insert = {InsertInto(table), {{UserName, T}, {Password, T}}};
    s.update = {UpdateSet(table, {"密码"}, {"rtrim(用户名)"}), {{Password, T}, {UserName, T}}};
    s.remove = {DeleteFrom(table, {"rtrim(用户名)"}), {{UserName, T}}};
    return s;
}

}  // namespace

COperatorUserDlg::COperatorUserDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(), connection, parent)
{}

void COperatorUserDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    // A name of blanks only is then empty; the box keeps what was typed.
    FieldRef(UserName) = TrimCWhiteSpace(Field(UserName));
}

void COperatorUserDlg::OnClickList()
{
    CMaintenanceDlg::OnClickList();
    for (int field : {Password, Confirm}) WipeText(FieldRef(field));
    for (int box : {kPasswordBox, kConfirmBox}) CUiHelper::WipeEntry(Control<QLineEdit>(box));
}

void COperatorUserDlg::ClearInput()
{
    // The typed passwords go before the other entries are emptied.
    for (int field : {Password, Confirm}) WipeText(FieldRef(field));
    for (int box : {kPasswordBox, kConfirmBox}) CUiHelper::WipeEntry(Control<QLineEdit>(box));
    CMaintenanceDlg::ClearInput();
}

QString COperatorUserDlg::CheckInputFor(StatementKind kind)
{
    QString message = CheckInput();
    // Refused before the question; the last operator is counted when the delete runs.
    if (kind == StatementKind::Delete && message.isEmpty() && m_pConnection &&
        TrimCWhiteSpace(m_pConnection->OperatorName()) == Field(UserName))
        message = kDeleteCurrentOperator;
    return message;
}

StatementParams COperatorUserDlg::ParamsOf(const MaintenanceStatement& statement) const
{
    StatementParams params = CMaintenanceDlg::ParamsOf(statement);
    // The password never reaches the database in the clear; with operator
    // accounts it is the server's alone, and the table keeps the name only.
    for (size_t i = 0; i < statement.values.size(); ++i)
        if (statement.values[i].field == Password) {
            params[i].value = Accounts() ? QString() : HashPassword(params[i].value);
            if (Accounts()) continue;
            // Should hashing ever fail, the statement fails as refused rather than store an empty password.
            if (params[i].value.isEmpty()) params[i].paramClass = ParamClass::Number;
        }
    return params;
}

std::optional<Role> COperatorUserDlg::PickedRole() const { return RoleFromName(Field(RoleField)); }

bool COperatorUserDlg::MayRun(StatementKind kind)
{
    if (kind == StatementKind::Delete) return true;
    // Either refusal leaves the boxes with their text and the list as it is.
    if (kind == StatementKind::Insert) {
        m_strSql = QStringLiteral("select 用户名 from 操作用户 where rtrim(用户名)=?");
        m_recordset.Open(m_strSql, {TextParam(Field(UserName))});
        if (Faulted()) return false;
        if (m_recordset.GetRecordCount() > 0) {
            m_ui.ShowWarning(QStringLiteral("用户名") + Field(UserName) + QStringLiteral("已经存在！"));
            return false;
        }
    }
    // A Modify may change the role alone; it then leaves the password as it is.
    const bool roleOnly = kind == StatementKind::Update && Field(Password).isEmpty() && Field(Confirm).isEmpty() &&
                          m_pConnection && PickedRole() &&
                          ReadOperatorRole(*m_pConnection, Field(UserName)) != PickedRole();
    if (Faulted()) return false;
    if (Field(Password).isEmpty() && !roleOnly) {
        m_ui.ShowWarning(QStringLiteral("密码不能为空！"));
        return false;
    }
    if (Field(Password) != Field(Confirm)) {
        m_ui.ShowWarning(QStringLiteral("两次输入的密码不一致！"));
        return false;
    }
    if (const QString problem =
            Field(Password).isEmpty() ? QString() : PasswordProblem(Field(UserName), Field(Password));
        !problem.isEmpty()) {
        m_ui.ShowWarning(problem);
        return false;
    }
    return true;
}

bool COperatorUserDlg::Accounts() const { return m_pConnection && m_pConnection->OperatorAccounts(); }

bool COperatorUserDlg::AccountChanged(bool changed)
{
    if (!changed && !Faulted())
        m_ui.ShowWarning(QStringLiteral("数据库拒绝了操作员账户的更改：") + m_pConnection->LastError());
    return changed;
}

bool COperatorUserDlg::StoreAccountPassword(Role role)
{
    const QString& name = Field(UserName);
    // An operator of the days before accounts gets its account with its next password.
    const std::optional<bool> exists = RoleExists(*m_pConnection, name);
    if (!exists) return false;
    return AccountChanged(*exists ? ChangeAccountPassword(*m_pConnection, name, Field(Password))
                                  : CreateOperatorAccount(*m_pConnection, name, Field(Password), role));
}

bool COperatorUserDlg::Run(StatementKind kind)
{
    if (!m_pConnection) return false;
    // Accounts are made, changed and dropped with the rows, or nothing changes.
    if (Accounts()) {
        const std::optional<bool> may = MayCreateRoles(*m_pConnection);
        if (!may) return false;
        if (!*may) {
            m_ui.ShowWarning(kNoCreateRoleMessage);
            return false;
        }
    }
    if (kind == StatementKind::Delete) {
        CDbTransaction transaction(*m_pConnection);
        if (!transaction.IsActive()) return false;
        const std::optional<LoadedRow> loaded = ClickedRowAsLoaded();
        const OperatorDeletion deletion = DeleteOperator(*m_pConnection, Field(UserName), loaded ? &*loaded : nullptr);
        if (!deletion.message.isEmpty()) m_ui.ShowWarning(deletion.message);
        return deletion.outcome == OperatorDeletion::Deleted &&
               (!Accounts() || AccountChanged(DropOperatorAccount(*m_pConnection, Field(UserName)))) &&
               transaction.Commit();
    }
    const std::optional<Role> role = PickedRole();
    // The operator and its role change together, under the lock of the roles, so
    // that two desks cannot demote the last two administrators at once.
    CDbTransaction transaction(*m_pConnection);
    if (!transaction.IsActive() || !transaction.LockTable(kRoleTable)) return false;
    if (kind == StatementKind::Insert) {
        const Role given = role.value_or(Role::Viewer);
        return RunOwnStatement(kind) && StoreOperatorRole(*m_pConnection, Field(UserName), given) &&
               (!Accounts() ||
                AccountChanged(CreateOperatorAccount(*m_pConnection, Field(UserName), Field(Password), given))) &&
               transaction.Commit();
    }
    const std::optional<bool> noAdmin = WouldLeaveNoAdmin(*m_pConnection, Field(UserName), role);
    if (!noAdmin) return false;
    if (*noAdmin && role) {
        m_ui.ShowWarning(kLastAdminMessage);
        return false;
    }
    const std::optional<Role> stored = ReadOperatorRole(*m_pConnection, Field(UserName));
    const bool roleChanges = role && stored != role;
    // No role picked (a row of an older database without one): the role stays as it is.
    const bool done = (Field(Password).isEmpty() ||
                       (RunOwnStatement(kind) &&
                        (!Accounts() || StoreAccountPassword(role.value_or(stored.value_or(Role::Viewer)))))) &&
                      (!roleChanges ||
                       (StoreOperatorRole(*m_pConnection, Field(UserName), *role) &&
                        (!Accounts() || AccountChanged(ChangeAccountGroup(*m_pConnection, Field(UserName), *role))))) &&
                      transaction.Commit();
    // The desk's own account reconnects with its new password.
    if (done && Accounts() && !Field(Password).isEmpty() &&
        TrimCWhiteSpace(m_pConnection->OperatorName()) == Field(UserName))
        m_pConnection->UseAccountPassword(Field(Password));
    return done;
}
