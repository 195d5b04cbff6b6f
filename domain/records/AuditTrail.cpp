#include "domain/records/AuditTrail.h"

#include "base/MessagePresenter.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Row = std::vector<FieldValue>;
// A value that picks rows: a parameter, or none for NULL.
using Match = std::optional<StatementParam>;

bool IsSecret(const QString& table, const QString& column) { return table == u"操作用户" && column == u"密码"; }

QString NumberText(double v)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool IsInteger(const FieldValue& v)
{
    switch (v.vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
    }
}

bool IsReal(const FieldValue& v) { return v.vt == VT_R8 || v.vt == VT_R4; }
bool IsNull(const FieldValue& v) { return v.vt == VT_NULL || v.vt == VT_EMPTY; }

QString PlainText(const FieldValue& v)
{
    if (IsNull(v)) return {};
    if (IsInteger(v)) return QString::number(v.integer);
    if (IsReal(v)) return NumberText(v.real);
    return VariantToText(v);
}

void AppendJsonString(QString& out, const QString& text)
{
    out += u'"';
    // Most texts need no escape: taken whole.
    if (std::none_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c.unicode() < 0x20 || c == u'"' || c == u'\\'; })) {
        out += text;
        out += u'"';
        return;
    }
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
}

QString JsonString(const QString& text)
{
    QString out;
    AppendJsonString(out, text);
    return out;
}

void AppendJsonValue(QString& out, const FieldValue& v)
{
    if (IsNull(v))
        out += QLatin1String("null");
    else if (IsInteger(v))
        out += QString::number(v.integer);
    else if (IsReal(v))
        out += std::isfinite(v.real) ? NumberText(v.real) : QStringLiteral("null");
    else if (v.vt == VT_BSTR)
        AppendJsonString(out, v.text);
    else
        AppendJsonString(out, VariantToText(v));
}

QString JsonValue(const FieldValue& v)
{
    QString out;
    AppendJsonValue(out, v);
    return out;
}

Match MatchOf(const FieldValue& v)
{
    if (IsNull(v)) return std::nullopt;
    if (IsInteger(v)) return NumberParam(QString::number(v.integer));
    if (IsReal(v)) return TextParam(QString::number(v.real, 'g', 17));  // compared as the column's number
    return TextParam(VariantToText(v));
}

class CTableRows
{
public:
    CTableRows(CDbConnection& connection, const TableDef& table) : m_connection(connection), m_table(table)
    {
        for (const ColumnDef& c : table.columns) m_columns << QString::fromUtf8(c.name);
        for (const char* c : IdentityColumns(table)) m_identity << QString::fromUtf8(c);
        for (const QString& c : m_identity) m_identityIndex.push_back(m_columns.indexOf(c));
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            m_jsonNames << JsonString(m_columns[i]) + u':';
            if (IsSecret(Name(), m_columns[i])) m_secret = i;
        }
    }

    const QStringList& Columns() const { return m_columns; }
    const QStringList& Identity() const { return m_identity; }
    QString Name() const { return QString::fromUtf8(m_table.name); }

    // The rows whose columns hold the values; none when the read failed.
    std::optional<std::vector<Row>> Read(const QStringList& columns, const std::vector<Match>& values) const
    {
        QString sql = QStringLiteral("select ") + m_columns.join(u',') + QStringLiteral(" from ") + Name();
        QStringList conditions;
        StatementParams params;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (values[i]) {
                conditions << columns[i] + QStringLiteral("=?");
                params.push_back(*values[i]);
            } else {
                conditions << columns[i] + QStringLiteral(" is null");
            }
        }
        if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        CDbRecordset rs;
        rs.SetConnection(&m_connection);
        if (!rs.Open(sql, params)) return std::nullopt;
        std::vector<Row> rows;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            Row row;
            for (qsizetype i = 0; i < m_columns.size(); ++i) row.push_back(rs.GetFieldValue(static_cast<int>(i)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    const FieldValue& Value(const Row& row, const QString& column) const { return row[m_columns.indexOf(column)]; }

    QString Key(const Row& row) const
    {
        QString key;
        for (qsizetype i = 0; i < m_identity.size(); ++i) {
            if (i > 0) key += u',';
            key += m_identity[i];
            key += u'=';
            key += PlainText(row[m_identityIndex[i]]);
        }
        return key;
    }

    // Every value but those of the columns left out, secrets included: tells
    // rows apart, never stored.
    QString Fingerprint(const Row& row, const QStringList& leftOut = {}) const
    {
        QStringList values;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            if (!leftOut.contains(m_columns[i])) values << JsonValue(row[i]);
        return values.join(u',');
    }

    // The row as a JSON object. A secret column is left out of a row before a
    // change, and shows only whether the change set it.
    QString Json(const Row& row, const Row* before = nullptr, bool after = false) const
    {
        QString json;
        json.reserve(m_nJsonSize);
        json += u'{';
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            if (m_secret == i) {
                const bool changed = after && (!before || JsonValue((*before)[i]) != JsonValue(row[i]));
                if (!changed) continue;
            }
            if (json.size() > 1) json += u',';
            json += m_jsonNames[i];
            if (m_secret == i)
                AppendJsonString(json, QStringLiteral("已更改"));
            else
                AppendJsonValue(json, row[i]);
        }
        json += u'}';
        m_nJsonSize = std::max(m_nJsonSize, json.size());
        return json;
    }

    // The rows of a without one equal row of b for each row of b.
    std::vector<Row> Without(std::vector<Row> a, const std::vector<Row>& b) const
    {
        for (const Row& r : b) {
            const QString print = Fingerprint(r);
            for (auto it = a.begin(); it != a.end(); ++it)
                if (Fingerprint(*it) == print) {
                    a.erase(it);
                    break;
                }
        }
        return a;
    }

private:
    CDbConnection& m_connection;
    const TableDef& m_table;
    QStringList m_columns;
    QStringList m_identity;
    std::vector<qsizetype> m_identityIndex;  // of each identity column in m_columns
    QStringList m_jsonNames;                 // "\"column\":" of each column
    qsizetype m_secret = -1;                 // the column never logged as it is
    mutable qsizetype m_nJsonSize = 0;       // the longest row yet: room for the next
};

// Rows that will carry one identity once the statement has run.
struct Target
{
    std::vector<Match> identity;
    std::vector<Row> sources;  // the matched rows that become these (an update's)
    std::vector<Row> before;   // every row with the identity before the statement
};

QString MatchPrint(const std::vector<Match>& identity)
{
    QStringList parts;
    for (const Match& m : identity)
        parts << (m ? QString::number(int(m->paramClass)) + u':' + m->value : QStringLiteral("null"));
    return parts.join(QChar(0x1f));
}

// Inside the open transaction: the statement and the log rows of what it changed, then the commit.
bool RunLogged(CDbConnection& connection, CDbTransaction& transaction, const CTableRows& rows, const QString& statement,
               const StatementParams& params, const AuditedStatement& audited)
{
    std::vector<Row> matched;
    const qsizetype whereCount = audited.whereColumns.size();
    std::vector<Match> whereValues;
    if (audited.kind != StatementKind::Insert) {
        if (static_cast<qsizetype>(params.size()) < whereCount) return false;
        for (qsizetype i = 0; i < whereCount; ++i) whereValues.emplace_back(params[params.size() - whereCount + i]);
        auto read = rows.Read(audited.whereColumns, whereValues);
        if (!read) return false;
        matched = std::move(*read);
    }

    std::vector<Target> targets;
    auto addTarget = [&](std::vector<Match> identity, const Row* source) {
        const QString print = MatchPrint(identity);
        for (Target& t : targets)
            if (MatchPrint(t.identity) == print) {
                if (source) t.sources.push_back(*source);
                return;
            }
        targets.push_back({std::move(identity), source ? std::vector<Row>{*source} : std::vector<Row>{}, {}});
    };
    if (audited.kind == StatementKind::Insert) {
        if (static_cast<qsizetype>(params.size()) != rows.Columns().size()) return false;
        std::vector<Match> identity;
        for (const QString& c : rows.Identity()) identity.emplace_back(params[rows.Columns().indexOf(c)]);
        addTarget(std::move(identity), nullptr);
    } else if (audited.kind == StatementKind::Update) {
        for (const Row& row : matched) {
            std::vector<Match> identity;
            for (const QString& c : rows.Identity()) {
                const qsizetype set = audited.setColumns.indexOf(c);
                identity.push_back(set >= 0 && set < static_cast<qsizetype>(params.size())
                                       ? Match(params[set])
                                       : MatchOf(rows.Value(row, c)));
            }
            addTarget(std::move(identity), &row);
        }
    }
    for (Target& t : targets) {
        auto read = rows.Read(rows.Identity(), t.identity);
        if (!read) return false;
        t.before = std::move(*read);
    }

    if (!connection.ExecuteQuietly(statement, params)) return false;
    connection.NoteChanged(rows.Name());

    const QString time = AuditTimeNow();
    auto log = [&](const QString& action, const Row& keyRow, std::optional<QString> oldValue,
                   std::optional<QString> newValue) {
        return AppendAuditEntry(
            connection, {action, rows.Name(), rows.Key(keyRow), std::move(oldValue), std::move(newValue)}, time);
    };
    if (audited.kind == StatementKind::Delete) {
        auto remaining = rows.Read(audited.whereColumns, whereValues);
        if (!remaining) return false;
        for (const Row& gone : rows.Without(matched, *remaining))
            if (!log(kAuditDelete, gone, rows.Json(gone), std::nullopt)) return false;
    }
    for (const Target& t : targets) {
        auto after = rows.Read(rows.Identity(), t.identity);
        if (!after) return false;
        std::vector<Row> changed = rows.Without(*after, rows.Without(t.before, matched));
        if (audited.kind == StatementKind::Insert) {
            for (const Row& now : changed)
                if (!log(kAuditInsert, now, std::nullopt, rows.Json(now, nullptr, true))) return false;
            continue;
        }
        // Each matched row became the changed row that still holds its other columns.
        for (const Row& was : t.sources) {
            auto now = std::find_if(changed.begin(), changed.end(), [&](const Row& r) {
                return rows.Fingerprint(r, audited.setColumns) == rows.Fingerprint(was, audited.setColumns);
            });
            if (now == changed.end()) now = changed.begin();
            if (now == changed.end()) break;
            if (rows.Fingerprint(*now) != rows.Fingerprint(was) &&
                !log(kAuditUpdate, *now, rows.Json(was), rows.Json(*now, &was, true)))
                return false;
            changed.erase(now);
        }
    }
    return transaction.Commit();
}

// A loaded value as the statement parameters carry it, a fraction bound as a number; none for NULL.
Match LoadedMatch(const FieldValue& v) { return IsReal(v) ? NumberParam(FormatShortest(v.real)) : MatchOf(v); }

}  // namespace

std::optional<bool> RowStillAsLoaded(CDbConnection& connection, const QString& table, const LoadedRow& loaded)
{
    QStringList conditions;
    StatementParams params;
    for (qsizetype i = 0; i < loaded.columns.size() && static_cast<size_t>(i) < loaded.values.size(); ++i) {
        const Match value = LoadedMatch(loaded.values[static_cast<size_t>(i)]);
        conditions << loaded.columns[i] +
                          (value ? QStringLiteral(" is not distinct from ?") : QStringLiteral(" is null"));
        if (value) params.push_back(*value);
    }
    if (conditions.isEmpty()) return true;
    CDbRecordset rs;
    rs.SetConnection(&connection);
    if (!rs.Open(QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") +
                     conditions.join(QStringLiteral(" and ")) + ForUpdateClause(connection.Engine()),
                 params))
        return std::nullopt;
    return rs.GetRecordCount() > 0;
}

namespace {

enum class Outcome { Done, Failed, Stale };

Outcome RunAndLog(CDbConnection& connection, const QString& statement, const StatementParams& params,
                  const AuditedStatement& audited, const LoadedRow* asLoaded)
{
    const TableDef* table = FindAnyTable(audited.table);
    if (!table) return Outcome::Failed;
    const CTableRows rows(connection, *table);

    CDbTransaction transaction(connection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockTable(rows.Name())) return Outcome::Failed;
    if (asLoaded) {
        const std::optional<bool> still = RowStillAsLoaded(connection, rows.Name(), *asLoaded);
        if (!still) return Outcome::Failed;
        if (!*still) return Outcome::Stale;
    }
    return RunLogged(connection, transaction, rows, statement, params, audited) ? Outcome::Done : Outcome::Failed;
}

}  // namespace

namespace {

QString Conditions(const QStringList& whereColumns)
{
    return QStringLiteral(" where ") + whereColumns.join(QStringLiteral("=? and ")) + QStringLiteral("=?");
}

}  // namespace

ChangeStatement InsertInto(const QString& table)
{
    const TableDef* t = FindAnyTable(table);
    QStringList marks;
    for (size_t i = 0; t && i < t->columns.size(); ++i) marks << QStringLiteral("?");
    return {QStringLiteral("insert into ") + table + QStringLiteral(" values(") + marks.join(u',') + u')',
            {table, StatementKind::Insert, {}, {}}};
}

ChangeStatement UpdateSet(const QString& table, const QStringList& setColumns, const QStringList& whereColumns)
{
    return {QStringLiteral("update ") + table + QStringLiteral(" set ") + setColumns.join(QStringLiteral("=?, ")) +
                QStringLiteral("=?") + Conditions(whereColumns),
            {table, StatementKind::Update, whereColumns, setColumns}};
}

ChangeStatement DeleteFrom(const QString& table, const QStringList& whereColumns)
{
    return {QStringLiteral("delete from ") + table + Conditions(whereColumns),
            {table, StatementKind::Delete, whereColumns, {}}};
}

QString AuditTimeNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

namespace {

// The insert of one 操作日志 row; an old or new value that is none goes in as NULL.
QString AuditEntrySql(bool hasOld, bool hasNew)
{
    return QStringLiteral("insert into 操作日志 (时间,操作员,操作,表名,键,原值,新值) values (?,?,?,?,?") +
           (hasOld ? QStringLiteral(",?") : QStringLiteral(",null")) +
           (hasNew ? QStringLiteral(",?") : QStringLiteral(",null")) + u')';
}

// Its values, in order.
StatementParams AuditEntryParams(const CDbConnection& connection, const AuditEntry& entry, const QString& time)
{
    // A null text would go in as NULL; these columns hold text, if empty.
    auto text = [](const QString& value) { return TextParam(value.isNull() ? QStringLiteral("") : value); };
    StatementParams params{text(time), text(connection.OperatorName()), text(entry.action), text(entry.table),
                           text(entry.key)};
    for (const std::optional<QString>& v : {entry.oldValue, entry.newValue})
        if (v) params.push_back(text(*v));
    return params;
}

}  // namespace

bool AppendAuditEntry(CDbConnection& connection, const AuditEntry& entry, const QString& time)
{
    return connection.ExecuteQuietly(AuditEntrySql(entry.oldValue.has_value(), entry.newValue.has_value()),
                                     AuditEntryParams(connection, entry, time));
}

StatementBatch InsertLogBatch(CDbConnection& connection, const QString& table, const std::vector<StatementParams>& rows)
{
    StatementBatch batch;
    const TableDef* def = FindAnyTable(table);
    if (!def) return batch;
    const CTableRows tableRows(connection, *def);
    const QString time = AuditTimeNow();
    batch.statement = AuditEntrySql(false, true);
    batch.rows.reserve(rows.size());
    Row row(def->columns.size());
    for (const StatementParams& params : rows) {
        // As the database gives the values back: a whole number as an integer
        // (BindStatementParams binds it so), a text as text, if empty.
        for (size_t c = 0; c < row.size() && c < params.size(); ++c) {
            const StatementParam& p = params[c];
            if (p.paramClass == ParamClass::Text) {
                row[c] = FieldValue::String(p.value.isNull() ? QStringLiteral("") : p.value);
            } else {
                const double number = ParseDecimalNumber(p.value).value_or(0.0);
                row[c] = std::trunc(number) == number && std::fabs(number) < 9.2e18
                             ? FieldValue::Int64(static_cast<std::int64_t>(number))
                             : FieldValue::Double(number);
            }
        }
        batch.rows.push_back(AuditEntryParams(
            connection, {kAuditInsert, table, tableRows.Key(row), std::nullopt, tableRows.Json(row, nullptr, true)},
            time));
    }
    return batch;
}

bool ExecuteAndLogQuietly(CDbConnection& connection, const QString& statement, const StatementParams& params,
                          const AuditedStatement& audited)
{
    CQuietFaults quiet(connection);
    return RunAndLog(connection, statement, params, audited, nullptr) == Outcome::Done;
}

bool ExecuteAndLog(CDbConnection& connection, const QString& statement, const StatementParams& params,
                   const AuditedStatement& audited, const LoadedRow* asLoaded)
{
    // The last fence: a screen opened by other means still cannot store.
    if (!CheckMayChange(connection, audited.table)) return false;
    const Outcome outcome = RunAndLog(connection, statement, params, audited, asLoaded);
    if (outcome == Outcome::Stale)
        ShowWarningBox(kStaleRowMessage);
    else if (outcome == Outcome::Failed && !connection.ActionFaulted())
        AfxMessageBox(QStringLiteral("SQL:%1 执行异常！").arg(statement));
    return outcome == Outcome::Done;
}

namespace {

BoundValue TextValue(const QString& text)
{
    BoundValue v;
    v.text = text.toUtf8();
    return v;
}

// AppendJsonString over UTF-8: the same escapes, bytes from 0x80 on as they are.
void AppendJsonUtf8(QByteArray& out, std::string_view text)
{
    out += '"';
    // Runs of characters that need no escape go in whole.
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + from, qsizetype(i - from));
        from = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
        }
    }
    out.append(text.data() + from, qsizetype(text.size() - from));
    out += '"';
}

}  // namespace

CInsertLogBinder::CInsertLogBinder(CDbConnection& connection, const TableDef& table)
    : m_table(table), m_statement(AuditEntrySql(false, true)), m_time(TextValue(AuditTimeNow())),
      m_operator(TextValue(connection.OperatorName())), m_action(TextValue(kAuditInsert)),
      m_tableName(TextValue(QString::fromUtf8(table.name)))
{
    for (const ColumnDef& c : table.columns)
        m_jsonNames.push_back(JsonString(QString::fromUtf8(c.name)).toUtf8() + ':');
    for (const char* k : IdentityColumns(table)) {
        for (size_t i = 0; i < table.columns.size(); ++i)
            if (qstrcmp(table.columns[i].name, k) == 0) m_identity.push_back(i);
        m_keyNames.push_back(QByteArray(k) + '=');
    }
}

void CInsertLogBinder::Bind(const std::vector<std::string_view>& texts, BoundValues& values) const
{
    values.resize(6);
    if (values[0].text.isEmpty()) {
        values[0] = m_time;
        values[1] = m_operator;
        values[2] = m_action;
        values[3] = m_tableName;
    }
    QByteArray& key = values[4].text;
    key.resize(0);
    for (size_t i = 0; i < m_identity.size(); ++i) {
        if (i > 0) key += ',';
        key += m_keyNames[i];
        key.append(texts[m_identity[i]].data(), qsizetype(texts[m_identity[i]].size()));
    }
    QByteArray& json = values[5].text;
    json.resize(0);
    json.reserve(256);  // once: a row's JSON is rarely longer, and the room is kept from row to row
    json += '{';
    for (size_t c = 0; c < texts.size() && c < m_table.columns.size(); ++c) {
        if (c > 0) json += ',';
        json += m_jsonNames[c];
        if (m_table.columns[c].type == ColumnType::Text)
            AppendJsonUtf8(json, texts[c]);
        else
            json.append(texts[c].data(), qsizetype(texts[c].size()));
    }
    json += '}';
}
