#pragma once
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CDbConnection;
struct TableDef;

// The schema's versions: ordered steps, each applied once and recorded as one
// row of 数据库版本 (版本, 说明, 应用时间). The database's version is the largest
// 版本; a database of the twelve tables without that table is version 1. The
// program's version is the last step's number. New tables come as new steps at
// the end, never anywhere else.

struct MigrationStep
{
    int version;
    QString description;
    // Runs the step's statements inside the upgrade's transaction; false on failure.
    std::function<bool(CDbConnection&)> apply;
    // The program works without it (an index, tables whose absence it takes as
    // "none"): a database that cannot take it now (read-only, locked) is used as
    // it is, and a later start tries again.
    bool optional = false;
};

const std::vector<MigrationStep>& MigrationSteps();
int ProgramSchemaVersion();

struct UpgradeResult
{
    enum Status {
        Current,   // at the program's version: nothing was written
        Upgraded,  // the missing steps were applied
        NoSchema,  // the twelve tables are missing: nothing was written
        Newer,     // made by a newer program: refused, nothing was written
        Failed,    // nothing was changed; reason says why
        Deferred,  // only optional steps were missing and they could not be applied: used as it is
        // Steps are missing and the account may not change the schema (a server
        // account that only works on the rows): refused, nothing was written.
        NeedsAdmin,
    };
    Status status = Current;
    int databaseVersion = 0;  // before the upgrade
    int programVersion = 0;
    QString reason;
};

// Brings the database to the program's version in one transaction, taking the
// write lock first and reading the version again, so that desks starting
// together apply each step once. Reads only when it is current already.
UpgradeResult UpgradeDatabase(CDbConnection& connection);
// The same with other steps (tests use it to make a step fail).
UpgradeResult UpgradeDatabase(CDbConnection& connection, const std::vector<MigrationStep>& steps);

// The database's version as it stands, read without writing anything: 0 when
// the twelve tables are missing, none when it cannot be read.
std::optional<int> ReadSchemaVersion(CDbConnection& connection);

// The current schema on an empty database, with every 数据库版本 row, inside
// the caller's transaction.
bool CreateCurrentSchema(CDbConnection& connection);

// The program's tables at a schema version: the twelve, then the added tables
// of that version and earlier, in schema order.
std::vector<const TableDef*> ProgramTablesAt(int version);
// The schema of versions 1…version on a database without it, its tables
// empty: the steps make it as an upgrade would, and whatever rows a step adds
// go again. Inside the caller's transaction.
bool CreateSchemaAt(CDbConnection& target, int version);

inline const QString kNeedsAdminUpgradeMessage =
    QStringLiteral("数据库需要升级，请由管理员运行 quorvan-admin upgrade。");

// What the program says when it cannot go on (newer, failed, or an upgrade left to the owner), else empty.
QString UpgradeMessage(const UpgradeResult& result);
