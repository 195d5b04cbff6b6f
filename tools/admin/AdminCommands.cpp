#include "tools/admin/AdminCommands.h"

#include "app/AppGlobals.h"
#include "app/PasswordHash.h"
#include "app/Settings.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "operations/Migrations.h"
#include "records/AuditTrail.h"
#include "records/LookupLists.h"
#include "records/Schema.h"
#include "tools/admin/DemoData.h"
#include "tools/admin/OperationsCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <pwd.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

// The usage, one entry per command line: the synopsis after "quorvan-admin ",
// then the description's lines in their own column.
struct UsageEntry {
    const char* synopsis;
    std::vector<const char*> description;
};

const std::vector<UsageEntry>& Usage()
{
    static const std::vector<UsageEntry> entries = {
        {"init [--demo]", {"create the tables (and demo data)"}},
        {"add-operator NAME", {"store an operator; the password is read without", "echo, or from QUORVAN_OPERATOR_PASSWORD"}},
        {"show", {"what the database holds"}},
        {"backup FILE", {"write a checked backup of the database to FILE"}},
        {"restore [--yes] FILE", {"replace all data by the backup FILE (asks first;", "--yes answers yes)"}},
        {"migrate --to SETTINGS", {"copy every table into the empty database that the", "settings file SETTINGS names"}},
        {"lookup add LIST NUMBER NAME", {}},
        {"lookup list LIST", {}},
        {"lookup remove LIST NAME", {"keep a lookup list: 部门, 人员状态 or 职务"}},
    };
    return entries;
}

void PrintUsage(QTextStream& to = Err())
{
    constexpr int kDescriptionColumn = 44;
    bool first = true;
    for (const UsageEntry& e : Usage()) {
        QString line = QLatin1String(first ? "usage: " : "       ") + QStringLiteral("quorvan-admin ") + QString::fromUtf8(e.synopsis);
        first = false;
        for (const char* d : e.description) {
            // A synopsis reaching into the column puts its description on the next line.
            if (line.size() + 2 > kDescriptionColumn) {
                to << line << "\n";
                line.clear();
            }
            to << line.leftJustified(kDescriptionColumn) << QString::fromUtf8(d) << "\n";
            line.clear();
        }
        if (!line.isEmpty()) to << line << "\n";
    }
    to << "The database is the one SysSet.ini in the working directory names.\n";
}

}  // namespace

bool IsEmbedded(const ServerSettings& s)
{
    return (s.provider.isEmpty() || s.provider.compare(QLatin1String(CDbConnection::kDefaultProvider), Qt::CaseInsensitive) == 0) &&
           s.host == u'.';
}

QString EmbeddedFile(const ServerSettings& s) { return QDir::current().absoluteFilePath(s.database + QStringLiteral(".db")); }

QString Describe(const ServerSettings& s)
{
    return IsEmbedded(s) ? EmbeddedFile(s) : QStringLiteral("database %1 on %2").arg(s.database, s.host);
}

bool Connect(CDbConnection& c, const ServerSettings& s)
{
    if (c.Connect(s.host, s.database, s.userName, s.password, -1, s.provider)) return true;
    Err() << "cannot connect to " << Describe(s) << "\n";
    return false;
}

// Brings the database to the program's schema version; false after saying why not.
bool Upgrade(CDbConnection& c, const ServerSettings& s)
{
    const UpgradeResult r = UpgradeDatabase(c);
    if (r.status == UpgradeResult::Newer) {
        Err() << Describe(s) << ": schema version " << r.databaseVersion << " is newer than this program's "
              << r.programVersion << "; use a newer quorvan-admin\n";
        return false;
    }
    if (r.status == UpgradeResult::Failed) {
        Err() << Describe(s) << ": upgrade to schema version " << r.programVersion << " failed, nothing was changed: "
              << r.reason << "\n";
        return false;
    }
    return true;
}

// Who the audit trail names for the changes of this tool.
QString AdminOperatorName()
{
    QString user;
    if (const passwd* entry = getpwuid(geteuid())) user = QString::fromLocal8Bit(entry->pw_name);
    if (user.isEmpty()) user = qEnvironmentVariable("USER");
    return QStringLiteral("quorvan-admin:") + user;
}

namespace {

// For a command that changes rows: the database at the program's schema version
// (a database of a newer program is left as it is), with the integer guards,
// and its changes logged in the tool's name.
bool ConnectForChanges(CDbConnection& c, const ServerSettings& s)
{
    if (!Connect(c, s) || !Upgrade(c, s)) return false;
    AddMissingInt32Guards(c);
    c.SetOperatorName(AdminOperatorName());
    return true;
}

// A database made before the integer guards gains them; when it cannot (read-only,
// locked) the command goes on, and the next one tries again.
bool ConnectExisting(CDbConnection& c, const ServerSettings& s)
{
    if (!Connect(c, s)) return false;
    AddMissingInt32Guards(c);
    return true;
}

bool BuildSchema(CDbConnection& c, bool demo)
{
    CDbTransaction transaction(c);
    bool ok = transaction.IsActive() && CreateCurrentSchema(c);
    if (ok && demo) ok = InsertDemoData(c);
    return ok && transaction.Commit();
}

int InitFailed()
{
    Err() << "init failed; nothing was created\n";
    return 1;
}

int AlreadyExists(const QString& file)
{
    Err() << file << " already exists; init makes a new database only\n";
    return 1;
}

bool ProcessAlive(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
           (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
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
int InitEmbedded(const ServerSettings& s, bool demo)
{
    const QString file = EmbeddedFile(s);
    if (QFileInfo::exists(file)) return AlreadyExists(file);

    const QFileInfo target(file);
    QDir folder = target.absoluteDir();
    const QString base = target.fileName().chopped(3);  // without ".db"
    const qint64 pid = QCoreApplication::applicationPid();

    // Leftovers of inits that were killed; an earlier process with our pid is gone too.
    const QRegularExpression leftover(QStringLiteral("^") + QRegularExpression::escape(base) +
                                      QStringLiteral("\\.init-(\\d+)\\.db(-journal)?$"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch()) continue;
        const qint64 owner = m.captured(1).toLongLong();
        if (owner == pid || !ProcessAlive(owner)) folder.remove(name);
    }

    ServerSettings building = s;
    building.database = s.database + QStringLiteral(".init-%1").arg(pid);
    const QString work = EmbeddedFile(building);
    const auto removeWork = [&work] {
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
    };
    QFile create(work);
    if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return InitFailed();
    create.close();

    bool ok = false;
    {
        CDbConnection c;
        ok = Connect(c, building) && BuildSchema(c, demo);
        c.Release();
    }
    ok = ok && SyncPath(work, 0);
    if (!ok) {
        removeWork();
        return InitFailed();
    }
    if (renameat2(AT_FDCWD, QFile::encodeName(work).constData(), AT_FDCWD, QFile::encodeName(file).constData(),
                  RENAME_NOREPLACE) != 0) {
        const bool exists = errno == EEXIST;
        removeWork();
        return exists ? AlreadyExists(file) : InitFailed();
    }
    SyncPath(folder.absolutePath(), O_DIRECTORY);
    return 0;
}

int Init(bool demo)
{
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    if (IsEmbedded(s)) {
        if (const int code = InitEmbedded(s, demo)) return code;
    } else {
        CDbConnection c;
        if (!Connect(c, s) || !BuildSchema(c, demo)) return InitFailed();
    }
    Out() << "created " << SchemaTables().size() << " tables" << (demo ? " with demo data" : "") << " in "
          << Describe(s) << "\n";
    return 0;
}

std::string ReadHidden(const char* prompt)
{
    std::fprintf(stderr, "%s", prompt);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios silent = old;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fprintf(stderr, "\n");
    }
    return line;
}

bool ReadNewPassword(QString& password)
{
    if (const char* fromEnv = std::getenv("QUORVAN_OPERATOR_PASSWORD")) {
        password = QString::fromUtf8(fromEnv);
        return true;
    }
    password = QString::fromStdString(ReadHidden("Password: "));
    if (isatty(STDIN_FILENO) && QString::fromStdString(ReadHidden("Repeat password: ")) != password) {
        Err() << "the passwords differ; nothing was stored\n";
        return false;
    }
    return true;
}

int AddOperator(const QString& typedName)
{
    const QString table = QStringLiteral("操作用户");
    // The name as the login and the operator screen match it: "alice " is alice.
    const QString name = TrimCWhiteSpace(typedName);
    if (name.isEmpty()) {
        PrintUsage();
        return 2;
    }
    QString password;
    if (!ReadNewPassword(password)) return 1;
    if (password.isEmpty()) {
        Err() << "the password is empty; nothing was stored\n";
        return 1;
    }
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        Err() << "cannot hash the password\n";
        return 1;
    }
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    if (!ConnectForChanges(c, s)) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select 用户名 from 操作用户 where rtrim(用户名)=?"), {TextParam(name)})) {
        Err() << "cannot read the operator table of " << Describe(s) << "\n";
        return 1;
    }
    const bool exists = rs.GetRecordCount() > 0;
    const bool ok = exists
        ? ExecuteAndLog(c, UpdateSet(table, {QStringLiteral("密码")}, {QStringLiteral("rtrim(用户名)")}),
                        {TextParam(hash), TextParam(name)})
        : ExecuteAndLog(c, InsertInto(table), {TextParam(name), TextParam(hash)});
    if (!ok) return 1;
    Out() << (exists ? "changed the password of operator " : "added operator ") << name << "\n";
    return 0;
}

int Show()
{
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    if (!ConnectExisting(c, s)) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    Out() << Describe(s) << "\n";
    for (const TableDef& t : SchemaTables()) {
        const QString name = QString::fromUtf8(t.name);
        int count = 0;
        if (rs.Open(QStringLiteral("select count(*) from ") + name)) rs.GetValueInt(0, count);
        else { Out() << "  " << name << ": missing\n"; continue; }
        Out() << "  " << name << ": " << count << (count == 1 ? " row\n" : " rows\n");
    }
    if (rs.Open(QStringLiteral("select 用户名 from 操作用户 order by 用户名"))) {
        Out() << "operators:";
        for (; !rs.IsEOF(); rs.MoveNext()) Out() << " " << rs.GetFieldText(0);
        Out() << "\n";
    }
    if (rs.Open(QStringLiteral("select 员工号, 员工名称, 现部门, 现职位, 人员状态 from 员工 order by 员工号"))) {
        Out() << "employees:\n";
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) cells << rs.GetFieldText(i);
            Out() << "  " << cells.join(QStringLiteral("  ")) << "\n";
        }
    }
    return 0;
}

// The checks and messages of the lookup screens; a refusal is exit code 1.
int Refused(const QString& message)
{
    Err() << message << "\n";
    return 1;
}

int CannotRead(const QString& table, const ServerSettings& s)
{
    Err() << "cannot read " << table << " of " << Describe(s) << "\n";
    return 1;
}

int LookupAdd(CDbConnection& c, CDbRecordset& rs, const LookupList& list, const QString& number, const QString& typedName)
{
    const std::optional<int> value = LookupNumber(number);
    const LookupEntry entry{value ? QString::number(*value) : number, TrimCWhiteSpace(typedName)};
    if (const QString message = CheckLookupEntry(rs, list, entry, nullptr); !message.isEmpty()) return Refused(message);
    if (!ExecuteAndLog(c, LookupInsertStatement(list), {NumberParam(entry.number), TextParam(entry.name)})) return 1;
    Out() << "added " << entry.number << " " << entry.name << " to " << list.table << "\n";
    return 0;
}

// One "NUMBER<TAB>NAME" line per row, in number order, and nothing else.
int PrintLookupList(CDbRecordset& rs, const LookupList& list, const ServerSettings& s)
{
    if (!rs.Open(LookupListQuery(list))) return CannotRead(list.table, s);
    for (; !rs.IsEOF(); rs.MoveNext()) Out() << rs.GetFieldText(0) << "\t" << rs.GetFieldText(1) << "\n";
    return 0;
}

int LookupRemove(CDbConnection& c, CDbRecordset& rs, const LookupList& list, const QString& typedName,
                 const ServerSettings& s)
{
    const QString name = TrimCWhiteSpace(typedName);
    if (!rs.Open(QStringLiteral("select %1 from %2 where %3=?").arg(list.numberColumn, list.table, list.nameColumn),
                 {TextParam(name)}))
        return CannotRead(list.table, s);
    QStringList numbers;
    for (; !rs.IsEOF(); rs.MoveNext()) numbers << rs.GetFieldText(0);
    if (numbers.isEmpty()) return Refused(QStringLiteral("%1中没有“%2”！").arg(list.table, name));
    const int employees = CountEmployeesUsing(rs, list, name);
    if (employees < 0) return CannotRead(QStringLiteral("员工"), s);
    if (employees > 0) return Refused(InUseMessage(employees, name));
    for (const QString& number : numbers)
        if (!ExecuteAndLog(c, LookupDeleteStatement(list), {NumberParam(number), TextParam(name)})) return 1;
    Out() << "removed " << name << " from " << list.table << "\n";
    return 0;
}

int LookupCommand(const QStringList& args)
{
    const QString action = args.value(1);
    const LookupList* list = FindLookupList(args.value(2));
    const int expected = action == u"add" ? 5 : action == u"list" ? 3 : action == u"remove" ? 4 : -1;
    if (!list || args.size() != expected) {
        PrintUsage();
        return 2;
    }
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    if (!(action == u"list" ? ConnectExisting(c, s) : ConnectForChanges(c, s))) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (action == u"add") return LookupAdd(c, rs, *list, args[3], args[4]);
    if (action == u"list") return PrintLookupList(rs, *list, s);
    return LookupRemove(c, rs, *list, args[3], s);
}

}  // namespace

int RunAdminCommand(const QStringList& args)
{
    const QString command = args.value(0);
    if (command == u"init" && (args.size() == 1 || (args.size() == 2 && args[1] == u"--demo")))
        return Init(args.size() == 2);
    if (command == u"add-operator" && args.size() == 2) return AddOperator(args[1]);
    if (command == u"show" && args.size() == 1) return Show();
    if (command == u"lookup") return LookupCommand(args);
    if ((command == u"help" || command == u"--help") && args.size() == 1) {
        PrintUsage(Out());
        return 0;
    }
    if (const std::optional<int> code = RunOperationsCommand(args)) return *code;
    PrintUsage();
    return 2;
}
