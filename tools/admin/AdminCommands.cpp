#include "tools/admin/AdminCommands.h"

#include "app/AppGlobals.h"
#include "app/PasswordHash.h"
#include "app/Settings.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "records/Schema.h"
#include "tools/admin/DemoData.h"
#include "tools/admin/ImportCommand.h"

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

void PrintUsage(QTextStream& stream = Err())
{
    stream << "usage: quorvan-admin init [--demo]      create the tables (and demo data)\n"
              "       quorvan-admin add-operator NAME  store an operator; the password is read without\n"
              "                                        echo, or from QUORVAN_OPERATOR_PASSWORD\n"
              "       quorvan-admin show               what the database holds\n"
           << QString::fromUtf8(kImportUsage)
           << "The database is the one SysSet.ini in the working directory names.\n";
}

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
    bool ok = c.Execute(QStringLiteral("BEGIN"), {}, 1);
    for (const QString& sql : CreateTableStatements(c.Engine()) + Int32GuardStatements(c.Engine()))
        ok = ok && c.Execute(sql, {}, 1);
    if (ok && demo) ok = InsertDemoData(c);
    ok = ok && c.Execute(QStringLiteral("COMMIT"), {}, 1);
    if (!ok && c.IsOpen()) c.Execute(QStringLiteral("ROLLBACK"), {}, 1);
    return ok;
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
    if (!ConnectExisting(c, s)) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select 用户名 from 操作用户 where rtrim(用户名)=?"), {TextParam(name)})) {
        Err() << "cannot read the operator table of " << Describe(s) << "\n";
        return 1;
    }
    const bool exists = rs.GetRecordCount() > 0;
    const bool ok = exists
        ? c.Execute(QStringLiteral("update 操作用户 set 密码=? where rtrim(用户名)=?"), {TextParam(hash), TextParam(name)}, 1)
        : c.Execute(QStringLiteral("insert into 操作用户 values(?,?)"), {TextParam(name), TextParam(hash)}, 1);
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

}  // namespace

int RunAdminCommand(const QStringList& args)
{
    const QString command = args.value(0);
    if (command == u"init" && (args.size() == 1 || (args.size() == 2 && args[1] == u"--demo")))
        return Init(args.size() == 2);
    if (command == u"add-operator" && args.size() == 2) return AddOperator(args[1]);
    if (command == u"show" && args.size() == 1) return Show();
    if (command == u"import") {
        const int code = RunImportCommand(args.mid(1));
        if (code != kImportUsageFault) return code;
    }
    if ((command == u"--help" || command == u"help") && args.size() == 1) {
        PrintUsage(Out());
        return 0;
    }
    PrintUsage();
    return 2;
}
