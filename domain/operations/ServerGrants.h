#pragma once
#include <QString>
#include <QStringList>

#include <vector>

class CDbConnection;
struct TableDef;

// What the accounts of a shared PostgreSQL server may do with the program's
// tables. The owner account (the one quorvan-admin works with) owns every table
// and alone changes the schema; the desks' role only works on rows:
//   - the data tables: SELECT, INSERT, UPDATE, DELETE, and USAGE, SELECT,
//     UPDATE on the sequences of their identity columns;
//   - 操作日志: SELECT and INSERT only (its identity column numbers the rows
//     without rights on the sequence), so that no desk can change or remove
//     what was done;
//   - 登录限制: the login throttle updates and removes its counts, so it takes
//     what a data table takes; every failure it counts is in 操作日志 as well;
//   - 数据库版本: SELECT only;
//   - the schema: USAGE, never CREATE, so no DDL.

// How an account may use a table: read it, add rows and read them, or change its rows.
enum class TableUse { Read, Append, Change };

struct TableGrant
{
    QString table;
    QStringList privileges;          // on the table, as GRANT names them
    QStringList sequencePrivileges;  // on the sequences of its identity columns
};

// The use the desks make of one of the program's tables.
TableUse DeskUseOf(const QString& table);
// The privileges of that use of the table.
TableGrant GrantFor(const TableDef& table, TableUse use);
// The desks' grants on the program's tables at the schema version.
std::vector<TableGrant> DeskTableGrants(int version);

// Gives the role exactly these grants on the tables named (what it held on
// them before is revoked first, so running it again changes nothing), with
// USAGE on the connection's schema and CONNECT on its database, inside the
// caller's transaction when there is one. The connection is the owner's.
// False with reason on failure.
bool ApplyTableGrants(CDbConnection& owner, const QString& role, const std::vector<TableGrant>& grants,
                      QString& reason);

// quorvan-admin grant-desk ROLE, and what init, migrate and upgrade grant again.
struct DeskGrantResult
{
    enum Status { Granted, NotServer, NoRole, ActsAsOwner, Failed };
    Status status = Failed;
    QString reason;
    // What else it did, one line each (PUBLIC's CREATE on the schema taken back).
    QStringList notes;
    // Granted, but the role may still create in the schema (the owner could not take that back).
    QString warning;
};
// The desks' grants on the tables that the database holds at its version, in
// one transaction (a savepoint of the caller's). The role must exist and must
// not act as the tables' owner (a superuser, or a member of the owner's role).
DeskGrantResult GrantDeskRole(CDbConnection& owner, const QString& role);

// The desks' role for init and migrate: there already, or made (LOGIN, no
// password) when the owner may create roles.
struct DeskRoleSetup
{
    enum Status { Existed, Created, Missing, Failed };
    Status status = Failed;
    QString reason;
};
DeskRoleSetup EnsureDeskRole(CDbConnection& owner, const QString& role);

// The tool's err line for a role that is missing and cannot be made.
QString MissingDeskRoleMessage(const QString& role);
// The text of a failed grant, for the tool's err line.
QString DeskGrantProblem(const DeskGrantResult& result, const QString& role);
