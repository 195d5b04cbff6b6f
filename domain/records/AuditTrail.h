#pragma once
#include "data/DbConnection.h"
#include "data/DbEngine.h"
#include "data/FieldValue.h"
#include "data/StatementParams.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

// The audit trail: every insert, update and delete that a screen or command
// makes in a data table leaves one 操作日志 row per changed row, with the time,
// the operator (the connection's OperatorName), the action, the table, the
// row's identity ("列=值" pairs joined by ",") and the row before and after as
// a JSON object. An operator's 密码 never appears in it: a change of it shows as
// "密码":"已更改". The program only ever appends to 操作日志.

enum class StatementKind { Insert, Update, Delete };

// What the trail must know of a statement besides its text and parameters.
struct AuditedStatement
{
    QString table;
    StatementKind kind = StatementKind::Insert;
    // The columns (or expressions of them, as "rtrim(用户名)") the where compares
    // with "=?", one per trailing parameter, in order.
    QStringList whereColumns;
    // Of an update: the columns its set assigns, one per leading parameter, in order.
    // An insert gives every column in table order.
    QStringList setColumns;
};

// A statement text made from its table and columns, with what the trail is told
// of it, so that the two always agree.
struct ChangeStatement
{
    QString sql;
    AuditedStatement audited;
};
// "insert into T values(?,...)": one value per column of the table, in table order.
ChangeStatement InsertInto(const QString& table);
// "update T set a=?, b=? where c=? and d=?": the set values, then the where values.
ChangeStatement UpdateSet(const QString& table, const QStringList& setColumns, const QStringList& whereColumns);
// "delete from T where c=? and d=?".
ChangeStatement DeleteFrom(const QString& table, const QStringList& whereColumns);

inline const QString kAuditInsert = QStringLiteral("添加");
inline const QString kAuditUpdate = QStringLiteral("修改");
inline const QString kAuditDelete = QStringLiteral("删除");
inline const QString kAuditRestore = QStringLiteral("恢复");
inline const QString kAuditMigrate = QStringLiteral("迁移");
inline const QString kAuditBackup = QStringLiteral("备份");

// A row of the statement's table as a screen loaded it: the stored values of
// the table's columns that its list statement gave (typed values, not texts).
struct LoadedRow
{
    QStringList columns;
    std::vector<FieldValue> values;
};

// When a screen finds the row it loaded changed or gone.
inline const QString kStaleRowMessage =
    QStringLiteral("这条记录已被其他用户修改或删除，本次操作没有保存。\n列表已重新读取，请重新选择这条记录后再试。");

// Whether a row of the table still holds every loaded value (IS NOT DISTINCT
// FROM); none when that cannot be read. Inside a transaction the rows found stay
// locked to its end.
std::optional<bool> RowStillAsLoaded(CDbConnection& connection, const QString& table, const LoadedRow& loaded);

// Runs the statement in one transaction with the log rows of the rows it
// changes: reads the rows its where matches, runs it, reads the changed rows
// again by their identity as it leaves them, logs, commits. Any failure rolls
// both back and shows "SQL:<statement> 执行异常！" (a fault of the action is
// shown by the connection instead). A statement that changes no row logs nothing.
//
// With the row as loaded, the transaction first selects (for update) the
// table's rows that hold every loaded value (IS NOT DISTINCT FROM); when none
// does, another desk changed or removed the row since it was loaded: nothing
// runs and kStaleRowMessage is shown instead.
bool ExecuteAndLog(CDbConnection& connection, const QString& statement, const StatementParams& params,
                   const AuditedStatement& audited, const LoadedRow* asLoaded = nullptr);
// The same without any message, also for a fault, which does not end the action.
bool ExecuteAndLogQuietly(CDbConnection& connection, const QString& statement, const StatementParams& params,
                          const AuditedStatement& audited);
inline bool ExecuteAndLog(CDbConnection& connection, const ChangeStatement& statement, const StatementParams& params,
                          const LoadedRow* asLoaded = nullptr)
{
    return ExecuteAndLog(connection, statement.sql, params, statement.audited, asLoaded);
}

// The local time as the trail keeps it, "yyyy-MM-dd HH:mm:ss".
QString AuditTimeNow();

// One row of 操作日志, written quietly inside the caller's transaction (for the
// commands that log a whole operation, as restore and migrate do).
struct AuditEntry
{
    QString action;
    QString table;
    QString key;
    std::optional<QString> oldValue;  // none: NULL
    std::optional<QString> newValue;
};
bool AppendAuditEntry(CDbConnection& connection, const AuditEntry& entry, const QString& time = AuditTimeNow());

// The 操作日志 rows of rows that one insert of InsertInto(table) adds, one
// params list per row as it takes them: one add per row, the row as it is
// stored, all at one time; touches no database, so it may be made while the
// insert runs. For a batch of CDbConnection::ExecuteMany after the
// insert's own, so data and log go in (or stay out) together.
StatementBatch InsertLogBatch(CDbConnection& connection, const QString& table,
                              const std::vector<StatementParams>& rows);

struct TableDef;
// The same rows for bulk work, bound one at a time straight from each row's
// stored texts (CDbConnection::ExecuteBound), making nothing per row once its
// buffers have grown. For tables of integer and text columns only: the texts are
// UTF-8, integers in their canonical form.
class CInsertLogBinder
{
public:
    CInsertLogBinder(CDbConnection& connection, const TableDef& table);
    const QString& Statement() const { return m_statement; }
    // One text per column, in table order; the values of the row's 操作日志 insert.
    void Bind(const std::vector<std::string_view>& texts, BoundValues& values) const;

private:
    const TableDef& m_table;
    QString m_statement;
    BoundValue m_time, m_operator, m_action, m_tableName;
    std::vector<QByteArray> m_jsonNames;  // "\"column\":" of each column
    std::vector<size_t> m_identity;       // the identity columns' places
    std::vector<QByteArray> m_keyNames;   // "column=" of each identity column
};
