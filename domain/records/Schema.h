#pragma once
#include "data/StatementParams.h"

#include <QStringList>

#include <vector>

// The twelve tables of the database, columns in table order. Every insert of the
// program gives one value per column in this order, so the order is part of it.

// Identity: a 64-bit number the database gives each new row (only in added tables).
enum class ColumnType { Integer, Money, Text, Identity };

struct ColumnDef
{
    const char* name;
    ColumnType type;
    bool notNull = false;
    const char* defaultValue = nullptr;  // SQL literal; null: none
    ParamClass paramClass() const { return type == ColumnType::Text ? ParamClass::Text : ParamClass::Number; }
};

struct TableDef
{
    const char* name;
    std::vector<ColumnDef> columns;
    std::vector<const char*> key;  // the row identity the screens use; empty: none
};

const std::vector<TableDef>& SchemaTables();
const TableDef* FindTable(const QString& name);
// Whether a select reads the table (names it after from or join).
bool StatementReads(const QString& sql, const QString& table);
// The names of the table's money columns, in table order.
QStringList MoneyColumns(const TableDef& table);

// The picker statements of the employee and lookup tables; the two "%s" take
// the picker aliases (PickerStatement). Both columns of a lookup entry hold its name.
inline const QString kEmployeePickerQuery =
    QStringLiteral("select 员工号 as %s,员工名称 as %s from 员工 order  by 员工号");
inline const QString kDepartmentPickerQuery =
    QStringLiteral("select 部门名 as %s,部门名 as %s from 部门 order  by 部门号");
inline const QString kStatePickerQuery =
    QStringLiteral("select 状态名 as %s,状态名 as %s from 人员状态 order  by 状态号");
inline const QString kPostPickerQuery = QStringLiteral("select 职务名 as %s,职务名 as %s from 职务 order  by 职务号");

// CREATE TABLE statements for the engine, in table order.
QStringList CreateTableStatements(DbEngine engine);

// The triggers that make the INTEGER columns of SQLite refuse values outside 32
// bits, as PostgreSQL's INTEGER does: "<table>_int32_insert" and
// "<table>_int32_update" for every table with an integer column, each created
// only when missing. Empty for PostgreSQL.
QStringList Int32GuardStatements(DbEngine engine);
// The guards' condition: a row of one of the twelve tables holds an integer
// outside 32 bits, its columns named with the prefix ("NEW." in the guards);
// empty for a table without integer columns.
QString Int32OutOfRange(const TableDef& t, const QString& prefix);

class CDbConnection;
// Adds the missing guards to an older database, in one transaction and without a
// message; false when that failed (read-only, locked), so the next start retries.
bool AddMissingInt32Guards(CDbConnection& connection);

// Tables added after the twelve, each with the schema version that adds it.
// Their names are Chinese like the twelve, and their columns integer, money,
// text or an identity, so that they copy exactly between engines.

inline const QString kVersionTable = QStringLiteral("数据库版本");
inline const QString kAuditTable = QStringLiteral("操作日志");

struct IndexDef
{
    const char* name;
    std::vector<const char*> columns;
};

struct AddedTableDef
{
    int version;
    TableDef table;
    std::vector<IndexDef> indexes;
    bool dataTable;  // rows that screens and commands change; false for the program's own bookkeeping
};

const std::vector<AddedTableDef>& AddedTables();
// The twelve tables, then the added ones, in order.
const TableDef* FindAnyTable(const QString& name);
// The twelve, then the added data tables: every table whose changes are recorded.
std::vector<const TableDef*> DataTables();
// CREATE TABLE and CREATE INDEX statements of one added table.
QStringList CreateAddedTableStatements(const AddedTableDef& table, DbEngine engine);
// Indexes added to the twelve tables, each with the schema version that adds it.
struct AddedIndexDef
{
    int version;
    const char* table;
    IndexDef index;
};
const std::vector<AddedIndexDef>& AddedIndexes();
// CREATE INDEX IF NOT EXISTS for the indexes that the version adds to the twelve tables.
QStringList CreateAddedIndexStatements(int version);
// The columns that tell a row from the others: the table's key, or for 培训 and
// 工会 the columns their screens compare.
std::vector<const char*> IdentityColumns(const TableDef& table);
