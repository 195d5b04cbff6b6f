#include "data/SqliteEngine.h"

#include "base/WorkFolder.h"
#include "data/ResultRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

// The type that Qt's driver gave a declared column (the rule the screens were built on).
int AdoTypeOfDeclared(const char* declared)
{
    // SQLite has no declared type for an expression such as count(*); adEmpty then leaves the
    // column's type to its first non-NULL value.
    if (!declared) return adEmpty;
    const QByteArray type = QByteArray(declared).toLower();
    if (type == "integer" || type == "int") return adInteger;
    // Only numeric is matched by its start, so NUMERIC(10,2) becomes adDouble; the other names
    // must match whole, and VARCHAR(20) or bigint end up as adVarChar.
    if (type == "double" || type == "float" || type == "real" || type.startsWith("numeric")) return adDouble;
    if (type == "blob") return adVarBinary;
    if (type == "boolean" || type == "bool") return adBoolean;
    return adVarChar;
}

struct StatementGuard
{
    sqlite3_stmt* stmt;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

// Rows of a batch insert sent in one statement: fewer statements to run, each
// row still inserted (and its triggers fired) in turn; within SQLite's limit of
// parameters per statement.
constexpr size_t kBatchRowsPerStatement = 64;
constexpr size_t kMaxBatchParameters = 32766;

// "insert into T ... values (?,...)" with its row of values given rows times;
// empty for any other statement (or a row that holds more than '?' and null).
QString MultiRowInsert(const QString& statement, size_t rows)
{
    const QString trimmed = statement.trimmed();
    if (rows < 2 || !trimmed.startsWith(QLatin1String("insert "), Qt::CaseInsensitive) || !trimmed.endsWith(u')'))
        return {};
    const qsizetype values = trimmed.lastIndexOf(QLatin1String("values"), -1, Qt::CaseInsensitive);
    if (values < 0) return {};
    const QString row = trimmed.mid(values + 6).trimmed();
    if (!row.startsWith(u'(')) return {};
    QString inner = row.mid(1, row.size() - 2);
    inner.remove(QLatin1String("null"), Qt::CaseInsensitive);
    if (std::any_of(inner.cbegin(), inner.cend(), [](QChar c) { return c != u'?' && c != u',' && !c.isSpace(); }))
        return {};
    QString many = trimmed.left(values + 6) + u' ' + row;
    many.reserve(many.size() + qsizetype(rows) * (row.size() + 1));
    for (size_t r = 1; r < rows; ++r) many += u',' + row;
    return many;
}

// A failure that a row's values cause (a constraint, a type, a size), as opposed
// to one of the database or the disk.
bool IsRowRefusal(int failure)
{
    switch (failure & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_ERROR: return true;
    default: return false;
    }
}

struct DatabaseGuard
{
    sqlite3* db = nullptr;
    ~DatabaseGuard() { sqlite3_close_v2(db); }
};

// A new file of mode 0600 from its first byte (the data is personal); an
// existing one is left as it is.
bool CreatePrivateFile(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

// The lock file <database>.lock, opened once per process however many
// connections of the process use the database, so that the process's own
// connections never conflict with each other's locks.
class CSqliteEngine::CUseLock
{
public:
    static std::shared_ptr<CUseLock> Shared(const QString& database)
    {
        static std::map<QString, std::weak_ptr<CUseLock>> open;
        const QString path = database + QStringLiteral(".lock");
        if (auto held = open[path].lock()) return held;
        auto lock = std::shared_ptr<CUseLock>(new CUseLock(path));
        if (lock->m_fd < 0 || !lock->WaitShared()) return nullptr;
        open[path] = lock;
        return lock;
    }
    static std::unique_ptr<CUseLock> Unshared(const QString& database)
    {
        std::unique_ptr<CUseLock> lock(new CUseLock(database + QStringLiteral(".lock")));
        return lock->m_fd < 0 ? nullptr : std::move(lock);
    }
    ~CUseLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    CUseLock(const CUseLock&) = delete;
    CUseLock& operator=(const CUseLock&) = delete;

    bool TryExclusive() { return ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }
    // A restore holds the lock for a while: a desk starting meanwhile waits for it.
    bool WaitShared()
    {
        for (int waited = 0; waited < 30000; waited += 50) {
            if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0) return true;
            if (errno != EWOULDBLOCK && errno != EINTR) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Unlock() { ::flock(m_fd, LOCK_UN); }

    // The other processes holding a lock on the file, from the kernel's list; -1 when it cannot be read.
    int OtherHolders() const
    {
        struct stat st
        {};
        QFile locks(QStringLiteral("/proc/locks"));
        if (::fstat(m_fd, &st) != 0 || !locks.open(QIODevice::ReadOnly)) return -1;
        const QByteArray id = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(qulonglong(st.st_ino));
        const QByteArray self = QByteArray::number(qlonglong(::getpid()));
        QList<QByteArray> pids;
        for (const QByteArray& line : locks.readAll().split('\n')) {
            // "1: FLOCK  ADVISORY  READ  1234 08:01:5678 0 EOF"; waiting locks have "->" first.
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 6 || f[1] != "FLOCK" || f[5] != id || f[4] == self || pids.contains(f[4])) continue;
            pids << f[4];
        }
        return static_cast<int>(pids.size());
    }

private:
    explicit CUseLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {}
    int m_fd;
};

CSqliteEngine::CSqliteEngine() = default;
CSqliteEngine::~CSqliteEngine() { Close(); }

bool CSqliteEngine::Open(const DbLocation& location)
{
    Close();
    const QString file = QDir::current().absoluteFilePath(location.catalog + QStringLiteral(".db"));
    if (location.catalog.isEmpty() || !QFileInfo(file).isFile()) return false;  // never create one here
    if (location.programSession) {
        m_pUseLock = CUseLock::Shared(file);
        if (!m_pUseLock) {
            Refuse(QStringLiteral("database is locked"));
            m_nFailure = SQLITE_BUSY;
            return false;
        }
    }
    // GUI thread only, so SQLite's own locking is not needed.
    if (!OpenFile(file, SQLITE_OPEN_READWRITE)) {
        m_pUseLock.reset();
        return false;
    }
    return true;
}

bool CSqliteEngine::OpenReadOnly(const QString& file)
{
    Close();
    if (!QFileInfo(file).isFile() || !OpenFile(file, SQLITE_OPEN_READONLY)) return false;
    // Nothing that a stored schema names runs with this connection's rights.
    return Execute(QStringLiteral("pragma trusted_schema=off"), {}) &&
           Execute(QStringLiteral("pragma query_only=on"), {});
}

bool CSqliteEngine::OpenImage(const QByteArray& image, bool readOnly)
{
    Close();
    if (!OpenFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY)) return false;
    if (image.isEmpty()) return true;
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(image.size())));
    if (!bytes) {
        Close();
        return false;
    }
    std::memcpy(bytes, image.constData(), static_cast<size_t>(image.size()));
    const unsigned flags =
        SQLITE_DESERIALIZE_FREEONCLOSE | (readOnly ? SQLITE_DESERIALIZE_READONLY : SQLITE_DESERIALIZE_RESIZEABLE);
    if (sqlite3_deserialize(m_db, "main", bytes, image.size(), image.size(), flags) != SQLITE_OK) {
        Fail();
        Close();
        return false;
    }
    return Execute(QStringLiteral("pragma trusted_schema=off"), {}) &&
           (!readOnly || Execute(QStringLiteral("pragma query_only=on"), {}));
}

bool CSqliteEngine::OpenFile(const QString& file, int flags)
{
    // URI names ("file:…?mode=ro") for the read-only attachments of a restore; a
    // plain path (always absolute here) is taken as it is.
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        Fail();
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, int(m_lockWait.count()));
    // A file that is not a database opens but fails at the first read.
    if (!Query(QStringLiteral("select count(*) from sqlite_master"), {})) {
        const QString reason = m_strError;
        Close();
        m_strError = reason;
        return false;
    }
    const auto encoding = Query(QStringLiteral("pragma encoding"), {});
    m_bUtf8 = encoding && encoding->RowCount() == 1 && encoding->CellText(0, 0) == QLatin1String("UTF-8");
    m_strFile = file == u":memory:" ? QString() : file;
    return true;
}

void CSqliteEngine::SetLockWait(std::chrono::milliseconds wait)
{
    m_lockWait = wait;
    if (m_db) sqlite3_busy_timeout(m_db, int(wait.count()));
}

void CSqliteEngine::Close()
{
    ReleaseSoleUse();
    m_pUseLock.reset();
    if (!m_db) return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_strFile.clear();
}

// Has to run before another call on the connection replaces its error. The handle is null here
// when SQLite could not even allocate one while opening.
void CSqliteEngine::Fail()
{
    m_strError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
    m_nFailure = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_NOMEM;
}

// Used where the main connection holds no error of its own for the failure; the generic
// SQLITE_ERROR stands in as its code.
void CSqliteEngine::Refuse(QString reason)
{
    m_strError = std::move(reason);
    m_nFailure = SQLITE_ERROR;
}

sqlite3_stmt* CSqliteEngine::Compile(const QString& statement, size_t parameterCount)
{
    if (!m_db) {
        m_strError = QStringLiteral("not open");
        m_nFailure = SQLITE_CANTOPEN;
        return nullptr;
    }
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // SQLite compiles only the first statement and points tail at the rest, inside sql, so sql
    // must stay alive while tail is read.
    if (sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) {
        Fail();
        return nullptr;
    }
    // Text holding only blanks or a comment compiles without error to a null statement. "select 1;
    // " passes because its tail is blank, while "select 1; select 2" is refused.
    if (!stmt || !QByteArray(tail).trimmed().isEmpty() ||
        sqlite3_bind_parameter_count(stmt) != static_cast<int>(parameterCount)) {
        Refuse(!stmt ? QStringLiteral("empty statement")
                     : (QByteArray(tail).trimmed().isEmpty() ? QStringLiteral("parameter count mismatch")
                                                             : QStringLiteral("more than one statement")));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool CSqliteEngine::Bind(sqlite3_stmt* stmt, const BoundValues& values)
{
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(values.size())) {
        m_strError = QStringLiteral("parameter count mismatch");
        return false;
    }
    return BindAt(stmt, values, 1);
}

bool CSqliteEngine::BindAt(sqlite3_stmt* stmt, const BoundValues& values, int first)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const BoundValue& v = values[i];
        const int at = static_cast<int>(i) + first;
        int rc = SQLITE_OK;
        switch (v.kind) {
        case BoundValue::Kind::Text:
            // Static: the values outlive the statement. A null pointer would bind NULL.
            rc = sqlite3_bind_text(stmt, at, v.text.constData() ? v.text.constData() : "",
                                   static_cast<int>(v.text.size()), SQLITE_STATIC);
            break;
        case BoundValue::Kind::Integer: rc = sqlite3_bind_int64(stmt, at, v.integer); break;
        case BoundValue::Kind::Real: rc = sqlite3_bind_double(stmt, at, v.real); break;
        }
        if (rc != SQLITE_OK) {
            Fail();
            return false;
        }
    }
    return true;
}

// The caller owns the returned statement and has to finalize it; when binding fails it is
// finalized here.
sqlite3_stmt* CSqliteEngine::Prepare(const QString& statement, const BoundValues& values)
{
    sqlite3_stmt* stmt = Compile(statement, values.size());
    if (stmt && !Bind(stmt, values)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool CSqliteEngine::Execute(const QString& statement, const BoundValues& values)
{
    sqlite3_stmt* stmt = Prepare(statement, values);
    if (!stmt) return false;
    StatementGuard guard{stmt};
    int rc;
    // Rows are thrown away, but stepping goes on to the end so that a statement which returns rows
    // also runs completely.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        Fail();
        return false;
    }
    return true;
}

bool CSqliteEngine::Step(sqlite3_stmt* stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) Fail();
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

bool CSqliteEngine::ExecuteBatch(const QString& statement, size_t rowCount, const BatchRowValues& rowValues,
                                 std::int64_t& failedRow)
{
    failedRow = -1;
    if (rowCount == 0) return true;
    // One slot of values per row of a multi-row statement: their texts are bound
    // without a copy, so each must stay until that statement has run.
    std::vector<BoundValues> held(1);
    if (!BindFirstBatchRow(rowValues, held[0], failedRow)) {
        Refuse(kUnboundBatchRow);
        return false;
    }
    const size_t width = held[0].size();
    sqlite3_stmt* single = Compile(statement, width);
    if (!single) return false;
    StatementGuard singleGuard{single};
    const size_t perStatement = width == 0 ? 1 : std::min(kBatchRowsPerStatement, kMaxBatchParameters / width);
    StatementGuard manyGuard{nullptr};
    if (const QString many = MultiRowInsert(statement, perStatement); rowCount >= perStatement && !many.isEmpty())
        manyGuard.stmt = Compile(many, width * perStatement);
    sqlite3_stmt* many = manyGuard.stmt;
    // Rows [from, to) of held, one statement each; on a failure failedRow tells which.
    const auto runSingly = [&](size_t base, size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            failedRow = static_cast<std::int64_t>(base + k);
            if (!Bind(single, held[k]) || !Step(single)) return false;
        }
        return true;
    };
    size_t i = 0;
    while (many && rowCount - i >= perStatement) {
        held.resize(perStatement);
        for (size_t k = 0; k < perStatement; ++k) {
            if (i + k == 0) continue;  // the first row, bound already
            if (!rowValues(i + k, held[k]) || held[k].size() != width) {
                // The rows before it go in as they would one by one; it is refused.
                if (!runSingly(i, 0, k)) return false;
                failedRow = static_cast<std::int64_t>(i + k);
                Refuse(kUnboundBatchRow);
                return false;
            }
        }
        bool bound = true;
        for (size_t k = 0; k < perStatement && bound; ++k)
            bound = BindAt(many, held[k], static_cast<int>(k * width) + 1);
        if (!bound) {
            failedRow = static_cast<std::int64_t>(i);
            return false;
        }
        if (!Step(many)) {
            // The refused statement left nothing behind. A refusal of a row's
            // values within the transaction runs its rows again one by one, to
            // name the row refused; a lock, a disk fault or a failure that ended
            // the transaction is told as it came, without waiting for it again.
            failedRow = static_cast<std::int64_t>(i);
            if (sqlite3_get_autocommit(m_db) || !IsRowRefusal(m_nFailure)) return false;
            const QString error = m_strError;
            const int failure = m_nFailure;
            if (!runSingly(i, 0, perStatement)) return false;
            failedRow = static_cast<std::int64_t>(i);
            m_strError = error;
            m_nFailure = failure;
            return false;
        }
        i += perStatement;
    }
    held.resize(1);
    for (; i < rowCount; ++i) {
        failedRow = static_cast<std::int64_t>(i);
        if (i > 0 && !rowValues(i, held[0])) {
            Refuse(kUnboundBatchRow);
            return false;
        }
        if (!Bind(single, held[0]) || !Step(single)) return false;
    }
    failedRow = -1;
    return true;
}

std::shared_ptr<const CResultRows> CSqliteEngine::Query(const QString& statement, const BoundValues& values)
{
    sqlite3_stmt* stmt = Prepare(statement, values);
    if (!stmt) return nullptr;
    StatementGuard guard{stmt};
    try {
        const int columns = sqlite3_column_count(stmt);
        std::vector<QString> names;
        names.reserve(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            names.push_back(name ? Utf8ToText(name, std::strlen(name)) : QString());
        }
        auto rows = std::make_shared<CResultRows>(std::move(names));
        for (int i = 0; i < columns; ++i) rows->SetDeclaredType(i, AdoTypeOfDeclared(sqlite3_column_decltype(stmt, i)));

        std::vector<CResultRows::Cell> cells(static_cast<size_t>(columns));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                // One value per cell, read by its own type: no conversion on the way.
                sqlite3_value* value = sqlite3_column_value(stmt, i);
                CResultRows::Cell& cell = cells[static_cast<size_t>(i)];
                switch (sqlite3_value_type(value)) {
                case SQLITE_INTEGER:
                    cell.kind = CResultRows::CellKind::Integer;
                    cell.integer = sqlite3_value_int64(value);
                    break;
                case SQLITE_FLOAT:
                    cell.kind = CResultRows::CellKind::Real;
                    cell.real = sqlite3_value_double(value);
                    break;
                case SQLITE_TEXT:
                    cell.kind = CResultRows::CellKind::Text;
                    // A text's blob is its stored UTF-8; another encoding is converted.
                    cell.data = static_cast<const char*>(m_bUtf8 ? sqlite3_value_blob(value)
                                                                 : static_cast<const void*>(sqlite3_value_text(value)));
                    cell.size = static_cast<size_t>(sqlite3_value_bytes(value));
                    if (!cell.data && cell.size) throw std::bad_alloc();
                    break;
                case SQLITE_BLOB:
                    cell.kind = CResultRows::CellKind::Bytes;
                    cell.data = static_cast<const char*>(sqlite3_value_blob(value));
                    cell.size = static_cast<size_t>(sqlite3_value_bytes(value));
                    if (!cell.data && cell.size) throw std::bad_alloc();
                    break;
                default: cell.kind = CResultRows::CellKind::Null; break;
                }
            }
            rows->AppendRow(cells.data());
        }
        // A row that cannot be read (a damaged page, say) fails the whole result.
        if (rc != SQLITE_DONE) {
            Fail();
            return nullptr;
        }
        return rows;
    } catch (const std::bad_alloc&) {
        m_strError = QStringLiteral("out of memory");
        m_nFailure = SQLITE_NOMEM;
        return nullptr;
    }
}

bool CSqliteEngine::CopyPages(sqlite3* from, sqlite3* to, sqlite3* errorOf)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    // SQLite stores a failure to start the backup in the destination connection.
    if (!backup) {
        m_strError = QString::fromUtf8(sqlite3_errmsg(to));
        m_nFailure = sqlite3_extended_errcode(to);
        return false;
    }
    const int rc = sqlite3_backup_step(backup, -1);
    // Finish is called even after a failed step, as it releases the backup and rolls back an
    // unfinished copy.
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE && finished == SQLITE_OK) return true;
    // A lock held past the busy timeout says so in the words SQLite uses for it.
    const int code = rc != SQLITE_DONE ? rc : finished;
    m_strError = code == SQLITE_BUSY || code == SQLITE_LOCKED ? QString::fromUtf8(sqlite3_errstr(code))
                                                              : QString::fromUtf8(sqlite3_errmsg(errorOf));
    m_nFailure = code;
    return false;
}

std::optional<qint64> CSqliteEngine::OthersChangeCount()
{
    // data_version moves only for commits of other connections, this program's on other desks among them.
    const std::shared_ptr<const CResultRows> rows = Query(QStringLiteral("pragma data_version"), {});
    if (!rows || rows->RowCount() != 1 || rows->ColumnCount() != 1) return std::nullopt;
    CResultRows::Cell cell;
    rows->RowCells(0, &cell);
    return cell.kind == CResultRows::CellKind::Integer ? std::optional<qint64>(cell.integer) : std::nullopt;
}

bool CSqliteEngine::CopyDatabaseTo(const QString& file)
{
    if (!m_db) {
        Refuse(QStringLiteral("not open"));
        return false;
    }
    DatabaseGuard copy;
    if (!CreatePrivateFile(file)) {
        Refuse(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (sqlite3_open_v2(file.toUtf8().constData(), &copy.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        Refuse(copy.db ? QString::fromUtf8(sqlite3_errmsg(copy.db)) : QStringLiteral("out of memory"));
        return false;
    }
    // The copy is synced once as a whole by whoever keeps it.
    sqlite3_exec(copy.db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return CopyPages(m_db, copy.db, copy.db);
}

bool CSqliteEngine::ReplaceDatabaseFile(const QString& file)
{
    if (!m_db || m_strFile.isEmpty()) {
        Refuse(QStringLiteral("not open"));
        return false;
    }
    // The lock file stays held across the swap; the database is closed first, so no
    // journal of it is left to apply to the new file.
    const QString database = m_strFile;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_strFile.clear();
    const bool renamed = ::rename(QFile::encodeName(file).constData(), QFile::encodeName(database).constData()) == 0;
    const QString reason = renamed ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (renamed) SyncFolder(QFileInfo(database).absolutePath());
    if (!OpenFile(database, SQLITE_OPEN_READWRITE)) return false;
    if (!renamed) Refuse(reason);
    return renamed;
}

bool CSqliteEngine::ReadDatabaseImage(const std::function<bool(qint64 size)>& start,
                                      const std::function<bool(const char*, qint64)>& sink)
{
    if (!m_db || m_strFile.isEmpty() || sqlite3_get_autocommit(m_db)) {
        Refuse(QStringLiteral("no read transaction"));
        return false;
    }
    // With a write-ahead log the file alone is not the database.
    const auto mode = Query(QStringLiteral("pragma journal_mode"), {});
    if (!mode || mode->RowCount() != 1 ||
        mode->CellText(0, 0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
        Refuse(QStringLiteral("the database uses a write-ahead log"));
        return false;
    }
    const int fd = ::open(QFile::encodeName(m_strFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Refuse(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st
    {};
    bool ok = ::fstat(fd, &st) == 0 && start(st.st_size);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr qint64 kBlock = qint64(4) << 20;
    std::unique_ptr<char[]> buffer(new char[kBlock]);
    qint64 left = st.st_size;
    while (ok && left > 0) {
        const ssize_t n = ::read(fd, buffer.get(), static_cast<size_t>(std::min(left, kBlock)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Refuse(n < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                         : QStringLiteral("the database file ended early"));
            ok = false;
            break;
        }
        ok = sink(buffer.get(), n);
        left -= n;
    }
    ::close(fd);
    return ok;
}

bool CSqliteEngine::ClaimSoleUse(int& others)
{
    others = -1;
    if (m_strFile.isEmpty()) return false;
    ReleaseSoleUse();
    CUseLock* lock = m_pUseLock.get();
    if (!lock) {
        m_pSoleLock = CUseLock::Unshared(m_strFile);
        lock = m_pSoleLock.get();
    }
    if (!lock) {
        Refuse(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (lock->TryExclusive()) {
        m_bSole = true;
        others = 0;
        return true;
    }
    others = lock->OtherHolders();
    if (others == 0) others = -1;  // a holder that the list did not show
    // A refused conversion may have dropped the shared lock.
    if (m_pUseLock) m_pUseLock->WaitShared();
    m_pSoleLock.reset();
    return false;
}

void CSqliteEngine::ReleaseSoleUse()
{
    if (!m_bSole) return;
    m_bSole = false;
    if (m_pSoleLock)
        m_pSoleLock.reset();
    else if (m_pUseLock)
        m_pUseLock->WaitShared();
}

bool CSqliteEngine::InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first,
                               int count)
{
    const int width = static_cast<int>(columns.size());
    if (width == 0 || width != rows.ColumnCount()) {
        Refuse(QStringLiteral("column count mismatch"));
        return false;
    }
    QStringList marks;
    for (int c = 0; c < width; ++c) marks << QStringLiteral("?");
    sqlite3_stmt* stmt = Prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(u',') +
                                     QStringLiteral(") values (") + marks.join(u',') + u')',
                                 BoundValues(static_cast<size_t>(width)));
    if (!stmt) return false;
    StatementGuard guard{stmt};
    std::vector<CResultRows::Cell> cells(static_cast<size_t>(width));
    for (int row = first; row < first + count; ++row) {
        rows.RowCells(row, cells.data());
        for (int c = 0; c < width; ++c) {
            const CResultRows::Cell& cell = cells[static_cast<size_t>(c)];
            const int at = c + 1;
            int rc = SQLITE_OK;
            switch (cell.kind) {
            case CResultRows::CellKind::Null: rc = sqlite3_bind_null(stmt, at); break;
            case CResultRows::CellKind::Integer:
            case CResultRows::CellKind::Bool: rc = sqlite3_bind_int64(stmt, at, cell.integer); break;
            case CResultRows::CellKind::Real:
            case CResultRows::CellKind::Date: rc = sqlite3_bind_double(stmt, at, cell.real); break;
            case CResultRows::CellKind::Text:
                rc =
                    sqlite3_bind_text(stmt, at, cell.data ? cell.data : "", static_cast<int>(cell.size), SQLITE_STATIC);
                break;
            case CResultRows::CellKind::Bytes:
                rc =
                    sqlite3_bind_blob(stmt, at, cell.data ? cell.data : "", static_cast<int>(cell.size), SQLITE_STATIC);
                break;
            }
            if (rc != SQLITE_OK) {
                Fail();
                return false;
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            Fail();
            return false;
        }
        sqlite3_reset(stmt);
    }
    return true;
}
