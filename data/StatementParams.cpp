#include "data/StatementParams.h"

#include "data/NumberText.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

bool NumberParamsValid(const StatementParams& params)
{
    for (const StatementParam& p : params)
        if (p.paramClass == ParamClass::Number && !ParseDecimalNumber(p.value)) return false;
    return true;
}

bool BindStatementParams(QSqlQuery& query, const StatementParams& params, DbEngine engine)
{
    if (!NumberParamsValid(params)) return false;
    for (const StatementParam& p : params) {
        if (p.paramClass == ParamClass::Text) {
            query.addBindValue(p.value);
            continue;
        }
        const double number = *ParseDecimalNumber(p.value);
        if (std::trunc(number) == number && std::fabs(number) < 9.2e18) {
            query.addBindValue(static_cast<qlonglong>(number));
        } else if (engine == DbEngine::PostgreSql) {
            // As text the server takes it exactly, and refuses it for an integer column.
            query.addBindValue(FormatShortest(number));
        } else {
            query.addBindValue(number);
        }
    }
    return true;
}
