#include "domain/operations/DatabaseOps.h"

#include "base/AppGlobals.h"
#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "data/ResultRows.h"
#include "domain/operations/Migrations.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// The program's tables at a schema version: the twelve, then the added tables
// of that version and earlier, in schema order.
std::vector<const TableDef*> ProgramTables(int version)
{
    std::vector<const TableDef*> tables;
    for (const TableDef& t : SchemaTables()) tables.push_back(&t);
    for (const AddedTableDef& a : AddedTables())
        if (a.version <= version) tables.push_back(&a.table);
    return tables;
}

// The program's tables that the database holds, in schema order.
std::optional<QStringList> PresentProgramTables(CDbConnection& connection)
{
    const std::optional<QStringList> present = ListTables(connection);
    if (!present) return std::nullopt;
    QStringList tables;
    for (const TableDef* t : ProgramTables(ProgramSchemaVersion()))
        if (present->contains(QString::fromUtf8(t->name))) tables << QString::fromUtf8(t->name);
    return tables;
}

std::vector<MigrationStep> StepsUpTo(int version)
{
    std::vector<MigrationStep> steps;
    for (const MigrationStep& s : MigrationSteps())
        if (s.version <= version) steps.push_back(s);
    return steps;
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

// A database file of the operation's own, removed with the object (and what SQLite keeps beside it).
class CScratchDatabase {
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
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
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

private:
    QString m_strFile;
    std::unique_ptr<CDbConnection> m_pConnection;
};

QString ScratchName(const QString& folder, const QString& base, const char* purpose)
{
    return QDir(folder).absoluteFilePath(QStringLiteral("%1.%2-%3.db")
                                             .arg(base, QLatin1String(purpose))
                                             .arg(QCoreApplication::applicationPid()));
}

struct CopyFailure {
    QString table;
    qint64 row = 0;
    QString reason;

    QString Text() const { return QStringLiteral("copying table %1 failed at row %2: %3").arg(table).arg(row).arg(reason); }
};

// The tables of versions 1…version on a database without them, empty: the
// steps make them as an upgrade would, and whatever rows a step adds go again.
bool CreateEmptySchema(CDbConnection& target, int version)
{
    for (const MigrationStep& step : MigrationSteps())
        if (step.version <= version && !step.apply(target)) return false;
    for (const TableDef* t : ProgramTables(version))
        if (!target.ExecuteQuietly(QStringLiteral("delete from ") + QString::fromUtf8(t->name), {})) return false;
    return true;
}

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
        failure = {table, total, stored ? QStringLiteral("%1 rows were read, the copy holds %2").arg(total).arg(*stored)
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
    for (const TableDef* t : ProgramTables(version)) {
        const QString name = QString::fromUtf8(t->name);
        if (name == kVersionTable && !present->contains(name)) {
            const MigrationStep& first = MigrationSteps().front();
            if (!target.ExecuteQuietly(QStringLiteral("insert into 数据库版本 values(?,?,?)"),
                                       {NumberParam(QString::number(first.version)), TextParam(first.description),
                                        TextParam(AuditTimeNow())})) {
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
    if (*version == 0) result.status = BackupResult::NoDatabase;
    else if (*version > ProgramSchemaVersion()) result.status = BackupResult::Newer;
    else return true;
    return false;
}

BackupResult BackupFailed(BackupResult result, const QString& reason)
{
    result.status = BackupResult::Failed;
    result.reason = reason;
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

qint64 BackupResult::Rows() const { return SumRows(rows); }
qint64 MigrateResult::Rows() const { return SumRows(copied); }

QString DefaultBackupPath(const CDbConnection& connection, const QDateTime& now)
{
    return QDir::current().absoluteFilePath(DatabaseBaseName(connection) + u'-' +
                                            now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + kBackupSuffix);
}

BackupResult WriteBackup(CDbConnection& source, const QString& file)
{
    BackupResult result;
    const QFileInfo target(file);
    CScratchDatabase payload(ScratchName(target.absolutePath(), target.fileName(), "payload"));
    CDbConnection* copy = nullptr;
    QString reason;
    if (!source.DatabaseFile().isEmpty()) {
        if (!CheckSource(source, result)) return result;
        // Page by page under one read lock; the copy's own version is the one it holds.
        if (!source.CopyDatabaseTo(payload.File())) return BackupFailed(result, source.LastError());
        copy = payload.Open();
        if (!copy) return BackupFailed(result, QStringLiteral("cannot open the copy ") + payload.File());
        if (!CheckSource(*copy, result)) return result;
    } else {
        CDbTransaction snapshot(source, CDbTransaction::Failures::Quiet, CDbTransaction::Access::Snapshot);
        if (!snapshot.IsActive()) return BackupFailed(result, snapshot.Error());
        if (!CheckSource(source, result)) return result;
        if (!payload.Create(reason)) return BackupFailed(result, reason);
        copy = payload.Open();
        if (!copy) return BackupFailed(result, QStringLiteral("cannot open the copy ") + payload.File());
        SkipSyncOnCommit(*copy);
        CDbTransaction transaction(*copy, CDbTransaction::Failures::Quiet);
        if (!transaction.IsActive() || !CreateEmptySchema(*copy, result.schemaVersion))
            return BackupFailed(result, copy->LastError());
        TableCounts copied;
        CopyFailure failure;
        if (!CopyRows(source, result.schemaVersion, *copy, copied, failure)) return BackupFailed(result, failure.Text());
        if (!transaction.Commit()) return BackupFailed(result, transaction.Error());
    }
    const std::optional<QStringList> present = ListTables(*copy);
    if (!present) return BackupFailed(result, copy->LastError());
    for (const TableDef* t : ProgramTables(result.schemaVersion)) {
        const QString name = QString::fromUtf8(t->name);
        if (!present->contains(name)) continue;
        const std::optional<qint64> n = CountRows(*copy, name);
        if (!n) return BackupFailed(result, copy->LastError());
        result.rows.emplace_back(name, *n);
    }
    payload.Close();

    BackupHeader header;
    header.created = AuditTimeNow();
    header.program = QString::fromUtf8(g_strAppVersion).trimmed();
    header.schemaVersion = result.schemaVersion;
    header.source = SourceText(source);
    header.rows = result.rows;
    if (!WriteBackupFile(file, header, payload.File(), reason)) return BackupFailed(result, reason);
    result.status = BackupResult::Written;
    return result;
}

QString AdminRestoreMessage(const RestoreStatus& s, const QString& file)
{
    QString text;
    switch (s.problem) {
    case RestoreStatus::None: return {};
    case RestoreStatus::NotABackup: text = QStringLiteral("%1 is not a Quorvan backup").arg(file); break;
    case RestoreStatus::Newer: text = QStringLiteral("%1 was written by a newer version").arg(file); break;
    case RestoreStatus::Incomplete:
        text = s.expectedSize >= 0 ? QStringLiteral("%1 is incomplete (%2 of %3 bytes)").arg(file).arg(s.size).arg(s.expectedSize)
                                   : QStringLiteral("%1 is incomplete (%2 bytes, its header is cut off)").arg(file).arg(s.size);
        break;
    case RestoreStatus::Damaged: text = QStringLiteral("%1 is damaged (checksum mismatch)").arg(file); break;
    case RestoreStatus::Unusable: text = QStringLiteral("%1 holds no usable database: %2").arg(file, s.reason); break;
    case RestoreStatus::SafetyCopy:
        text = QStringLiteral("cannot write the safety copy %1: %2").arg(s.safetyCopy, s.reason);
        break;
    case RestoreStatus::InUse: text = QStringLiteral("the database is in use; close the program on every desk and try again"); break;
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
    case RestoreStatus::SafetyCopy: text = QStringLiteral("无法保存当前数据的副本：") + s.reason; break;
    case RestoreStatus::InUse: text = QStringLiteral("数据库正在使用中，请关闭其他桌面上的程序后重试。"); break;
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

    // Beside the database, so that it is copied from the same disk.
    const QString folder = database.DatabaseFile().isEmpty() ? QDir::tempPath() : QFileInfo(database.DatabaseFile()).absolutePath();
    m_strPayload = ScratchName(folder, DatabaseBaseName(database), "restore");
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
    if (!m_pPayload->Connect(QStringLiteral("."), m_strPayload.chopped(3), QStringLiteral("sa"), QString(), -1)) {
        Fail(RestoreStatus::Unusable, QStringLiteral("file is not a database"));
        return;
    }
    const std::optional<int> version = ReadSchemaVersion(*m_pPayload);
    if (!version || *version == 0) {
        Fail(RestoreStatus::Unusable, version ? QStringLiteral("the program's tables are missing") : m_pPayload->LastError());
        return;
    }
    if (*version > program) {
        Fail(RestoreStatus::Newer, {});
        return;
    }
    if (*version != m_header.schemaVersion) {
        Fail(RestoreStatus::Unusable,
             QStringLiteral("it is at schema version %1, its header says %2").arg(*version).arg(m_header.schemaVersion));
        return;
    }
    m_nPayloadVersion = *version;
    const std::optional<qint64> employees = CountRows(*m_pPayload, QStringLiteral("员工"));
    if (!employees) {
        Fail(RestoreStatus::Unusable, m_pPayload->LastError());
        return;
    }
    m_nEmployees = *employees;
    m_strSafetyCopy = FreePath(DatabaseBaseName(database) + QStringLiteral("-before-restore-") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    m_bVerified = true;
}

CRestore::~CRestore()
{
    m_pPayload.reset();
    if (!m_strPayload.isEmpty()) CScratchDatabase::Remove(m_strPayload);
}

bool CRestore::Fail(RestoreStatus::Problem problem, const QString& reason)
{
    m_status.problem = problem;
    m_status.reason = reason;
    m_bVerified = false;
    m_pPayload.reset();
    if (!m_strPayload.isEmpty()) CScratchDatabase::Remove(m_strPayload);
    return false;
}

QString CRestore::LogValue() const
{
    return JsonObject({{QStringLiteral("备份文件"), QFileInfo(m_strFile).absoluteFilePath()},
                       {QStringLiteral("备份时间"), m_header.created}});
}

bool CRestore::Run()
{
    if (!m_bVerified || !m_pPayload) return false;
    // Another desk writing: nothing is done, not even the safety copy.
    {
        CDbTransaction probe(m_database, CDbTransaction::Failures::Quiet);
        const std::optional<QStringList> tables = PresentProgramTables(m_database);
        const bool free = probe.IsActive() && tables && probe.LockTablesExclusive(*tables);
        const QString reason = probe.IsActive() ? (tables ? probe.Error() : m_database.LastError()) : probe.Error();
        probe.Rollback();
        if (!free) return Fail(CDbTransaction::IsLockConflict(reason) ? RestoreStatus::InUse : RestoreStatus::Failed, reason);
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
    return replaced;
}

bool CRestore::ReplaceFile()
{
    CDbConnection& payload = *m_pPayload;
    SkipSyncOnCommit(payload);
    const UpgradeResult upgraded = UpgradeDatabase(payload);
    if (upgraded.status != UpgradeResult::Upgraded && upgraded.status != UpgradeResult::Current)
        return Fail(RestoreStatus::Failed, upgraded.reason);
    if (!AddMissingInt32Guards(payload)) return Fail(RestoreStatus::Failed, payload.LastError());
    payload.SetOperatorName(m_database.OperatorName());
    if (!AppendAuditEntry(payload, {kAuditRestore, QString(), QString(), std::nullopt, LogValue()}))
        return Fail(RestoreStatus::Failed, payload.LastError());
    m_pPayload.reset();  // closed before its pages are read
    if (!m_database.ReplaceDatabaseFrom(m_strPayload)) {
        const QString reason = m_database.LastError();
        return Fail(CDbTransaction::IsLockConflict(reason) ? RestoreStatus::InUse : RestoreStatus::Failed, reason);
    }
    return true;
}

bool CRestore::ReplaceTables()
{
    CDbConnection& live = m_database;
    const int version = m_nPayloadVersion;
    CDbTransaction transaction(live, CDbTransaction::Failures::Quiet);
    std::optional<QStringList> tables = PresentProgramTables(live);
    if (!transaction.IsActive() || !tables || !transaction.LockSchema() || !transaction.LockTablesExclusive(*tables)) {
        const QString reason = tables ? transaction.Error() : live.LastError();
        return Fail(CDbTransaction::IsLockConflict(reason) ? RestoreStatus::InUse : RestoreStatus::Failed, reason);
    }
    const std::optional<int> current = ReadSchemaVersion(live);
    if (!current) return Fail(RestoreStatus::Failed, live.LastError());
    if (*current > version) {
        // Tables of later versions than the backup's go, so that the later steps make them anew.
        for (const QString& table : *tables)
            if (!live.ExecuteQuietly(QStringLiteral("DROP TABLE ") + table, {})) return Fail(RestoreStatus::Failed, live.LastError());
        if (!CreateEmptySchema(live, version)) return Fail(RestoreStatus::Failed, live.LastError());
    } else {
        const UpgradeResult upgraded = UpgradeDatabase(live, StepsUpTo(version));
        if (upgraded.status != UpgradeResult::Upgraded && upgraded.status != UpgradeResult::Current)
            return Fail(RestoreStatus::Failed, upgraded.reason);
        for (const TableDef* t : ProgramTables(version))
            if (!live.ExecuteQuietly(QStringLiteral("delete from ") + QString::fromUtf8(t->name), {}))
                return Fail(RestoreStatus::Failed, live.LastError());
    }
    TableCounts copied;
    CopyFailure failure;
    if (!CopyRows(*m_pPayload, version, live, copied, failure)) return Fail(RestoreStatus::Failed, failure.Text());
    QString reason;
    if (!FinishCopy(live, version, {kAuditRestore, QString(), QString(), std::nullopt, LogValue()}, reason))
        return Fail(RestoreStatus::Failed, reason);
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
    if (!CreateEmptySchema(target, *version)) {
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
