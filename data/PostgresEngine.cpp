#include "data/PostgresEngine.h"

#include "data/NumberText.h"
#include "data/ResultRows.h"

#include <QDateTime>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

namespace {

QString LockTimeoutStatement(std::chrono::milliseconds wait)
{
    return QStringLiteral("SET lock_timeout = %1").arg(wait.count());
}

// Type oids of the server's built-in types (pg_type.dat).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
};

using CellKind = CResultRows::CellKind;

CellKind KindOfType(Oid type)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8: return CellKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric: return CellKind::Real;
    case kBool: return CellKind::Bool;
    case kDate:
    case kTime:
    case kTimeTz:
    case kTimestamp:
    case kTimestampTz: return CellKind::Date;
    case kBytea: return CellKind::Bytes;
    default: return CellKind::Text;
    }
}

// "HH:MM:SS[.ffffff][zone]" as milliseconds since midnight.
std::optional<int> ParseTime(const char* s)
{
    int h = 0, m = 0, sec = 0, used = 0;
    // %n stores how many characters were read, without counting as a match, so three matches are
    // complete and s[used] is what follows the seconds.
    if (std::sscanf(s, "%d:%d:%d%n", &h, &m, &sec, &used) < 3) return std::nullopt;
    int ms = 0;
    if (s[used] == '.') {
        // The digits weigh 100, 10 and 1 ms, then 0: ".25" gives 250 and ".9999" is cut to 999,
        // not rounded.
        int scale = 100;
        for (const char* p = s + used + 1; *p >= '0' && *p <= '9'; ++p, scale /= 10) ms += (*p - '0') * scale;
    }
    // The server writes 24:00:00 for the end of a day, which QTime would refuse.
    if (h == 24 && m == 0 && sec == 0 && ms == 0) return 86400000;
    const QTime t(h, m, sec, ms);
    if (!t.isValid()) return std::nullopt;
    return t.msecsSinceStartOfDay();
}

// Dates and times in the ISO style as OLE dates; the clock time as the server shows it.
std::optional<double> ParseDateTime(const char* s, Oid type)
{
    if (type == kTime || type == kTimeTz) {
        const auto ms = ParseTime(s);
        if (!ms) return std::nullopt;
        return *ms / 86400000.0;
    }
    int y = 0, mo = 0, d = 0, used = 0;
    // Values without a calendar date, such as "infinity", stop here and give no value.
    if (std::sscanf(s, "%d-%d-%d%n", &y, &mo, &d, &used) < 3) return std::nullopt;
    const QDate date(y, mo, d);
    // The server marks years before Christ with a trailing BC; without this test they would be
    // taken for years after.
    if (!date.isValid() || std::strstr(s, " BC")) return std::nullopt;
    int ms = 0;
    if (s[used] == ' ') {
        const auto time = ParseTime(s + used + 1);
        if (!time) return std::nullopt;
        ms = *time;
    }
    // Adding to midnight lets a time of 24:00:00 run over into the next day. UTC has no daylight
    // saving, so no clock time is skipped or moved.
    return ToOleDate(QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(ms));
}

struct ResultGuard
{
    PGresult* result;
    ~ResultGuard() { PQclear(result); }
};

// One row of a result as cells; bytea is decoded into memory freed with the next row.
class RowReader
{
public:
    // Takes the column types once from the first result; Query reads all rows of its statement
    // with them.
    explicit RowReader(const PGresult* result)
    {
        const int columns = PQnfields(result);
        for (int i = 0; i < columns; ++i) m_types.push_back(PQftype(result, i));
        m_cells.resize(static_cast<size_t>(columns));
    }
    ~RowReader() { FreeDecoded(); }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The cells are valid only until the next Read, and text cells point straight into the
    // PGresult, so the row must be appended before the result is cleared.
    const CResultRows::Cell* Read(const PGresult* result, int row)
    {
        FreeDecoded();
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const int column = static_cast<int>(i);
            CResultRows::Cell& cell = m_cells[i];
            cell = {};
            if (PQgetisnull(result, row, column)) continue;
            const char* text = PQgetvalue(result, row, column);
            const auto size = static_cast<size_t>(PQgetlength(result, row, column));
            switch (KindOfType(m_types[i])) {
            case CellKind::Integer: {
                std::int64_t v = 0;
                std::from_chars(text, text + size, v);
                cell.kind = CellKind::Integer;
                cell.integer = v;
                break;
            }
            case CellKind::Real: {
                double v = 0;
                const bool negative = size > 0 && text[0] == '-';
                const auto r = std::from_chars(text, text + size, v);
                if (r.ec == std::errc::result_out_of_range) v = negative ? -HUGE_VAL : HUGE_VAL;
                cell.kind = CellKind::Real;
                cell.real = v;
                break;
            }
            case CellKind::Bool:
                cell.kind = CellKind::Bool;
                cell.integer = text[0] == 't' ? 1 : 0;
                break;
            case CellKind::Date:
                // A date that ParseDateTime refuses leaves the cell as reset above, the same as
                // for NULL.
                if (const auto ole = ParseDateTime(text, m_types[i])) {
                    cell.kind = CellKind::Date;
                    cell.real = *ole;
                }
                break;
            case CellKind::Bytes: {
                size_t length = 0;
                unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
                // libpq allocates the decoded bytes and returns null when it cannot; the exception
                // is caught in Query like any other shortage of memory.
                if (!bytes) throw std::bad_alloc();
                m_decoded.push_back(bytes);
                cell.kind = CellKind::Bytes;
                cell.data = reinterpret_cast<const char*>(bytes);
                cell.size = length;
                break;
            }
            default:
                cell.kind = CellKind::Text;
                cell.data = text;
                cell.size = size;
                break;
            }
        }
        return m_cells.data();
    }

    // Needs a result but no rows: an empty select still gets its names and types, and a command
    // without a result set gets a table of no columns.
    std::shared_ptr<CResultRows> MakeRows(const PGresult* result) const
    {
        std::vector<QString> names;
        for (int i = 0; i < PQnfields(result); ++i) {
            const char* name = PQfname(result, i);
            names.push_back(Utf8ToText(name, std::strlen(name)));
        }
        auto rows = std::make_shared<CResultRows>(std::move(names));
        for (size_t i = 0; i < m_types.size(); ++i)
            rows->SetDeclaredType(static_cast<int>(i), CResultRows::AdoTypeOfKind(KindOfType(m_types[i])));
        return rows;
    }

private:
    void FreeDecoded()
    {
        for (unsigned char* p : m_decoded) PQfreemem(p);
        m_decoded.clear();
    }

    std::vector<Oid> m_types;
    std::vector<CResultRows::Cell> m_cells;
    std::vector<unsigned char*> m_decoded;
};

// Replaces libpq's default, which prints the server's notices to stderr.
void IgnoreNotice(void*, const char*) {}

// One cell in COPY's text format: \N for NULL, the special characters escaped.
void AppendCopyCell(std::string& out, const CResultRows::Cell& cell)
{
    // Enough for both: a 64-bit integer takes at most 20 characters, a shortest double at most 24.
    char number[32];
    switch (cell.kind) {
    case CellKind::Null: out += "\\N"; return;
    case CellKind::Integer: out.append(number, std::to_chars(number, number + sizeof number, cell.integer).ptr); return;
    case CellKind::Bool: out += cell.integer ? 't' : 'f'; return;
    case CellKind::Real:
    case CellKind::Date:
        // The shortest text that reads back as the same double.
        out.append(number, std::to_chars(number, number + sizeof number, cell.real).ptr);
        return;
    case CellKind::Text:
    case CellKind::Bytes: break;
    }
    // Tab ends a cell and line feed ends a row, so neither may appear raw. Doubling the backslash
    // also keeps a text of \N apart from NULL: it goes out as \\N.
    for (size_t i = 0; i < cell.size; ++i) {
        const char c = cell.data[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

QByteArray SqlStateOf(const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QByteArray(state) : QByteArray();
}

// The values of one statement as the texts libpq sends.
class ValueTexts
{
public:
    explicit ValueTexts(const BoundValues& values) : m_numbers(values.size()), m_texts(values.size())
    {
        for (size_t i = 0; i < values.size(); ++i) {
            const BoundValue& v = values[i];
            switch (v.kind) {
            case BoundValue::Kind::Text: m_texts[i] = v.text.constData() ? v.text.constData() : ""; break;
            case BoundValue::Kind::Integer:
                m_numbers[i] = std::to_string(v.integer);
                m_texts[i] = m_numbers[i].c_str();
                break;
            case BoundValue::Kind::Real:
                m_numbers[i] = FormatShortest(v.real).toStdString();
                m_texts[i] = m_numbers[i].c_str();
                break;
            }
        }
    }
    const char* const* Pointers() const { return m_texts.data(); }

private:
    std::vector<std::string> m_numbers;
    std::vector<const char*> m_texts;
};

// Rows sent before the server's answers are read: few enough that neither side's
// socket buffer fills while the other waits.
constexpr size_t kPipelineChunk = 500;

}  // namespace

// Ends a wait for the server that outlasts its deadline by shutting the socket
// down: libpq's blocked read then returns, and the connection is broken. The
// socket stays open (only PQfinish on the GUI thread closes it), and Disarm
// returns only once no shutdown can follow.
class CAnswerWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    CAnswerWatchdog() : m_thread([this] { Watch(); }) {}
    ~CAnswerWatchdog()
    {
        {
            // The lock is given back before join, because Watch needs it to wake and see m_bStop.
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CAnswerWatchdog(const CAnswerWatchdog&) = delete;
    CAnswerWatchdog& operator=(const CAnswerWatchdog&) = delete;

    void Arm(int socket, std::chrono::milliseconds deadline)
    {
        {
            std::lock_guard lock(m_mutex);
            m_nSocket = socket;
            m_until = Clock::now() + deadline;
            // PQsocket gives -1 when there is no connection; then there is nothing to shut down
            // and no deadline runs.
            m_bArmed = socket >= 0;
            m_bFired = false;
        }
        m_wake.notify_all();
    }

    // Whether the deadline passed since Arm.
    bool Disarm()
    {
        // Watch holds this mutex while it shuts the socket down, so the call either comes first
        // and prevents it or comes after and reports it.
        std::lock_guard lock(m_mutex);
        m_bArmed = false;
        return m_bFired;
    }

private:
    void Watch()
    {
        // The mutex is held except while waiting. Each wake only leads to another look at the
        // flags, so a stray wake-up does no harm. Disarm wakes nobody: the thread sleeps on to the
        // old deadline, finds m_bArmed false and goes back to waiting.
        std::unique_lock lock(m_mutex);
        while (!m_bStop) {
            if (!m_bArmed) {
                m_wake.wait(lock);
            } else if (Clock::now() >= m_until) {
                ::shutdown(m_nSocket, SHUT_RDWR);
                m_bFired = true;
                m_bArmed = false;
            } else {
                m_wake.wait_until(lock, m_until);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_nSocket = -1;
    Clock::time_point m_until;
    bool m_bArmed = false;
    bool m_bFired = false;
    bool m_bStop = false;
    std::thread m_thread;  // last: it starts once the members above are ready
};

CPostgresEngine::CPostgresEngine() : m_pWatchdog(std::make_unique<CAnswerWatchdog>()) {}

CPostgresEngine::~CPostgresEngine() { Close(); }

bool CPostgresEngine::Open(const DbLocation& location)
{
    Close();
    const QString source = location.source.trimmed();
    const qsizetype colon = source.lastIndexOf(u':');
    const QByteArray host = (colon < 0 ? source : source.left(colon)).toUtf8();
    const QByteArray port = colon < 0 ? QByteArray() : source.mid(colon + 1).toUtf8();
    const QByteArray dbname = location.catalog.toUtf8();
    const QByteArray user = location.userName.toUtf8();
    const QByteArray password = location.password.toUtf8();
    // Empty values are left to libpq's defaults. A server that stops answering
    // at the TCP level is given up after about 30 s.
    const char* keys[] = {"host",
                          "port",
                          "dbname",
                          "user",
                          "password",
                          "connect_timeout",
                          "keepalives",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          "client_encoding",
                          "options",
                          "application_name",
                          nullptr};
    // A restore counts the program's other sessions by their name.
    const char* values[] = {host.constData(),
                            port.constData(),
                            dbname.constData(),
                            user.constData(),
                            password.constData(),
                            "5",
                            "1",
                            "10",
                            "5",
                            "3",
                            "30000",
                            "UTF8",
                            "-c DateStyle=ISO",
                            location.programSession ? kProgramSessionName : "",
                            nullptr};
    m_conn = PQconnectdbParams(keys, values, 0);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        Fail(m_conn ? PQerrorMessage(m_conn) : "out of memory", nullptr);
        Close();
        // A server that answers a ping is there: it refused this session itself.
        m_openRefused = PQpingParams(keys, values, 0) == PQPING_OK;
        return false;
    }
    PQsetNoticeProcessor(m_conn, IgnoreNotice, nullptr);
    // A statement or a lock wait that takes too long is cancelled by the server itself.
    if (!Execute(QStringLiteral("SET statement_timeout = '30s'"), {}) ||
        !Execute(LockTimeoutStatement(m_lockWait), {})) {
        Close();
        return false;
    }
    return true;
}

QString CPostgresEngine::QuotedIdentifier(const QString& name) const
{
    if (!m_conn) return CDbEngine::QuotedIdentifier(name);
    // libpq stops at a NUL: such a name would be cut short, so it quotes as nothing.
    if (name.contains(QChar(0))) return {};
    const QByteArray utf8 = name.toUtf8();
    char* quoted = PQescapeIdentifier(m_conn, utf8.constData(), size_t(utf8.size()));
    if (!quoted) return {};
    const QString text = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return text;
}

QString CPostgresEngine::PasswordVerifier(const QString& account, const QString& password)
{
    if (!m_conn) return {};
    QByteArray secret = password.toUtf8();
    char* verifier = PQencryptPasswordConn(m_conn, secret.constData(), account.toUtf8().constData(), "scram-sha-256");
    secret.fill('\0');
    if (!verifier) return {};
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}

void CPostgresEngine::SetLockWait(std::chrono::milliseconds wait)
{
    m_lockWait = wait;
    if (m_conn) Execute(LockTimeoutStatement(wait), {});
}

void CPostgresEngine::Close()
{
    if (!m_conn) return;
    PQfinish(m_conn);
    m_conn = nullptr;
    // The mark belongs to the connection just freed, so the next one starts without it.
    m_bCut = false;
}

// m_bCut is asked as well, because libpq notices a shut socket only at its next read or write and
// may still report the connection as good.
bool CPostgresEngine::IsBroken() const { return !m_conn || m_bCut || PQstatus(m_conn) == CONNECTION_BAD; }

bool CPostgresEngine::StillConnected()
{
    if (IsBroken()) return false;
    // Whatever the server sent while the connection sat idle is read now: a
    // closed connection (the server restarted, the backend was ended) shows as
    // the end of the stream, which makes libpq mark it bad. Nothing is sent.
    const int socket = PQsocket(m_conn);
    for (int reads = 0; reads < 64; ++reads) {
        pollfd waiting{socket, POLLIN, 0};
        // A timeout of 0 makes poll only look: with nothing waiting the loop ends at once.
        if (::poll(&waiting, 1, 0) <= 0) break;
        if (!PQconsumeInput(m_conn)) return false;
        if (PQstatus(m_conn) != CONNECTION_OK) return false;
    }
    return PQstatus(m_conn) == CONNECTION_OK;
}

// m_bCut goes into the classification, so after a wait for the server EndWait has to run before
// this.
void CPostgresEngine::Fail(const char* message, const char* sqlState)
{
    m_strError = QString::fromUtf8(message ? message : "");
    const bool bad = !m_conn || PQstatus(m_conn) == CONNECTION_BAD;
    m_fault = ClassifyPostgresFailure(bad, QByteArray(sqlState ? sqlState : ""), m_bCut);
}

void CPostgresEngine::EndWait()
{
    if (m_pWatchdog->Disarm()) m_bCut = true;
}

QByteArray CPostgresEngine::NumberedPlaceholders(const QByteArray& sql)
{
    QByteArray out;
    out.reserve(sql.size() + 16);
    int number = 0;
    const qsizetype n = sql.size();
    auto isWordByte = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    qsizetype i = 0;
    while (i < n) {
        const char c = sql[i];
        const qsizetype start = i;
        if (c == '\'') {
            // E'...' takes backslash escapes; '' is a quote inside either kind.
            const bool escapes =
                i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !isWordByte(sql[i - 2]));
            for (++i; i < n; ++i) {
                if (escapes && sql[i] == '\\') {
                    ++i;
                    continue;
                }
                if (sql[i] == '\'') {
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        } else if (c == '"') {
            for (++i; i < n; ++i) {
                if (sql[i] == '"') {
                    if (i + 1 < n && sql[i + 1] == '"') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int depth = 0;
            while (i < n) {
                if (sql[i] == '/' && i + 1 < n && sql[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == '*' && i + 1 < n && sql[i + 1] == '/') {
                    i += 2;
                    if (--depth == 0) break;
                } else
                    ++i;
            }
        } else if (c == '$' && !(i > 0 && isWordByte(sql[i - 1]))) {
            // $tag$ ... $tag$; $1 and the like are left alone.
            qsizetype j = i + 1;
            while (j < n && isWordByte(sql[j]) && !(j == i + 1 && sql[j] >= '0' && sql[j] <= '9')) ++j;
            if (j < n && sql[j] == '$') {
                const QByteArray tag = sql.mid(i, j - i + 1);
                const qsizetype close = sql.indexOf(tag, j + 1);
                i = close < 0 ? n : close + tag.size();
            } else {
                ++i;
            }
        } else if (c == '?') {
            out += '$';
            out += QByteArray::number(++number);
            ++i;
            continue;
        } else {
            ++i;
        }
        out += sql.mid(start, i - start);
    }
    return out;
}

// On success the watchdog is still armed: the caller must read results until null and then call
// EndWait. On failure no wait is left running.
bool CPostgresEngine::Send(const QString& statement, const BoundValues& values)
{
    if (!m_conn || m_bCut) {
        Fail("not open", nullptr);
        m_fault = DbFault::Lost;
        return false;
    }
    // A statement without values is sent as it stands.
    const QByteArray sql = values.empty() ? statement.toUtf8() : NumberedPlaceholders(statement.toUtf8());
    const ValueTexts texts(values);
    // Text values with no type: the server infers each from its place in the statement.
    m_pWatchdog->Arm(PQsocket(m_conn), m_deadline);
    // This call takes one command at a time, so statements cannot be joined with semicolons; Open
    // sends its two SETs separately.
    if (!PQsendQueryParams(m_conn, sql.constData(), static_cast<int>(values.size()), nullptr, texts.Pointers(), nullptr,
                           nullptr, 0)) {
        EndWait();
        Fail(PQerrorMessage(m_conn), nullptr);
        return false;
    }
    return true;
}

namespace {

// The first failure among the results of one statement.
struct Failure
{
    bool failed = false;
    QByteArray message, sqlState;
    void Note(const PGresult* result)
    {
        if (failed) return;
        failed = true;
        message = PQresultErrorMessage(result);
        sqlState = SqlStateOf(result);
    }
};

}  // namespace

bool CPostgresEngine::Execute(const QString& statement, const BoundValues& values)
{
    if (!Send(statement, values)) return false;
    Failure failure;
    bool any = false;
    while (PGresult* result = PQgetResult(m_conn)) {
        ResultGuard guard{result};
        const ExecStatusType status = PQresultStatus(result);
        any = true;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) failure.Note(result);
    }
    EndWait();
    if (failure.failed)
        Fail(failure.message.constData(), failure.sqlState.constData());
    else if (!any)
        Fail(PQerrorMessage(m_conn), nullptr);
    return !failure.failed && any;
}

bool CPostgresEngine::ExecuteBatch(const QString& statement, size_t rowCount, const BatchRowValues& rowValues,
                                   std::int64_t& failedRow)
{
    failedRow = -1;
    if (!m_conn || m_bCut) {
        Fail("not open", nullptr);
        m_fault = DbFault::Lost;
        return false;
    }
    if (rowCount == 0) return true;
    BoundValues values;
    if (!BindFirstBatchRow(rowValues, values, failedRow)) {
        Fail(kUnboundBatchRow.toUtf8().constData(), nullptr);
        return false;
    }
    const int parameters = static_cast<int>(values.size());
    const QByteArray sql = NumberedPlaceholders(statement.toUtf8());
    {
        m_pWatchdog->Arm(PQsocket(m_conn), m_deadline);
        ResultGuard prepared{PQprepare(m_conn, "", sql.constData(), parameters, nullptr)};
        EndWait();
        if (PQresultStatus(prepared.result) != PGRES_COMMAND_OK) {
            if (prepared.result)
                Fail(PQresultErrorMessage(prepared.result), SqlStateOf(prepared.result).constData());
            else
                Fail(PQerrorMessage(m_conn), nullptr);
            return false;
        }
    }
    // The rows go in a pipeline, chunk by chunk, each chunk answered before the
    // next is sent (and within the deadline of one statement).
    if (!PQenterPipelineMode(m_conn)) {
        Fail(PQerrorMessage(m_conn), nullptr);
        return false;
    }
    bool ok = true;
    for (size_t first = 0; ok && first < rowCount; first += kPipelineChunk) {
        const size_t end = std::min(rowCount, first + kPipelineChunk);
        m_pWatchdog->Arm(PQsocket(m_conn), m_deadline);
        for (size_t sent = first; sent < end; ++sent) {
            const bool bound = sent == 0 || rowValues(sent, values);
            const ValueTexts texts(values);
            if (!bound || static_cast<int>(values.size()) != parameters ||
                !PQsendQueryPrepared(m_conn, "", parameters, texts.Pointers(), nullptr, nullptr, 0)) {
                Fail(!bound                                          ? kUnboundBatchRow.toUtf8().constData()
                     : static_cast<int>(values.size()) != parameters ? "parameter count mismatch"
                                                                     : PQerrorMessage(m_conn),
                     nullptr);
                failedRow = static_cast<std::int64_t>(sent);
                ok = false;
                break;
            }
        }
        if (!PQpipelineSync(m_conn)) {
            EndWait();
            if (ok) Fail(PQerrorMessage(m_conn), nullptr);
            ok = false;
            break;
        }
        // One result and a null per row sent, then the sync's own result.
        size_t row = first;
        int nulls = 0;
        Failure failure;
        for (;;) {
            PGresult* result = PQgetResult(m_conn);
            if (!result) {
                // Two nulls in a row: nothing more comes (the connection broke).
                if (++nulls > 1) break;
                continue;
            }
            ResultGuard guard{result};
            nulls = 0;
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_PIPELINE_SYNC) break;
            if (status != PGRES_COMMAND_OK && status != PGRES_PIPELINE_ABORTED && ok && !failure.failed) {
                failure.Note(result);
                failedRow = static_cast<std::int64_t>(row);
            }
            ++row;
        }
        EndWait();
        if (failure.failed) {
            Fail(failure.message.constData(), failure.sqlState.constData());
            ok = false;
        }
        if (PQstatus(m_conn) == CONNECTION_BAD) {
            if (ok) Fail(PQerrorMessage(m_conn), nullptr);
            ok = false;
        }
    }
    PQexitPipelineMode(m_conn);
    return ok;
}

std::shared_ptr<const CResultRows> CPostgresEngine::Query(const QString& statement, const BoundValues& values)
{
    if (!Send(statement, values)) return nullptr;
    // Has to come straight after sending, before the first PQgetResult. Each row then arrives as a
    // result of its own and is freed at once, so libpq need not hold the whole table.
    PQsetSingleRowMode(m_conn);
    std::shared_ptr<CResultRows> rows;
    std::unique_ptr<RowReader> reader;
    Failure failure;
    bool outOfMemory = false;
    // Every result is taken, even after a failure, so the connection is ready again.
    while (PGresult* result = PQgetResult(m_conn)) {
        ResultGuard guard{result};
        if (failure.failed || outOfMemory) continue;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            failure.Note(result);
            continue;
        }
        try {
            if (!reader) {
                reader = std::make_unique<RowReader>(result);
                rows = reader->MakeRows(result);
            }
            // One row at a time; all of them should the server not take single-row mode.
            for (int row = 0; row < PQntuples(result); ++row) rows->AppendRow(reader->Read(result, row));
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }
    EndWait();
    if (failure.failed) {
        Fail(failure.message.constData(), failure.sqlState.constData());
        return nullptr;
    }
    if (outOfMemory || !rows) {
        Fail(outOfMemory ? "out of memory" : PQerrorMessage(m_conn), nullptr);
        return nullptr;
    }
    return rows;
}

bool CPostgresEngine::InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first,
                                 int count)
{
    if (!m_conn) {
        Fail("not open", nullptr);
        return false;
    }
    const int width = static_cast<int>(columns.size());
    if (width == 0 || width != rows.ColumnCount()) {
        Fail("column count mismatch", nullptr);
        return false;
    }
    const QByteArray sql =
        (QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns.join(u',') + QStringLiteral(") FROM STDIN"))
            .toUtf8();
    auto failWith = [this](const PGresult* result) {
        if (!result) return Fail(PQerrorMessage(m_conn), nullptr);
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        Fail(primary ? primary : PQresultErrorMessage(result), SqlStateOf(result).constData());
    };
    {
        ResultGuard started{PQexec(m_conn, sql.constData())};
        if (PQresultStatus(started.result) != PGRES_COPY_IN) {
            failWith(started.result);
            return false;
        }
    }
    constexpr size_t kFlushAt = size_t(1) << 20;
    std::string buffer;
    bool sent = true;
    try {
        buffer.reserve(kFlushAt + 4096);
        std::vector<CResultRows::Cell> cells(static_cast<size_t>(width));
        for (int row = first; row < first + count && sent; ++row) {
            rows.RowCells(row, cells.data());
            for (int c = 0; c < width; ++c) {
                if (c) buffer += '\t';
                AppendCopyCell(buffer, cells[static_cast<size_t>(c)]);
            }
            buffer += '\n';
            if (buffer.size() >= kFlushAt) {
                sent = PQputCopyData(m_conn, buffer.data(), static_cast<int>(buffer.size())) == 1;
                buffer.clear();
            }
        }
    } catch (const std::bad_alloc&) {
        sent = false;
    }
    if (sent && !buffer.empty()) sent = PQputCopyData(m_conn, buffer.data(), static_cast<int>(buffer.size())) == 1;
    // A copy that could not be sent whole is ended as failed, so the server keeps none of it.
    PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent");
    bool ok = sent;
    if (!sent) Fail(PQerrorMessage(m_conn), nullptr);
    while (PGresult* result = PQgetResult(m_conn)) {
        ResultGuard guard{result};
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            if (ok) failWith(result);
            ok = false;
        }
    }
    return ok;
}

bool CPostgresEngine::ClaimSoleUse(int& others)
{
    others = -1;
    const auto rows = Query(QStringLiteral("select count(*) from pg_stat_activity where application_name = ? and "
                                           "datname = current_database() and pid <> pg_backend_pid()"),
                            {BoundValue{BoundValue::Kind::Text, QByteArray(kProgramSessionName), 0, 0.0}});
    if (!rows || rows->RowCount() != 1) return false;
    others = static_cast<int>(rows->Value(0, 0).integer);
    return others == 0;
}
