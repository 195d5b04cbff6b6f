#include "domain/operations/DatabaseSetup.h"

#include "base/PasswordHash.h"
#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/OdbcEngine.h"
#include "data/NumberText.h"
#include "domain/operations/DatabaseOps.h"
#include "domain/operations/DemoData.h"
#include "domain/operations/Migrations.h"
#include "domain/operations/OperatorAccounts.h"
#include "domain/operations/ServerGrants.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Operators.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <functional>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <pwd.h>
#include <unistd.h>

namespace {

bool BuildSchema(CDbConnection& c, bool demo, const std::function<bool()>& alsoInside = {})
{
    CDbTransaction transaction(c);
    bool ok = transaction.IsActive() && CreateCurrentSchema(c);
    if (ok && demo) ok = InsertDemoData(c);
    if (ok && alsoInside) ok = alsoInside();
    return ok && transaction.Commit();
}

// Brings the database to the program's schema version; false after saying why not.
bool ReportUpgrade(CDbConnection& c, const UpgradeResult& r, const ServerSettings& s, SetupLog& log)
{
    if (r.status == UpgradeResult::Newer) {
        log.err << DescribeDatabase(s) << ": schema version " << r.databaseVersion << " is newer than this program's "
                << r.programVersion << "; use a newer quorvan-admin\n";
        return false;
    }
    if (r.status == UpgradeResult::NeedsAdmin) {
        log.err << kNeedsAdminUpgradeMessage << "\n";
        return false;
    }
    if (r.status == UpgradeResult::Failed) {
        log.err << DescribeDatabase(s) << ": upgrade to schema version " << r.programVersion
                << " failed, nothing was changed: " << r.reason << "\n";
        return false;
    }
    // The new tables are the owner's; the desks' role gets its rights on them at once.
    if (r.status == UpgradeResult::Upgraded && !s.deskRole.isEmpty() && c.Engine() == DbEngine::PostgreSql)
        SetUpDeskRole(c, s, log);
    return r.status != UpgradeResult::Upgraded || GrantGroupsKept(c, log);
}

bool Upgrade(CDbConnection& c, const ServerSettings& s, SetupLog& log)
{
    return ReportUpgrade(c, UpgradeDatabase(c), s, log);
}

int InitFailed(SetupLog& log)
{
    log.err << "init failed; nothing was created\n";
    return 1;
}

int AlreadyExists(const QString& file, SetupLog& log)
{
    log.err << file << " already exists; init makes a new database only\n";
    return 1;
}

bool SyncPath(const QString& path, int flags)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// The embedded database is built under a name of its own, <database>.init-<pid>.db,
// and takes its real name only when complete: a killed init leaves no database or
// a whole one, never a half-made one under the name the program opens.
int InitEmbedded(const ServerSettings& s, bool demo, SetupLog& log)
{
    const QString file = EmbeddedDatabaseFile(s);
    if (QFileInfo::exists(file)) return AlreadyExists(file, log);

    const QFileInfo target(file);
    QDir folder = target.absoluteDir();
    const QString base = target.fileName().chopped(3);  // without ".db"
    const qint64 pid = QCoreApplication::applicationPid();

    RemoveDeadLeftovers(folder.absolutePath());

    ServerSettings building = s;
    building.database = s.database + QStringLiteral(".init-%1").arg(pid);
    const QString work = EmbeddedDatabaseFile(building);
    const auto removeWork = [&work] {
        for (const char* suffix : {"", "-journal", ".lock"}) QFile::remove(work + QLatin1String(suffix));
    };
    // 0600 from the first byte: the database holds personal data; its journal takes the same mode.
    const int fd = open(QFile::encodeName(work).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return InitFailed(log);
    close(fd);

    bool ok = false;
    {
        CDbConnection c;
        ok = ConnectDatabase(c, building, log) && BuildSchema(c, demo);
        c.Release();
    }
    ok = ok && SyncPath(work, 0);
    if (!ok) {
        removeWork();
        return InitFailed(log);
    }
    if (renameat2(AT_FDCWD, QFile::encodeName(work).constData(), AT_FDCWD, QFile::encodeName(file).constData(),
                  RENAME_NOREPLACE) != 0) {
        const bool exists = errno == EEXIST;
        removeWork();
        return exists ? AlreadyExists(file, log) : InitFailed(log);
    }
    QFile::remove(work + QStringLiteral(".lock"));
    SyncPath(folder.absolutePath(), O_DIRECTORY);
    return 0;
}

}  // namespace

void RemoveDeadLeftoversOf(const ServerSettings& s)
{
    RemoveDeadLeftovers(QDir::currentPath());
    if (IsEmbeddedDatabase(s)) {
        const QString folder = QFileInfo(EmbeddedDatabaseFile(s)).absolutePath();
        if (folder != QDir::currentPath()) RemoveDeadLeftovers(folder);
    }
}

bool IsEmbeddedDatabase(const ServerSettings& s) { return CDbConnection::IsEmbedded(s.provider, s.host); }

QString EmbeddedDatabaseFile(const ServerSettings& s)
{
    return QDir::current().absoluteFilePath(s.database + QStringLiteral(".db"));
}

QString DescribeDatabase(const ServerSettings& s)
{
    return CDbConnection::Describe(s.provider, s.host, s.database, {s.dsn, s.driver});
}

bool OpenSettingsConnection(CDbConnection& c, const ServerSettings& s)
{
    c.SetProgramSession(true);
    return c.Connect(s.host, s.database, s.userName, s.password, -1, s.provider, {s.dsn, s.driver});
}

bool UsesOperatorAccounts(const ServerSettings& s)
{
    return s.operatorLogin && s.provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0;
}

bool OpenOperatorConnection(CDbConnection& c, const ServerSettings& s, const QString& name, const QString& password)
{
    c.SetProgramSession(true);
    c.SetOperatorAccounts(true);
    return c.Connect(s.host, s.database, name, password, -1, s.provider, {s.dsn, s.driver});
}

QString DeskDatabaseProblem(CDbConnection& c, const QString& deskRole)
{
    // Another database system behind ODBC is only a migration's source.
    if (!IsSupportedDbms(c))
        return QStringLiteral("本程序不能在%1数据库上运行，请先用 quorvan-admin migrate 迁移到 PostgreSQL 或 SQLite。")
            .arg(c.DbmsName());
    // An older database is brought up to date before anything reads it; a newer one is refused.
    // An account that may only work on rows leaves an upgrade to the owner's (quorvan-admin upgrade).
    const UpgradeResult upgrade = UpgradeDatabase(c);
    if (const QString problem = UpgradeMessage(upgrade); !problem.isEmpty()) return problem;
    if (upgrade.status == UpgradeResult::Upgraded && c.Engine() == DbEngine::PostgreSql) {
        // A desk of the owner's account that made new tables gives the desks' role its rights on them,
        if (!deskRole.isEmpty()) GrantDeskRole(c, deskRole);
        // and the operator groups theirs, where the server has them.
        if (RoleExists(c, GroupRoleName(Role::Admin)) == true && MayCreateRoles(c) == true) GrantGroups(c);
    }
    // An older database gains the integer guards; failing that, the next start retries.
    AddMissingInt32Guards(c);
    return {};
}

bool IsSupportedDbms(const CDbConnection& c)
{
    return c.Engine() == DbEngine::Sqlite || c.Engine() == DbEngine::PostgreSql;
}

bool ConnectReadOnlySource(CDbConnection& c, const ServerSettings& s, SetupLog& log)
{
    if (OpenSettingsConnection(c, s)) return true;
    log.err << "cannot connect to " << DescribeDatabase(s) << "\n";
    return false;
}

bool ConnectDatabase(CDbConnection& c, const ServerSettings& s, SetupLog& log)
{
    if (!ConnectReadOnlySource(c, s, log)) return false;
    if (IsSupportedDbms(c)) return true;
    log.err
        << DescribeDatabase(s) << " is a " << c.DbmsName()
        << " database; quorvan-admin works on PostgreSQL or SQLite only: move it there with quorvan-admin migrate\n";
    c.Close();
    return false;
}

// A database made before the integer guards gains them; when it cannot (read-only,
// locked) the command goes on, and the next one tries again.
bool ConnectExistingDatabase(CDbConnection& c, const ServerSettings& s, SetupLog& log)
{
    if (!ConnectDatabase(c, s, log)) return false;
    AddMissingInt32Guards(c);
    return true;
}

int InitDatabase(const ServerSettings& s, bool demo, SetupLog& log)
{
    bool ownerOnly = false;  // a server without a desks' role
    if (IsEmbeddedDatabase(s)) {
        if (const int code = InitEmbedded(s, demo, log)) return code;
    } else {
        // A file for SQLite's ODBC driver, which opens existing files only, is made here (and removed on failure).
        const bool odbcFile =
            s.provider.compare(QLatin1String(CDbConnection::kOdbcProvider), Qt::CaseInsensitive) == 0 &&
            COdbcEngine::IsSqliteFile({s.host, s.database, {}, {}, s.dsn, s.driver});
        QFile file(QDir::current().absoluteFilePath(s.database));
        const bool made = odbcFile && !file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        file.close();
        bool ok = false;
        {
            CDbConnection c;
            // The desks' role is made and granted in the same transaction: all of it, or nothing.
            ok = ConnectDatabase(c, s, log) &&
                 BuildSchema(c, demo, [&] { return SetUpDeskRole(c, s, log) && GrantGroupsWhenAllowed(c, log); });
            ownerOnly = ok && s.deskRole.isEmpty() && c.Engine() == DbEngine::PostgreSql;
        }
        if (!ok) {
            if (made) file.remove();
            return InitFailed(log);
        }
    }
    const size_t base = SchemaTables().size(), all = ProgramTablesAt(ProgramSchemaVersion()).size();
    log.out << "created " << all << " tables (" << base << " base tables and " << all - base << " added ones)"
            << (demo ? " with demo data" : "") << " in " << DescribeDatabase(s) << "\n";
    if (ownerOnly)
        log.out << "the desks may connect as this account, which owns every table: give them a role of their own "
                   "with DeskRole in [Server] and quorvan-admin grant-desk ROLE\n";
    return 0;
}

bool SetUpDeskRole(CDbConnection& c, const ServerSettings& s, SetupLog& log)
{
    const QString& role = s.deskRole;
    if (role.isEmpty()) return true;
    if (c.Engine() != DbEngine::PostgreSql) {
        log.out << "DeskRole " << role << " is not used: the embedded database has no accounts\n";
        return true;
    }
    const DeskRoleSetup setup = EnsureDeskRole(c, role);
    switch (setup.status) {
    case DeskRoleSetup::Existed: break;
    case DeskRoleSetup::Created:
        log.out << "created the desks' role " << role << " (LOGIN, no password yet: give it one with psql's \\password "
                << role << ")\n";
        break;
    case DeskRoleSetup::Missing: log.err << MissingDeskRoleMessage(role) << "\n"; return false;
    case DeskRoleSetup::Failed:
        log.err << "cannot make the role " << role << ": " << setup.reason << "\n";
        return false;
    }
    const DeskGrantResult granted = GrantDeskRole(c, role);
    if (granted.status != DeskGrantResult::Granted) {
        log.err << DeskGrantProblem(granted, role) << "\n";
        return false;
    }
    for (const QString& note : granted.notes) log.out << note << "\n";
    if (!granted.warning.isEmpty()) log.err << granted.warning << "\n";
    log.out << "granted the desks' role " << role << " its rights on the tables of " << DescribeDatabase(s) << "\n";
    return true;
}

int UpgradeCommand(const ServerSettings& s, SetupLog& log)
{
    CDbConnection c;
    if (!ConnectDatabase(c, s, log)) return 1;
    const UpgradeResult r = UpgradeDatabase(c);
    switch (r.status) {
    case UpgradeResult::NoSchema: log.err << DescribeDatabase(s) << " holds no Quorvan database\n"; return 1;
    case UpgradeResult::Newer:
    case UpgradeResult::NeedsAdmin: ReportUpgrade(c, r, s, log); return 1;
    case UpgradeResult::Failed:
    case UpgradeResult::Deferred:
        log.err << DescribeDatabase(s) << ": upgrade to schema version " << r.programVersion
                << " failed, nothing was changed: " << r.reason << "\n";
        return 1;
    case UpgradeResult::Current:
        log.out << DescribeDatabase(s) << " is at schema version " << r.programVersion << " already\n";
        return 0;
    case UpgradeResult::Upgraded:
        log.out << "upgraded " << DescribeDatabase(s) << " from schema version " << r.databaseVersion << " to "
                << r.programVersion << "\n";
        return SetUpDeskRole(c, s, log) && GrantGroupsKept(c, log) ? 0 : 1;
    }
    return 1;
}

int GrantDeskCommand(const ServerSettings& s, const QString& role, SetupLog& log)
{
    CDbConnection c;
    if (!ConnectDatabase(c, s, log)) return 1;
    const DeskGrantResult granted = GrantDeskRole(c, role);
    if (granted.status != DeskGrantResult::Granted) {
        log.err << DeskGrantProblem(granted, role) << "\n";
        return 1;
    }
    for (const QString& note : granted.notes) log.out << note << "\n";
    if (!granted.warning.isEmpty()) log.err << granted.warning << "\n";
    log.out << "granted " << role << " the desks' rights on the tables of " << DescribeDatabase(s) << "\n";
    return 0;
}

namespace {

bool GrantGroupsReported(CDbConnection& c, SetupLog& log, bool quiet)
{
    QString error;
    if (!GrantGroups(c, &error)) {
        log.err << "cannot grant the operator groups: " << error << "\n";
        return false;
    }
    if (quiet) return true;
    QStringList groups;
    for (Role role : AllRoles()) groups << GroupRoleName(role);
    log.out << "granted the operator groups " << groups.join(QStringLiteral(", ")) << " their tables\n";
    return true;
}

}  // namespace

bool GrantGroupsWhenAllowed(CDbConnection& c, SetupLog& log)
{
    if (c.Engine() != DbEngine::PostgreSql) return true;
    if (MayCreateRoles(c) != true) {
        log.out << "the account may not create roles: run quorvan-admin grant-groups as one that may\n";
        return true;
    }
    return GrantGroupsReported(c, log, true);
}

bool GrantGroupsKept(CDbConnection& c, SetupLog& log)
{
    return c.Engine() != DbEngine::PostgreSql || RoleExists(c, GroupRoleName(Role::Admin)) != true ||
           GrantGroupsWhenAllowed(c, log);
}

int GrantGroupsCommand(const ServerSettings& s, SetupLog& log)
{
    CDbConnection c;
    if (!ConnectForChanges(c, s, log, ToolOperatorName(QStringLiteral("quorvan-admin")))) return 1;
    if (c.Engine() != DbEngine::PostgreSql) {
        log.err << DescribeDatabase(s) << " is no PostgreSQL database: only a server has accounts\n";
        return 1;
    }
    if (MayCreateRoles(c) != true) {
        log.err << "the account of the settings may not create roles (CREATEROLE); nothing was granted\n";
        return 1;
    }
    return GrantGroupsReported(c, log, false) ? 0 : 1;
}

QString ToolOperatorName(const QString& tool)
{
    QString user;
    if (const passwd* entry = getpwuid(geteuid())) user = QString::fromLocal8Bit(entry->pw_name);
    if (user.isEmpty()) user = qEnvironmentVariable("USER");
    return tool + u':' + user;
}

bool ConnectForChanges(CDbConnection& c, const ServerSettings& s, SetupLog& log, const QString& changedBy)
{
    if (!ConnectDatabase(c, s, log) || !Upgrade(c, s, log)) return false;
    AddMissingInt32Guards(c);
    c.SetOperatorName(changedBy);
    return true;
}

namespace {

// The role named, or none with the err line; an empty name is no role.
std::optional<std::optional<Role>> ParseRoleArgument(const QString& roleName, SetupLog& log)
{
    if (roleName.isEmpty()) return std::optional<Role>();
    if (const std::optional<Role> role = RoleFromName(roleName)) return role;
    log.err << "no role " << roleName << "; the roles are " << RoleNames().join(QStringLiteral(", ")) << "\n";
    return std::nullopt;
}

bool ReportRoleChange(RoleChange change, const QString& name, SetupLog& log)
{
    switch (change) {
    case RoleChange::Done: return true;
    case RoleChange::NoOperator: log.err << "no operator " << name << "\n"; return false;
    case RoleChange::LastAdmin: log.err << kLastAdminMessage << "\n"; return false;
    case RoleChange::Failed: log.err << "cannot store the role of " << name << "\n"; return false;
    }
    return false;
}

// The operator's server account: made with its role when missing, else given
// the password and (when given) the role's group.
bool StoreAccount(CDbConnection& c, const QString& name, const QString& password, std::optional<Role> given,
                  SetupLog& log)
{
    const std::optional<bool> exists = RoleExists(c, name);
    const Role role = given.value_or(ReadOperatorRole(c, name).value_or(Role::Viewer));
    const bool ok =
        exists && (*exists ? ChangeAccountPassword(c, name, password) && (!given || ChangeAccountGroup(c, name, role))
                           : CreateOperatorAccount(c, name, password, role));
    if (!ok) log.err << "cannot store the server account " << name << ": " << c.LastError() << "\n";
    return ok;
}

}  // namespace

int SetOperatorRoleCommand(const ServerSettings& s, const QString& typedName, const QString& roleName, SetupLog& log,
                           const QString& changedBy)
{
    const QString name = TrimCWhiteSpace(typedName);
    const auto role = ParseRoleArgument(roleName, log);
    if (!role || !*role) return 1;
    CDbConnection c;
    if (!ConnectForChanges(c, s, log, changedBy)) return 1;
    CDbTransaction transaction(c);
    if (!transaction.IsActive() || !ReportRoleChange(ChangeOperatorRole(c, name, **role), name, log)) return 1;
    if (UsesOperatorAccounts(s) && !ChangeAccountGroup(c, name, **role)) {
        log.err << "cannot change the server account " << name << ": " << c.LastError() << "\n";
        return 1;
    }
    if (!transaction.Commit()) return 1;
    log.out << "operator " << name << " is " << RoleName(**role) << "\n";
    return 0;
}

int StoreOperator(const ServerSettings& s, const QString& typedName, const QString& password, SetupLog& log,
                  const QString& changedBy, const QString& roleName)
{
    const QString table = QStringLiteral("操作用户");
    // The name as the login and the operator screen match it: "alice " is alice.
    const QString name = TrimCWhiteSpace(typedName);
    const auto role = ParseRoleArgument(roleName, log);
    if (!role) return 1;
    if (const QString problem = PasswordProblem(name, password); !problem.isEmpty()) {
        log.err << problem << "\n";
        return 1;
    }
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        log.err << "cannot hash the password\n";
        return 1;
    }
    CDbConnection c;
    if (!ConnectForChanges(c, s, log, changedBy)) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select 用户名 from 操作用户 where rtrim(用户名)=?"), {TextParam(name)})) {
        log.err << "cannot read the operator table of " << DescribeDatabase(s) << "\n";
        return 1;
    }
    const bool exists = rs.GetRecordCount() > 0;
    rs.Close();
    // The operator and the role go in together, or neither.
    CDbTransaction transaction(c);
    if (!transaction.IsActive()) return 1;
    const std::optional<int> operators = CountOperators(c);
    if (!operators) return 1;
    // With operator accounts the password is the server's alone.
    const bool accounts = UsesOperatorAccounts(s);
    const QString stored = accounts ? QString() : hash;
    const bool ok =
        exists ? ExecuteAndLog(c, UpdateSet(table, {QStringLiteral("密码")}, {QStringLiteral("rtrim(用户名)")}),
                               {TextParam(stored), TextParam(name)})
               : ExecuteAndLog(c, InsertInto(table), {TextParam(name), TextParam(stored)});
    if (!ok) return 1;
    const std::optional<Role> given = *role    ? *role
                                      : exists ? std::nullopt
                                               : std::optional<Role>(*operators == 0 ? Role::Admin : Role::Viewer);
    if (given && !ReportRoleChange(ChangeOperatorRole(c, name, *given), name, log)) return 1;
    if (accounts && !StoreAccount(c, name, password, given, log)) return 1;
    if (!transaction.Commit()) return 1;
    log.out << (exists ? "changed the password of operator " : "added operator ") << name;
    if (given) log.out << " as " << RoleName(*given);
    log.out << "\n";
    return 0;
}

int RemoveOperator(const ServerSettings& s, const QString& typedName, SetupLog& log, const QString& changedBy)
{
    const QString name = TrimCWhiteSpace(typedName);
    CDbConnection c;
    if (!ConnectForChanges(c, s, log, changedBy)) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select count(*) from 操作用户 where rtrim(用户名)=?"), {TextParam(name)})) {
        log.err << "cannot read the operator table of " << DescribeDatabase(s) << "\n";
        return 1;
    }
    int rows = 0;
    rs.GetValueInt(0, rows);
    rs.Close();
    if (rows == 0) {
        log.err << "no operator " << name << " in " << DescribeDatabase(s) << "; nothing was removed\n";
        return 1;
    }
    CDbTransaction transaction(c);
    if (!transaction.IsActive()) return 1;
    const OperatorDeletion deletion = DeleteOperator(c, name);
    if (!deletion.message.isEmpty()) log.err << deletion.message << "\n";
    if (deletion.outcome != OperatorDeletion::Deleted) return 1;
    if (UsesOperatorAccounts(s) && !DropOperatorAccount(c, name)) {
        log.err << "cannot drop the server account " << name << ": " << c.LastError() << "\n";
        return 1;
    }
    if (!transaction.Commit()) return 1;
    log.out << "removed operator " << name << "\n";
    return 0;
}

OperatorTableState CheckOperatorTable(const ServerSettings& s)
{
    CDbConnection c;
    if (!OpenSettingsConnection(c, s) || !IsSupportedDbms(c)) return OperatorTableState::Unreachable;
    CDbRecordset rs;
    rs.SetConnection(&c);
    int count = 0;
    if (!rs.Open(QStringLiteral("select count(*) from 操作用户")) || !rs.GetValueInt(0, count))
        return OperatorTableState::NoTable;
    return count > 0 ? OperatorTableState::Ready : OperatorTableState::NoOperator;
}
