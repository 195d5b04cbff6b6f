/*
 * Turns the values a screen holds as text into typed values for binding, choosing the form by
 * parameter class and, for fractions, by engine. Both overloads share one loop, which stops at the
 * first number that does not parse.
 */
#include "data/StatementParams.h"

#include "data/NumberText.h"

#include <cmath>

bool NumberParamsValid(const StatementParams& params)
{
    for (const StatementParam& p : params)
        if (p.paramClass == ParamClass::Number && !ParseDecimalNumber(p.value)) return false;
    return true;
}

std::optional<BoundValues> BindStatementParams(const StatementParams& params, DbEngine engine)
{
    BoundValues values;
    if (!BindStatementParams(params, engine, values)) return std::nullopt;
    return values;
}

bool BindStatementParams(const StatementParams& params, DbEngine engine, BoundValues& values)
{
    values.clear();
    values.reserve(params.size());
    for (const StatementParam& p : params) {
        BoundValue v;
        if (p.paramClass == ParamClass::Text) {
            v.kind = BoundValue::Kind::Text;
            v.text = p.value.toUtf8();
            if (v.text.isNull()) v.text = QByteArray("", 0);  // a picker with no selection: empty text
            values.push_back(std::move(v));
            continue;
        }
        const std::optional<double> number = ParseDecimalNumber(p.value);
        if (!number) return false;
        // The limit lies just below 2^63 (about 9.223e18), so the cast cannot overflow. "12.0"
        // becomes the integer 12, while "2.5" and "1e19" go on to the engine's own form.
        if (std::trunc(*number) == *number && std::fabs(*number) < 9.2e18) {
            v.kind = BoundValue::Kind::Integer;
            v.integer = static_cast<std::int64_t>(*number);
        } else if (engine == DbEngine::PostgreSql) {
            // Sent as text, so the server does the conversion to the column's type.
            v.kind = BoundValue::Kind::Text;
            v.text = FormatShortest(*number).toLatin1();
        } else {
            v.kind = BoundValue::Kind::Real;
            v.real = *number;
        }
        values.push_back(std::move(v));
    }
    return true;
}
