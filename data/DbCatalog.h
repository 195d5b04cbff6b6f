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
