#pragma once
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The backup file: UTF-8 lines ended by LF,
//     QUORVAN-BACKUP 1
//     created: yyyy-MM-dd HH:mm:ss
//     program: 1.0
//     schema: V
//     source: <engine and database>
//     rows: <table>=<n>;…
//     payload: N
//     (an empty line)
// then N bytes of payload, an SQLite database holding every program table at
// schema version V, then "sha256: <64 lowercase hex>\n" over every byte before it.

inline constexpr int kBackupFormat = 1;
inline const QString kBackupSuffix = QStringLiteral(".qbak");

using TableCounts = std::vector<std::pair<QString, qint64>>;

struct BackupHeader
{
    QString created;  // local time
    QString program;
    int schemaVersion = 0;
    QString source;
    TableCounts rows;  // every table, in schema order
    qint64 payloadSize = 0;
};

// Writes the header, the payload file's bytes and the trailer, hashed on the
// way, to a new file beside FILE (mode 0600 from its creation: the data is
// personal and holds password hashes; without a name until complete where the
// file system allows, else FILE.part), syncs it and renames it to FILE, so an
// existing FILE is only ever replaced by a complete new one. The payload size
// comes from the payload file. False with the system's reason; nothing of the
// new file remains then. checksum: the trailer's 64 hex digits.
bool WriteBackupFile(const QString& file, BackupHeader header, const QString& payloadFile, QString& reason,
                     QString* checksum = nullptr);

// The same with the payload given in pieces: Begin with the header (its
// payloadSize set), Add the payload's bytes, Finish. Any false leaves nothing
// of the new file (nor does an unfinished writer when it goes); Reason says why.
class CBackupWriter
{
public:
    explicit CBackupWriter(const QString& file);
    ~CBackupWriter();
    CBackupWriter(const CBackupWriter&) = delete;
    CBackupWriter& operator=(const CBackupWriter&) = delete;

    bool Begin(const BackupHeader& header);
    bool Add(const char* data, qint64 size);
    bool Finish(QString* checksum = nullptr);
    QString Reason() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_p;
};

struct BackupFileCheck
{
    enum Status {
        Valid,
        Failed,  // the file could not be read or the payload not written: reason
        NotABackup,
        NewerFormat,
        Incomplete,  // shorter than its header says (expectedSize), or cut inside the header (-1)
        Damaged,     // a byte changed: checksum, length or header form
    };
    Status status = Failed;
    BackupHeader header;
    qint64 size = 0;
    qint64 expectedSize = -1;
    QString reason;
};

// Checks the first line, the header, the exact length and the checksum,
// writing the payload into payloadFile on the way (mode 0600). The payload file
// is removed again unless the file is valid.
BackupFileCheck ReadBackupFile(const QString& file, const QString& payloadFile);
