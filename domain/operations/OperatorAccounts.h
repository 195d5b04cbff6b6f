#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CDbConnection;
enum class Role;

// Operators as the shared server's own accounts ([Server] Login=operator): each
// operator is a PostgreSQL login role, member of the group role of its role,
// and the server itself grants each group exactly what the rights table allows
// (Roles.h), so that no SQL client at a desk can do more than the program.
//
// The groups' table privileges: SELECT on what the role reads, INSERT, UPDATE
// and DELETE on what its commands store. The salary tables go to quorvan_payroll
// and quorvan_admin only; the others read of 工资 its key columns alone (员工号,
// 年, 月: whether a month's pay was computed, never the figures), and of 操作用户
// only quorvan_admin reads more than 用户名. 操作日志 takes
// INSERT from every group and SELECT from quorvan_admin only, 数据库版本 SELECT
// only; no group may UPDATE or DELETE either, nor change the schema.

// "quorvan_admin", "quorvan_hr", "quorvan_payroll", "quorvan_viewer".
QString GroupRoleName(Role role);

// One table's privileges for a group; columns empty: the whole table.
struct GroupGrant
{
    QString table;
    QStringList privileges;
    QStringList columns;
};
// What the role's group is granted, table by table (the tables the schema has
// now: the twelve and the added ones).
std::vector<GroupGrant> GroupTableGrants(Role role);

// Creates the four groups where missing (NOLOGIN) and sets their privileges on
// the tables anew, in one transaction; the caller's account needs CREATEROLE
// (MayCreateRoles of DbCatalog.h) and the tables' ownership. False (the reason
// in error) when it failed.
bool GrantGroups(CDbConnection& connection, QString* error = nullptr);

// The operator's login role, inside the caller's transaction. The name goes
// through the engine's identifier quoting, the password only as the SCRAM
// verifier computed here; false when the server refused.
bool CreateOperatorAccount(CDbConnection& connection, const QString& name, const QString& password, Role role);
bool ChangeAccountPassword(CDbConnection& connection, const QString& name, const QString& password);
// Makes the account a member of the role's group and of no other group.
bool ChangeAccountGroup(CDbConnection& connection, const QString& name, Role role);
// Drops the login role; true when there was none.
bool DropOperatorAccount(CDbConnection& connection, const QString& name);

// The operator screen's refusal when its own account cannot manage accounts.
inline const QString kNoCreateRoleMessage =
    QStringLiteral("当前数据库账户没有管理账户的权限（CREATEROLE），操作员未改变。");
