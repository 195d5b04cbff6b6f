#include "data/DbConnection.h"

#include "base/MessagePresenter.h"
#include "data/DbTransaction.h"
#include "data/OdbcEngine.h"
#include "data/PostgresEngine.h"
#include "data/ResultRows.h"
#include "data/SqliteEngine.h"

#include <QDir>

#include <algorithm>
#include <map>
#include <vector>

namespace {

const std::vector<const char*> kKeys = {"Provider", "Data Source", "Initial Catalog", "User ID", "PWD"};
// Provider ODBC's keys come before Data Source; they are looked for only with that provider.
const std::vector<const char*> kOdbcKeys = {"Provider",        "DSN",     "Driver", "Data Source",
                                            "Initial Catalog", "User ID", "PWD"};

bool IsOdbcProvider(const QString& provider)
{
    return provider.trimmed().compare(QLatin1String(CDbConnection::kOdbcProvider), Qt::CaseInsensitive) == 0;
}

// Splits the connection string at "; <key>=" for the known keys only, so that a
// value (a password, say) may hold semicolons; the values are taken as they stand.
std::map<QString, QString> ParseKeys(const QString& text, const std::vector<const char*>& keys)
{
    struct Mark
    {
        qsizetype keyAt;
        qsizetype valueAt;
        QString key;
    };
    std::vector<Mark> marks;
    for (const char* key : keys) {
        const QString k = QString::fromLatin1(key) + u'=';
        qsizetype from = 0;
        while ((from = text.indexOf(k, from, Qt::CaseInsensitive)) >= 0) {
            const bool atStart = from == 0 || text.mid(0, from).trimmed().isEmpty();
            const bool afterSeparator = from >= 1 && text.mid(0, from).trimmed().endsWith(u';');
            if (atStart || afterSeparator) {
                marks.push_back({from, from + k.size(), QString::fromLatin1(key)});
                break;
            }
            from += k.size();
        }
    }
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.keyAt < b.keyAt; });
    std::map<QString, QString> values;
    for (size_t i = 0; i < marks.size(); ++i) {
        qsizetype end = text.size();
        if (i + 1 < marks.size()) {
            end = marks[i + 1].keyAt;
            // drop the separator "; " before the next key
            while (end > marks[i].valueAt && text[end - 1] == u' ') --end;
            if (end > marks[i].valueAt && text[end - 1] == u';') --end;
        }
        values[marks[i].key] = text.mid(marks[i].valueAt, end - marks[i].valueAt);
    }
    return values;
}

std::map<QString, QString> ParseConnectionString(const QString& text)
{
    // The provider must be known before the key list can be chosen, so the text is split once with
    // the longer list. For another provider it is split again, so that "; Driver=" inside a
    // password does not cut it. A missing Provider reads as empty and takes the short list.
    std::map<QString, QString> odbc = ParseKeys(text, kOdbcKeys);
    return IsOdbcProvider(odbc["Provider"]) ? odbc : ParseKeys(text, kKeys);
}

}  // namespace

CDbConnection::CDbConnection() : m_changes(std::make_unique<CDbChanges>()), m_lockWait(kDefaultLockWait)
{
    bool set = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("QUORVAN_LOCK_WAIT_MS", &set);
    if (set && fromEnvironment >= 0) m_lockWait = std::chrono::milliseconds(fromEnvironment);
}

void CDbConnection::NoteChanged(const QString& table)
{
    if (m_transactionDepth == 0) {
        emit m_changes->committed({table});
        return;
    }
    if (!m_changedTables.contains(table)) m_changedTables << table;
}

CDbConnection::~CDbConnection()
{
    if (m_hasObject) Release();
}

QString CDbConnection::BuildConnectionString(const QString& provider, const QString& host, const QString& database,
                                             const QString& userName, const QString& password, const OdbcSource& odbc)
{
    const QString odbcKeys = IsOdbcProvider(provider)
                                 ? QStringLiteral("; DSN=") + odbc.dsn + QStringLiteral("; Driver=") + odbc.driver
                                 : QString();
    return QStringLiteral("Provider=") + provider + odbcKeys + QStringLiteral("; Data Source=") + host +
           QStringLiteral("; Initial Catalog=") + database + QStringLiteral("; User ID=") + userName +
           QStringLiteral("; PWD=") + password;
}

bool CDbConnection::Connect(const QString& host, const QString& database, const QString& userName,
                            const QString& password, int options, const QString& provider, const OdbcSource& odbc)
{
    const QString p = provider.isEmpty() ? QString::fromLatin1(kDefaultProvider) : provider;
    return Open(BuildConnectionString(p, host, database, userName, password, odbc), options);
}

bool CDbConnection::Open(const QString& connectionString, int /*options*/)
{
    if (!connectionString.isEmpty()) m_connectionString = connectionString;
    if (m_connectionString.isEmpty() || !m_hasObject) return false;
    if (IsOpen()) Close();
    return OpenParsed();
}

bool CDbConnection::OpenParsed()
{
    auto values = ParseConnectionString(m_connectionString);
    const QString provider = values["Provider"].trimmed();
    const QString source = values["Data Source"].trimmed();
    m_engine.reset();
    std::unique_ptr<CDbEngine> engine;
    if (provider.compare(QLatin1String(kDefaultProvider), Qt::CaseInsensitive) == 0 && source == u'.')
        engine = std::make_unique<CSqliteEngine>();
    else if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        engine = std::make_unique<CPostgresEngine>();
    else if (IsOdbcProvider(provider))
        engine = std::make_unique<COdbcEngine>();
    if (engine) {
        engine->SetAnswerDeadline(m_answerDeadline);
        engine->SetLockWait(m_lockWait);
    }
    if (!engine || !engine->Open({source, values["Initial Catalog"], values["User ID"], values["PWD"],
                                  values["DSN"].trimmed(), values["Driver"].trimmed(), m_programSession}))
        return false;
    m_engine = std::move(engine);
    m_transactionDepth = 0;
    m_lost = false;
    m_knownTables.clear();
    m_lastStatement = std::chrono::steady_clock::now();
    return true;
}

bool CDbConnection::IsOpen() const { return m_hasObject && m_engine && m_engine->IsOpen(); }

void CDbConnection::Close()
{
    if (IsOpen()) m_engine->Close();
}

void CDbConnection::Release()
{
    Close();
    m_hasObject = false;
}

void CDbConnection::SetLockWait(std::chrono::milliseconds wait)
{
    m_lockWait = wait;
    if (m_engine) m_engine->SetLockWait(wait);
}

void CDbConnection::SetAnswerDeadline(std::chrono::milliseconds deadline)
{
    m_answerDeadline = deadline;
    if (m_engine) m_engine->SetAnswerDeadline(deadline);
}

DbEngine CDbConnection::Engine() const { return m_engine ? m_engine->Kind() : DbEngine::None; }

bool CDbConnection::ThroughOdbc() const { return m_engine && m_engine->ThroughOdbc(); }

QString CDbConnection::DbmsName() const { return m_engine ? m_engine->DbmsName() : QString(); }

QString CDbConnection::LastError() const { return m_engine ? m_engine->LastError() : QString(); }

bool CDbConnection::MaySend()
{
    if (m_actionDepth > 0) {
        if (m_actionFault != DbFault::None) return false;
        if (!m_actionChecked && m_hasObject && !m_connectionString.isEmpty()) {
            m_actionChecked = true;
            // A server may close a connection that sat idle (a restart, say): look before sending.
            const auto idle = std::chrono::steady_clock::now() - m_lastStatement;
            if (!m_lost && m_engine && idle >= m_idleCheck && !m_engine->StillConnected()) m_lost = true;
            // Reopened once, and never under a transaction that the old connection held.
            if (m_lost && (m_transactionDepth > 0 || !OpenParsed())) {
                m_lastFault = DbFault::Lost;
                RaiseFault(DbFault::Lost);
                return false;
            }
        }
    }
    if (!IsOpen()) {
        m_lastFault = DbFault::Refused;
        return false;
    }
    return true;
}

void CDbConnection::NoteResult(bool ok)
{
    m_lastStatement = std::chrono::steady_clock::now();
    if (ok) {
        m_lastFault = DbFault::None;
        // The watchdog may have cut the connection just as the answer came: reopened by the next action.
        if (m_engine->IsBroken()) m_lost = true;
        return;
    }
    m_lastFault = m_engine->LastFault();
    if (m_lastFault == DbFault::Lost || m_engine->IsBroken()) m_lost = true;
    if (m_lastFault != DbFault::Refused && m_lastFault != DbFault::None) RaiseFault(m_lastFault);
}

void CDbConnection::RaiseFault(DbFault fault)
{
    if (m_actionDepth == 0 || m_quietDepth > 0 || m_actionFault != DbFault::None) return;
    m_actionFault = fault;
    ShowWarningBox(FaultMessage(fault));
}

bool CDbConnection::ExecuteQuietly(const QString& statement, const StatementParams& params)
{
    if (!MaySend()) return false;
    const std::optional<BoundValues> values = BindStatementParams(params, Engine());
    if (!values) {
        m_lastFault = DbFault::Refused;  // nothing was sent
        return false;
    }
    const bool ok = m_engine->Execute(statement, *values);
    NoteResult(ok);
    return ok;
}

bool CDbConnection::ExecuteEvenAfterFault(const QString& statement)
{
    if (!IsOpen() || m_lost) return false;
    const bool ok = m_engine->Execute(statement, {});
    NoteResult(ok);
    return ok;
}

bool CDbConnection::Execute(const QString& statement, const StatementParams& params, int /*options*/)
{
    const bool ok = ExecuteQuietly(statement, params);
    // A duplicate key is Refused and gets this message. A full disk within an action has normally
    // had its own box from RaiseFault, so no second one follows.
    if (!ok && !ActionFaulted()) AfxMessageBox(QStringLiteral("SQL:%1 执行异常！").arg(statement));
    return ok;
}

std::optional<BatchRefusal> CDbConnection::RunBatch(size_t index, const QString& statement,
                                                    const std::vector<StatementParams>& rows)
{
    const DbEngine engine = Engine();
    bool notANumber = false;
    const auto values = [&](size_t row, BoundValues& bound) {
        notANumber = !BindStatementParams(rows[row], engine, bound);
        return !notANumber;
    };
    std::optional<BatchRefusal> refusal = ExecuteBound(statement, rows.size(), values);
    if (refusal) {
        refusal->batch = index;
        if (notANumber)
            *refusal = BatchRefusal{index, refusal->row, QStringLiteral("a number-class value is not a number")};
    }
    return refusal;
}

std::optional<BatchRefusal> CDbConnection::ExecuteBound(const QString& statement, size_t rowCount,
                                                        const BatchRowValues& rowValues)
{
    if (!MaySend()) return BatchRefusal{0, -1, LastError(), m_lost ? DbFault::Lost : LastFault()};
    std::int64_t failedRow = -1;
    const bool ok = m_engine->ExecuteBatch(statement, rowCount, rowValues, failedRow);
    NoteResult(ok);
    if (ok) return std::nullopt;
    return BatchRefusal{0, failedRow, m_engine->LastError(), m_lastFault};
}

std::optional<BatchRefusal> CDbConnection::ExecuteMany(const std::vector<StatementBatch>& batches)
{
    if (!IsOpen()) return BatchRefusal{0, -1, QStringLiteral("not open")};
    CDbTransaction transaction(*this, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive()) return BatchRefusal{0, -1, transaction.Error(), transaction.Fault()};
    for (size_t b = 0; b < batches.size(); ++b)
        if (auto refusal = RunBatch(b, batches[b].statement, batches[b].rows))
            return refusal;  // rolled back as it goes
    if (!transaction.Commit()) return BatchRefusal{0, -1, transaction.Error(), transaction.Fault()};
    return std::nullopt;
}

std::optional<BatchRefusal> CDbConnection::ExecuteMany(const QString& statement,
                                                       const std::vector<StatementParams>& rows)
{
    if (!IsOpen()) return BatchRefusal{0, -1, QStringLiteral("not open")};
    CDbTransaction transaction(*this, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive()) return BatchRefusal{0, -1, transaction.Error(), transaction.Fault()};
    if (auto refusal = RunBatch(0, statement, rows)) return refusal;
    if (!transaction.Commit()) return BatchRefusal{0, -1, transaction.Error(), transaction.Fault()};
    return std::nullopt;
}

std::shared_ptr<const CResultRows> CDbConnection::Query(const QString& statement, const StatementParams& params)
{
    if (!MaySend()) return nullptr;
    const std::optional<BoundValues> values = BindStatementParams(params, Engine());
    if (!values) {
        m_lastFault = DbFault::Refused;
        return nullptr;
    }
    std::shared_ptr<const CResultRows> rows = m_engine->Query(statement, *values);
    NoteResult(rows != nullptr);
    return rows;
}

QString CDbConnection::Catalog() const { return ParseConnectionString(m_connectionString)["Initial Catalog"]; }

bool CDbConnection::IsEmbedded(const QString& provider, const QString& host)
{
    const QString p = provider.trimmed();
    return (p.isEmpty() || p.compare(QLatin1String(kDefaultProvider), Qt::CaseInsensitive) == 0) &&
           host.trimmed() == u'.';
}

QString CDbConnection::Describe(const QString& provider, const QString& host, const QString& catalog,
                                const OdbcSource& odbc)
{
    if (IsEmbedded(provider, host)) return QDir::current().absoluteFilePath(catalog + QStringLiteral(".db"));
    if (IsOdbcProvider(provider)) {
        if (!odbc.dsn.isEmpty()) return QStringLiteral("ODBC data source %1").arg(odbc.dsn);
        if (odbc.driver.compare(QLatin1String(COdbcEngine::kSqliteDriver), Qt::CaseInsensitive) == 0)
            return QDir::current().absoluteFilePath(catalog) + QStringLiteral(" (ODBC driver %1)").arg(odbc.driver);
        return QStringLiteral("database %1 on %2 (ODBC driver %3)").arg(catalog, host, odbc.driver);
    }
    return QStringLiteral("database %1 on %2").arg(catalog, host);
}

QString CDbConnection::Description() const
{
    auto values = ParseConnectionString(m_connectionString);
    return Describe(values["Provider"], values["Data Source"].trimmed(), values["Initial Catalog"],
                    {values["DSN"].trimmed(), values["Driver"].trimmed()});
}

QString CDbConnection::DatabaseFile() const { return IsOpen() ? m_engine->DatabaseFile() : QString(); }

std::optional<qint64> CDbConnection::OthersChangeCount()
{
    return IsOpen() ? m_engine->OthersChangeCount() : std::nullopt;
}

bool CDbConnection::CopyDatabaseTo(const QString& file)
{
    return !DatabaseFile().isEmpty() && m_engine->CopyDatabaseTo(file);
}

bool CDbConnection::ReplaceDatabaseFile(const QString& file)
{
    if (DatabaseFile().isEmpty() || !m_engine->ReplaceDatabaseFile(file)) return false;
    m_transactionDepth = 0;
    return true;
}

bool CDbConnection::ReadDatabaseImage(const std::function<bool(qint64 size)>& start,
                                      const std::function<bool(const char*, qint64)>& sink)
{
    return !DatabaseFile().isEmpty() && m_engine->ReadDatabaseImage(start, sink);
}

bool CDbConnection::ClaimSoleUse(int& others)
{
    others = -1;
    return IsOpen() && m_engine->ClaimSoleUse(others);
}

void CDbConnection::ReleaseSoleUse()
{
    if (IsOpen()) m_engine->ReleaseSoleUse();
}

bool CDbConnection::OpenMemory(const QByteArray& image, bool readOnly)
{
    return OpenDirect([&](CSqliteEngine& engine) { return engine.OpenImage(image, readOnly); });
}

bool CDbConnection::OpenReadOnlyFile(const QString& file)
{
    return OpenDirect([&](CSqliteEngine& engine) { return engine.OpenReadOnly(file); });
}

bool CDbConnection::OpenDirect(const std::function<bool(CSqliteEngine&)>& open)
{
    Close();
    m_connectionString.clear();  // nothing to reopen
    auto engine = std::make_unique<CSqliteEngine>();
    if (!m_hasObject || !open(*engine)) return false;
    m_engine = std::move(engine);
    m_transactionDepth = 0;
    m_lost = false;
    m_knownTables.clear();
    return true;
}

bool CDbConnection::InsertRows(const QString& table, const QStringList& columns, const CResultRows& rows, int first,
                               int count)
{
    return IsOpen() && m_engine->InsertRows(table, columns, rows, first, count);
}
