#pragma once
#include "data/DbEngine.h"

struct pg_conn;

// A PostgreSQL server through libpq: Data Source "host" or "host:port". Values go
// as UTF-8 text of no stated type, so the server infers each from its place (and
// refuses a fraction for an integer column); results come back as text, row by row.
class CPostgresEngine : public CDbEngine {
public:
    CPostgresEngine() = default;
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
    QString DbmsName() const override { return QStringLiteral("PostgreSQL"); }

    // The statement with its '?' marks numbered $1, $2, ... except inside quotes,
    // quoted names and comments.
    static QByteArray NumberedPlaceholders(const QByteArray& statement);

private:
    bool Send(const QString& statement, const BoundValues& values);

    pg_conn* m_conn = nullptr;
    QString m_strError;
};
