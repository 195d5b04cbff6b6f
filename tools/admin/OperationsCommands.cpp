#include "tools/admin/OperationsCommands.h"

#include "base/AppGlobals.h"
#include "base/Settings.h"
#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "domain/operations/DatabaseOps.h"
#include "domain/operations/Migrations.h"
#include "domain/operations/ServerGrants.h"
#include "domain/operations/DatabaseSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QTextStream>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <iostream>
#include <string>

namespace {

// Each command's report: results on the log's out, refusals on its err.
void Say(SetupLog& log, const QString& line) { log.out << line << '\n' << Qt::flush; }

// Returns the failure exit code, so a caller can report and leave in one statement.
int Refuse(SetupLog& log, const QString& message)
{
    log.err << message << '\n' << Qt::flush;
    return 1;
}

QString Describe(const ServerSettings& s) { return DescribeDatabase(s); }
bool IsEmbedded(const ServerSettings& s) { return IsEmbeddedDatabase(s); }
QString AdminOperatorName() { return ToolOperatorName(QStringLiteral("quorvan-admin")); }

ServerSettings WorkingSettings() { return ReadServerSettings(QString::fromUtf8(g_strIniFile)); }

QString NewerMessage(const QString& database, int version)
{
    return QStringLiteral("%1: schema version %2 is newer than this program's %3; use a newer quorvan-admin")
        .arg(database)
        .arg(version)
        .arg(ProgramSchemaVersion());
}

QString NoDatabaseMessage(const QString& database) { return database + QStringLiteral(" holds no Quorvan database"); }

int Backup(SetupLog& log, const QString& file)
{
    const ServerSettings s = WorkingSettings();
    CDbConnection c;
    if (!ConnectDatabase(c, s, log)) return 1;
    c.SetOperatorName(AdminOperatorName());
    const BackupResult r = BackupDatabase(c, file);
    switch (r.status) {
    case BackupResult::Written: break;
    case BackupResult::NoDatabase: return Refuse(log, NoDatabaseMessage(Describe(s)));
    case BackupResult::Newer: return Refuse(log, NewerMessage(Describe(s), r.schemaVersion));
    case BackupResult::Failed:
        return Refuse(log, QStringLiteral("cannot write %1: %2; no backup was written").arg(file, r.reason));
    }
    Say(log, QStringLiteral("backup of %1 written to %2 (%3 tables, %4 rows, schema version %5)")
                 .arg(Describe(s), file)
                 .arg(r.Tables())
                 .arg(r.Rows())
                 .arg(r.schemaVersion));
    if (!r.reason.isEmpty())
        log.err << QStringLiteral("the backup is complete, but its log row could not be written: ") << r.reason << '\n'
                << Qt::flush;
    return 0;
}

// One line from standard input: "y" or "yes" in any case goes on.
bool Confirmed(SetupLog& log, const QString& question)
{
    // The question goes to stderr, which keeps stdout for results.
    log.err << question << Qt::flush;
    std::string line;
    // End of input counts as no: run without --yes and with nothing on standard input, a restore
    // is cancelled.
    if (!std::getline(std::cin, line)) return false;
    const QString answer = QString::fromLocal8Bit(line.c_str()).trimmed().toLower();
    return answer == u"y" || answer == u"yes";
}

int Restore(SetupLog& log, const QString& file, bool yes)
{
    const ServerSettings s = WorkingSettings();
    CDbConnection c;
    if (!ConnectDatabase(c, s, log)) return 1;
    c.SetOperatorName(AdminOperatorName());
    CRestore restore(c, file);
    if (!restore.Verified()) return Refuse(log, AdminRestoreMessage(restore.Status(), file));
    const QString question =
        QStringLiteral("Replace all data of %1 with the backup of %2 (%3 employees, schema version %4)? "
                       "A copy of the current data is saved first. [y/N] ")
            .arg(Describe(s), restore.Header().created)
            .arg(restore.Employees())
            .arg(restore.Header().schemaVersion);
    if (!yes && !Confirmed(log, question)) return Refuse(log, QStringLiteral("restore cancelled; nothing was changed"));
    if (!restore.Run()) return Refuse(log, AdminRestoreMessage(restore.Status(), file));
    Say(log, QStringLiteral("restored %1 from %2 (backup of %3); the previous data is in %4")
                 .arg(Describe(s), file, restore.Header().created, restore.SafetyCopyPath()));
    return 0;
}

// The file a settings file's embedded database lives in: beside the settings file.
ServerSettings BesideSettings(ServerSettings s, const QString& settingsFile)
{
    // Settings in /data/new/SysSet.ini with the database staff.db give /data/new/staff.db,
    // whatever the current folder is. An absolute database path stays as it is.
    if (IsEmbedded(s)) s.database = QFileInfo(settingsFile).absoluteDir().absoluteFilePath(s.database);
    return s;
}

bool SameDatabase(const ServerSettings& a, const ServerSettings& b)
{
    if (IsEmbedded(a) != IsEmbedded(b)) return false;
    // Server databases count as the same when their descriptions are equal as text.
    if (!IsEmbedded(a)) return Describe(a) == Describe(b);
    const QFileInfo fa(Describe(a)), fb(Describe(b));
    // Canonical paths see through symbolic links, but are empty for a missing file; without the
    // exists tests two different missing files would compare equal.
    return fa.absoluteFilePath() == fb.absoluteFilePath() ||
           (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

int Migrate(SetupLog& log, const QString& settingsFile)
{
    if (!QFileInfo(settingsFile).isFile() || !QFile(settingsFile).open(QIODevice::ReadOnly))
        return Refuse(log, QStringLiteral("cannot read ") + settingsFile);
    const ServerSettings from = WorkingSettings();
    const ServerSettings to = BesideSettings(ReadServerSettings(settingsFile), settingsFile);
    if (SameDatabase(from, to)) return Refuse(log, settingsFile + QStringLiteral(" names the database to copy from"));

    CDbConnection source;
    if (!ConnectReadOnlySource(source, from, log)) return 1;

    // A new embedded database is made under a name of its own and takes its
    // real name only when complete.
    const QString targetName = Describe(to);
    ServerSettings making = to;
    const bool newFile = IsEmbedded(to) && !QFileInfo::exists(targetName);
    if (newFile) {
        RemoveDeadLeftovers(QFileInfo(targetName).absolutePath());
        making.database = to.database + QStringLiteral(".migrate-%1").arg(QCoreApplication::applicationPid());
        // 0600 from the first byte: the copy holds personal data.
        const int fd =
            ::open(QFile::encodeName(Describe(making)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return Refuse(log, QStringLiteral("cannot connect to ") + targetName);
        ::close(fd);
    }
    const QString work = Describe(making);
    auto removeWork = [&](bool all) {
        if (!newFile) return;
        for (const char* suffix : {"", "-journal", ".lock"})
            if (all || *suffix == '.') QFile::remove(work + QLatin1String(suffix));
    };

    // The desks' role of the target's settings, else of the working ones.
    ServerSettings deskSettings = to;
    if (deskSettings.deskRole.isEmpty()) deskSettings.deskRole = from.deskRole;
    bool deskRoleReady = true;
    MigrateResult r;
    {
        CDbConnection target;
        if (!OpenSettingsConnection(target, making) || !IsSupportedDbms(target)) {
            const QString dbms = target.IsOpen() ? target.DbmsName() : QString();
            target.Close();
            removeWork(true);
            return Refuse(
                log,
                QStringLiteral("cannot connect to ") + targetName +
                    (dbms.isEmpty()
                         ? QString()
                         : QStringLiteral(": a %1 database; migrate copies into PostgreSQL or SQLite only").arg(dbms)));
        }
        target.SetOperatorName(AdminOperatorName());
        // A desks' role that is missing and cannot be made stops the copy before it starts.
        if (!deskSettings.deskRole.isEmpty() && target.Engine() == DbEngine::PostgreSql &&
            RoleExists(target, deskSettings.deskRole) == false && MayCreateRoles(target) != true) {
            target.Close();
            return Refuse(log, MissingDeskRoleMessage(deskSettings.deskRole) + QStringLiteral("; nothing was copied"));
        }
        r = MigrateDatabase(source, target);
        if (r.status == MigrateResult::Copied && target.Engine() == DbEngine::PostgreSql)
            deskRoleReady = SetUpDeskRole(target, deskSettings, log);
    }
    if (r.status == MigrateResult::Copied && newFile &&
        renameat2(AT_FDCWD, QFile::encodeName(work).constData(), AT_FDCWD, QFile::encodeName(targetName).constData(),
                  RENAME_NOREPLACE) != 0) {
        r.status = MigrateResult::Failed;
        r.reason = QStringLiteral("cannot rename %1 to %2").arg(work, targetName);
    }
    removeWork(r.status != MigrateResult::Copied);

    switch (r.status) {
    case MigrateResult::Copied: break;
    case MigrateResult::NoSource: return Refuse(log, NoDatabaseMessage(Describe(from)));
    case MigrateResult::SourceNewer: return Refuse(log, NewerMessage(Describe(from), r.sourceVersion));
    case MigrateResult::TargetNotEmpty:
        return Refuse(
            log,
            QStringLiteral("%1 already holds tables of the program (%2); migrate copies into an empty database only")
                .arg(targetName, r.targetTables.join(QStringLiteral(", "))));
    case MigrateResult::CopyFailed:
        return Refuse(log, QStringLiteral("copying table %1 failed at row %2: %3; nothing was copied")
                               .arg(r.table)
                               .arg(r.row)
                               .arg(r.reason));
    case MigrateResult::Failed:
        return Refuse(log, QStringLiteral("migrate failed: %1; nothing was copied").arg(r.reason));
    }
    for (const auto& [table, rows] : r.copied) Say(log, QStringLiteral("  %1: %2 rows").arg(table).arg(rows));
    Say(log, QStringLiteral("copied %1 tables (%2 rows) from %3 to %4; the source was not changed. "
                            "To work on the copy, use %5 as SysSet.ini.")
                 .arg(r.copied.size())
                 .arg(r.Rows())
                 .arg(Describe(from), targetName, settingsFile));
    return deskRoleReady ? 0 : 1;
}

}  // namespace

std::optional<int> RunOperationsCommand(const QStringList& args, SetupLog& log)
{
    const QString command = args.value(0);
    if (command == u"backup" && args.size() == 2) return Backup(log, args[1]);
    if (command == u"restore" && (args.size() == 2 || args.size() == 3)) {
        // removeOne takes out one --yes from either place, so "restore FILE --yes" works as well.
        // "restore --yes" alone leaves no file and falls through.
        QStringList rest = args.mid(1);
        const bool yes = rest.removeOne(QStringLiteral("--yes"));
        if (rest.size() == 1 && yes == (args.size() == 3)) return Restore(log, rest[0], yes);
    }
    if (command == u"migrate" && args.size() == 3 && args[1] == u"--to") return Migrate(log, args[2]);
    // Also the answer to a known command with the wrong number of arguments, such as backup
    // without a file.
    return std::nullopt;
}
