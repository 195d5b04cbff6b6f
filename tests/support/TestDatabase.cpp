#include "tests/support/TestDatabase.h"

#include "domain/operations/Migrations.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <atomic>

Q_DECLARE_METATYPE(DbEngine)

namespace {

// Numbers the databases within this process; the process id in the PostgreSQL name keeps test
// programs that run at the same time apart, as in quorvan_test_4242_1.
std::atomic<int> g_counter{0};

// Runs one statement on the server's maintenance database.
bool AdminExec(const QString& address, const QString& sql, QString* error)
{
    CDbConnection c;
    if (!c.Connect(address, QStringLiteral("postgres"), QStringLiteral("postgres"), QString(), -1,
                   QStringLiteral("PostgreSQL"))) {
        if (error) *error = QStringLiteral("cannot connect to the test server at ") + address;
        return false;
    }
    const bool ok = c.ExecuteQuietly(sql, {});
    if (!ok && error) *error = c.LastError();
    return ok;
}

QString RunClient(const QString& program, const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<error>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

QString TestDatabase::EngineName(DbEngine engine)
{
    return engine == DbEngine::PostgreSql ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

QString TestDatabase::PostgresAddress()
{
    const QString dir = qEnvironmentVariable("QUORVAN_TEST_PG_DIR");
    QFile port(dir + QStringLiteral("/port"));
    // The folder is tested before the file is opened: with the variable unset the path would be
    // /port at the root.
    if (dir.isEmpty() || !port.open(QIODevice::ReadOnly)) return {};
    return QStringLiteral("127.0.0.1:") + QString::fromLatin1(port.readAll()).trimmed();
}

QProcessEnvironment ShortLockWaitEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVAN_LOCK_WAIT_MS"), QString::number(kTestLockWait.count()));
    return env;
}

void AddEngineRows(bool withOdbc)
{
    QTest::addColumn<DbEngine>("engine");
    QTest::newRow("sqlite") << DbEngine::Sqlite;
    QTest::newRow("postgresql") << DbEngine::PostgreSql;
    if (!withOdbc) return;
    QTest::newRow("sqlite-odbc") << DbEngine::Sqlite;
    QTest::newRow("postgresql-odbc") << DbEngine::PostgreSql;
}

TestDatabase::Route TestDatabase::RouteOfCurrentRow()
{
    const char* tag = QTest::currentDataTag();
    // Only the part before the first '/' counts, so "sqlite-odbc/x" gives Odbc and "sqlite/x-odbc"
    // gives Native. Outside a data-driven test the tag is null and the route is Native.
    return tag && QByteArray(tag).split('/').front().endsWith("-odbc") ? Route::Odbc : Route::Native;
}

TestDatabase::TestDatabase(DbEngine engine, bool withSchema, Route route)
    : m_engine(engine), m_connection(new CDbConnection)
{
    const int n = ++g_counter;
    if (engine == DbEngine::Sqlite) {
        m_host = QStringLiteral(".");
        m_catalog = m_dir.filePath(QStringLiteral("test%1").arg(n));
        // An empty file is a valid SQLite database without tables.
        QFile file(m_catalog + QStringLiteral(".db"));
        if (!file.open(QIODevice::WriteOnly)) {
            m_problem = QStringLiteral("cannot create the SQLite file");
            return;
        }
    } else {
        m_host = PostgresAddress();
        if (m_host.isEmpty()) {
            m_skipped = true;
            m_problem = QStringLiteral("no PostgreSQL test server (run the tests through ctest)");
            return;
        }
        m_provider = QStringLiteral("PostgreSQL");
        m_catalog = QStringLiteral("quorvan_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
        QString error;
        if (!AdminExec(m_host, QStringLiteral("CREATE DATABASE ") + m_catalog, &error)) {
            m_problem = QStringLiteral("cannot create the test database: ") + error;
            return;
        }
    }
    if (route == Route::Odbc) {
        m_provider = QString::fromLatin1(CDbConnection::kOdbcProvider);
        m_odbc.driver = engine == DbEngine::Sqlite ? QStringLiteral("SQLite3") : QStringLiteral("PostgreSQL Unicode");
        // From here m_catalog is the full path, and SqliteFile() takes the non-empty driver as the
        // sign that ".db" is already there.
        if (engine == DbEngine::Sqlite) m_catalog += QStringLiteral(".db");
    }
    if (!Connect(*m_connection)) {
        m_problem = QStringLiteral("cannot connect to the test database");
        return;
    }
    if (withSchema && !CreateCurrentSchema(*m_connection))
        m_problem = QStringLiteral("cannot create the schema: ") + m_connection->LastError();
}

TestDatabase::~TestDatabase()
{
    // Members are destroyed only after this body, so without the reset this object's own
    // connection would still be open during the drop. FORCE ends others, such as those from
    // OpenSecondConnection().
    m_connection.reset();
    if (m_engine == DbEngine::PostgreSql && !m_skipped && !m_host.isEmpty())
        AdminExec(m_host, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_catalog), nullptr);
}

bool TestDatabase::Connect(CDbConnection& c) const
{
    return c.Connect(m_host, m_catalog, QStringLiteral("postgres"), QString(), -1, m_provider, m_odbc);
}

std::unique_ptr<CDbConnection> TestDatabase::OpenSecondConnection() const
{
    auto c = std::make_unique<CDbConnection>();
    if (!Connect(*c)) return nullptr;
    return c;
}

bool TestDatabase::ServerExec(const QString& sql) const { return AdminExec(m_host, sql, nullptr); }

bool TestDatabase::Exec(const QString& sql)
{
    if (m_connection->ExecuteQuietly(sql, {})) return true;
    m_problem = QStringLiteral("fixture statement failed: %1: %2").arg(sql, m_connection->LastError());
    return false;
}

QString TestDatabase::SqliteClientQuery(const QString& file, const QString& sql)
{
    return RunClient(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
}

QString TestDatabase::ClientQuery(const QString& sql) const
{
    if (m_engine == DbEngine::Sqlite) return SqliteClientQuery(SqliteFile(), sql);
    return ClientQueryAs(QStringLiteral("postgres"), QString(), sql);
}

QString TestDatabase::ClientQueryAs(const QString& user, const QString& password, const QString& sql) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Never a password prompt: a refused password fails at once.
    env.insert(QStringLiteral("PGPASSWORD"), password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return RunClient(QStringLiteral("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-w"),
                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                      m_host.section(u':', 0, 0), QStringLiteral("-p"), m_host.section(u':', 1), QStringLiteral("-U"),
                      user, QStringLiteral("-d"), m_catalog, QStringLiteral("-c"), sql},
                     env);
}
