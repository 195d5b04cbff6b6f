#pragma once
#include <QMap>
#include <QStringList>

#include <memory>

class CDbConnection;
class QTemporaryDir;
class TestDatabase;

// Every row of each table as its values with their kinds ("I:5", "R:4000.9",
// "T:张伟", "NULL"), the rows sorted: what "unchanged row by row" compares.
using TableSnapshot = QMap<QString, QStringList>;
TableSnapshot Snapshot(CDbConnection& connection, const QStringList& tables);

QStringList TwelveTables();
// The twelve and every added table.
QStringList AllTables();
// The tables the database holds, sorted.
QStringList StoredTables(CDbConnection& connection);

// Puts the committed database of the previous program version (tests/data/
// legacy-demo.db: "init --demo" and "add-operator admin" with the password
// kLegacyPassword) into a test database made without schema: on SQLite a copy of
// the file itself, on PostgreSQL its rows in the twelve tables as that init made them.
inline constexpr char kLegacyPassword[] = "legacy-Pass1";
bool LoadLegacyDatabase(TestDatabase& db);
// The committed database of the program from before schema versions.
QString LegacyDatabaseFile();
// A connection to a copy of that file in the folder.
std::unique_ptr<CDbConnection> OpenLegacyCopy(QTemporaryDir& dir);
