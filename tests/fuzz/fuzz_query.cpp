// The query builder: the statement takes the screen's columns and one '?' per
// parameter, never a filter's text; the parameters carry the texts in order.
#include "FuzzSupport.h"

#include "domain/query/QueryBuilder.h"

namespace {

// Columns of the program's own query screens.
const char* const kColumns[] = {
    "员工.员工号", "员工.姓名", "员工.部门",     "员工.人员状态", "员工.性别", "员工.年龄",
    "考勤.年份",   "考勤.月份", "工会.活动名称", "部门.部门名称", "a.b",
};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];
// Comparisons the screens use.
const char* const kComparisons[] = {"=", ">=", "<=", " like "};
constexpr int kComparisonCount = sizeof kComparisons / sizeof kComparisons[0];
const QString kStatement = QStringLiteral("select 员工.员工号,员工.姓名 from 员工 left join 部门 on 员工.部门=部门.ID");

// Whether the text is made of the builder's own pieces alone.
bool OnlyPieces(QStringView text)
{
    static const QStringList pieces = [] {
        QStringList list{QStringLiteral("?"), QStringLiteral(" or "), QStringLiteral(" and "), QStringLiteral("("),
                         QStringLiteral(")")};
        for (const char* column : kColumns) list << QString::fromUtf8(column);
        for (const char* comparison : kComparisons) list << QString::fromUtf8(comparison);
        return list;
    }();
    while (!text.isEmpty()) {
        bool found = false;
        for (const QString& piece : pieces) {
            if (text.startsWith(piece)) {
                text = text.mid(piece.size());
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    QueryScreen screen;
    screen.statement = kStatement;
    const int filterCount = in.Byte() % 8;
    for (int f = 0; f < filterCount; ++f) {
        const std::uint8_t shape = in.Byte();
        QueryFilter filter{1000 + f,
                           {},
                           shape & 0x80 ? ParamClass::Number : ParamClass::Text,
                           QString::fromUtf8(kComparisons[(shape >> 2) % kComparisonCount])};
        for (int c = 0; c <= (shape >> 4) % 4; ++c)
            filter.columns << QString::fromUtf8(kColumns[in.Byte() % kColumnCount]);
        screen.filters.push_back(filter);
    }
    // The field texts, as many as the input gives (fewer or more than filters).
    std::vector<QString> fields;
    const std::uint8_t flags = in.Byte();
    while (!in.Empty()) fields.push_back(FuzzText(in.Until(0), flags & 1));

    StatementParams params{{QStringLiteral("before"), ParamClass::Text}};
    const QString statement = BuildQuery(screen, fields, params);

    // One parameter per column of every filled filter, in order, after those already there.
    StatementParams expected{{QStringLiteral("before"), ParamClass::Text}};
    int filled = 0;
    for (size_t f = 0; f < screen.filters.size() && f < fields.size(); ++f) {
        if (fields[f].isEmpty()) continue;
        ++filled;
        for (qsizetype c = 0; c < screen.filters[f].columns.size(); ++c)
            expected.push_back({fields[f], screen.filters[f].paramClass});
    }
    FUZZ_CHECK(params.size() == expected.size());
    for (size_t i = 0; i < params.size(); ++i)
        FUZZ_CHECK(params[i].value == expected[i].value && params[i].paramClass == expected[i].paramClass);

    FUZZ_CHECK(statement.startsWith(kStatement));
    if (filled == 0) {
        FUZZ_CHECK(statement == kStatement);
        return 0;
    }
    const QString where = QStringLiteral(" where ");
    FUZZ_CHECK(statement.mid(kStatement.size(), where.size()) == where);
    const QStringView conditions = QStringView(statement).mid(kStatement.size() + where.size());
    FUZZ_CHECK(OnlyPieces(conditions));
    FUZZ_CHECK(conditions.count(u'?') == static_cast<qsizetype>(params.size() - 1));
    FUZZ_CHECK(conditions.count(QStringLiteral(" and ")) == filled - 1);
    return 0;
}
