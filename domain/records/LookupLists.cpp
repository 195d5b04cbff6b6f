#include "domain/records/LookupLists.h"

#include "data/DbRecordset.h"
#include "data/NumberText.h"

const std::vector<LookupList>& LookupLists()
{
    static const std::vector<LookupList> lists = {
        {LookupKind::Department,
         QStringLiteral("部门"),
         QStringLiteral("部门号"),
         QStringLiteral("部门名"),
         {QStringLiteral("原部门"), QStringLiteral("现部门")}},
        {LookupKind::State,
         QStringLiteral("人员状态"),
         QStringLiteral("状态号"),
         QStringLiteral("状态名"),
         {QStringLiteral("人员状态")}},
        {LookupKind::Post,
         QStringLiteral("职务"),
         QStringLiteral("职务号"),
         QStringLiteral("职务名"),
         {QStringLiteral("原职位"), QStringLiteral("现职位")}},
    };
    return lists;
}

const LookupList& Lookup(LookupKind kind) { return LookupLists()[static_cast<size_t>(kind)]; }

const LookupList* FindLookupList(const QString& table)
{
    for (const LookupList& l : LookupLists())
        if (l.table == table) return &l;
    return nullptr;
}

QString LookupListQuery(const LookupList& l)
{
    return QStringLiteral("select %1 as 序号, %2 as 名称 from %3 order by %1")
        .arg(l.numberColumn, l.nameColumn, l.table);
}

ChangeStatement LookupInsertStatement(const LookupList& l) { return InsertInto(l.table); }

ChangeStatement LookupUpdateStatement(const LookupList& l)
{
    return UpdateSet(l.table, {l.numberColumn, l.nameColumn}, {l.numberColumn, l.nameColumn});
}

ChangeStatement LookupDeleteStatement(const LookupList& l)
{
    return DeleteFrom(l.table, {l.numberColumn, l.nameColumn});
}

std::vector<ChangeStatement> EmployeeRenameStatements(const LookupList& l)
{
    std::vector<ChangeStatement> statements;
    for (const QString& column : l.employeeColumns)
        statements.push_back(UpdateSet(QStringLiteral("员工"), {column}, {column}));
    return statements;
}

std::optional<int> LookupNumber(QStringView text) { return WholeNumber(text); }

namespace {

// Rows of the list with that value in the column, leaving out the row being
// replaced; 0 when that cannot be read (the statement then meets the database).
int CountOthers(CDbRecordset& rs, const LookupList& l, const QString& column, const StatementParam& value,
                const LookupEntry* replacing)
{
    QString sql = QStringLiteral("select count(*) from %1 where %2=?").arg(l.table, column);
    StatementParams params{value};
    if (replacing) {
        sql += QStringLiteral(" and not (%1=? and %2=?)").arg(l.numberColumn, l.nameColumn);
        params.push_back(NumberParam(replacing->number));
        params.push_back(TextParam(replacing->name));
    }
    int count = 0;
    if (!rs.Open(sql, params) || !rs.GetValueInt(0, count)) return 0;
    return count;
}

}  // namespace

QString CheckLookupText(const LookupEntry& entry)
{
    QString message;
    if (entry.number.isEmpty()) message += QStringLiteral("序号不能为空！");
    if (entry.name.isEmpty()) message += QStringLiteral("名称不能为空！");
    if (!entry.number.isEmpty() && !LookupNumber(entry.number)) message += QStringLiteral("序号必须是整数！");
    return message;
}

QString CheckLookupEntry(CDbRecordset& rs, const LookupList& l, const LookupEntry& entry, const LookupEntry* replacing)
{
    QString message = CheckLookupText(entry);
    if (!entry.name.isEmpty() && CountOthers(rs, l, l.nameColumn, TextParam(entry.name), replacing) > 0)
        message += QStringLiteral("该名称已经存在！");
    if (const std::optional<int> number = LookupNumber(entry.number))
        if (CountOthers(rs, l, l.numberColumn, NumberParam(QString::number(*number)), replacing) > 0)
            message += QStringLiteral("该序号已经存在！");
    return message;
}

int CountEmployeesUsing(CDbRecordset& rs, const LookupList& l, const QString& name)
{
    QStringList conditions;
    StatementParams params;
    for (const QString& column : l.employeeColumns) {
        conditions << column + QStringLiteral("=?");
        params.push_back(TextParam(name));
    }
    int count = 0;
    if (!rs.Open(QStringLiteral("select count(*) from 员工 where ") + conditions.join(QStringLiteral(" or ")),
                 params) ||
        !rs.GetValueInt(0, count))
        return -1;
    return count;
}

QString InUseMessage(int employees, const QString& name)
{
    return QStringLiteral("有 %1 名员工使用“%2”，不能删除！").arg(QString::number(employees), name);
}

QString RenamedEmployeesMessage(int employees) { return QStringLiteral("已同时更新 %1 名员工的记录。").arg(employees); }
