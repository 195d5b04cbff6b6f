#include "domain/query/QueryBuilder.h"

QString BuildQuery(const QueryScreen& screen, const std::vector<QString>& fields, StatementParams& params,
                   const std::vector<bool>& contains)
{
    QStringList conditions;
    for (size_t i = 0; i < screen.filters.size() && i < fields.size(); ++i) {
        if (fields[i].isEmpty()) continue;
        const QueryFilter& f = screen.filters[i];
        QStringList alternatives;
        const bool partial = i < contains.size() && contains[i] && f.paramClass == ParamClass::Text;
        for (const QString& column : f.columns) {
            if (partial) {
                QString pattern = fields[i];
                pattern.replace(u'!', QStringLiteral("!!"))
                    .replace(u'%', QStringLiteral("!%"))
                    .replace(u'_', QStringLiteral("!_"));
                alternatives << column + QStringLiteral(" like ? escape '!'");
                params.push_back({u'%' + pattern + u'%', f.paramClass});
            } else {
                alternatives << column + f.comparison + u'?';
                params.push_back({fields[i], f.paramClass});
            }
        }
        conditions << (alternatives.size() == 1 ? alternatives.front()
                                                : u'(' + alternatives.join(QStringLiteral(" or ")) + u')');
    }
    if (conditions.isEmpty()) return screen.statement;
    return screen.statement + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}
