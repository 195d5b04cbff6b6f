#include "domain/operations/Migrations.h"

#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "domain/payroll/PayItems.h"
#include "domain/records/Schema.h"

#include <QDateTime>

#include <optional>

namespace {

bool RunAll(CDbConnection& connection, const QStringList& statements)
{
    for (const QString& sql : statements)
        if (!connection.ExecuteQuietly(sql, {})) return false;
    return true;
}

bool CreateAddedTablesOf(CDbConnection& connection, int version)
{
    for (const AddedTableDef& t : AddedTables())
        if (t.version == version && !RunAll(connection, CreateAddedTableStatements(t, connection.Engine())))
            return false;
    return true;
}

bool RecordStep(CDbConnection& connection, const MigrationStep& step)
{
    return connection.ExecuteQuietly(
        QStringLiteral("insert into 数据库版本 values(?,?,?)"),
        {NumberParam(QString::number(step.version)), TextParam(step.description),
         TextParam(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
}

struct SchemaState
{
    bool readable = false;
    bool hasTwelve = false;
    bool hasVersionTable = false;
    int version = 0;  // 0: not a database of the program
};

SchemaState ReadState(CDbConnection& connection)
{
    SchemaState state;
    const std::optional<QStringList> tables = ListTables(connection);
    if (!tables) return state;
    state.readable = true;
    state.hasTwelve = true;
    for (const TableDef& t : SchemaTables())
        if (!tables->contains(QString::fromUtf8(t.name))) state.hasTwelve = false;
    state.hasVersionTable = tables->contains(kVersionTable);
    if (state.hasVersionTable) {
        CDbRecordset rs;
        rs.SetConnection(&connection);
        if (!rs.Open(QStringLiteral("select max(版本) from 数据库版本")) || rs.IsEOF()) {
            state.readable = false;
            return state;
        }
        rs.GetValueInt(0, state.version);
    } else if (state.hasTwelve) {
        state.version = 1;
    }
    return state;
}

UpgradeResult Finish(UpgradeResult result, UpgradeResult::Status status, QString reason = {})
{
    result.status = status;
    if (status == UpgradeResult::Failed || status == UpgradeResult::Deferred) result.reason = std::move(reason);
    return result;
}

// A failed upgrade of a database that lacks only steps the program works without.
UpgradeResult::Status FailureOf(const SchemaState& state, const std::vector<MigrationStep>& steps)
{
    if (!state.hasVersionTable) return UpgradeResult::Failed;
    bool missing = false;
    for (const MigrationStep& step : steps) {
        if (step.version <= state.version) continue;
        if (!step.optional) return UpgradeResult::Failed;
        missing = true;
    }
    return missing ? UpgradeResult::Deferred : UpgradeResult::Failed;
}

// The outcome when the state alone settles it: none when steps are missing.
std::optional<UpgradeResult::Status> Settled(const SchemaState& state, int programVersion)
{
    if (!state.readable) return UpgradeResult::Failed;
    if (state.version == 0) return UpgradeResult::NoSchema;
    if (state.version > programVersion) return UpgradeResult::Newer;
    if (state.version == programVersion && state.hasVersionTable) return UpgradeResult::Current;
    return std::nullopt;
}

}  // namespace

const std::vector<MigrationStep>& MigrationSteps()
{
    static const std::vector<MigrationStep> steps = {
        {1, QStringLiteral("基本表"),
         [](CDbConnection& c) {
             return RunAll(c, CreateTableStatements(c.Engine()) + Int32GuardStatements(c.Engine())) &&
                    CreateAddedTablesOf(c, 1);
         }},
        {2, QStringLiteral("操作日志"), [](CDbConnection& c) { return CreateAddedTablesOf(c, 2); }},
        {3, QStringLiteral("统计索引"), [](CDbConnection& c) { return RunAll(c, CreateAddedIndexStatements(3)); },
         true},
        // Without these tables every month computes by 原规则, as before they came.
        {4, QStringLiteral("工资规则和专项附加扣除"), [](CDbConnection& c) { return CreateAddedTablesOf(c, 4); }, true},
        // Without it the running program keeps the login's failures.
        {5, QStringLiteral("登录限制"), [](CDbConnection& c) { return CreateAddedTablesOf(c, 5); }, true},
        // Without it a salary shows its stored figures, and its 应发工资 where they tell it.
        {6, QStringLiteral("工资明细"), [](CDbConnection& c) { return CreateAddedTablesOf(c, 6); }, true},
        // Without these tables the register works as before; the person records wait for a writable start.
        {7, QStringLiteral("员工档案、劳动合同和调动记录"), [](CDbConnection& c) { return CreateAddedTablesOf(c, 7); },
         true},
        // Whoever could log in before roles came keeps every right, so nobody is locked out;
        // without the table every operator counts as 系统管理员, as this step would make them.
        {8, QStringLiteral("操作员角色"),
         [](CDbConnection& c) {
             return CreateAddedTablesOf(c, 8) &&
                    c.ExecuteQuietly(
                        QStringLiteral("insert into 操作员角色 select distinct rtrim(用户名), ? from 操作用户 "
                                       "where 用户名 is not null"),
                        {TextParam(QStringLiteral("系统管理员"))});
         },
         true},
        // Without them 现行规则 pays the basic pay at today's rates, as before they came;
        // the first settings row is those rates, so stored figures stay as they are.
        {9, QStringLiteral("缴费参数和工资项目"),
         [](CDbConnection& c) { return CreateAddedTablesOf(c, 9) && RunAll(c, FirstPayItemRows()); }, true},
    };
    return steps;
}

int ProgramSchemaVersion() { return MigrationSteps().back().version; }

std::vector<const TableDef*> ProgramTablesAt(int version)
{
    std::vector<const TableDef*> tables;
    for (const TableDef& t : SchemaTables()) tables.push_back(&t);
    for (const AddedTableDef& a : AddedTables())
        if (a.version <= version) tables.push_back(&a.table);
    return tables;
}

bool CreateSchemaAt(CDbConnection& target, int version)
{
    for (const MigrationStep& step : MigrationSteps())
        if (step.version <= version && !step.apply(target)) return false;
    for (const TableDef* t : ProgramTablesAt(version))
        if (!target.ExecuteQuietly(QStringLiteral("delete from ") + QString::fromUtf8(t->name), {})) return false;
    return true;
}

bool CreateCurrentSchema(CDbConnection& connection)
{
    for (const MigrationStep& step : MigrationSteps())
        if (!step.apply(connection) || !RecordStep(connection, step)) return false;
    return true;
}

std::optional<int> ReadSchemaVersion(CDbConnection& connection)
{
    const SchemaState state = ReadState(connection);
    if (!state.readable) return std::nullopt;
    return state.version;
}

UpgradeResult UpgradeDatabase(CDbConnection& connection) { return UpgradeDatabase(connection, MigrationSteps()); }

UpgradeResult UpgradeDatabase(CDbConnection& connection, const std::vector<MigrationStep>& steps)
{
    UpgradeResult result;
    result.programVersion = steps.empty() ? 0 : steps.back().version;

    SchemaState state = ReadState(connection);
    result.databaseVersion = state.version;
    if (const auto settled = Settled(state, result.programVersion))
        return Finish(result, *settled, connection.LastError());
    // A server account that may only work on the rows (the desks' role) leaves the upgrade to the owner's.
    const QString anchor = state.hasVersionTable ? kVersionTable : QString::fromUtf8(SchemaTables().front().name);
    if (MayChangeSchemaOf(connection, anchor) == false) return Finish(result, UpgradeResult::NeedsAdmin);

    CDbTransaction transaction(connection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockSchema())
        return Finish(result, FailureOf(state, steps), transaction.Error());
    // Another desk may have upgraded while this one waited for the lock.
    state = ReadState(connection);
    result.databaseVersion = state.version;
    if (const auto settled = Settled(state, result.programVersion))
        return Finish(result, *settled, connection.LastError());

    bool ok = true;
    if (!state.hasVersionTable) {
        // A database of the twelve tables from before versions were kept: it is
        // at version 1 already, so only the version table and its row 1 are new.
        ok = CreateAddedTablesOf(connection, 1) && !steps.empty() && RecordStep(connection, steps.front());
    }
    for (const MigrationStep& step : steps) {
        if (!ok) break;
        if (step.version > state.version) ok = step.apply(connection) && RecordStep(connection, step);
    }
    if (!ok) return Finish(result, FailureOf(state, steps), connection.LastError());
    if (!transaction.Commit()) return Finish(result, FailureOf(state, steps), transaction.Error());
    return Finish(result, UpgradeResult::Upgraded);
}

QString UpgradeMessage(const UpgradeResult& result)
{
    switch (result.status) {
    case UpgradeResult::Newer:
        return QStringLiteral("数据库的版本（%1）高于本程序支持的版本（%2），请使用新版本的程序。")
            .arg(result.databaseVersion)
            .arg(result.programVersion);
    case UpgradeResult::Failed: return QStringLiteral("数据库升级失败，未作任何改动：") + result.reason;
    case UpgradeResult::NeedsAdmin: return kNeedsAdminUpgradeMessage;
    default: return {};
    }
}
