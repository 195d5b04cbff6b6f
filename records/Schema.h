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

// CREATE TABLE statements for the engine, in table order.
QStringList CreateTableStatements(DbEngine engine);
