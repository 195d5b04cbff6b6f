#pragma once
#include "base/Settings.h"
#include "data/DbChanges.h"
#include "data/DbFault.h"
#include "data/StatementParams.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class CDbEngine;
class CSqliteEngine;
class CResultRows;

// One statement and the rows of values it runs for, one '?' list per row.
struct StatementBatch
{
    QString statement;
    std::vector<StatementParams> rows;
};

// Why ExecuteMany stored nothing: the batch and its row that the database refused
// (row -1 when no row was at fault: the transaction could not begin or commit),
// with the engine's message.
struct BatchRefusal
{
    size_t batch = 0;
    std::int64_t row = -1;
    QString message;
    DbFault fault = DbFault::Refused;  // the class of the failure, as it was met
};

// The program's one database connection. It takes the provider connection string
// "Provider=...; Data Source=...; Initial Catalog=...; User ID=...; PWD=..." and
// reaches the database through the engine that the provider and source name:
//   - Provider SQLOLEDB.1 (the default) with Data Source "." is the embedded
//     database, the SQLite file <Initial Catalog>.db in the working directory,
//     which must exist;
//   - Provider PostgreSQL is a PostgreSQL server at Data Source "host" or "host:port";
//   - Provider ODBC is a database behind unixODBC: the data source of key DSN, or
//     the driver of key Driver with Data Source and Initial Catalog (neither: no
//     connection). Its dialect (SQLite, PostgreSQL or another) is asked once open.
// Failures never leave the object: they come out as false, and a failed
// statement also as one message "SQL:<statement> 执行异常！".
//
// Within an action (CDbAction) a failure that is not the statement's own
// refusal (the database lost, not answering, locked, read-only or full) is shown
// once, in its own words, and ends the action's talk with the database: every
// later statement of the action fails at once and quietly, and so do the
// messages of the result sets and lists. The next action starts afresh: a
// connection known lost is reopened first (one attempt), and on PostgreSQL one
// that sat idle for a while is checked first, so that a server that closed it
// meanwhile costs no message.
class CDbConnection
{
public:
    static constexpr char kDefaultProvider[] = "SQLOLEDB.1";
    static constexpr std::chrono::milliseconds kDefaultIdleCheck{10000};
    static constexpr const char* kOdbcProvider = kOdbcProviderName;

    // Where provider ODBC finds the database.
    struct OdbcSource
    {
        QString dsn;
        QString driver;
    };

    CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;
    virtual ~CDbConnection();

    // Builds the connection string and opens it. An empty provider is the default one.
    bool Connect(const QString& host, const QString& database, const QString& userName, const QString& password,
                 int options, const QString& provider = QString(), const OdbcSource& odbc = {});
    // Opens the connection (closing it first when open); an empty text reopens the
    // last connection string.
    bool Open(const QString& connectionString, int options);
    bool IsOpen() const;
    void Close();
    // Closes, then gives up the underlying connection for good.
    void Release();

    // Runs one statement with its parameter values (one per '?', in order).
    bool Execute(const QString& statement, const StatementParams& params, int options);
    // Execute without the message: false when the statement failed.
    bool ExecuteQuietly(const QString& statement, const StatementParams& params);
    // Runs the batches in order in one transaction (a CDbTransaction: a savepoint
    // within one that is open), each statement prepared once and reused for all
    // its rows. All rows are stored, or (after a rollback) none and the refusal
    // comes back. No message of its own.
    std::optional<BatchRefusal> ExecuteMany(const std::vector<StatementBatch>& batches);
    std::optional<BatchRefusal> ExecuteMany(const QString& statement, const std::vector<StatementParams>& rows);
    // One statement prepared once for rowCount rows whose values the caller binds
    // itself (row by row, in order, into values it may reuse), inside the caller's
    // transaction: for bulk work that makes nothing per row. No message of its own.
    std::optional<BatchRefusal> ExecuteBound(const QString& statement, size_t rowCount,
                                             const BatchRowValues& rowValues);

    static QString BuildConnectionString(const QString& provider, const QString& host, const QString& database,
                                         const QString& userName, const QString& password, const OdbcSource& odbc = {});

    // For result sets bound to this connection: every row of the statement, or
    // null (quietly) when it fails.
    std::shared_ptr<const CResultRows> Query(const QString& statement, const StatementParams& params);
    bool HasConnectionObject() const { return m_hasObject; }
    // The engine of the last successful Open; None before. Over ODBC the dialect of
    // the database system behind the driver.
    DbEngine Engine() const;
    // Whether the database is reached through ODBC (so no engine's own interface
    // such as SQLite's backup can be used on it).
    bool ThroughOdbc() const;
    // The database system's name ("SQLite", "PostgreSQL", "Microsoft SQL Server", …).
    QString DbmsName() const;
    // The engine's text for the last failure, for diagnostics and for the few
    // messages that give the engine's reason.
    QString LastError() const;

    // Whether the provider and host name the embedded database (an empty provider is the default).
    static bool IsEmbedded(const QString& provider, const QString& host);
    // How messages name a database: the embedded one by its file in the working
    // directory, a server's as "database <catalog> on <host>", an ODBC one by
    // its data source or driver.
    static QString Describe(const QString& provider, const QString& host, const QString& catalog,
                            const OdbcSource& odbc = {});

    // The Initial Catalog of the connection string.
    QString Catalog() const;
    // How messages name the database: the embedded one by its file (also while
    // it is not open), a server's as "database <catalog> on <source>". Never a password.
    QString Description() const;
    // The embedded database's file while open; empty for a server.
    QString DatabaseFile() const;
    // Changes whenever another connection has committed to the database; none
    // when the engine cannot tell (see CDbEngine::OthersChangeCount).
    std::optional<qint64> OthersChangeCount();

    // Whole-database copies of an embedded database (false for a server): a
    // consistent copy into a new file (made 0600) that never writes to the
    // database, and the replacement of the database file by another in one
    // rename, after which the connection is open on the new file.
    bool CopyDatabaseTo(const QString& file);
    bool ReplaceDatabaseFile(const QString& file);
    // Inside a read transaction that has read the embedded database: the file's
    // bytes as they stand, to the sink in large blocks after its size (false
    // for a server, or a database with a write-ahead log).
    bool ReadDatabaseImage(const std::function<bool(qint64 size)>& start,
                           const std::function<bool(const char*, qint64)>& sink);

    // A connection of a desk or command (set before Connect): on the embedded
    // engine it holds a shared lock on <database>.lock while open, on
    // PostgreSQL it connects with application_name 'quorvan'.
    void SetProgramSession(bool session) { m_programSession = session; }
    // Whether no other program session uses the database; on the embedded
    // engine it then stays so until ReleaseSoleUse (or Close). others: how
    // many do, -1 when that cannot be told.
    bool ClaimSoleUse(int& others);
    void ReleaseSoleUse();
    // A private in-memory SQLite database holding the image's pages (empty:
    // a new database); read-only when asked. For checks of a database image.
    bool OpenMemory(const QByteArray& image, bool readOnly);
    // The embedded database read-only: the file (a full path), never written.
    bool OpenReadOnlyFile(const QString& file);
    // Appends the rows [first, first + count) of a result to the table's
    // columns, every value exactly as it is, NULLs included (quietly).
    bool InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first, int count);

    // The operator the login admitted (or the tool that works on the database);
    // the audit trail records it with every change.
    void SetOperatorName(const QString& name) { m_operator = name; }
    const QString& OperatorName() const { return m_operator; }
    // The admitted operator's role, as the login and each command read it. A
    // connection whose operator no login admitted (the tools) has none and is
    // not fenced by roles.
    void SetOperatorRole(const QString& role)
    {
        m_role = role;
        m_roleFenced = true;
    }
    const QString& OperatorRole() const { return m_role; }
    bool RoleFenced() const { return m_roleFenced; }

    // The tables seen in the database since it was opened (DbCatalog's HasTable
    // keeps them: a table does not vanish under an open connection).
    bool KnowsTable(const QString& table) const { return m_knownTables.contains(table); }
    void NoteTableKnown(const QString& table) { m_knownTables << table; }

    // How many CDbTransaction objects are open on it: the outermost one is the
    // engine's transaction, the inner ones are savepoints within it.
    int TransactionDepth() const { return m_transactionDepth; }

    // Where committed changes are told (CDbChanges::committed).
    CDbChanges* Changes() const { return m_changes.get(); }
    // A statement changed the table: told when its transaction commits, at once
    // outside one; a rollback of the outermost transaction forgets it.
    void NoteChanged(const QString& table);

    // The class of the last statement's failure; None after a success.
    DbFault LastFault() const { return m_lastFault; }
    // Whether the current action has met a fault (and so sends nothing more).
    bool ActionFaulted() const { return m_actionDepth > 0 && m_actionFault != DbFault::None; }
    // Whether the connection is known to be unusable until it is reopened.
    bool IsLost() const { return m_lost; }
    // PostgreSQL: an action this long after the last statement first checks the connection.
    void SetIdleCheckAfter(std::chrono::milliseconds idle) { m_idleCheck = idle; }
    // PostgreSQL: the longest wait for the server (35 s), for this connection and every reconnect.
    void SetAnswerDeadline(std::chrono::milliseconds deadline);
    // How long a statement or a table lock waits for another session's lock before
    // it fails as locked, for this connection and every reconnect: kDefaultLockWait,
    // or the milliseconds of QUORVAN_LOCK_WAIT_MS when set (for tests whose child
    // processes meet a held lock).
    std::chrono::milliseconds LockWait() const { return m_lockWait; }
    void SetLockWait(std::chrono::milliseconds wait);

private:
    bool OpenParsed();
    // An SQLite database opened by the engine's own call, outside any connection string.
    bool OpenDirect(const std::function<bool(CSqliteEngine&)>& open);
    // One batch of ExecuteMany inside its transaction.
    std::optional<BatchRefusal> RunBatch(size_t index, const QString& statement,
                                         const std::vector<StatementParams>& rows);
    // Whether a statement may go out now; in an action, the first one reopens
    // or checks the connection as needed.
    bool MaySend();
    // Notes how a statement went: the fault class, whether the connection is
    // lost, and the action's fault (shown once).
    void NoteResult(bool ok);
    void RaiseFault(DbFault fault);
    // A rollback must reach the database even after a fault of the action.
    bool ExecuteEvenAfterFault(const QString& statement);

    friend class CDbTransaction;
    friend class CDbAction;
    friend class CQuietFaults;

    QString m_connectionString;
    QString m_operator;
    QString m_role;
    bool m_roleFenced = false;
    QStringList m_knownTables;
    int m_transactionDepth = 0;
    QStringList m_changedTables;
    std::unique_ptr<CDbChanges> m_changes;
    bool m_hasObject = true;
    bool m_programSession = false;
    std::unique_ptr<CDbEngine> m_engine;

    DbFault m_lastFault = DbFault::None;
    bool m_lost = false;
    int m_actionDepth = 0;
    int m_quietDepth = 0;
    DbFault m_actionFault = DbFault::None;
    bool m_actionChecked = false;  // the action's first statement found the connection usable
    std::chrono::steady_clock::time_point m_lastStatement;
    std::chrono::milliseconds m_idleCheck = kDefaultIdleCheck;
    std::chrono::milliseconds m_answerDeadline{35000};
    std::chrono::milliseconds m_lockWait;
};
