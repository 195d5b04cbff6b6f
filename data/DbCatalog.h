#pragma once
#include <QStringList>

#include <optional>

class CDbConnection;

// The names of the tables in the connection's database (its current schema on
// PostgreSQL); none when they cannot be read.
std::optional<QStringList> ListTables(CDbConnection& connection);

// Makes the table's identity column number new rows past its largest value: sets
// PostgreSQL's sequence; SQLite numbers past the largest row id by itself.
bool SetIdentityPastLargest(CDbConnection& connection, const QString& table, const QString& column);

// For a scratch database file that is thrown away or synced as a whole later:
// its commits do not wait for the disk.
bool SkipSyncOnCommit(CDbConnection& connection);

// Whether the table is there, asked without a statement that fails when it is
// not (a failed statement would end a PostgreSQL transaction); none when the
// catalog cannot be read. A table once seen stays known for the connection.
std::optional<bool> HasTable(CDbConnection& connection, const QString& table);

// ---- Accounts of a database server (PostgreSQL; on other engines every answer is none) ----

// The name as the server quotes an identifier, so that it names exactly that role or object.
std::optional<QString> QuotedIdentifier(CDbConnection& connection, const QString& name);
// Whether the server has a role of that name.
std::optional<bool> RoleExists(CDbConnection& connection, const QString& role);
// Whether the connection's account may create roles (CREATEROLE, or a superuser).
std::optional<bool> MayCreateRoles(CDbConnection& connection);
// Whether the role acts as the table's owner: a superuser, or a member with the owner's rights.
std::optional<bool> RoleActsAsOwner(CDbConnection& connection, const QString& role, const QString& table);
// Whether the role may create objects in the connection's schema.
std::optional<bool> RoleMayCreateInSchema(CDbConnection& connection, const QString& role);
// The connection's schema and database, quoted as the server quotes them.
std::optional<QString> QuotedCurrentSchema(CDbConnection& connection);
std::optional<QString> QuotedCurrentDatabase(CDbConnection& connection);
// The sequence behind the table's identity or serial column, quoted and
// qualified as the server names it; empty when the column has none.
std::optional<QString> ColumnSequence(CDbConnection& connection, const QString& table, const QString& column);
// Whether the connection's account may change the schema the table lives in:
// it may create in the schema and acts as the table's owner (when the table is there). On an engine
// without accounts (SQLite) always true: whether its file takes writes is
// found out by writing.
std::optional<bool> MayChangeSchemaOf(CDbConnection& connection, const QString& table);
