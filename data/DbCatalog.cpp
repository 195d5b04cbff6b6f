#include "data/DbCatalog.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"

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
    return connection.ExecuteQuietly(QStringLiteral("PRAGMA synchronous=OFF"), {});
}
