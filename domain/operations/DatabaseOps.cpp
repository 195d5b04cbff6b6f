#include "domain/operations/DatabaseOps.h"

#include "base/AppGlobals.h"
#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "data/ResultRows.h"
#include "domain/operations/Migrations.h"
#include "domain/operations/PayloadCheck.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <unordered_map>
#include <optional>

namespace {

// Rows per insert step; a refused step is tried again row by row to name the row.
constexpr int kChunkRows = 20000;

QString EngineName(DbEngine engine)
{
    switch (engine) {
    case DbEngine::Sqlite: return QStringLiteral("SQLite");
    case DbEngine::PostgreSql: return QStringLiteral("PostgreSQL");
    default: return {};
    }
}

// How a backup and the log name where data came from: the engine and the database.
QString SourceText(const CDbConnection& connection)
{
    const QString engine = EngineName(connection.Engine());
    return engine.isEmpty() ? connection.Description() : engine + u' ' + connection.Description();
}

QString JsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString JsonObject(const std::vector<std::pair<QString, QString>>& members)
{
    QStringList parts;
    for (const auto& [key, value] : members) parts << JsonText(key) + u':' + JsonText(value);
    return u'{' + parts.join(u',') + u'}';
}

// The program's tables that the database holds, in schema order.
std::optional<QStringList> PresentProgramTables(CDbConnection& connection)
{
    const std::optional<QStringList> present = ListTables(connection);
    if (!present) return std::nullopt;
    QStringList tables;
    for (const TableDef* t : ProgramTablesAt(ProgramSchemaVersion()))
        if (present->contains(QString::fromUtf8(t->name))) tables << QString::fromUtf8(t->name);
    return tables;
}

std::optional<qint64> CountRows(CDbConnection& connection, const QString& table)
{
    const auto rows = connection.Query(QStringLiteral("select count(*) from ") + table, {});
    if (!rows || rows->RowCount() != 1) return std::nullopt;
    return rows->Value(0, 0).integer;
}

qint64 SumRows(const TableCounts& counts)
{
    qint64 sum = 0;
    for (const auto& entry : counts) sum += entry.second;
    return sum;
}

QString ScratchName(const QString& folder, const QString& base, const char* purpose)
{
    return QDir(folder).absoluteFilePath(
        QStringLiteral("%1.%2-%3.db").arg(base, QLatin1String(purpose)).arg(QCoreApplication::applicationPid()));
}

// The first row of 数据库版本, for a database from before versions were kept.
bool InsertFirstVersionRow(CDbConnection& target)
{
    const MigrationStep& first = MigrationSteps().front();
    return target.ExecuteQuietly(
        QStringLiteral("insert into 数据库版本 values(?,?,?)"),
        {NumberParam(QString::number(first.version)), TextParam(first.description), TextParam(AuditTimeNow())});
}

// Another database file on the connection under the name, read-only.
bool AttachReadOnly(CDbConnection& c, const QString& file, const QString& name)
{
    QString uri = QStringLiteral("file:");
    for (const char ch : QFile::encodeName(QFileInfo(file).absoluteFilePath())) {
        const auto u = static_cast<unsigned char>(ch);
        if (u == '?' || u == '#' || u == '%' || u < 0x20)
            uri += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            uri += QString::fromUtf8(&ch, 1);
    }
    return c.ExecuteQuietly(QStringLiteral("attach database ? as ") + name,
                            {TextParam(QString::fromUtf8(QFile::encodeName(uri)) + QStringLiteral("?mode=ro"))});
}

// 操作日志's columns, with or without its 序号.
QString AuditColumns(bool withNumber)
{
    QStringList columns;
    for (const ColumnDef& c : FindAnyTable(kAuditTable)->columns)
        if (withNumber || c.type != ColumnType::Identity) columns << QString::fromUtf8(c.name);
    return columns.join(u',');
}

// A row's values from the column on, NULL told from every text.
QString RowKey(const CResultRows& rows, int row, int first)
{
    QString key;
    for (int c = first; c < rows.ColumnCount(); ++c)
        key += rows.Kind(row, c) == CResultRows::CellKind::Null ? QStringLiteral("\x1f\x01")
                                                                : u'\x1f' + rows.CellText(row, c);
    return key;
}

// The backup's log rows that the target's log lacks (the same 序号 with the
// same values, or the same values under another 序号), appended in their order.
bool MergeAuditRows(CDbConnection& backup, CDbConnection& target, QString& reason)
{
    const std::optional<QStringList> present = ListTables(backup);
    if (!present) {
        reason = backup.LastError();
        return false;
    }
    if (!present->contains(kAuditTable)) return true;
    const QString content = AuditColumns(false);
    const auto have = target.Query(QStringLiteral("select 序号,%1 from 操作日志").arg(content), {});
    const auto numbers = backup.Query(QStringLiteral("select 序号 from 操作日志 order by 序号"), {});
    const auto rows = backup.Query(QStringLiteral("select %1 from 操作日志 order by 序号").arg(content), {});
    if (!have || !numbers || !rows || numbers->RowCount() != rows->RowCount()) {
        reason = !have ? target.LastError() : backup.LastError();
        return false;
    }
    std::unordered_map<qint64, QString> byNumber;
    QSet<QString> held;
    for (int r = 0; r < have->RowCount(); ++r) {
        const QString key = RowKey(*have, r, 1);
        byNumber.emplace(have->Value(r, 0).integer, key);
        held.insert(key);
    }
    const QStringList columns = content.split(u',');
    auto lacking = [&](int r) {
        const QString key = RowKey(*rows, r, 0);
        const auto same = byNumber.find(numbers->Value(r, 0).integer);
        return !(same != byNumber.end() && same->second == key) && !held.contains(key);
    };
    for (int r = 0; r < rows->RowCount();) {
        if (!lacking(r)) {
            ++r;
            continue;
        }
        int end = r + 1;
        while (end < rows->RowCount() && lacking(end)) ++end;
        if (!target.InsertRows(kAuditTable, columns, *rows, r, end - r)) {
            reason = target.LastError();
            return false;
        }
        r = end;
    }
    return true;
}

bool ProcessAlive(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool SyncFile(const QString& file, QString& reason)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (!ok) reason = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return ok;
}

struct CopyFailure
{
    QString table;
    qint64 row = 0;
    QString reason;

    QString Text() const
    {
        return QStringLiteral("copying table %1 failed at row %2: %3").arg(table).arg(row).arg(reason);
    }
};

// Every row of the table, each value as it is stored, then the target's count
// compared with the rows read.
bool CopyTable(CDbConnection& source, CDbConnection& target, const QString& table, qint64& copied, CopyFailure& failure)
{
    const auto rows = source.Query(QStringLiteral("select * from ") + table, {});
    if (!rows) {
        failure = {table, 1, source.LastError()};
        return false;
    }
    QStringList columns;
    for (int c = 0; c < rows->ColumnCount(); ++c) columns << rows->ColumnName(c);
    const int total = rows->RowCount();
    for (int start = 0; start < total; start += kChunkRows) {
        const int count = std::min(kChunkRows, total - start);
        CDbTransaction step(target, CDbTransaction::Failures::Quiet);
        if (step.IsActive() && target.InsertRows(table, columns, *rows, start, count) && step.Commit()) continue;
        const QString reason = step.IsActive() ? target.LastError() : step.Error();
        step.Rollback();
        for (int row = start; row < start + count; ++row) {
            if (!target.InsertRows(table, columns, *rows, row, 1)) {
                failure = {table, row + 1, target.LastError()};
                return false;
            }
        }
        failure = {table, start + 1, reason};
        return false;
    }
    const std::optional<qint64> stored = CountRows(target, table);
    if (stored != total) {
        failure = {table, total,
                   stored ? QStringLiteral("%1 rows were read, the copy holds %2").arg(total).arg(*stored)
                          : target.LastError()};
        return false;
    }
    copied = total;
    return true;
}

// The rows of every program table at the version into the target's empty
// tables; a source from before versions were kept gets row 1 of 数据库版本.
bool CopyRows(CDbConnection& source, int version, CDbConnection& target, TableCounts& counts, CopyFailure& failure)
{
    const std::optional<QStringList> present = ListTables(source);
    if (!present) {
        failure = {QString::fromUtf8(SchemaTables().front().name), 1, source.LastError()};
        return false;
    }
    for (const TableDef* t : ProgramTablesAt(version)) {
        const QString name = QString::fromUtf8(t->name);
        if (name == kVersionTable && !present->contains(name)) {
            if (!InsertFirstVersionRow(target)) {
                failure = {name, 1, target.LastError()};
                return false;
            }
            counts.emplace_back(name, 1);
            continue;
        }
        qint64 copied = 0;
        if (!CopyTable(source, target, name, copied, failure)) return false;
        counts.emplace_back(name, copied);
    }
    return true;
}

// After the copy: identities numbered past the copied rows, the later steps
// applied, and the operation's own log row.
bool FinishCopy(CDbConnection& target, int version, const AuditEntry& entry, QString& reason)
{
    for (const AddedTableDef& a : AddedTables()) {
        if (a.version > version) continue;
        for (const ColumnDef& c : a.table.columns) {
            if (c.type == ColumnType::Identity &&
                !SetIdentityPastLargest(target, QString::fromUtf8(a.table.name), QString::fromUtf8(c.name))) {
                reason = target.LastError();
                return false;
            }
        }
    }
    const UpgradeResult upgraded = UpgradeDatabase(target);
    if (upgraded.status != UpgradeResult::Upgraded && upgraded.status != UpgradeResult::Current) {
        reason = upgraded.reason.isEmpty() ? UpgradeMessage(upgraded) : upgraded.reason;
        return false;
    }
    if (!AppendAuditEntry(target, entry)) {
        reason = target.LastError();
        return false;
    }
    return true;
}

// Settles whether the database can be copied at all.
bool CheckSource(CDbConnection& source, BackupResult& result)
{
    const std::optional<int> version = ReadSchemaVersion(source);
    if (!version) {
        result.reason = source.LastError();
        return false;
    }
    result.schemaVersion = *version;
    if (*version == 0)
        result.status = BackupResult::NoDatabase;
    else if (*version > ProgramSchemaVersion())
        result.status = BackupResult::Newer;
    else
        return true;
    return false;
}

BackupResult BackupFailed(BackupResult result, const QString& reason)
{
    result.status = BackupResult::Failed;
    result.reason = reason;
    return result;
}

// The rows of every program table the database holds, in schema order.
bool CountProgramRows(CDbConnection& c, BackupResult& result)
{
    const std::optional<QStringList> present = ListTables(c);
    if (!present) {
        result = BackupFailed(result, c.LastError());
        return false;
    }
    for (const TableDef* t : ProgramTablesAt(result.schemaVersion)) {
        const QString name = QString::fromUtf8(t->name);
        if (!present->contains(name)) continue;
        const std::optional<qint64> n = CountRows(c, name);
        if (!n) {
            result = BackupFailed(result, c.LastError());
            return false;
        }
        result.rows.emplace_back(name, *n);
    }
    return true;
}

BackupHeader HeaderOf(const CDbConnection& source, const BackupResult& result)
{
    BackupHeader header;
    header.created = AuditTimeNow();
    header.program = QString::fromUtf8(g_strAppVersion).trimmed();
    header.schemaVersion = result.schemaVersion;
    header.source = SourceText(source);
    header.rows = result.rows;
    return header;
}

// The embedded database in one pass: under one read transaction its rows are
// counted and its file's bytes go, hashed on the way, into the backup file.
BackupResult WriteEmbeddedBackup(CDbConnection& source, const QString& file)
{
    BackupResult result;
    CBackupWriter writer(file);
    bool writerFailed = false;
    {
        CDbTransaction snapshot(source, CDbTransaction::Failures::Quiet, CDbTransaction::Access::Snapshot);
        if (!snapshot.IsActive()) return BackupFailed(result, snapshot.Error());
        if (!CheckSource(source, result) || !CountProgramRows(source, result)) return result;
        BackupHeader header = HeaderOf(source, result);
        const bool read = source.ReadDatabaseImage(
            [&](qint64 size) {
                header.payloadSize = size;
                writerFailed = !writer.Begin(header);
                return !writerFailed;
            },
            [&](const char* data, qint64 size) {
                writerFailed = !writer.Add(data, size);
                return !writerFailed;
            });
        if (!read) return BackupFailed(result, writerFailed ? writer.Reason() : source.LastError());
    }
    if (!writer.Finish(&result.checksum)) return BackupFailed(result, writer.Reason());
    result.status = BackupResult::Written;
    result.size = QFileInfo(file).size();
    return result;
}

QString DatabaseBaseName(const CDbConnection& connection) { return QFileInfo(connection.Catalog()).fileName(); }

QString FreePath(const QString& base)
{
    QString path = QDir::current().absoluteFilePath(base + kBackupSuffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir::current().absoluteFilePath(base + QStringLiteral("-%1").arg(n) + kBackupSuffix);
    return path;
}

}  // namespace

// A database file of the operation's own, removed with the object (and what SQLite keeps beside it).
class CScratchDatabase
{
public:
    explicit CScratchDatabase(QString file) : m_strFile(std::move(file)) {}
    ~CScratchDatabase()
    {
        m_pConnection.reset();
        Remove(m_strFile);
    }
    CScratchDatabase(const CScratchDatabase&) = delete;
    CScratchDatabase& operator=(const CScratchDatabase&) = delete;

    static void Remove(const QString& file)
    {
        for (const char* suffix : {"", "-journal", "-wal", "-shm", ".lock"})
            QFile::remove(file + QLatin1String(suffix));
    }

    const QString& File() const { return m_strFile; }
    // An empty file for a new database; false with the system's reason.
    bool Create(QString& reason) const
    {
        const int fd = ::open(QFile::encodeName(m_strFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        ::close(fd);
        return true;
    }
    CDbConnection* Open()
    {
        m_pConnection = std::make_unique<CDbConnection>();
        // The file's name ends in ".db": the catalog is the rest.
        if (!m_pConnection->Connect(QStringLiteral("."), m_strFile.chopped(3), QStringLiteral("sa"), QString(), -1))
            m_pConnection.reset();
        return m_pConnection.get();
    }
    void Close() { m_pConnection.reset(); }
    CDbConnection* Connection() const { return m_pConnection.get(); }

private:
    QString m_strFile;
    std::unique_ptr<CDbConnection> m_pConnection;
};

qint64 BackupResult::Rows() const { return SumRows(rows); }
qint64 MigrateResult::Rows() const { return SumRows(copied); }

QString DefaultBackupPath(const CDbConnection& connection, const QDateTime& now)
{
    return QDir::current().absoluteFilePath(DatabaseBaseName(connection) + u'-' +
                                            now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + kBackupSuffix);
}

BackupResult WriteBackup(CDbConnection& source, const QString& file)
{
    if (!source.DatabaseFile().isEmpty()) return WriteEmbeddedBackup(source, file);
    BackupResult result;
    // A server's tables read in one snapshot into a fresh payload beside the working folder.
    CScratchDatabase payload(ScratchName(ScratchFolder(source), DatabaseBaseName(source), "payload"));
    QString reason;
    {
        CDbTransaction snapshot(source, CDbTransaction::Failures::Quiet, CDbTransaction::Access::Snapshot);
        if (!snapshot.IsActive()) return BackupFailed(result, snapshot.Error());
        if (!CheckSource(source, result)) return result;
        if (!payload.Create(reason)) return BackupFailed(result, reason);
        CDbConnection* copy = payload.Open();
        if (!copy) return BackupFailed(result, QStringLiteral("cannot open the copy ") + payload.File());
        SkipSyncOnCommit(*copy);
        CDbTransaction transaction(*copy, CDbTransaction::Failures::Quiet);
        if (!transaction.IsActive() || !CreateSchemaAt(*copy, result.schemaVersion))
            return BackupFailed(result, copy->LastError());
        TableCounts copied;
        CopyFailure failure;
        if (!CopyRows(source, result.schemaVersion, *copy, copied, failure))
            return BackupFailed(result, failure.Text());
        if (!transaction.Commit()) return BackupFailed(result, transaction.Error());
        if (!CountProgramRows(*copy, result)) return result;
        payload.Close();
    }
    if (!WriteBackupFile(file, HeaderOf(source, result), payload.File(), reason, &result.checksum))
        return BackupFailed(result, reason);
    result.status = BackupResult::Written;
    result.size = QFileInfo(file).size();
    return result;
}

BackupResult BackupDatabase(CDbConnection& source, const QString& file)
{
    BackupResult result = WriteBackup(source, file);
    if (result.status != BackupResult::Written) return result;
    const QString value = JsonObject({{QStringLiteral("备份文件"), QFileInfo(file).absoluteFilePath()},
                                      {QStringLiteral("大小"), QString::number(result.size)},
                                      {QStringLiteral("校验和"), result.checksum}});
    if (!AppendAuditEntry(source, {kAuditBackup, QString(), QString(), std::nullopt, value}))
        result.reason = source.LastError();
    return result;
}

QString ScratchFolder(const CDbConnection& connection)
{
    const QString file = connection.DatabaseFile();
    return file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath();
}

void RemoveDeadLeftovers(const QString& folder)
{
    static const QRegularExpression scratch(
        QStringLiteral("\\.(?:init|migrate|restore|restored|payload)-(\\d+)\\.db(?:-journal|-wal|-shm|\\.lock)?$"));
    static const QRegularExpression part(QStringLiteral("\\.part-(\\d+)$"));
    const qint64 self = QCoreApplication::applicationPid();
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QRegularExpressionMatch m = scratch.match(name);
        if (!m.hasMatch()) m = part.match(name);
        if (!m.hasMatch()) continue;
        const qint64 owner = m.captured(1).toLongLong();
        // An earlier process with this one's id is gone too.
        if (owner == self || !ProcessAlive(owner)) dir.remove(name);
    }
}

QString AdminRestoreMessage(const RestoreStatus& s, const QString& file)
{
    QString text;
    switch (s.problem) {
    case RestoreStatus::None: return {};
    case RestoreStatus::NotABackup: text = QStringLiteral("%1 is not a Quorvan backup").arg(file); break;
    case RestoreStatus::Newer: text = QStringLiteral("%1 was written by a newer version").arg(file); break;
    case RestoreStatus::Incomplete:
        text = s.expectedSize >= 0
                   ? QStringLiteral("%1 is incomplete (%2 of %3 bytes)").arg(file).arg(s.size).arg(s.expectedSize)
                   : QStringLiteral("%1 is incomplete (%2 bytes, its header is cut off)").arg(file).arg(s.size);
        break;
    case RestoreStatus::Damaged: text = QStringLiteral("%1 is damaged (checksum mismatch)").arg(file); break;
    case RestoreStatus::Unusable: text = QStringLiteral("%1 holds no usable database: %2").arg(file, s.reason); break;
    case RestoreStatus::PayloadDamaged:
        return QStringLiteral("%1 is damaged: %2; nothing was restored").arg(file, s.reason);
    case RestoreStatus::Foreign: return QStringLiteral("%1 %2; nothing was restored").arg(file, s.reason);
    case RestoreStatus::SafetyCopy:
        text = QStringLiteral("cannot write the safety copy %1: %2").arg(s.safetyCopy, s.reason);
        break;
    case RestoreStatus::InUse:
        if (s.others > 0)
            return QStringLiteral(
                       "the database is in use by %1 other program(s); close them first; nothing was restored")
                .arg(s.others);
        text = QStringLiteral("the database is in use; close the program on every desk and try again");
        break;
    case RestoreStatus::NotOwner:
        text = QStringLiteral("a restore needs the account that owns the tables (the owner's settings)");
        break;
    case RestoreStatus::Failed: text = QStringLiteral("restore failed: ") + s.reason; break;
    }
    return text + QStringLiteral("; nothing was changed");
}

QString ScreenRestoreMessage(const RestoreStatus& s)
{
    QString text;
    switch (s.problem) {
    case RestoreStatus::None: return {};
    case RestoreStatus::NotABackup: text = QStringLiteral("所选文件不是本系统的备份文件。"); break;
    case RestoreStatus::Newer: text = QStringLiteral("该备份由新版本的程序写出，无法恢复。"); break;
    case RestoreStatus::Incomplete: text = QStringLiteral("备份文件不完整，无法恢复。"); break;
    case RestoreStatus::Damaged: text = QStringLiteral("备份文件已损坏（校验和不符），无法恢复。"); break;
    case RestoreStatus::Unusable: text = QStringLiteral("备份文件中的数据库无法使用：") + s.reason; break;
    case RestoreStatus::PayloadDamaged:
    case RestoreStatus::Foreign: text = s.screenReason + QStringLiteral("无法恢复。"); break;
    case RestoreStatus::SafetyCopy: text = QStringLiteral("无法保存当前数据的副本：") + s.reason; break;
    case RestoreStatus::InUse:
        if (s.others > 0) return QStringLiteral("数据库正在被其他%1个程序使用，请先关闭它们！").arg(s.others);
        text = QStringLiteral("数据库正在使用中，请关闭其他桌面上的程序后重试。");
        break;
    case RestoreStatus::NotOwner:
        text = QStringLiteral("恢复数据库需要数据库所有者的账户，请由管理员运行 quorvan-admin restore。");
        break;
    case RestoreStatus::Failed: text = QStringLiteral("恢复失败：") + s.reason; break;
    }
    return text + QStringLiteral("\n数据库未作任何改动。");
}

CRestore::CRestore(CDbConnection& database, const QString& file) : m_database(database), m_strFile(file)
{
    const int program = ProgramSchemaVersion();
    const std::optional<int> current = ReadSchemaVersion(database);
    if (!current) {
        Fail(RestoreStatus::Failed, database.LastError());
        return;
    }
    if (*current == 0) {
        Fail(RestoreStatus::Failed, database.Description() + QStringLiteral(" holds no Quorvan database"));
        return;
    }
    if (*current > program) {
        Fail(RestoreStatus::Failed, QStringLiteral("%1: schema version %2 is newer than this program's %3")
                                        .arg(database.Description())
                                        .arg(*current)
                                        .arg(program));
        return;
    }

    // Read once: verified while it is unpacked beside the database.
    m_strPayload = ScratchName(ScratchFolder(database), DatabaseBaseName(database), "restore");
    const BackupFileCheck check = ReadBackupFile(file, m_strPayload);
    m_status.size = check.size;
    m_status.expectedSize = check.expectedSize;
    switch (check.status) {
    case BackupFileCheck::Valid: break;
    case BackupFileCheck::Failed: Fail(RestoreStatus::Failed, check.reason); return;
    case BackupFileCheck::NotABackup: Fail(RestoreStatus::NotABackup, {}); return;
    case BackupFileCheck::NewerFormat: Fail(RestoreStatus::Newer, {}); return;
    case BackupFileCheck::Incomplete: Fail(RestoreStatus::Incomplete, {}); return;
    case BackupFileCheck::Damaged: Fail(RestoreStatus::Damaged, {}); return;
    }
    m_header = check.header;
    if (m_header.schemaVersion > program) {
        Fail(RestoreStatus::Newer, {});
        return;
    }

    m_pPayload = std::make_unique<CDbConnection>();
    if (!m_pPayload->OpenReadOnlyFile(m_strPayload)) {
        Fail(RestoreStatus::Unusable, QStringLiteral("file is not a database"));
        return;
    }
    const PayloadCheck payload = CheckPayload(*m_pPayload, m_header.schemaVersion);
    switch (payload.status) {
    case PayloadCheck::Valid: break;
    case PayloadCheck::Damaged: Fail(RestoreStatus::PayloadDamaged, payload.detail, payload.screenDetail); return;
    case PayloadCheck::Foreign: Fail(RestoreStatus::Foreign, payload.detail, payload.screenDetail); return;
    case PayloadCheck::Unknown:
        if (payload.version > program)
            Fail(RestoreStatus::Newer, {});
        else
            Fail(RestoreStatus::Unusable, QStringLiteral("the program's tables are missing"));
        return;
    }
    m_nPayloadVersion = payload.version;
    const std::optional<qint64> employees = CountRows(*m_pPayload, QStringLiteral("员工"));
    if (!employees) {
        Fail(RestoreStatus::Unusable, m_pPayload->LastError());
        return;
    }
    m_nEmployees = *employees;
    if (!CheckAndCopy()) return;
    m_strSafetyCopy = FreePath(DatabaseBaseName(database) + QStringLiteral("-before-restore-") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    m_bVerified = true;
}

CRestore::~CRestore()
{
    m_pPayload.reset();
    m_pFresh.reset();
    if (!m_strPayload.isEmpty()) CScratchDatabase::Remove(m_strPayload);
}

bool CRestore::Fail(RestoreStatus::Problem problem, const QString& reason, const QString& screenReason)
{
    m_status.problem = problem;
    m_status.reason = reason;
    m_status.screenReason = screenReason.isEmpty() ? reason : screenReason;
    m_bVerified = false;
    m_pPayload.reset();
    m_pFresh.reset();
    if (!m_strPayload.isEmpty()) CScratchDatabase::Remove(m_strPayload);
    return false;
}

// The backup's rows, all but its log, into a new database of the program's own
// schema at the backup's version (the types and guards check every value), then
// upgraded to the current version.
bool CRestore::CheckAndCopy()
{
    const int version = m_nPayloadVersion;
    m_pFresh = std::make_unique<CScratchDatabase>(
        ScratchName(ScratchFolder(m_database), DatabaseBaseName(m_database), "restored"));
    QString reason;
    if (!m_pFresh->Create(reason)) return Fail(RestoreStatus::Failed, reason);
    CDbConnection* fresh = m_pFresh->Open();
    if (!fresh) return Fail(RestoreStatus::Failed, QStringLiteral("cannot open ") + m_pFresh->File());
    SkipSyncOnCommit(*fresh);  // synced as a whole before it is used
    if (!AttachReadOnly(*fresh, m_strPayload, QStringLiteral("备份")))
        return Fail(RestoreStatus::Failed, fresh->LastError());
    const std::optional<QStringList> present = ListTables(*m_pPayload);
    if (!present) return Fail(RestoreStatus::Failed, m_pPayload->LastError());
    auto foreignValue = [&](const QString& why) {
        return Fail(RestoreStatus::Foreign, QStringLiteral("holds a value that this program does not store: ") + why,
                    QStringLiteral("备份文件中含有本程序不会保存的值：") + why + u'。');
    };
    {
        CDbTransaction transaction(*fresh, CDbTransaction::Failures::Quiet);
        // Fail closes the connection: the transaction must end before it does.
        const auto failed = [&](RestoreStatus::Problem problem, const QString& why) {
            transaction.Rollback();
            return Fail(problem, why);
        };
        const auto foreign = [&](const QString& why) {
            transaction.Rollback();
            return foreignValue(why);
        };
        if (!transaction.IsActive() || !CreateSchemaAt(*fresh, version))
            return failed(RestoreStatus::Failed, fresh->LastError());
        // The guards' test once per table after the copy costs a fraction of theirs once per row.
        const auto guards =
            fresh->Query(QStringLiteral("select name from main.sqlite_master where type='trigger'"), {});
        if (!guards) return failed(RestoreStatus::Failed, fresh->LastError());
        for (int r = 0; r < guards->RowCount(); ++r)
            if (!fresh->ExecuteQuietly(QStringLiteral("drop trigger main.\"%1\"").arg(guards->CellText(r, 0)), {}))
                return failed(RestoreStatus::Failed, fresh->LastError());
        for (const TableDef* t : ProgramTablesAt(version)) {
            const QString name = QString::fromUtf8(t->name);
            if (name == kAuditTable) continue;  // merged with the live log by Run
            if (name == kVersionTable && !present->contains(name)) {
                if (!InsertFirstVersionRow(*fresh)) return failed(RestoreStatus::Failed, fresh->LastError());
                continue;
            }
            // The same columns in the same order (the check saw to that): SQLite copies the
            // records as they are, and the tables are STRICT, whose types quick_check verified.
            if (!fresh->ExecuteQuietly(QStringLiteral("insert into main.%1 select * from 备份.%1").arg(name), {}))
                return foreign(fresh->LastError());
            if (const QString outOfRange = Int32OutOfRange(*t, QString()); !outOfRange.isEmpty()) {
                const auto found =
                    fresh->Query(QStringLiteral("select 1 from main.%1 where %2 limit 1").arg(name, outOfRange), {});
                if (!found) return failed(RestoreStatus::Failed, fresh->LastError());
                if (found->RowCount() > 0) return foreign(QStringLiteral("integer out of range"));
            }
        }
        for (const QString& sql : Int32GuardStatements(fresh->Engine()))
            if (!fresh->ExecuteQuietly(sql, {})) return failed(RestoreStatus::Failed, fresh->LastError());
        const UpgradeResult upgraded = UpgradeDatabase(*fresh);
        if (upgraded.status != UpgradeResult::Upgraded && upgraded.status != UpgradeResult::Current)
            return failed(RestoreStatus::Failed,
                          upgraded.reason.isEmpty() ? UpgradeMessage(upgraded) : upgraded.reason);
        if (!transaction.Commit()) return Fail(RestoreStatus::Failed, transaction.Error());
    }
    if (!fresh->ExecuteQuietly(QStringLiteral("detach database 备份"), {}))
        return Fail(RestoreStatus::Failed, fresh->LastError());
    return true;
}

QString CRestore::LogValue() const
{
    return JsonObject({{QStringLiteral("备份文件"), QFileInfo(m_strFile).absoluteFilePath()},
                       {QStringLiteral("备份时间"), m_header.created}});
}

bool CRestore::Run()
{
    if (!m_bVerified || !m_pPayload || !m_pFresh) return false;
    // The desks' role may not take the tables' exclusive locks nor upgrade them: said before anything is done.
    if (MayChangeSchemaOf(m_database, kAuditTable) == false) return Fail(RestoreStatus::NotOwner, {});
    // Another desk or command of the program on the database: nothing is done, not even the safety copy.
    int others = -1;
    if (!m_database.ClaimSoleUse(others)) {
        m_status.others = others;
        return Fail(RestoreStatus::InUse, m_database.LastError());
    }
    struct SoleUse
    {
        CDbConnection& c;
        ~SoleUse() { c.ReleaseSoleUse(); }
    } sole{m_database};
    // Another program writing (a lock held): the same.
    {
        CDbTransaction probe(m_database, CDbTransaction::Failures::Quiet);
        const std::optional<QStringList> tables = PresentProgramTables(m_database);
        const bool free = probe.IsActive() && tables && probe.LockTablesExclusive(*tables);
        const QString reason = probe.IsActive() ? (tables ? probe.Error() : m_database.LastError()) : probe.Error();
        probe.Rollback();
        if (!free)
            return Fail(CDbTransaction::IsLockConflict(reason) ? RestoreStatus::InUse : RestoreStatus::Failed, reason);
    }
    if (QFileInfo::exists(m_strSafetyCopy)) m_strSafetyCopy = FreePath(QFileInfo(m_strSafetyCopy).completeBaseName());
    const BackupResult copy = WriteBackup(m_database, m_strSafetyCopy);
    if (copy.status != BackupResult::Written) {
        m_status.safetyCopy = m_strSafetyCopy;
        return Fail(RestoreStatus::SafetyCopy, copy.reason);
    }
    const bool replaced = m_database.DatabaseFile().isEmpty() ? ReplaceTables() : ReplaceFile();
    if (!replaced) QFile::remove(m_strSafetyCopy);
    m_pPayload.reset();
    m_pFresh.reset();
    return replaced;
}

// The live log into the new database, the backup's rows it lacks, the "恢复"
// row; then the new file takes the database's name in one rename.
bool CRestore::ReplaceFile()
{
    CDbConnection& fresh = *m_pFresh->Connection();
    const std::optional<QStringList> live = ListTables(m_database);
    if (!live) return Fail(RestoreStatus::Failed, m_database.LastError());
    if (!AttachReadOnly(fresh, m_database.DatabaseFile(), QStringLiteral("现行")))
        return Fail(RestoreStatus::Failed, fresh.LastError());
    {
        CDbTransaction transaction(fresh, CDbTransaction::Failures::Quiet);
        if (!transaction.IsActive()) return Fail(RestoreStatus::Failed, transaction.Error());
        if (live->contains(kAuditTable) &&
            !fresh.ExecuteQuietly(
                QStringLiteral("insert into main.操作日志 (%1) select %1 from 现行.操作日志").arg(AuditColumns(true)),
                {}))
            return Fail(RestoreStatus::Failed, fresh.LastError());
        QString reason;
        if (!MergeAuditRows(*m_pPayload, fresh, reason)) return Fail(RestoreStatus::Failed, reason);
        fresh.SetOperatorName(m_database.OperatorName());
        if (!AppendAuditEntry(fresh, {kAuditRestore, QString(), QString(), std::nullopt, LogValue()}))
            return Fail(RestoreStatus::Failed, fresh.LastError());
        if (!transaction.Commit()) return Fail(RestoreStatus::Failed, transaction.Error());
    }
    if (!fresh.ExecuteQuietly(QStringLiteral("detach database 现行"), {}))
        return Fail(RestoreStatus::Failed, fresh.LastError());
    m_pFresh->Close();
    QString reason;
    if (!SyncFile(m_pFresh->File(), reason)) return Fail(RestoreStatus::Failed, reason);
    if (!m_database.ReplaceDatabaseFile(m_pFresh->File())) return Fail(RestoreStatus::Failed, m_database.LastError());
    return true;
}

// A server's tables: every data table's rows replaced by the new database's,
// the log kept and merged, in one transaction.
bool CRestore::ReplaceTables()
{
    CDbConnection& live = m_database;
    CDbConnection& fresh = *m_pFresh->Connection();
    CDbTransaction transaction(live, CDbTransaction::Failures::Quiet);
    std::optional<QStringList> tables = PresentProgramTables(live);
    if (!transaction.IsActive() || !tables || !transaction.LockSchema() || !transaction.LockTablesExclusive(*tables)) {
        const QString reason = tables ? transaction.Error() : live.LastError();
        return Fail(CDbTransaction::IsLockConflict(reason) ? RestoreStatus::InUse : RestoreStatus::Failed, reason);
    }
    const UpgradeResult upgraded = UpgradeDatabase(live);
    if (upgraded.status != UpgradeResult::Upgraded && upgraded.status != UpgradeResult::Current)
        return Fail(RestoreStatus::Failed, upgraded.reason.isEmpty() ? UpgradeMessage(upgraded) : upgraded.reason);
    const std::vector<const TableDef*> all = ProgramTablesAt(ProgramSchemaVersion());
    for (const TableDef* t : all) {
        const QString name = QString::fromUtf8(t->name);
        if (name != kAuditTable && !live.ExecuteQuietly(QStringLiteral("delete from ") + name, {}))
            return Fail(RestoreStatus::Failed, live.LastError());
    }
    for (const TableDef* t : all) {
        const QString name = QString::fromUtf8(t->name);
        if (name == kAuditTable) continue;
        qint64 copied = 0;
        CopyFailure failure;
        if (!CopyTable(fresh, live, name, copied, failure)) return Fail(RestoreStatus::Failed, failure.Text());
    }
    QString reason;
    if (!MergeAuditRows(*m_pPayload, live, reason)) return Fail(RestoreStatus::Failed, reason);
    if (!AppendAuditEntry(live, {kAuditRestore, QString(), QString(), std::nullopt, LogValue()}))
        return Fail(RestoreStatus::Failed, live.LastError());
    if (!transaction.Commit()) return Fail(RestoreStatus::Failed, transaction.Error());
    return true;
}

MigrateResult MigrateDatabase(CDbConnection& source, CDbConnection& target)
{
    MigrateResult result;
    CDbTransaction snapshot(source, CDbTransaction::Failures::Quiet, CDbTransaction::Access::Snapshot);
    if (!snapshot.IsActive()) {
        result.reason = snapshot.Error();
        return result;
    }
    const std::optional<int> version = ReadSchemaVersion(source);
    if (!version) {
        result.reason = source.LastError();
        return result;
    }
    result.sourceVersion = *version;
    if (*version == 0) {
        result.status = MigrateResult::NoSource;
        return result;
    }
    if (*version > ProgramSchemaVersion()) {
        result.status = MigrateResult::SourceNewer;
        return result;
    }
    const std::optional<QStringList> held = PresentProgramTables(target);
    if (!held) {
        result.reason = target.LastError();
        return result;
    }
    if (!held->isEmpty()) {
        result.status = MigrateResult::TargetNotEmpty;
        result.targetTables = *held;
        return result;
    }

    CDbTransaction transaction(target, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockSchema()) {
        result.reason = transaction.Error();
        return result;
    }
    if (!CreateSchemaAt(target, *version)) {
        result.reason = target.LastError();
        return result;
    }
    CopyFailure failure;
    if (!CopyRows(source, *version, target, result.copied, failure)) {
        result.status = MigrateResult::CopyFailed;
        result.table = failure.table;
        result.row = failure.row;
        result.reason = failure.reason;
        return result;
    }
    const AuditEntry entry{kAuditMigrate, QString(), QString(), std::nullopt,
                           JsonObject({{QStringLiteral("来源"), SourceText(source)}})};
    if (!FinishCopy(target, *version, entry, result.reason)) return result;
    // The integer guards that init makes, so the copy is what the program opens.
    if (!AddMissingInt32Guards(target)) {
        result.reason = target.LastError();
        return result;
    }
    if (!transaction.Commit()) {
        result.reason = transaction.Error();
        return result;
    }
    result.status = MigrateResult::Copied;
    return result;
}
