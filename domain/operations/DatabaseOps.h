#pragma once
#include "domain/operations/BackupFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class CDbConnection;
class CScratchDatabase;

// Whole-database operations for the admin tool and the screens: a checked
// backup file, the restore of one, and the copy of every table into an empty
// database of any engine. The copy code works through the connection alone, so
// every engine behind it copies the same way.

// A backup: a consistent copy that never writes to the database. The embedded
// database is copied page by page through its engine; a server's tables are
// read in one snapshot transaction into a fresh payload.
struct BackupResult
{
    enum Status { Written, NoDatabase, Newer, Failed };
    Status status = Failed;
    int schemaVersion = 0;
    TableCounts rows;
    QString reason;    // Failed: the engine's or the system's
    qint64 size = 0;   // Written: the file's bytes
    QString checksum;  // Written: its SHA-256

    int Tables() const { return static_cast<int>(rows.size()); }
    qint64 Rows() const;
};
BackupResult WriteBackup(CDbConnection& source, const QString& file);
// The backup that a clerk or admin asks for: WriteBackup, then a "备份" log row
// naming the file, its size and checksum (a backup that cannot be logged is
// still written: reason then says why the row is missing).
BackupResult BackupDatabase(CDbConnection& source, const QString& file);

// The folder of the operations' temporary files: beside the embedded database,
// else the working directory; never the system's temporary folder.
QString ScratchFolder(const CDbConnection& connection);
// Removes the temporary files (names carrying a process id) that killed
// backups, restores, migrations and inits left in the folder; those of live
// processes stay.
void RemoveDeadLeftovers(const QString& folder);

// "<database>-yyyyMMdd-HHmmss.qbak" in the working directory.
QString DefaultBackupPath(const CDbConnection& connection, const QDateTime& now = QDateTime::currentDateTime());

// Why a restore did not happen; nothing of the database was changed then.
struct RestoreStatus
{
    // PayloadDamaged: the checksum holds but pages are broken; Foreign: sound,
    // but holding what the program does not make (reason and screenReason name it).
    enum Problem {
        None,
        NotABackup,
        Newer,
        Incomplete,
        Damaged,
        Unusable,
        PayloadDamaged,
        Foreign,
        SafetyCopy,
        InUse,
        NotOwner,  // a server account that may not replace the tables (the desks' role)
        Failed
    };
    Problem problem = None;
    QString reason;
    QString screenReason;
    int others = -1;  // InUse: the other program sessions, -1 when not known (a lock held)
    qint64 size = 0;
    qint64 expectedSize = -1;  // Incomplete: -1 when the header itself is cut
    QString safetyCopy;        // SafetyCopy: the path that could not be written
};
// The admin tool's words (ending in "; nothing was changed") and the screen's
// (ending in "数据库未作任何改动。").
QString AdminRestoreMessage(const RestoreStatus& status, const QString& file);
QString ScreenRestoreMessage(const RestoreStatus& status);

// One restore of a backup file into the connection's database. Made, it has
// verified the file (first line, header, length, checksum) while unpacking the
// payload beside the database, checked the payload (CheckPayload: sound pages,
// a schema the program made) and copied its rows, each value checked by the
// column types and integer guards, into a new database that the program's own
// schema steps made beside it, upgraded to the current version. Run then
// refuses a database that another desk or command uses, saves the current data
// as a safety copy and puts the backup's rows in place of all of it, keeping
// every 操作日志 row of the live log, adding the backup's rows it lacks and one
// "恢复" row: the embedded database file is replaced in one rename, a server's
// tables in one transaction. The temporary files go with the object.
class CRestore
{
public:
    CRestore(CDbConnection& database, const QString& file);
    ~CRestore();
    CRestore(const CRestore&) = delete;
    CRestore& operator=(const CRestore&) = delete;

    const RestoreStatus& Status() const { return m_status; }
    bool Verified() const { return m_bVerified; }
    const BackupHeader& Header() const { return m_header; }
    qint64 Employees() const { return m_nEmployees; }
    // <database>-before-restore-yyyyMMdd-HHmmss.qbak in the working directory,
    // with "-2", "-3", … when that name is taken.
    const QString& SafetyCopyPath() const { return m_strSafetyCopy; }

    // False with Status() saying why; the database is then as it was, and no
    // safety copy is left.
    bool Run();

private:
    bool Fail(RestoreStatus::Problem problem, const QString& reason, const QString& screenReason = {});
    bool CheckAndCopy();
    bool ReplaceFile();
    bool ReplaceTables();
    QString LogValue() const;

    CDbConnection& m_database;
    QString m_strFile;
    QString m_strPayload;
    std::unique_ptr<CDbConnection> m_pPayload;
    std::unique_ptr<CScratchDatabase> m_pFresh;
    RestoreStatus m_status;
    BackupHeader m_header;
    bool m_bVerified = false;
    int m_nPayloadVersion = 0;
    qint64 m_nEmployees = 0;
    QString m_strSafetyCopy;
};

// The copy of every program table into an empty database, in one transaction
// on it; the source is read in one snapshot and never written.
struct MigrateResult
{
    enum Status { Copied, NoSource, SourceNewer, TargetNotEmpty, CopyFailed, Failed };
    Status status = Failed;
    int sourceVersion = 0;
    TableCounts copied;
    QStringList targetTables;  // TargetNotEmpty: the program's tables it holds
    QString table;             // CopyFailed: where
    qint64 row = 0;
    QString reason;

    qint64 Rows() const;
};
MigrateResult MigrateDatabase(CDbConnection& source, CDbConnection& target);
