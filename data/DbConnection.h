#pragma once
#include "data/StatementParams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CDbEngine;
class CResultRows;

// One statement and the rows of values it runs for, one '?' list per row.
struct StatementBatch {
    QString statement;
    std::vector<StatementParams> rows;
};

// Why ExecuteMany stored nothing: the batch and its row that the database refused
// (row -1 when no row was at fault: the transaction could not begin or commit),
// with the engine's message.
struct BatchRefusal {
    size_t batch = 0;
    std::int64_t row = -1;
    QString message;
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
class CDbConnection {
public:
    static constexpr char kDefaultProvider[] = "SQLOLEDB.1";
    static constexpr char kOdbcProvider[] = "ODBC";

    // Where provider ODBC finds the database.
    struct OdbcSource {
        QString dsn;
        QString driver;
    };

    CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;
    virtual ~CDbConnection();

    // Builds the connection string and opens it. An empty provider is the default one.
    bool Connect(const QString& host, const QString& database, const QString& userName,
                 const QString& password, int options, const QString& provider = QString(),
                 const OdbcSource& odbc = {});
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

    static QString BuildConnectionString(const QString& provider, const QString& host,
                                         const QString& database, const QString& userName,
                                         const QString& password, const OdbcSource& odbc = {});

    // For result sets bound to this connection: every row of the statement, or
    // null (quietly) when it fails.
    std::shared_ptr<const CResultRows> Query(const QString& statement, const StatementParams& params);
    bool HasConnectionObject() const { return m_bHasObject; }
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

    // The operator the login admitted (or the tool that works on the database);
    // the audit trail records it with every change.
    void SetOperatorName(const QString& name) { m_strOperator = name; }
    const QString& OperatorName() const { return m_strOperator; }

    // How many CDbTransaction objects are open on it: the outermost one is the
    // engine's transaction, the inner ones are savepoints within it.
    int TransactionDepth() const { return m_nTransactionDepth; }

private:
    bool OpenParsed();
    // One batch of ExecuteMany inside its transaction.
    std::optional<BatchRefusal> RunBatch(size_t index, const QString& statement, const std::vector<StatementParams>& rows);

    friend class CDbTransaction;

    QString m_strConnection;
    QString m_strOperator;
    int m_nTransactionDepth = 0;
    bool m_bHasObject = true;
    std::unique_ptr<CDbEngine> m_pEngine;
};
