#include "data/DbCatalog.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/FieldValue.h"
#include "data/ResultRows.h"

std::optional<QStringList> ListTables(CDbConnection& connection)
{
    // Another system behind ODBC: the standard catalog, every schema the user sees.
    const QString sql =
        connection.Engine() == DbEngine::Sqlite ? QStringLiteral("select name from sqlite_master where type='table'")
        : connection.Engine() == DbEngine::PostgreSql
            ? QStringLiteral("select table_name from information_schema.tables "
                             "where table_schema=current_schema() and table_type='BASE TABLE'")
            : QStringLiteral("select table_name from information_schema.tables where table_type='BASE TABLE'");
    CDbRecordset rs;
    rs.SetConnection(&connection);
    if (!rs.Open(sql)) return std::nullopt;
    QStringList names;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QString name;
        rs.GetValueString(0, name);
        names << name;
    }
    return names;
}

bool SetIdentityPastLargest(CDbConnection& connection, const QString& table, const QString& column)
{
    if (connection.Engine() != DbEngine::PostgreSql) return true;
    return connection.ExecuteQuietly(
        QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) from %2")
            .arg(column, table),
        {TextParam(table), TextParam(column)});
}

bool SkipSyncOnCommit(CDbConnection& connection)
{
    if (connection.Engine() != DbEngine::Sqlite) return true;
    // The setting holds for this connection only.
    return connection.ExecuteQuietly(QStringLiteral("PRAGMA synchronous=OFF"), {});
}

std::optional<bool> HasTable(CDbConnection& connection, const QString& table)
{
    if (connection.KnowsTable(table)) return true;
    const std::optional<QStringList> tables = ListTables(connection);
    if (!tables) return std::nullopt;
    for (const QString& t : *tables) connection.NoteTableKnown(t);
    return tables->contains(table);
}

namespace {

// The one value of a statement that gives one row; none on failure or on another engine.
std::optional<QString> ServerValue(CDbConnection& connection, const QString& sql, const StatementParams& params)
{
    if (connection.Engine() != DbEngine::PostgreSql) return std::nullopt;
    const auto rows = connection.Query(sql, params);
    if (!rows || rows->RowCount() != 1) return std::nullopt;
    return VariantToText(rows->Value(0, 0));
}

// A yes (1) or no (0) of the server.
std::optional<bool> ServerYes(CDbConnection& connection, const QString& condition, const StatementParams& params)
{
    const std::optional<QString> value =
        ServerValue(connection, QStringLiteral("select case when %1 then 1 else 0 end").arg(condition), params);
    if (!value) return std::nullopt;
    return *value == u"1";
}

}  // namespace

std::optional<QString> QuotedIdentifier(CDbConnection& connection, const QString& name)
{
    if (name.contains(QChar(0))) return std::nullopt;
    return ServerValue(connection, QStringLiteral("select quote_ident(?)"), {TextParam(name)});
}

std::optional<bool> RoleExists(CDbConnection& connection, const QString& role)
{
    return ServerYes(connection, QStringLiteral("exists (select 1 from pg_roles where rolname = ?)"),
                     {TextParam(role)});
}

std::optional<bool> MayCreateRoles(CDbConnection& connection)
{
    return ServerYes(connection,
                     QStringLiteral("exists (select 1 from pg_roles where rolname = current_user and "
                                    "(rolcreaterole or rolsuper))"),
                     {});
}

std::optional<bool> RoleActsAsOwner(CDbConnection& connection, const QString& role, const QString& table)
{
    // The table as its name is written in the program's statements: unquoted.
    return ServerYes(connection,
                     QStringLiteral("exists (select 1 from pg_roles r, pg_class c where r.rolname = ? and "
                                    "c.oid = to_regclass(quote_ident(?)) and "
                                    "(r.rolsuper or pg_has_role(r.oid, c.relowner, 'USAGE')))"),
                     {TextParam(role), TextParam(table)});
}

std::optional<bool> RoleMayCreateInSchema(CDbConnection& connection, const QString& role)
{
    return ServerYes(connection, QStringLiteral("has_schema_privilege(?, current_schema(), 'CREATE')"),
                     {TextParam(role)});
}

std::optional<QString> QuotedCurrentSchema(CDbConnection& connection)
{
    return ServerValue(connection, QStringLiteral("select quote_ident(current_schema())"), {});
}

std::optional<QString> QuotedCurrentDatabase(CDbConnection& connection)
{
    return ServerValue(connection, QStringLiteral("select quote_ident(current_database())"), {});
}

std::optional<QString> ColumnSequence(CDbConnection& connection, const QString& table, const QString& column)
{
    return ServerValue(connection, QStringLiteral("select coalesce(pg_get_serial_sequence(quote_ident(?), ?), '')"),
                       {TextParam(table), TextParam(column)});
}

std::optional<bool> MayChangeSchemaOf(CDbConnection& connection, const QString& table)
{
    if (connection.Engine() != DbEngine::PostgreSql) return true;
    return ServerYes(connection,
                     QStringLiteral("has_schema_privilege(current_schema(), 'CREATE') and not exists "
                                    "(select 1 from pg_class c where c.oid = to_regclass(quote_ident(?)) and "
                                    "not pg_has_role(c.relowner, 'USAGE'))"),
                     {TextParam(table)});
}
