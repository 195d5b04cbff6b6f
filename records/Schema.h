#pragma once
#include "data/StatementParams.h"

#include <QStringList>

#include <vector>

// The twelve tables of the database, columns in table order. Every insert of the
// program gives one value per column in this order, so the order is part of it.

enum class ColumnType { Integer, Money, Text };

struct ColumnDef {
    const char* name;
    ColumnType type;
    ParamClass paramClass() const { return type == ColumnType::Text ? ParamClass::Text : ParamClass::Number; }
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    std::vector<const char*> key;  // the row identity the screens use; empty: none
};

const std::vector<TableDef>& SchemaTables();
const TableDef* FindTable(const QString& name);

// The picker statements of the employee and lookup tables; the two "%s" take
// the picker aliases (PickerStatement). Both columns of a lookup entry hold its name.
inline const QString kEmployeePickerQuery = QStringLiteral("select 员工号 as %s,员工名称 as %s from 员工 order  by 员工号");
inline const QString kDepartmentPickerQuery = QStringLiteral("select 部门名 as %s,部门名 as %s from 部门 order  by 部门号");
inline const QString kStatePickerQuery = QStringLiteral("select 状态名 as %s,状态名 as %s from 人员状态 order  by 状态号");
inline const QString kPostPickerQuery = QStringLiteral("select 职务名 as %s,职务名 as %s from 职务 order  by 职务号");

// CREATE TABLE statements for the engine, in table order.
QStringList CreateTableStatements(DbEngine engine);

// The triggers that make the INTEGER columns of SQLite refuse values outside 32
// bits, as PostgreSQL's INTEGER does: "<table>_int32_insert" and
// "<table>_int32_update" for every table with an integer column, each created
// only when missing. Empty for PostgreSQL.
QStringList Int32GuardStatements(DbEngine engine);

class CDbConnection;
// Adds the missing guards to an older database, in one transaction and without a
// message; false when that failed (read-only, locked), so the next start retries.
bool AddMissingInt32Guards(CDbConnection& connection);
