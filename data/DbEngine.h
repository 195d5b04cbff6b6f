#pragma once
#include "data/DbFault.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CResultRows;

// The SQL dialect behind a connection: which statement, binding and type rules
// apply. Other is a database system reached through ODBC that the program reads
// only as the source of a migration.
enum class DbEngine { None, Sqlite, PostgreSql, Other };

// One value bound to a '?' of a statement, as the engine takes it.
struct BoundValue
{
    enum class Kind { Text, Integer, Real };
    Kind kind = Kind::Text;
    QByteArray text;  // UTF-8; never null for a text value
    std::int64_t integer = 0;
    double real = 0.0;
};
using BoundValues = std::vector<BoundValue>;
// Puts the values of one row of a batch into values; false when they cannot be bound.
using BatchRowValues = std::function<bool(size_t row, BoundValues& values)>;
// Why a row of a batch was not sent.
inline const QString kUnboundBatchRow = QStringLiteral("a value cannot be bound");
// The values of a batch's first row, which tell how many parameters its
// statement takes; false with failedRow 0 when they cannot be bound.
inline bool BindFirstBatchRow(const BatchRowValues& rowValues, BoundValues& values, std::int64_t& failedRow)
{
    if (rowValues(0, values)) return true;
    failedRow = 0;
    return false;
}

// How long a statement waits for a lock that another session holds before it
// fails as locked (SQLite's busy timeout, PostgreSQL's lock_timeout).
inline constexpr std::chrono::milliseconds kDefaultLockWait{5000};

// The name in double quotes, its own double quotes doubled (standard SQL).
inline QString StandardQuotedIdentifier(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Where an engine finds its database, taken from the connection string.
struct DbLocation
{
    QString source;   // Data Source
    QString catalog;  // Initial Catalog
    QString userName;
    QString password;
    // Provider ODBC: a data source name, or a driver name.
    QString dsn;
    QString driver;
    // A desk or command of the program (not a scratch copy): it shows itself to
    // a restore, which refuses a database that another such session uses.
    bool programSession = false;
};

// One database engine behind CDbConnection. Every operation runs on the calling
// (GUI) thread and reports failure as false or null; none throws.
class CDbEngine
{
public:
    virtual ~CDbEngine() = default;

    virtual DbEngine Kind() const = 0;
    virtual bool Open(const DbLocation& location) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Runs one statement with one value per '?', in order.
    virtual bool Execute(const QString& statement, const BoundValues& values) = 0;
    // Runs one statement once for each of rowCount rows, prepared once and reused;
    // the values of each row come from rowValues (false: that row cannot be bound).
    // Stops at the first row refused and gives its index in failedRow (-1 when the
    // statement itself was refused). The caller holds the transaction.
    virtual bool ExecuteBatch(const QString& statement, size_t rowCount, const BatchRowValues& rowValues,
                              std::int64_t& failedRow) = 0;
    // Runs one statement and copies every row it gives; null when the statement
    // fails or any row cannot be read, so a result is always complete.
    virtual std::shared_ptr<const CResultRows> Query(const QString& statement, const BoundValues& values) = 0;
    // The engine's text for the last failure (for diagnostics, never shown).
    virtual QString LastError() const = 0;
    // The class of the last failure.
    virtual DbFault LastFault() const = 0;
    // Whether the connection can no longer carry a statement (it must be reopened).
    virtual bool IsBroken() const { return !IsOpen(); }
    // Whether the server still holds the connection after a pause, checked
    // without sending anything; engines without a server always do.
    virtual bool StillConnected() { return IsOpen(); }
    // How long any wait for the server may last; set before Open.
    virtual void SetAnswerDeadline(std::chrono::milliseconds /*deadline*/) {}
    // How long a statement waits for another session's lock; before Open or between statements.
    virtual void SetLockWait(std::chrono::milliseconds /*wait*/) {}
    // Whether the database is reached through an ODBC driver (no native handle).
    virtual bool ThroughOdbc() const { return false; }
    // The database system's name, as messages give it.
    virtual QString DbmsName() const = 0;
    // The name as an SQL identifier in double quotes, for the statements that
    // take no parameter in its place (roles and grants).
    virtual QString QuotedIdentifier(const QString& name) const { return StandardQuotedIdentifier(name); }
    // A server account's password as the server keeps it (a SCRAM-SHA-256
    // verifier made here), so that the password itself never travels in the
    // text of a statement; empty when the engine has no accounts or fails.
    virtual QString PasswordVerifier(const QString& /*account*/, const QString& /*password*/) { return {}; }
    // After a failed Open: whether the server answered and refused the session
    // (a wrong password or an unknown account), rather than not being reached.
    virtual bool OpenRefusedByServer() const { return false; }

    // The file of an embedded database; empty for a server.
    virtual QString DatabaseFile() const { return {}; }
    // A number that changes whenever another connection has committed a change
    // to the database (never for this connection's own); none when the engine
    // cannot tell, or on failure.
    virtual std::optional<qint64> OthersChangeCount() { return std::nullopt; }
    // A consistent copy of the whole database into a new file, without writing
    // to the database; an engine without a database file cannot.
    virtual bool CopyDatabaseTo(const QString& /*file*/) { return false; }
    // Inside a read transaction that has read the database: its file's bytes,
    // consistent while the transaction lasts, in large blocks to the sink; the
    // size first. False when the engine cannot (a server, a write-ahead log).
    virtual bool ReadDatabaseImage(const std::function<bool(qint64 size)>& /*start*/,
                                   const std::function<bool(const char*, qint64)>& /*sink*/)
    {
        return false;
    }
    // Replaces the embedded database file by the file in one rename and opens it.
    virtual bool ReplaceDatabaseFile(const QString& /*file*/) { return false; }
    // Whether no other program session uses the database; when none does, the
    // engine keeps it so (the embedded lock file held exclusively) until
    // ReleaseSoleUse. others: how many do (-1 when not known).
    virtual bool ClaimSoleUse(int& others)
    {
        others = 0;
        return true;
    }
    virtual void ReleaseSoleUse() {}
    // Appends the rows [first, first + count) of a result to the table, each
    // cell exactly as it is (NULL as NULL) into the column of its place. This
    // one sends multi-row inserts; an engine may have a faster way.
    virtual bool InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first,
                            int count);
};
