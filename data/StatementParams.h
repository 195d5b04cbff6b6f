#pragma once
#include "data/DbEngine.h"

#include <QString>

#include <optional>
#include <vector>

// The type class of a column: how every statement writes its values.
enum class ParamClass { Text, Number };

// One question-mark parameter of a statement: the value as the screen holds it.
struct StatementParam
{
    QString value;
    ParamClass paramClass = ParamClass::Text;
};

using StatementParams = std::vector<StatementParam>;

inline StatementParam TextParam(const QString& value) { return {value, ParamClass::Text}; }
inline StatementParam NumberParam(const QString& value) { return {value, ParamClass::Number}; }

// Whether every number-class entry reads as a decimal number.
bool NumberParamsValid(const StatementParams& params);

// The values to bind, in order. A text goes in as its UTF-8 bytes (a null text as
// empty text, never NULL); a whole number as a 64-bit integer; any other number as
// the engine needs it to stay exact: a double on SQLite, its shortest decimal text
// on PostgreSQL, whose server then refuses it for an integer column. Nothing when
// a number-class entry does not read as a number, so nothing is sent then.
std::optional<BoundValues> BindStatementParams(const StatementParams& params, DbEngine engine);
// The same into a buffer that is reused; false (the buffer then undefined) where the other gives nothing.
bool BindStatementParams(const StatementParams& params, DbEngine engine, BoundValues& values);
