#pragma once
#include "data/DbEngine.h"

#include <memory>

struct pg_conn;
class CAnswerWatchdog;

// A PostgreSQL server through libpq: Data Source "host" or "host:port". Values go
// as UTF-8 text of no stated type, so the server infers each from its place (and
// refuses a fraction for an integer column); results come back as text, row by row.
//
// Every connection sets the server's statement timeout (30 s) and lock timeout
// (5 s), and TCP keepalives find a peer that has gone. A watchdog thread cuts
// the socket (shutdown(2)) when a wait for the server outlasts the answer
// deadline, so no statement holds the GUI thread longer than that; the
// statement then fails as not answering and the connection is broken.
inline constexpr char kProgramSessionName[] = "quorvan";

class CPostgresEngine : public CDbEngine
{
public:
    static constexpr std::chrono::milliseconds kDefaultAnswerDeadline{35000};

    CPostgresEngine();
    CPostgresEngine(const CPostgresEngine&) = delete;
    CPostgresEngine& operator=(const CPostgresEngine&) = delete;
    ~CPostgresEngine() override;

    DbEngine Kind() const override { return DbEngine::PostgreSql; }
    bool Open(const DbLocation& location) override;
    bool IsOpen() const override { return m_conn != nullptr; }
    void Close() override;
    bool Execute(const QString& statement, const BoundValues& values) override;
    bool ExecuteBatch(const QString& statement, size_t rowCount, const BatchRowValues& rowValues,
                      std::int64_t& failedRow) override;
    std::shared_ptr<const CResultRows> Query(const QString& statement, const BoundValues& values) override;
    QString LastError() const override { return m_strError; }
    DbFault LastFault() const override { return m_fault; }
    bool IsBroken() const override;
    bool StillConnected() override;
    void SetAnswerDeadline(std::chrono::milliseconds deadline) override { m_deadline = deadline; }
    void SetLockWait(std::chrono::milliseconds wait) override;
    QString DbmsName() const override { return QStringLiteral("PostgreSQL"); }
    QString QuotedIdentifier(const QString& name) const override;
    QString PasswordVerifier(const QString& account, const QString& password) override;
    bool OpenRefusedByServer() const override { return m_openRefused; }
    // The program's sessions connect with application_name 'quorvan'; counts the others.
    bool ClaimSoleUse(int& others) override;
    // COPY FROM STDIN in the text format.
    bool InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first,
                    int count) override;

    // The statement with its '?' marks numbered $1, $2, ... except inside quotes,
    // quoted names and comments.
    static QByteArray NumberedPlaceholders(const QByteArray& statement);

private:
    bool Send(const QString& statement, const BoundValues& values);
    // Records a failure: its text, and its class from the SQLSTATE of the result (if any).
    void Fail(const char* message, const char* sqlState);
    // The watchdog watches from Send until EndWait.
    void EndWait();
    bool m_openRefused = false;

    pg_conn* m_conn = nullptr;
    QString m_strError;
    DbFault m_fault = DbFault::None;
    std::chrono::milliseconds m_deadline = kDefaultAnswerDeadline;
    std::chrono::milliseconds m_lockWait = kDefaultLockWait;
    bool m_bCut = false;  // the watchdog ended a wait: the socket is shut down
    std::unique_ptr<CAnswerWatchdog> m_pWatchdog;
};
