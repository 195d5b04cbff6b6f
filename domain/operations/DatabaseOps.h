#pragma once
#include "domain/operations/BackupFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class CDbConnection;

// Whole-database operations for the admin tool and the screens: a checked
// backup file, the restore of one, and the copy of every table into an empty
// database of any engine. The copy code works through the connection alone, so
// every engine behind it copies the same way.

// A backup: a consistent copy that never writes to the database. The embedded
// database is copied page by page through its engine; a server's tables are
// read in one snapshot transaction into a fresh payload.
struct BackupResult {
    enum Status { Written, NoDatabase, Newer, Failed };
    Status status = Failed;
    int schemaVersion = 0;
    TableCounts rows;
    QString reason;  // Failed: the engine's or the system's

    int Tables() const { return static_cast<int>(rows.size()); }
    qint64 Rows() const;
};
BackupResult WriteBackup(CDbConnection& source, const QString& file);

// "<database>-yyyyMMdd-HHmmss.qbak" in the working directory.
QString DefaultBackupPath(const CDbConnection& connection, const QDateTime& now = QDateTime::currentDateTime());

// Why a restore did not happen; nothing of the database was changed then.
struct RestoreStatus {
    enum Problem { None, NotABackup, Newer, Incomplete, Damaged, Unusable, SafetyCopy, InUse, Failed };
    Problem problem = None;
    QString reason;
    qint64 size = 0;
    qint64 expectedSize = -1;  // Incomplete: -1 when the header itself is cut
    QString safetyCopy;        // SafetyCopy: the path that could not be written
};
// The admin tool's words (ending in "; nothing was changed") and the screen's
// (ending in "数据库未作任何改动。").
QString AdminRestoreMessage(const RestoreStatus& status, const QString& file);
QString ScreenRestoreMessage(const RestoreStatus& status);

// One restore of a backup file into the connection's database. Made, it has
// verified the file (first line, header, length, checksum; the payload opens,
// holds the twelve tables and is not newer than the program) and unpacked the
// payload beside the database; Run then saves the current data as a safety copy
// and replaces all of it by the backup's, upgraded, with one "恢复" log row, in
// one step. The unpacked payload goes with the object.
class CRestore {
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
    bool Fail(RestoreStatus::Problem problem, const QString& reason);
    bool ReplaceFile();
    bool ReplaceTables();
    QString LogValue() const;

    CDbConnection& m_database;
    QString m_strFile;
    QString m_strPayload;
    std::unique_ptr<CDbConnection> m_pPayload;
    RestoreStatus m_status;
    BackupHeader m_header;
    bool m_bVerified = false;
    int m_nPayloadVersion = 0;
    qint64 m_nEmployees = 0;
    QString m_strSafetyCopy;
};

// The copy of every program table into an empty database, in one transaction
// on it; the source is read in one snapshot and never written.
struct MigrateResult {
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
