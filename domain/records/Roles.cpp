#include "domain/records/Roles.h"

#include "base/CommandIds.h"
#include "base/MessagePresenter.h"
#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/records/AuditTrail.h"

#include <array>

namespace {

constexpr Access N = Access::None;
constexpr Access R = Access::Read;
constexpr Access W = Access::Write;

// One row per menu command: the access of 系统管理员, 人事专员, 薪资专员 and
// 查询员, and the tables its stores change.
struct CommandRights
{
    int command;
    std::array<Access, 4> access;
    QStringList tables;
};

const std::vector<CommandRights>& RightsTable()
{
    static const std::vector<CommandRights> table = {
        {ID_OPERATOR_USER, {W, N, N, N}, {QStringLiteral("操作用户"), kRoleTable}},
        {ID_EMPLOYEE, {W, W, N, N}, {QStringLiteral("员工"), QStringLiteral("员工档案"), QStringLiteral("调动记录")}},
        {ID_CONTRACT, {W, W, N, N}, {QStringLiteral("劳动合同")}},
        {ID_REMINDERS, {R, R, N, N}, {}},
        {ID_IMPORT_EMPLOYEE, {W, W, N, N}, {QStringLiteral("员工")}},
        {ID_DEPARTMENT_LIST, {W, W, N, N}, {QStringLiteral("部门")}},
        {ID_STATE_LIST, {W, W, N, N}, {QStringLiteral("人员状态")}},
        {ID_POST_LIST, {W, W, N, N}, {QStringLiteral("职务")}},
        {ID_TRAINING, {W, W, N, N}, {QStringLiteral("培训")}},
        {ID_ATTENDANCE, {W, W, R, N}, {QStringLiteral("考勤")}},
        {ID_IMPORT_ATTENDANCE, {W, W, N, N}, {QStringLiteral("考勤")}},
        {ID_SALARY, {W, N, W, N}, {QStringLiteral("工资"), QStringLiteral("工资明细")}},
        {ID_PAYROLL_RUN, {W, N, W, N}, {QStringLiteral("工资"), QStringLiteral("工资明细")}},
        {ID_RULE_SET, {W, N, N, N}, {QStringLiteral("工资规则")}},
        {ID_SPECIAL_DEDUCTION, {W, N, W, N}, {QStringLiteral("专项附加扣除")}},
        {ID_CONTRIBUTION_SETTINGS, {W, N, N, N}, {QStringLiteral("缴费参数")}},
        {ID_CONTRIBUTION_BASE, {W, N, W, N}, {QStringLiteral("缴费基数")}},
        {ID_BONUS_CHOICE, {W, N, W, N}, {QStringLiteral("年终奖计税")}},
        {ID_PAY_ITEM, {W, N, W, N}, {QStringLiteral("工资项目"), QStringLiteral("工资加减项")}},
        {ID_PAY_ITEM_GRID, {W, N, W, N}, {QStringLiteral("工资加减项")}},
        {ID_PAYSLIP, {R, N, R, N}, {}},
        {ID_RESOURCE, {W, W, N, N}, {QStringLiteral("资源")}},
        {ID_PARTY_MEMBER, {W, W, N, N}, {QStringLiteral("党员")}},
        {ID_LEAVE, {W, W, R, N}, {QStringLiteral("休假")}},
        {ID_UNION, {W, W, N, N}, {QStringLiteral("工会")}},
        {ID_QUERY_EMPLOYEE, {R, R, R, R}, {}},
        {ID_QUERY_ATTENDANCE_SALARY, {R, R, R, R}, {}},
        {ID_QUERY_UNION, {R, R, R, R}, {}},
        {ID_QUERY_OTHER, {R, R, R, R}, {}},
        {ID_QUERY_STATISTICS, {R, R, R, R}, {}},
        {ID_SYS_BACKUP, {R, N, N, N}, {}},
        {ID_SYS_RESTORE, {W, N, N, N}, {}},
        {ID_SYS_AUDIT_LOG, {R, N, N, N}, {}},
    };
    return table;
}

size_t Index(Role role) { return static_cast<size_t>(role); }

std::optional<Role> RoleOf(const QString& text)
{
    for (Role r : AllRoles())
        if (RoleName(r) == text) return r;
    return std::nullopt;
}

}  // namespace

QString RoleName(Role role)
{
    switch (role) {
    case Role::Admin: return QStringLiteral("系统管理员");
    case Role::Hr: return QStringLiteral("人事专员");
    case Role::Payroll: return QStringLiteral("薪资专员");
    case Role::Viewer: return QStringLiteral("查询员");
    }
    return {};
}

std::optional<Role> RoleFromName(const QString& name) { return RoleOf(TrimCWhiteSpace(name)); }

const std::vector<Role>& AllRoles()
{
    static const std::vector<Role> roles = {Role::Admin, Role::Hr, Role::Payroll, Role::Viewer};
    return roles;
}

QStringList RoleNames()
{
    QStringList names;
    for (Role r : AllRoles()) names << RoleName(r);
    return names;
}

Access CommandAccess(Role role, int command)
{
    for (const CommandRights& row : RightsTable())
        if (row.command == command) return row.access[Index(role)];
    return Access::Write;
}

bool RoleGoverns(int command)
{
    for (const CommandRights& row : RightsTable())
        if (row.command == command) return true;
    return false;
}

bool MayChangeTable(Role role, const QString& table)
{
    bool known = false;
    for (const CommandRights& row : RightsTable()) {
        if (!row.tables.contains(table)) continue;
        known = true;
        if (row.access[Index(role)] == Access::Write) return true;
    }
    // A table no command names is the administrator's alone.
    return !known && role == Role::Admin;
}

bool SeesPay(Role role) { return role == Role::Admin || role == Role::Payroll; }

namespace {

// A database from before roles (one that could not take them yet: read-only,
// or locked at the start): the upgrade would make every operator 系统管理员.
bool BeforeRoles(CDbConnection& connection) { return HasTable(connection, kRoleTable) == false; }

}  // namespace

std::optional<Role> ReadOperatorRole(CDbConnection& connection, const QString& operatorName)
{
    CDbRecordset rs;
    rs.SetConnection(&connection);
    if (BeforeRoles(connection)) {
        int count = 0;
        if (!rs.Open(QStringLiteral("select count(*) from 操作用户 where rtrim(用户名)=?"),
                     {TextParam(operatorName)}) ||
            !rs.GetValueInt(0, count) || count == 0)
            return std::nullopt;
        return Role::Admin;
    }
    QString role;
    // An operator removed on another desk keeps no role, even where its row stayed.
    if (!rs.Open(QStringLiteral("select r.角色 from 操作员角色 r where r.用户名=? and exists "
                                "(select 1 from 操作用户 o where rtrim(o.用户名)=r.用户名)"),
                 {TextParam(operatorName)}) ||
        rs.IsEOF() || !rs.GetValueString(0, role))
        return std::nullopt;
    return RoleFromName(role);
}

std::optional<Role> SessionRole(const CDbConnection& connection)
{
    if (!connection.RoleFenced()) return Role::Admin;
    return RoleOf(connection.OperatorRole());
}

std::optional<Role> RefreshSessionRole(CDbConnection& connection)
{
    if (!connection.RoleFenced()) return Role::Admin;
    const std::optional<Role> role = ReadOperatorRole(connection, connection.OperatorName());
    connection.SetOperatorRole(role ? RoleName(*role) : QString());
    return role;
}

bool CheckCommandAccess(CDbConnection& connection, int command, Access needed)
{
    const std::optional<Role> role = RefreshSessionRole(connection);
    const Access access = role ? CommandAccess(*role, command) : Access::None;
    if (access >= needed && access != Access::None) return true;
    ShowWarningBox(kNoPermissionMessage);
    return false;
}

bool MayChangeNow(CDbConnection& connection, const QStringList& tables)
{
    if (!connection.RoleFenced()) return true;
    const std::optional<Role> role = RefreshSessionRole(connection);
    bool allowed = role.has_value();
    for (const QString& table : tables) allowed = allowed && MayChangeTable(*role, table);
    return allowed;
}

bool CheckMayChange(CDbConnection& connection, const QStringList& tables)
{
    const bool allowed = MayChangeNow(connection, tables);
    if (!allowed) ShowWarningBox(kNoPermissionMessage);
    return allowed;
}

bool CheckMayChange(CDbConnection& connection, const QString& table)
{
    return CheckMayChange(connection, QStringList{table});
}

bool SessionSeesPay(const CDbConnection& connection)
{
    const std::optional<Role> role = SessionRole(connection);
    return role && SeesPay(*role);
}

bool SessionMayChange(const CDbConnection& connection, const QString& table)
{
    const std::optional<Role> role = SessionRole(connection);
    return role && MayChangeTable(*role, table);
}

bool StoreOperatorRole(CDbConnection& connection, const QString& operatorName, Role role)
{
    CDbRecordset rs;
    rs.SetConnection(&connection);
    if (!rs.Open(QStringLiteral("select 用户名 from 操作员角色 where 用户名=?"), {TextParam(operatorName)}))
        return false;
    const bool exists = !rs.IsEOF();
    rs.Close();
    if (exists)
        return ExecuteAndLog(connection, UpdateSet(kRoleTable, {QStringLiteral("角色")}, {QStringLiteral("用户名")}),
                             {TextParam(RoleName(role)), TextParam(operatorName)});
    return ExecuteAndLog(connection, InsertInto(kRoleTable), {TextParam(operatorName), TextParam(RoleName(role))});
}

std::optional<int> CountOperators(CDbConnection& connection)
{
    CDbRecordset rs;
    rs.SetConnection(&connection);
    int count = 0;
    if (!rs.Open(QStringLiteral("select count(*) from 操作用户")) || !rs.GetValueInt(0, count)) return std::nullopt;
    return count;
}

std::optional<bool> WouldLeaveNoAdmin(CDbConnection& connection, const QString& operatorName,
                                      std::optional<Role> newRole)
{
    if (newRole == Role::Admin) return false;
    const std::optional<int> admins = CountAdmins(connection);
    if (!admins) return std::nullopt;
    const bool isAdmin = ReadOperatorRole(connection, operatorName) == Role::Admin;
    return isAdmin && *admins <= 1;
}

RoleChange ChangeOperatorRole(CDbConnection& connection, const QString& operatorName, Role role)
{
    CDbTransaction transaction(connection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockTable(kRoleTable)) return RoleChange::Failed;
    CDbRecordset rs;
    rs.SetConnection(&connection);
    if (!rs.Open(QStringLiteral("select 用户名 from 操作用户 where rtrim(用户名)=?"), {TextParam(operatorName)}))
        return RoleChange::Failed;
    if (rs.IsEOF()) return RoleChange::NoOperator;
    rs.Close();
    const std::optional<bool> noAdmin = WouldLeaveNoAdmin(connection, operatorName, role);
    if (!noAdmin) return RoleChange::Failed;
    if (*noAdmin) return RoleChange::LastAdmin;
    if (ReadOperatorRole(connection, operatorName) == role) return RoleChange::Done;
    if (!StoreOperatorRole(connection, operatorName, role) || !transaction.Commit()) return RoleChange::Failed;
    return RoleChange::Done;
}

std::optional<int> CountAdmins(CDbConnection& connection)
{
    CDbRecordset rs;
    rs.SetConnection(&connection);
    int count = 0;
    if (BeforeRoles(connection)) return CountOperators(connection);
    // Only roles of operators that exist count.
    if (!rs.Open(QStringLiteral("select count(*) from 操作员角色 r where r.角色=? and exists "
                                "(select 1 from 操作用户 o where rtrim(o.用户名)=r.用户名)"),
                 {TextParam(RoleName(Role::Admin))}) ||
        !rs.GetValueInt(0, count))
        return std::nullopt;
    return count;
}
