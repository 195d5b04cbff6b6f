/*
 * Holds the definition of the database's tables in one place and derives the SQL from it: the
 * CREATE TABLE statements for either kind of engine and, for SQLite, triggers that keep integers
 * within 32 bits. A change to the list in SchemaTables therefore reaches both.
 * AddMissingInt32Guards is the only function here that touches a database; the others build text
 * or look up definitions.
 */
#include "records/Schema.h"

#include "data/DbConnection.h"

namespace {

constexpr ColumnType I = ColumnType::Integer;
constexpr ColumnType M = ColumnType::Money;
constexpr ColumnType T = ColumnType::Text;

// SQLite gets REAL because its STRICT tables, which CreateTableStatements asks for, reject a type
// name such as DOUBLE PRECISION.
QString SqlType(ColumnType type, DbEngine engine)
{
    switch (type) {
    case ColumnType::Integer: return QStringLiteral("INTEGER");
    case ColumnType::Money: return engine == DbEngine::Sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    case ColumnType::Text: return QStringLiteral("TEXT");
    }
    return {};
}

}  // namespace

const std::vector<TableDef>& SchemaTables()
{
    // Built on the first call and kept until the program ends, so pointers from FindTable stay
    // valid. The last part of an entry is its primary key: 考勤 allows one row per employee, year
    // and month, while 培训 and 工会 have none and may hold several rows per employee.
    static const std::vector<TableDef> tables = {
        {"操作用户", {{"用户名", T}, {"密码", T}}, {"用户名"}},
        {"员工",
         {{"员工号", I}, {"员工名称", T}, {"性别", T}, {"年龄", I}, {"文化程度", T}, {"毕业学校", T},
          {"人员状态", T}, {"原部门", T}, {"原职位", T}, {"现部门", T}, {"现职位", T}},
         {"员工号"}},
        {"培训", {{"员工号", I}, {"培训名称", T}, {"培训日期", T}, {"简介", T}}, {}},
        {"考勤",
         {{"员工号", I}, {"年", I}, {"月", I}, {"迟到时间", I}, {"加班时间", I}, {"出差天数", I}},
         {"员工号", "年", "月"}},
        {"工资",
         {{"员工号", I}, {"年", I}, {"月", I}, {"基本工资", M}, {"养老保险", M}, {"医疗保险", M},
          {"失业保险", M}, {"工伤保险", M}, {"生育保险", M}, {"公积金", M}, {"工会费", M},
          {"个人所得税", M}, {"税后工资", M}},
         {"员工号", "年", "月"}},
        {"资源",
         {{"员工号", I}, {"使用住房", T}, {"使用时间", T}, {"保险名称", T}, {"保险金额", M},
          {"医疗名称", T}, {"医疗金额", M}},
         {"员工号"}},
        {"党员", {{"员工号", I}, {"入党时间", T}, {"简介", T}}, {"员工号"}},
        {"休假", {{"员工号", I}, {"年", I}, {"月", I}, {"天数", I}}, {"员工号", "年", "月"}},
        {"工会", {{"员工号", I}, {"时间", T}, {"内容", T}, {"记录", T}}, {}},
        {"部门", {{"部门号", I}, {"部门名", T}}, {"部门号"}},
        {"人员状态", {{"状态号", I}, {"状态名", T}}, {"状态号"}},
        {"职务", {{"职务号", I}, {"职务名", T}}, {"职务号"}},
    };
    return tables;
}

// The name must match exactly; an unknown one gives null, which callers have to test.
const TableDef* FindTable(const QString& name)
{
    for (const TableDef& t : SchemaTables())
        if (name == QString::fromUtf8(t.name)) return &t;
    return nullptr;
}

// For SQLite, 党员 becomes CREATE TABLE 党员 (员工号 INTEGER, 入党时间 TEXT, 简介 TEXT, PRIMARY KEY (员工号))
// STRICT. There is no IF NOT EXISTS, so a statement fails where its table already exists.
QStringList CreateTableStatements(DbEngine engine)
{
    QStringList statements;
    for (const TableDef& t : SchemaTables()) {
        QStringList parts;
        for (const ColumnDef& c : t.columns) parts << QString::fromUtf8(c.name) + u' ' + SqlType(c.type, engine);
        if (!t.key.empty()) {
            QStringList key;
            for (const char* k : t.key) key << QString::fromUtf8(k);
            parts << QStringLiteral("PRIMARY KEY (") + key.join(QStringLiteral(", ")) + u')';
        }
        QString sql = QStringLiteral("CREATE TABLE ") + QString::fromUtf8(t.name) + QStringLiteral(" (") +
                      parts.join(QStringLiteral(", ")) + u')';
        if (engine == DbEngine::Sqlite) sql += QStringLiteral(" STRICT");
        statements << sql;
    }
    return statements;
}

// SQLite stores integers of up to 64 bits even in an INTEGER column, so the range needs triggers
// of its own; other engines get an empty list.
QStringList Int32GuardStatements(DbEngine engine)
{
    QStringList statements;
    if (engine != DbEngine::Sqlite) return statements;
    for (const TableDef& t : SchemaTables()) {
        QStringList outOfRange;
        // One condition per integer column, joined with OR below, so a single bad value is enough:
        // 2147483648 is refused, 2147483647 passes. A NULL makes its condition NULL rather than
        // true and so does not fire the trigger.
        for (const ColumnDef& c : t.columns)
            if (c.type == ColumnType::Integer)
                outOfRange << QStringLiteral("NEW.%1 NOT BETWEEN -2147483648 AND 2147483647").arg(QString::fromUtf8(c.name));
        // A table of text columns only, such as 操作用户, needs no trigger.
        if (outOfRange.isEmpty()) continue;
        const QString table = QString::fromUtf8(t.name);
        for (const char* event : {"insert", "update"}) {
            // The name carries table and event, as in 党员_int32_insert, and IF NOT EXISTS lets the
            // statements run again on a database that has them. ABORT undoes the statement that
            // brought the value.
            statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_int32_%2\" BEFORE %3 ON %1 WHEN %4 "
                                         "BEGIN SELECT RAISE(ABORT, 'integer out of range'); END")
                              .arg(table, QString::fromLatin1(event), QString::fromLatin1(event).toUpper(),
                                   outOfRange.join(QStringLiteral(" OR ")));
        }
    }
    return statements;
}

// Adds the triggers in one transaction, so either all are present afterwards or none is added. The
// caller must not have a transaction open, as SQLite does not nest BEGIN.
bool AddMissingInt32Guards(CDbConnection& connection)
{
    const QStringList statements = Int32GuardStatements(connection.Engine());
    if (statements.isEmpty()) return true;
    if (!connection.ExecuteQuietly(QStringLiteral("BEGIN"), {})) return false;
    bool ok = true;
    // After the first failure the remaining statements and the COMMIT are skipped, and the
    // rollback follows; a failed COMMIT is rolled back as well.
    for (const QString& sql : statements) ok = ok && connection.ExecuteQuietly(sql, {});
    ok = ok && connection.ExecuteQuietly(QStringLiteral("COMMIT"), {});
    if (!ok) connection.ExecuteQuietly(QStringLiteral("ROLLBACK"), {});
    return ok;
}
