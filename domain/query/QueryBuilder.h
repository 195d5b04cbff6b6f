#pragma once
#include "data/StatementParams.h"

#include <QString>
#include <QStringList>

#include <vector>

// One filter of a query screen: the entry or picker that supplies the text and
// the column it is compared with (for equality unless said otherwise). Several
// columns make one condition of alternatives, "(a=? or b=?)", each taking the same text.
struct QueryFilter
{
    int controlId;
    QStringList columns;
    ParamClass paramClass;
    QString comparison = QStringLiteral("=");
};

// What a query screen consists of, as data.
struct QueryScreen
{
    int templateId = 0;
    QString statement;  // the select over the join; the filters add its where clause
    std::vector<QueryFilter> filters;
    bool hasPickers = true;  // the department and personnel-state pickers
    std::vector<int> columnWidths;
    QString workbookFile;
    int columnCount = 0;
    // The table whose money columns the list sums in its "合计" line; empty: none.
    QString totalsOf;
};

// The screen's statement with one condition per filled field, and its parameters.
// A filter marked in contains (a text entry under 模糊查询) matches the columns
// that contain its text: "like ? escape '!'" with the text's %, _ and ! escaped.
QString BuildQuery(const QueryScreen& screen, const std::vector<QString>& fields, StatementParams& params,
                   const std::vector<bool>& contains = {});
