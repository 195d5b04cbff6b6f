#include "domain/operations/PayloadCheck.h"

#include "data/DbConnection.h"
#include "data/ResultRows.h"
#include "domain/operations/Migrations.h"
#include "domain/records/Schema.h"

#include <map>

namespace {

struct SchemaObject
{
    QString type;
    QString table;
    QString sql;
};

// sqlite_master by name; none when it cannot be read.
std::optional<std::map<QString, SchemaObject>> Objects(CDbConnection& c)
{
    const auto rows = c.Query(QStringLiteral("select type, name, tbl_name, sql from sqlite_master"), {});
    if (!rows) return std::nullopt;
    std::map<QString, SchemaObject> objects;
    for (int r = 0; r < rows->RowCount(); ++r)
        objects[rows->CellText(r, 1)] = {rows->CellText(r, 0), rows->CellText(r, 2), rows->CellText(r, 3)};
    return objects;
}

struct Column
{
    QString type;
    QString rest;  // not null, default, key, hidden
};

std::map<QString, Column> Columns(CDbConnection& c, const QString& table, QStringList& order)
{
    std::map<QString, Column> columns;
    const auto rows =
        c.Query(QStringLiteral("select name, type, \"notnull\", dflt_value, pk, hidden from pragma_table_xinfo(?)"),
                {TextParam(table)});
    for (int r = 0; rows && r < rows->RowCount(); ++r) {
        order << rows->CellText(r, 0);
        columns[rows->CellText(r, 0)] = {
            rows->CellText(r, 1),
            QStringList{rows->CellText(r, 2), rows->CellText(r, 3), rows->CellText(r, 4), rows->CellText(r, 5)}.join(
                u'|')};
    }
    return columns;
}

PayloadCheck Result(PayloadCheck::Status status, QString detail, QString screen, int version = 0)
{
    PayloadCheck check;
    check.status = status;
    check.version = version;
    check.detail = std::move(detail);
    check.screenDetail = std::move(screen);
    return check;
}

PayloadCheck NotMade(const SchemaObject& object, const QString& name)
{
    static const std::map<QString, QString> kinds = {{QStringLiteral("table"), QStringLiteral("表")},
                                                     {QStringLiteral("view"), QStringLiteral("视图")},
                                                     {QStringLiteral("trigger"), QStringLiteral("触发器")},
                                                     {QStringLiteral("index"), QStringLiteral("索引")}};
    const auto kind = kinds.find(object.type);
    return Result(PayloadCheck::Foreign,
                  QStringLiteral("holds a %1 %2 that this program does not make").arg(object.type, name),
                  QStringLiteral("备份文件中含有本程序不会建立的%1%2。")
                      .arg(kind == kinds.end() ? object.type : kind->second, name));
}

// How a table of the payload differs from the program's.
PayloadCheck TableDiffers(CDbConnection& payload, CDbConnection& reference, const QString& table)
{
    QStringList ours, theirs;
    const std::map<QString, Column> want = Columns(reference, table, ours);
    const std::map<QString, Column> have = Columns(payload, table, theirs);
    for (const QString& name : ours) {
        const auto found = have.find(name);
        if (found == have.end())
            return Result(PayloadCheck::Foreign,
                          QStringLiteral("holds the table %1 without the column %2").arg(table, name),
                          QStringLiteral("备份文件中的表%1缺少列%2。").arg(table, name));
        if (found->second.type != want.at(name).type)
            return Result(PayloadCheck::Foreign,
                          QStringLiteral("holds the table %1 with the column %2 of type %3, not %4")
                              .arg(table, name, found->second.type, want.at(name).type),
                          QStringLiteral("备份文件中的表%1的列%2类型为%3，应为%4。")
                              .arg(table, name, found->second.type, want.at(name).type));
    }
    for (const QString& name : theirs)
        if (!want.count(name))
            return Result(
                PayloadCheck::Foreign,
                QStringLiteral("holds the table %1 with a column %2 that this program does not make").arg(table, name),
                QStringLiteral("备份文件中的表%1含有本程序不会建立的列%2。").arg(table, name));
    return Result(PayloadCheck::Foreign,
                  QStringLiteral("holds the table %1 made otherwise than this program makes it").arg(table),
                  QStringLiteral("备份文件中的表%1与本程序建立的不同。").arg(table));
}

}  // namespace

PayloadCheck CheckPayload(CDbConnection& payload, int headerVersion)
{
    // Damage first: nothing of a broken file is read further.
    // quick_check: every check of integrity_check but the comparison of each
    // index with its table. The restore reads rows from the tables only and
    // builds every index anew, so that comparison (80 % of the time) finds
    // nothing that could reach the database.
    const auto integrity = payload.Query(QStringLiteral("pragma quick_check"), {});
    if (!integrity || integrity->RowCount() == 0)
        return Result(PayloadCheck::Damaged, payload.LastError(),
                      QStringLiteral("备份文件中的数据库已损坏：") + payload.LastError() + u'。');
    if (integrity->RowCount() != 1 || integrity->CellText(0, 0) != u"ok") {
        const QString first = integrity->CellText(0, 0);
        return Result(PayloadCheck::Damaged, first, QStringLiteral("备份文件中的数据库已损坏：") + first + u'。');
    }

    const std::optional<int> version = ReadSchemaVersion(payload);
    if (!version)
        return Result(PayloadCheck::Damaged, payload.LastError(),
                      QStringLiteral("备份文件中的数据库已损坏：") + payload.LastError() + u'。');
    if (*version < 1 || *version > ProgramSchemaVersion()) return Result(PayloadCheck::Unknown, {}, {}, *version);
    if (*version != headerVersion) {
        const QString detail =
            QStringLiteral("it is at schema version %1, its header says %2").arg(*version).arg(headerVersion);
        return Result(PayloadCheck::Foreign, QStringLiteral("holds no usable database: ") + detail,
                      QStringLiteral("备份文件中的数据库无法使用：") + detail + u'。', *version);
    }

    // The schema that the program's own steps make at that version, beside it in memory.
    CDbConnection reference;
    if (!reference.OpenMemory({}, false) || !CreateSchemaAt(reference, *version))
        return Result(PayloadCheck::Damaged, reference.LastError(), reference.LastError());
    const auto want = Objects(reference);
    const auto have = Objects(payload);
    if (!want || !have)
        return Result(PayloadCheck::Damaged, payload.LastError(),
                      QStringLiteral("备份文件中的数据库已损坏：") + payload.LastError() + u'。');

    for (const auto& [name, object] : *have) {
        const auto ours = want->find(name);
        if (ours == want->end() || ours->second.type != object.type || ours->second.table != object.table)
            return NotMade(object, name);
        if (ours->second.sql == object.sql) continue;
        if (object.type == u"table") return TableDiffers(payload, reference, name);
        return NotMade(object, name);
    }
    // Indexes and guards that an older program had not made yet are made by the restore.
    for (const auto& [name, object] : *want) {
        if (object.type != u"table" || have->count(name)) continue;
        if (*version == 1 && name == kVersionTable) continue;  // from before versions were kept
        return Result(PayloadCheck::Foreign, QStringLiteral("holds no table %1").arg(name),
                      QStringLiteral("备份文件中缺少表%1。").arg(name));
    }
    return Result(PayloadCheck::Valid, {}, {}, *version);
}
