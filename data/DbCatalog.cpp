#include "data/DbCatalog.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"

std::optional<QStringList> ListTables(CDbConnection& connection)
{
    const QString sql = connection.Engine() == DbEngine::Sqlite
        ? QStringLiteral("select name from sqlite_master where type='table'")
        : QStringLiteral("select table_name from information_schema.tables "
                         "where table_schema=current_schema() and table_type='BASE TABLE'");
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
