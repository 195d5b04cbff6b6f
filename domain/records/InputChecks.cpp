#include "domain/records/InputChecks.h"

#include "data/DbConnection.h"
#include "data/FieldValue.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "domain/records/Schema.h"

#include <QMap>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const ColumnDef* FindColumn(const TableDef& table, const QString& name)
{
    for (const ColumnDef& c : table.columns)
        if (name == QString::fromUtf8(c.name)) return &c;
    return nullptr;
}

// A number as a message shows it: "03" as 3.
QString Shown(const QString& value)
{
    const std::optional<double> number = ParseDecimalNumber(value);
    return number && std::trunc(*number) == *number ? QString::number(static_cast<long long>(*number))
                                                    : value.trimmed();
}

}  // namespace

QStringList StatementColumns(const AuditedStatement& statement)
{
    QStringList columns;
    if (statement.kind == StatementKind::Insert) {
        if (const TableDef* table = FindAnyTable(statement.table))
            for (const ColumnDef& c : table->columns) columns << QString::fromUtf8(c.name);
        return columns;
    }
    static const QRegularExpression call(QStringLiteral("^\\w+\\((.*)\\)$"));
    columns = statement.setColumns;
    for (QString where : statement.whereColumns) {
        if (const QRegularExpressionMatch m = call.match(where); m.hasMatch()) where = m.captured(1);
        columns << where;
    }
    return columns;
}

QString ValueReasons(const AuditedStatement& statement, const StatementParams& params)
{
    const TableDef* table = FindAnyTable(statement.table);
    if (!table) return {};
    const QStringList columns = StatementColumns(statement);
    QString message;
    QStringList told;  // a column in both the set and the where is told once
    for (qsizetype i = 0; i < columns.size() && size_t(i) < params.size(); ++i) {
        const ColumnDef* column = FindColumn(*table, columns[i]);
        const StatementParam& p = params[size_t(i)];
        if (!column || p.paramClass != ParamClass::Number || told.contains(columns[i])) continue;
        QString reason;
        const std::optional<double> number = ParseDecimalNumber(p.value);
        if (p.value.trimmed().isEmpty())
            reason = QStringLiteral("不能为空！");
        else if (column->type == ColumnType::Money && !number)
            reason = QStringLiteral("必须是数字！");
        else if (column->type == ColumnType::Integer && (!number || std::trunc(*number) != *number))
            reason = QStringLiteral("必须是整数！");
        else if (column->type == ColumnType::Integer && (*number < std::numeric_limits<std::int32_t>::min() ||
                                                         *number > std::numeric_limits<std::int32_t>::max()))
            reason = QStringLiteral("超出范围！");
        if (reason.isEmpty()) continue;
        told << columns[i];
        message += columns[i] + reason;
    }
    return message;
}

QString DuplicateKeyReason(CDbConnection& connection, const AuditedStatement& statement, const StatementParams& params)
{
    const TableDef* table = FindAnyTable(statement.table);
    if (statement.kind != StatementKind::Insert || !table || table->key.empty()) return {};
    const QStringList columns = StatementColumns(statement);
    QStringList conditions;
    StatementParams keyParams;
    QMap<QString, QString> value;
    for (const char* k : table->key) {
        const QString name = QString::fromUtf8(k);
        const qsizetype at = columns.indexOf(name);
        if (at < 0 || size_t(at) >= params.size()) return {};
        conditions << name + QStringLiteral("=?");
        keyParams.push_back(params[size_t(at)]);
        value[name] = Shown(params[size_t(at)].value);
    }
    const auto rows = connection.Query(QStringLiteral("select count(*) from ") + statement.table +
                                           QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")),
                                       keyParams);
    if (!rows || rows->RowCount() < 1 || VariantToInt(rows->Value(0, 0)) == 0) return {};

    const QString employee = QStringLiteral("员工号"), year = QStringLiteral("年"), month = QStringLiteral("月");
    if (value.size() == 3 && value.contains(employee) && value.contains(year) && value.contains(month))
        return QStringLiteral("该员工%1年%2月已有%3记录！").arg(value[year], value[month], statement.table);
    if (value.size() == 1 && value.contains(employee) && statement.table != QStringLiteral("员工"))
        return QStringLiteral("该员工已有%1记录！").arg(statement.table);
    QString message;
    for (const char* k : table->key) message += QString::fromUtf8(k) + value[QString::fromUtf8(k)];
    return message + QStringLiteral("已经存在！");
}
