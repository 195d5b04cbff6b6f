#include "domain/operations/ServerGrants.h"

#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "domain/operations/Migrations.h"
#include "domain/records/Schema.h"

#include <optional>

namespace {

const QString kOperatorTable = QStringLiteral("操作用户");

bool Run(CDbConnection& c, const QString& sql, QString& reason)
{
    if (c.ExecuteQuietly(sql, {})) return true;
    reason = c.LastError();
    return false;
}

}  // namespace

TableUse DeskUseOf(const QString& table)
{
    if (table == kVersionTable) return TableUse::Read;
    if (table == kAuditTable) return TableUse::Append;
    return TableUse::Change;
}

TableGrant GrantFor(const TableDef& table, TableUse use)
{
    TableGrant grant{QString::fromUtf8(table.name), {QStringLiteral("SELECT")}, {}};
    switch (use) {
    case TableUse::Read: break;
    case TableUse::Append: grant.privileges << QStringLiteral("INSERT"); break;
    case TableUse::Change:
        grant.privileges << QStringLiteral("INSERT") << QStringLiteral("UPDATE") << QStringLiteral("DELETE");
        break;
    }
    bool identity = false;
    for (const ColumnDef& c : table.columns) identity = identity || c.type == ColumnType::Identity;
    // An identity column numbers the rows of an insert without rights on its sequence.
    if (identity && use == TableUse::Change)
        grant.sequencePrivileges << QStringLiteral("USAGE") << QStringLiteral("SELECT") << QStringLiteral("UPDATE");
    return grant;
}

std::vector<TableGrant> DeskTableGrants(int version)
{
    std::vector<TableGrant> grants;
    for (const TableDef* t : ProgramTablesAt(version))
        grants.push_back(GrantFor(*t, DeskUseOf(QString::fromUtf8(t->name))));
    return grants;
}

bool ApplyTableGrants(CDbConnection& owner, const QString& role, const std::vector<TableGrant>& grants, QString& reason)
{
    const std::optional<QString> quoted = QuotedIdentifier(owner, role);
    const std::optional<QString> schema = QuotedCurrentSchema(owner);
    const std::optional<QString> database = QuotedCurrentDatabase(owner);
    if (!quoted || !schema || !database) {
        reason = owner.LastError();
        return false;
    }
    CDbTransaction transaction(owner, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive()) {
        reason = transaction.Error();
        return false;
    }
    if (!Run(owner, QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(*database, *quoted), reason) ||
        !Run(owner, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(*schema, *quoted), reason) ||
        !Run(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(*schema, *quoted), reason))
        return false;
    for (const TableGrant& g : grants) {
        if (!Run(owner, QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(g.table, *quoted), reason) ||
            !Run(owner, QStringLiteral("GRANT %1 ON %2 TO %3").arg(g.privileges.join(u", "), g.table, *quoted), reason))
            return false;
        const TableDef* table = FindAnyTable(g.table);
        for (const ColumnDef& c : table ? table->columns : std::vector<ColumnDef>{}) {
            if (c.type != ColumnType::Identity) continue;
            const std::optional<QString> sequence = ColumnSequence(owner, g.table, QString::fromUtf8(c.name));
            if (!sequence) {
                reason = owner.LastError();
                return false;
            }
            if (sequence->isEmpty()) continue;
            if (!Run(owner, QStringLiteral("REVOKE ALL ON SEQUENCE %1 FROM %2").arg(*sequence, *quoted), reason) ||
                (!g.sequencePrivileges.isEmpty() && !Run(owner,
                                                         QStringLiteral("GRANT %1 ON SEQUENCE %2 TO %3")
                                                             .arg(g.sequencePrivileges.join(u", "), *sequence, *quoted),
                                                         reason)))
                return false;
        }
    }
    if (!transaction.Commit()) {
        reason = transaction.Error();
        return false;
    }
    return true;
}

DeskGrantResult GrantDeskRole(CDbConnection& owner, const QString& role)
{
    DeskGrantResult result;
    if (owner.Engine() != DbEngine::PostgreSql) {
        result.status = DeskGrantResult::NotServer;
        return result;
    }
    const std::optional<bool> exists = RoleExists(owner, role);
    const std::optional<int> version = ReadSchemaVersion(owner);
    if (!exists || !version) {
        result.reason = owner.LastError();
        return result;
    }
    if (!*exists) {
        result.status = DeskGrantResult::NoRole;
        return result;
    }
    const std::optional<bool> asOwner = RoleActsAsOwner(owner, role, kOperatorTable);
    if (!asOwner) {
        result.reason = owner.LastError();
        return result;
    }
    if (*asOwner) {
        result.status = DeskGrantResult::ActsAsOwner;
        return result;
    }
    if (!ApplyTableGrants(owner, role, DeskTableGrants(*version), result.reason)) return result;
    // Before PostgreSQL 15 every role may create in schema public: PUBLIC loses it
    // where the owner may take it; otherwise the tool says so.
    if (RoleMayCreateInSchema(owner, role) == true) {
        const std::optional<QString> schema = QuotedCurrentSchema(owner);
        {
            CDbTransaction attempt(owner, CDbTransaction::Failures::Quiet);
            QString ignored;
            if (schema && attempt.IsActive() &&
                Run(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(*schema), ignored))
                attempt.Commit();
        }
        // The server only warns when the account may not revoke it: asked again.
        if (RoleMayCreateInSchema(owner, role) == false)
            result.notes << QStringLiteral("revoked CREATE on schema %1 from PUBLIC").arg(schema.value_or(QString()));
        else
            result.warning = QStringLiteral("warning: %1 may still create tables in schema %2 (through PUBLIC or "
                                            "another role): revoke that as the schema's owner")
                                 .arg(role, schema.value_or(QStringLiteral("public")));
    }
    result.status = DeskGrantResult::Granted;
    return result;
}

DeskRoleSetup EnsureDeskRole(CDbConnection& owner, const QString& role)
{
    DeskRoleSetup setup;
    const std::optional<bool> exists = RoleExists(owner, role);
    if (!exists) {
        setup.reason = owner.LastError();
        return setup;
    }
    if (*exists) {
        setup.status = DeskRoleSetup::Existed;
        return setup;
    }
    const std::optional<bool> may = MayCreateRoles(owner);
    const std::optional<QString> quoted = QuotedIdentifier(owner, role);
    if (!may || !quoted) {
        setup.reason = owner.LastError();
        return setup;
    }
    if (!*may) {
        setup.status = DeskRoleSetup::Missing;
        return setup;
    }
    if (!Run(owner, QStringLiteral("CREATE ROLE %1 LOGIN").arg(*quoted), setup.reason)) return setup;
    setup.status = DeskRoleSetup::Created;
    return setup;
}

QString MissingDeskRoleMessage(const QString& role)
{
    return QStringLiteral("no role %1 on the server, and this account may not create roles: create it (CREATE ROLE "
                          "%1 LOGIN) as an account with CREATEROLE")
        .arg(role);
}

QString DeskGrantProblem(const DeskGrantResult& result, const QString& role)
{
    switch (result.status) {
    case DeskGrantResult::Granted: return {};
    case DeskGrantResult::NotServer:
        return QStringLiteral("the desks' role is for a PostgreSQL server; the embedded database has no accounts");
    case DeskGrantResult::NoRole:
        return QStringLiteral("no role %1 on the server: create it (CREATE ROLE %1 LOGIN) as an account with "
                              "CREATEROLE")
            .arg(role);
    case DeskGrantResult::ActsAsOwner:
        return QStringLiteral("%1 is a superuser or has the rights of the tables' owner; the desks need a role of "
                              "their own")
            .arg(role);
    case DeskGrantResult::Failed: return QStringLiteral("cannot grant to %1: %2").arg(role, result.reason);
    }
    return {};
}
