// Statement parameters: which entries are numbers, how each is bound, and the
// numbering of the '?' marks for PostgreSQL.
#include "FuzzSupport.h"

#include "data/NumberText.h"
#include "data/PostgresEngine.h"
#include "data/StatementParams.h"

#include <cmath>
#include <string>

namespace {

// The text a bound number goes to the server as (CPostgresEngine::Send).
QString SentText(const BoundValue& v)
{
    switch (v.kind) {
    case BoundValue::Kind::Integer: return QString::fromStdString(std::to_string(v.integer));
    case BoundValue::Kind::Real: return FormatShortest(v.real);
    case BoundValue::Kind::Text: return QString::fromLatin1(v.text);
    }
    return {};
}

void CheckBinding(const StatementParams& params, DbEngine engine)
{
    bool valid = true;
    for (const StatementParam& p : params)
        if (p.paramClass == ParamClass::Number && !ParseDecimalNumber(p.value)) valid = false;
    FUZZ_CHECK(NumberParamsValid(params) == valid);

    const std::optional<BoundValues> bound = BindStatementParams(params, engine);
    FUZZ_CHECK(bound.has_value() == valid);
    if (!bound) return;
    FUZZ_CHECK(bound->size() == params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const StatementParam& p = params[i];
        const BoundValue& v = (*bound)[i];
        if (p.paramClass == ParamClass::Text) {
            FUZZ_CHECK(v.kind == BoundValue::Kind::Text && !v.text.isNull() && v.text == p.value.toUtf8());
            continue;
        }
        const double number = *ParseDecimalNumber(p.value);
        switch (v.kind) {
        case BoundValue::Kind::Integer: FUZZ_CHECK(static_cast<double>(v.integer) == number); break;
        case BoundValue::Kind::Real: FUZZ_CHECK(engine == DbEngine::Sqlite && v.real == number); break;
        case BoundValue::Kind::Text: FUZZ_CHECK(engine == DbEngine::PostgreSql); break;
        }
        // Whatever it goes as, its text reads back as the same double.
        FUZZ_CHECK(LeadingReal(SentText(v)) == number);
    }
}

void CheckPlaceholders(const QByteArray& statement)
{
    const QByteArray numbered = CPostgresEngine::NumberedPlaceholders(statement);
    const qsizetype marks = statement.count('?');
    const qsizetype left = numbered.count('?');
    FUZZ_CHECK(left <= marks);
    // Each mark taken became "$n", numbered from 1 in order; nothing else changed.
    QByteArray expected;
    int number = 0;
    qsizetype j = 0;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        if (statement[i] == '?' && j < numbered.size() && numbered[j] == '$') {
            const QByteArray label = '$' + QByteArray::number(number + 1);
            if (numbered.mid(j, label.size()) == label) {
                ++number;
                j += label.size();
                continue;
            }
        }
        FUZZ_CHECK(j < numbered.size() && numbered[j] == statement[i]);
        ++j;
    }
    FUZZ_CHECK(j == numbered.size());
    FUZZ_CHECK(number + left == marks);
    // Outside quotes, names and comments every mark is numbered.
    if (statement.indexOf('\'') < 0 && statement.indexOf('"') < 0 && statement.indexOf('$') < 0 &&
        statement.indexOf("--") < 0 && statement.indexOf("/*") < 0)
        FUZZ_CHECK(left == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const QByteArray statement = in.Until(0);
    CheckPlaceholders(statement);

    // Parameters separated by NUL bytes, each led by its class.
    StatementParams params;
    while (!in.Empty()) {
        const std::uint8_t head = in.Byte();
        const QString value = FuzzText(in.Until(0), head & 2);
        params.push_back({value, head & 1 ? ParamClass::Number : ParamClass::Text});
    }
    CheckBinding(params, DbEngine::Sqlite);
    CheckBinding(params, DbEngine::PostgreSql);
    return 0;
}
