#include "domain/operations/OperatorAccounts.h"

#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "domain/records/LoginThrottle.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"

namespace {

const QString kSalaryTable = QStringLiteral("工资");
const QString kOperatorTable = QStringLiteral("操作用户");

// Every table that holds pay: figures, their lines, items, bases, deductions, rules.
const QStringList& PayTables()
{
    static const QStringList tables = {kSalaryTable,
                                       QStringLiteral("工资明细"),
                                       QStringLiteral("工资明细项目"),
                                       QStringLiteral("工资加减项"),
                                       QStringLiteral("工资项目"),
                                       QStringLiteral("缴费基数"),
                                       QStringLiteral("缴费参数"),
                                       QStringLiteral("年终奖计税"),
                                       QStringLiteral("专项附加扣除"),
                                       QStringLiteral("工资规则")};
    return tables;
}

// The columns that tell whether a month's pay exists: the attendance and the
// employee screens ask it of roles that never see the figures.
const QStringList kSalaryKeyColumns = {QStringLiteral("员工号"), QStringLiteral("年"), QStringLiteral("月")};

// A table whose rows are stored with another's (a salary row's lines with its 工资明细).
QString StoredWith(const QString& table) { return table == u"工资明细项目" ? QStringLiteral("工资明细") : table; }

QStringList AllTableNames()
{
    QStringList names;
    for (const TableDef& t : SchemaTables()) names << QString::fromUtf8(t.name);
    for (const AddedTableDef& t : AddedTables()) names << QString::fromUtf8(t.table.name);
    return names;
}

bool Run(CDbConnection& c, const QString& sql, QString* error)
{
    if (c.ExecuteQuietly(sql, {})) return true;
    if (error) *error = c.LastError();
    return false;
}

// The verifier as an SQL literal (it holds no quote; doubled all the same).
QString VerifierLiteral(const QString& verifier)
{
    return u'\'' + QString(verifier).replace(u'\'', QStringLiteral("''")) + u'\'';
}

}  // namespace

QString GroupRoleName(Role role)
{
    switch (role) {
    case Role::Admin: return QStringLiteral("quorvan_admin");
    case Role::Hr: return QStringLiteral("quorvan_hr");
    case Role::Payroll: return QStringLiteral("quorvan_payroll");
    case Role::Viewer: return QStringLiteral("quorvan_viewer");
    }
    return {};
}

std::vector<GroupGrant> GroupTableGrants(Role role)
{
    const QStringList read = {QStringLiteral("SELECT")};
    const QStringList write = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
    std::vector<GroupGrant> grants;
    for (const QString& table : AllTableNames()) {
        if (table == kVersionTable) {
            grants.push_back({table, read, {}});
        } else if (table == kAuditTable) {
            QStringList privileges = {QStringLiteral("INSERT")};
            if (role == Role::Admin) privileges += read;
            grants.push_back({table, privileges, {}});
        } else if (table == kThrottleTable) {
            // The desks of operator accounts count failed logins themselves.
        } else if (table == kOperatorTable && !MayChangeTable(role, table)) {
            // The names only: a database from before the accounts may still hold password hashes.
            grants.push_back({table, read, {QStringLiteral("用户名")}});
        } else if (PayTables().contains(table) && !SeesPay(role)) {
            if (table == kSalaryTable) grants.push_back({table, read, kSalaryKeyColumns});
        } else {
            QStringList privileges = read;
            if (MayChangeTable(role, StoredWith(table))) privileges += write;
            grants.push_back({table, privileges, {}});
        }
    }
    return grants;
}

bool GrantGroups(CDbConnection& c, QString* error)
{
    CDbTransaction transaction(c, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive()) {
        if (error) *error = c.LastError();
        return false;
    }
    const std::optional<QStringList> existing = ListTables(c);
    if (!existing) {
        if (error) *error = c.LastError();
        return false;
    }
    QStringList ours;
    for (const QString& table : AllTableNames())
        if (existing->contains(table)) ours << table;
    for (Role role : AllRoles()) {
        const QString group = c.QuotedIdentifier(GroupRoleName(role));
        // Two databases on one server may make the groups at once: either making counts.
        if (!Run(c,
                 QStringLiteral("DO $$BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN duplicate_object OR "
                                "unique_violation THEN NULL; END$$")
                     .arg(group),
                 error))
            return false;
        // What the group held before goes first, so a narrowed right is narrowed.
        if (!ours.isEmpty() &&
            !Run(c, QStringLiteral("REVOKE ALL ON TABLE %1 FROM %2").arg(ours.join(u','), group), error))
            return false;
        for (const GroupGrant& grant : GroupTableGrants(role)) {
            if (!ours.contains(grant.table)) continue;
            const QString columns = grant.columns.isEmpty() ? QString() : u'(' + grant.columns.join(u',') + u')';
            QStringList privileges;
            for (const QString& p : grant.privileges) privileges << p + columns;
            if (!Run(c, QStringLiteral("GRANT %1 ON TABLE %2 TO %3").arg(privileges.join(u','), grant.table, group),
                     error))
                return false;
        }
        // No sequence: the only one numbers 操作日志's identity column, which an INSERT uses without a grant.
    }
    if (transaction.Commit()) return true;
    if (error) *error = c.LastError();
    return false;
}

bool CreateOperatorAccount(CDbConnection& c, const QString& name, const QString& password, Role role)
{
    const QString verifier = c.PasswordVerifier(name, password);
    if (verifier.isEmpty()) return false;
    return c.ExecuteQuietly(
        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3")
            .arg(c.QuotedIdentifier(name), VerifierLiteral(verifier), c.QuotedIdentifier(GroupRoleName(role))),
        {});
}

bool ChangeAccountPassword(CDbConnection& c, const QString& name, const QString& password)
{
    const QString verifier = c.PasswordVerifier(name, password);
    if (verifier.isEmpty()) return false;
    return c.ExecuteQuietly(
        QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(c.QuotedIdentifier(name), VerifierLiteral(verifier)), {});
}

bool ChangeAccountGroup(CDbConnection& c, const QString& name, Role role)
{
    QStringList others;
    for (Role r : AllRoles())
        if (r != role) others << c.QuotedIdentifier(GroupRoleName(r));
    const QString account = c.QuotedIdentifier(name);
    return c.ExecuteQuietly(QStringLiteral("REVOKE %1 FROM %2").arg(others.join(u','), account), {}) &&
           c.ExecuteQuietly(QStringLiteral("GRANT %1 TO %2").arg(c.QuotedIdentifier(GroupRoleName(role)), account), {});
}

bool DropOperatorAccount(CDbConnection& c, const QString& name)
{
    return c.ExecuteQuietly(QStringLiteral("DROP ROLE IF EXISTS %1").arg(c.QuotedIdentifier(name)), {});
}
