#pragma once
#include "data/DbEngine.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The embedded database through SQLite's own C API: the file <catalog>.db in the
// working directory, which must exist. Text goes in and out as UTF-8 bytes.
class CSqliteEngine : public CDbEngine
{
public:
    CSqliteEngine();
    CSqliteEngine(const CSqliteEngine&) = delete;
    CSqliteEngine& operator=(const CSqliteEngine&) = delete;
    ~CSqliteEngine() override;

    DbEngine Kind() const override { return DbEngine::Sqlite; }
    bool Open(const DbLocation& location) override;
    // The file read-only, with nothing of its stored schema trusted to run.
    bool OpenReadOnly(const QString& file);
    // A private in-memory database holding the image (empty: a new one).
    bool OpenImage(const QByteArray& image, bool readOnly);
    bool IsOpen() const override { return m_db != nullptr; }
    void Close() override;
    bool Execute(const QString& statement, const BoundValues& values) override;
    bool ExecuteBatch(const QString& statement, size_t rowCount, const BatchRowValues& rowValues,
                      std::int64_t& failedRow) override;
    std::shared_ptr<const CResultRows> Query(const QString& statement, const BoundValues& values) override;
    QString LastError() const override { return m_strError; }
    DbFault LastFault() const override { return ClassifySqliteFailure(m_nFailure); }
    QString DbmsName() const override { return QStringLiteral("SQLite"); }
    void SetLockWait(std::chrono::milliseconds wait) override;

    QString DatabaseFile() const override { return m_strFile; }
    std::optional<qint64> OthersChangeCount() override;
    // Through SQLite's backup API: all pages in one step, under one read lock of
    // the database (or, replacing it, one write transaction).
    bool CopyDatabaseTo(const QString& file) override;
    bool ReplaceDatabaseFile(const QString& file) override;
    // The file read directly under the transaction's shared lock (rollback journal only).
    bool ReadDatabaseImage(const std::function<bool(qint64 size)>& start,
                           const std::function<bool(const char*, qint64)>& sink) override;
    // The program sessions' lock file <database>.lock taken exclusively.
    bool ClaimSoleUse(int& others) override;
    void ReleaseSoleUse() override;
    // One prepared insert, run once per row.
    bool InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first,
                    int count) override;

private:
    class CUseLock;
    bool OpenFile(const QString& file, int flags);
    // The prepared statement with its values bound; null on failure.
    sqlite3_stmt* Prepare(const QString& statement, const BoundValues& values);
    // The prepared statement, one statement with that many '?'; null on failure.
    sqlite3_stmt* Compile(const QString& statement, size_t parameterCount);
    bool Bind(sqlite3_stmt* stmt, const BoundValues& values);
    // The values from parameter first on, without the count check.
    bool BindAt(sqlite3_stmt* stmt, const BoundValues& values, int first);
    // Runs the bound statement to its end and resets it; false (after Fail) when it failed.
    bool Step(sqlite3_stmt* stmt);
    void Fail();
    // A failure of the program's own making: a refusal.
    void Refuse(QString reason);

    // Copies every page of one database into the other; the error is the destination's or the source's.
    bool CopyPages(sqlite3* from, sqlite3* to, sqlite3* errorOf);

    sqlite3* m_db = nullptr;
    std::chrono::milliseconds m_lockWait = kDefaultLockWait;  // the busy timeout
    QString m_strFile;
    bool m_bUtf8 = true;  // the file's text encoding; another one is converted when read
    QString m_strError;
    int m_nFailure = 0;                     // extended result code of the last failure
    std::shared_ptr<CUseLock> m_pUseLock;   // a program session's shared lock
    std::unique_ptr<CUseLock> m_pSoleLock;  // the exclusive lock of a connection without a shared one
    bool m_bSole = false;
};
