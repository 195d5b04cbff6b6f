#pragma once
#include "data/DbEngine.h"

#include <memory>
#include <optional>

class QSqlDatabase;

// A database behind unixODBC through Qt's QODBC driver: a data source (DSN) of
// odbc.ini, or a driver with a server or file. Once open it asks which database
// system answers, so the statements follow that system's dialect: PostgreSQL as
// the driver reports it, SQLite when "select sqlite_version()" answers (its
// driver reports no system Qt knows), any other only for reading.
class COdbcEngine : public CDbEngine
{
public:
    COdbcEngine();
    COdbcEngine(const COdbcEngine&) = delete;
    COdbcEngine& operator=(const COdbcEngine&) = delete;
    ~COdbcEngine() override;

    DbEngine Kind() const override { return m_kind; }
    bool Open(const DbLocation& location) override;
    bool IsOpen() const override;
    void Close() override;
    bool Execute(const QString& statement, const BoundValues& values) override;
    bool ExecuteBatch(const QString& statement, size_t rowCount, const BatchRowValues& rowValues,
                      std::int64_t& failedRow) override;
    std::shared_ptr<const CResultRows> Query(const QString& statement, const BoundValues& values) override;
    QString LastError() const override { return m_strError; }
    // The drivers' failures are not told apart: each keeps the message of a refusal.
    DbFault LastFault() const override { return DbFault::Refused; }
    bool ThroughOdbc() const override { return true; }
    QString DbmsName() const override { return m_strDbms; }

    // What QODBC is handed: the connection string as its database name, and the
    // user and password that it appends as ";UID=" and ";PWD=".
    struct ConnectText
    {
        QString databaseName;
        QString userName;
        QString password;
    };
    // The driver name of SQLite 3's ODBC driver, whose database is a file (which
    // must exist: the connection makes none).
    static constexpr char kSqliteDriver[] = "SQLite3";
    static bool IsSqliteFile(const DbLocation& location);
    // The connection text for a location; none, with the reason, when it names
    // neither a data source nor a driver, or a value cannot be passed as it is.
    static std::optional<ConnectText> MakeConnectText(const DbLocation& location, QString* problem = nullptr);
    // The whole string the driver manager then receives (as QODBC joins it).
    static QString DriverConnectString(const ConnectText& text);

private:
    bool Fail(const QString& error);
    void ProbeDialect(const DbLocation& location);

    QString m_strName;  // of the QSqlDatabase connection, one per engine
    std::unique_ptr<QSqlDatabase> m_db;
    DbEngine m_kind = DbEngine::None;
    QString m_strDbms;
    QString m_strError;
};
