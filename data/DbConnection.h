#pragma once
#include "data/StatementParams.h"

#include <QString>

class QSqlDatabase;

// The program's one database connection. It takes the provider connection string
// "Provider=...; Data Source=...; Initial Catalog=...; User ID=...; PWD=..." and
// reaches the database through Qt SQL:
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
    // Execute without the message box: false on failure, the reason in LastError().
    bool ExecuteQuietly(const QString& statement, const StatementParams& params);
    // The engine's reason for the last failed statement.
    const QString& LastError() const { return m_strLastError; }

    // The operator the login admitted (or the tool that works on the database);
    // the audit trail records it with every change.
    void SetOperatorName(const QString& name) { m_strOperator = name; }
    const QString& OperatorName() const { return m_strOperator; }

    static QString BuildConnectionString(const QString& provider, const QString& host,
                                         const QString& database, const QString& userName,
                                         const QString& password);

    // For result sets bound to this connection.
    bool HasConnectionObject() const { return m_bHasObject; }
    QSqlDatabase Database() const;
    DbEngine Engine() const { return m_engine; }

private:
    bool OpenParsed();

    QString m_strConnection;
    QString m_strName;  // Qt's name of the underlying connection
    QString m_strLastError;
    QString m_strOperator;
    bool m_bHasObject = true;
    DbEngine m_engine = DbEngine::None;
};
