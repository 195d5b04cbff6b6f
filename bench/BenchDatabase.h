#pragma once
#include "data/DbConnection.h"
#include "domain/records/Schema.h"

#include <QFile>
#include <QTemporaryDir>

// Opens a new embedded database with the tables in dir; false when it cannot.
inline bool OpenBenchDatabase(const QTemporaryDir& dir, CDbConnection& connection)
{
    const QString catalog = dir.filePath("bench");
    if (!QFile(catalog + ".db").open(QIODevice::WriteOnly)) return false;
    if (!connection.Connect(".", catalog, "sa", "", -1)) return false;
    for (const QString& sql : CreateTableStatements(DbEngine::Sqlite))
        if (!connection.Execute(sql, {}, 1)) return false;
    return true;
}
