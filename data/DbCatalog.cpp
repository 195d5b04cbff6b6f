#include "data/DbCatalog.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"

std::optional<QStringList> ListTables(CDbConnection& connection)
{
    // Another system behind ODBC: the standard catalog, every schema the user sees.
    const QString sql = connection.Engine() == DbEngine::Sqlite
        ? QStringLiteral("select name from sqlite_master where type='table'")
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
