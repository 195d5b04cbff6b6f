#pragma once
#include <QString>

#include <optional>
#include <vector>

class QSqlQuery;

// The type class of a column: how every statement writes its values.
enum class ParamClass { Text, Number };

// One question-mark parameter of a statement: the value as the screen holds it.
struct StatementParam {
    QString value;
    ParamClass paramClass = ParamClass::Text;
};

using StatementParams = std::vector<StatementParam>;

inline StatementParam TextParam(const QString& value) { return {value, ParamClass::Text}; }
inline StatementParam NumberParam(const QString& value) { return {value, ParamClass::Number}; }

// Whether every number-class entry reads as a decimal number.
bool NumberParamsValid(const StatementParams& params);

enum class DbEngine { None, Sqlite, PostgreSql };

// Binds the entries in order. A whole number goes in as an integer, any other
// number as the engine needs it to stay exact (PostgreSQL's driver would otherwise
// round a double bound where the server expects an integer). False when a
// number-class entry does not read as a number; nothing is bound then.
bool BindStatementParams(QSqlQuery& query, const StatementParams& params, DbEngine engine);
