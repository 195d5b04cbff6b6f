#include "data/DbConnection.h"

#include "app/MessagePresenter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <map>

namespace {

const char* const kKeys[] = {"Provider", "Data Source", "Initial Catalog", "User ID", "PWD"};

// Splits the connection string at "; <key>=" for the known keys only, so that a
// value (a password, say) may hold semicolons; the values are taken as they stand.
std::map<QString, QString> ParseConnectionString(const QString& text)
{
    struct Mark { qsizetype keyAt; qsizetype valueAt; QString key; };
    std::vector<Mark> marks;
    for (const char* key : kKeys) {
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

QString NextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("quorvan-db-%1").arg(++counter);
}

}  // namespace

CDbConnection::CDbConnection() : m_strName(NextConnectionName()) {}

CDbConnection::~CDbConnection()
{
    if (m_bHasObject) Release();
    if (QSqlDatabase::contains(m_strName)) QSqlDatabase::removeDatabase(m_strName);
}

QString CDbConnection::BuildConnectionString(const QString& provider, const QString& host,
                                             const QString& database, const QString& userName,
                                             const QString& password)
{
    return QStringLiteral("Provider=") + provider + QStringLiteral("; Data Source=") + host +
           QStringLiteral("; Initial Catalog=") + database + QStringLiteral("; User ID=") + userName +
           QStringLiteral("; PWD=") + password;
}

bool CDbConnection::Connect(const QString& host, const QString& database, const QString& userName,
                            const QString& password, int options, const QString& provider)
{
    const QString p = provider.isEmpty() ? QString::fromLatin1(kDefaultProvider) : provider;
    return Open(BuildConnectionString(p, host, database, userName, password), options);
}

bool CDbConnection::Open(const QString& connectionString, int /*options*/)
{
    if (!connectionString.isEmpty()) m_strConnection = connectionString;
    if (m_strConnection.isEmpty() || !m_bHasObject) return false;
    if (IsOpen()) Close();
    return OpenParsed();
}

bool CDbConnection::OpenParsed()
{
    auto values = ParseConnectionString(m_strConnection);
    const QString provider = values["Provider"].trimmed();
    const QString source = values["Data Source"].trimmed();
    const QString catalog = values["Initial Catalog"];

    if (QSqlDatabase::contains(m_strName)) QSqlDatabase::removeDatabase(m_strName);
    m_engine = DbEngine::None;

    if (provider.compare(QLatin1String(kDefaultProvider), Qt::CaseInsensitive) == 0 && source == u'.') {
        const QString file = QDir::current().absoluteFilePath(catalog + QStringLiteral(".db"));
        if (catalog.isEmpty() || !QFileInfo(file).isFile()) return false;  // never create one here
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) return false;
        // A file that is not a database opens but fails at the first read.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            db.close();
            return false;
        }
        m_engine = DbEngine::Sqlite;
        return true;
    }
    if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_strName);
        const qsizetype colon = source.lastIndexOf(u':');
        db.setHostName(colon < 0 ? source : source.left(colon));
        if (colon >= 0) db.setPort(source.mid(colon + 1).toInt());
        db.setDatabaseName(catalog);
        db.setUserName(values["User ID"]);
        db.setPassword(values["PWD"]);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open()) return false;
        m_engine = DbEngine::PostgreSql;
        return true;
    }
    return false;
}

bool CDbConnection::IsOpen() const
{
    if (!m_bHasObject || !QSqlDatabase::contains(m_strName)) return false;
    return QSqlDatabase::database(m_strName, false).isOpen();
}

void CDbConnection::Close()
{
    if (IsOpen()) QSqlDatabase::database(m_strName, false).close();
}

void CDbConnection::Release()
{
    Close();
    m_bHasObject = false;
}

QSqlDatabase CDbConnection::Database() const { return QSqlDatabase::database(m_strName, false); }

bool CDbConnection::Execute(const QString& statement, const StatementParams& params, int /*options*/)
{
    const bool ok = ExecuteQuietly(statement, params);
    if (!ok) AfxMessageBox(QStringLiteral("SQL:%1 执行异常！").arg(statement));
    return ok;
}

bool CDbConnection::ExecuteQuietly(const QString& statement, const StatementParams& params)
{
    m_strLastError.clear();
    if (!IsOpen()) {
        m_strLastError = QStringLiteral("the connection is not open");
        return false;
    }
    QSqlQuery query(Database());
    bool ok = false;
    if (params.empty()) {
        ok = query.exec(statement);
    } else if (!NumberParamsValid(params)) {
        m_strLastError = QStringLiteral("a number parameter is not a number");
        return false;
    } else if (query.prepare(statement)) {
        ok = BindStatementParams(query, params, m_engine) && query.exec();
    }
    if (!ok && m_strLastError.isEmpty()) {
        const QSqlError error = query.lastError();
        m_strLastError = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    }
    return ok;
}
