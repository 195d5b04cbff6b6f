#pragma once
#include <QStringList>

#include <optional>

class CDbConnection;

// The names of the tables in the connection's database (its current schema on
// PostgreSQL); none when they cannot be read.
std::optional<QStringList> ListTables(CDbConnection& connection);
