#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CDbConnection;

// Who may see and change what. Every operator has one role (table 操作员角色,
// 用户名 and 角色); one table says, per menu command, what each role may do
// with it and which tables its stores change. The menu disables what a role may
// not use, and every screen command and every store asks again, reading the
// operator's role anew, so a role changed on another desk counts from that
// desk's next command.

enum class Role { Admin, Hr, Payroll, Viewer };

inline const QString kRoleTable = QStringLiteral("操作员角色");
inline const QString kNoPermissionMessage = QStringLiteral("您没有执行此操作的权限！");
inline const QString kLastAdminMessage = QStringLiteral("至少需要保留一个系统管理员！");

// "系统管理员", "人事专员", "薪资专员", "查询员".
QString RoleName(Role role);
std::optional<Role> RoleFromName(const QString& name);
// The four, in the order the operator screen offers them.
const std::vector<Role>& AllRoles();
QStringList RoleNames();

// What a role may do with a command: nothing, open it and read, or also store.
enum class Access { None, Read, Write };

// A menu command's access for the role. Commands outside the table (exit,
// help, about, logout, the editing keys) are open to every role.
Access CommandAccess(Role role, int command);
// Whether the table has a row for the command (the others are open to all).
bool RoleGoverns(int command);
// Whether the role may change the table (the tables of the commands it may write).
bool MayChangeTable(Role role, const QString& table);
// Whether the role sees salary figures (query columns, statistics, payslips).
bool SeesPay(Role role);

// The operator's role as stored; none when the operator has no role row or the
// row cannot be read.
std::optional<Role> ReadOperatorRole(CDbConnection& connection, const QString& operatorName);

// The admitted operator's role, read anew and kept on the connection; none when
// the operator or the role is gone (then nothing is allowed). A connection not
// fenced by roles (the tools) answers Admin without reading.
std::optional<Role> RefreshSessionRole(CDbConnection& connection);
// The role kept on the connection at the last reading, without reading.
std::optional<Role> SessionRole(const CDbConnection& connection);

// Whether the session may run the command with at least that access, with the
// role read anew; shows kNoPermissionMessage when not.
bool CheckCommandAccess(CDbConnection& connection, int command, Access needed = Access::Read);
// Whether the session may change the table, with the role read anew; shows
// kNoPermissionMessage when not. Every store asks it before it writes.
bool CheckMayChange(CDbConnection& connection, const QString& table);
// The same for several tables at once (one reading, one message).
bool CheckMayChange(CDbConnection& connection, const QStringList& tables);
// The same without the message, for stores that report it their own way.
bool MayChangeNow(CDbConnection& connection, const QStringList& tables);
// Whether the session's role as last read sees salary figures (no reading, no message).
bool SessionSeesPay(const CDbConnection& connection);
// Whether the session's role as last read may change the table (no reading, no message).
bool SessionMayChange(const CDbConnection& connection, const QString& table);

// Stores the operator's role (insert or replace), inside the caller's
// transaction when there is one, with its 操作日志 row; false on failure.
bool StoreOperatorRole(CDbConnection& connection, const QString& operatorName, Role role);
// How many operators hold 系统管理员; none when that cannot be read.
std::optional<int> CountAdmins(CDbConnection& connection);
// How many operators there are; none when that cannot be read.
std::optional<int> CountOperators(CDbConnection& connection);

// Gives an existing operator the role, logged, in one transaction that locks
// the roles first, so that two desks cannot demote the last two administrators
// at once. Nothing is changed unless it answers Done.
enum class RoleChange { Done, NoOperator, LastAdmin, Failed };
RoleChange ChangeOperatorRole(CDbConnection& connection, const QString& operatorName, Role role);
// Whether removing the operator, or giving it that role, would leave no
// 系统管理员 (none: that cannot be read). Inside the caller's transaction, after
// it has locked 操作员角色.
std::optional<bool> WouldLeaveNoAdmin(CDbConnection& connection, const QString& operatorName,
                                      std::optional<Role> newRole);
