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
//   - Provider PostgreSQL is a PostgreSQL server at Data Source "host" or "host:port".
// Failures never leave the object: they come out as false, and a failed
// statement also as one message "SQL:<statement> 执行异常！".
class CDbConnection {
public:
    static constexpr char kDefaultProvider[] = "SQLOLEDB.1";

    CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;
    virtual ~CDbConnection();

    // Builds the connection string and opens it. An empty provider is the default one.
    bool Connect(const QString& host, const QString& database, const QString& userName,
                 const QString& password, int options, const QString& provider = QString());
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
    // Runs the batches in order in one transaction, each statement prepared once
    // and reused for all its rows. All rows are stored, or (after a rollback) none
    // and the refusal comes back. No message of its own.
    std::optional<BatchRefusal> ExecuteMany(const std::vector<StatementBatch>& batches);
    std::optional<BatchRefusal> ExecuteMany(const QString& statement, const std::vector<StatementParams>& rows);

    static QString BuildConnectionString(const QString& provider, const QString& host,
                                         const QString& database, const QString& userName,
                                         const QString& password);

    // For result sets bound to this connection: every row of the statement, or
    // null (quietly) when it fails.
    std::shared_ptr<const CResultRows> Query(const QString& statement, const StatementParams& params);
    bool HasConnectionObject() const { return m_bHasObject; }
    // The engine of the last successful Open; None before.
    DbEngine Engine() const;
    // The engine's text for the last failure, for diagnostics; never shown to the operator.
    QString LastError() const;

private:
    bool OpenParsed();

    QString m_strConnection;
    bool m_bHasObject = true;
    std::unique_ptr<CDbEngine> m_pEngine;
};
