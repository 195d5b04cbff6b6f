#include "data/OdbcEngine.h"

#include "data/FieldValue.h"
#include "data/ResultRows.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <new>

namespace {

// Counts up for the life of the process, so no two engines register the same connection name with
// Qt.
std::atomic<int> g_connections{0};

// In braces with "}" doubled: the form that the driver manager (DRIVER) and
// psqlODBC (PWD) take whole, so no value ends early and adds keywords.
QString Braced(const QString& value)
{
    // Works on a copy, since QString::replace changes the string in place: "a}b" becomes "{a}}b}".
    QString v = value;
    return u'{' + v.replace(u'}', QStringLiteral("}}")) + u'}';
}

// psqlODBC keeps the braces of DSN, SERVER, PORT, DATABASE and UID, and SQLite's
// driver reads none, so those values go as they stand, which they can only without these.
bool PassesPlain(const QString& value)
{
    return !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}');
}

using CellKind = CResultRows::CellKind;

// The names messages give the systems Qt's driver recognises.
QString NameOfDbms(QSqlDriver::DbmsType type)
{
    switch (type) {
    case QSqlDriver::MSSqlServer: return QStringLiteral("Microsoft SQL Server");
    case QSqlDriver::MySqlServer: return QStringLiteral("MySQL");
    case QSqlDriver::PostgreSQL: return QStringLiteral("PostgreSQL");
    case QSqlDriver::Oracle: return QStringLiteral("Oracle");
    case QSqlDriver::Sybase: return QStringLiteral("Sybase");
    case QSqlDriver::SQLite: return QStringLiteral("SQLite");
    case QSqlDriver::Interbase: return QStringLiteral("InterBase");
    case QSqlDriver::DB2: return QStringLiteral("DB2");
    default: return {};
    }
}

// QODBC warns on stderr of every statement that fails, while the program reports
// failures itself (and quorvan-admin's stderr is its messages): for the time of
// one call into the driver, its warnings are dropped and all others passed on.
class QuietDriverWarnings
{
public:
    QuietDriverWarnings()
    {
        // Only the outermost guard swaps handlers. A nested one would otherwise store Filter as
        // the previous handler, and Filter would then call itself.
        if (s_depth++ == 0) s_previous = qInstallMessageHandler(&Filter);
    }
    ~QuietDriverWarnings()
    {
        if (--s_depth == 0) qInstallMessageHandler(s_previous);
    }
    QuietDriverWarnings(const QuietDriverWarnings&) = delete;
    QuietDriverWarnings& operator=(const QuietDriverWarnings&) = delete;

private:
    static void Filter(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("QODBC"))) return;
        if (s_previous) {
            s_previous(type, context, text);
        } else {
            qInstallMessageHandler(nullptr);  // Qt's own output for this one message
            qt_message_output(type, context, text);
            qInstallMessageHandler(&Filter);
        }
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline int s_depth = 0;  // a query inside Open runs within its guard
};

}  // namespace

COdbcEngine::COdbcEngine()
    : m_strName(QStringLiteral("quorvan-odbc-%1").arg(++g_connections)), m_db(std::make_unique<QSqlDatabase>())
{}

COdbcEngine::~COdbcEngine() { Close(); }

// A data source name wins over a driver. With driver X, source "db1:5433" and catalog "shop" the
// text becomes DRIVER={X};SERVER=db1;PORT=5433;DATABASE=shop. User and password are kept apart
// because QODBC appends them itself.
std::optional<COdbcEngine::ConnectText> COdbcEngine::MakeConnectText(const DbLocation& location, QString* problem)
{
    const auto refuse = [problem](const QString& why) -> std::optional<ConnectText> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    ConnectText text;
    const bool sqliteFile = IsSqliteFile(location);
    if (!location.dsn.isEmpty()) {
        // QODBC puts "DSN=" before a name that names no driver or server.
        text.databaseName = location.dsn;
        // QODBC takes a string with either keyword for a complete connection string and would not
        // add "DSN=" to it.
        if (!PassesPlain(location.dsn) || location.dsn.contains(QLatin1String("driver="), Qt::CaseInsensitive) ||
            location.dsn.contains(QLatin1String("server="), Qt::CaseInsensitive))
            return refuse(QStringLiteral("the data source name cannot be passed to the ODBC driver manager"));
    } else if (!location.driver.isEmpty()) {
        QStringList parts{QStringLiteral("DRIVER=") + Braced(location.driver)};
        if (sqliteFile) {
            // Made absolute against the current directory, the same way Open looks for the file.
            // An empty catalog needs its own test below, since it would resolve to the directory
            // itself.
            const QString file = QDir::current().absoluteFilePath(location.catalog);
            if (location.catalog.isEmpty() || !PassesPlain(file))
                return refuse(QStringLiteral("the database file name cannot be passed to the SQLite ODBC driver"));
            parts << QStringLiteral("DATABASE=") + file;
        } else {
            const QString source = location.source.trimmed();
            // The last colon splits off the port; without one the whole text is the host and no
            // PORT is written, which leaves the port to the driver.
            const qsizetype colon = source.lastIndexOf(u':');
            const QString host = colon < 0 ? source : source.left(colon);
            const QString port = colon < 0 ? QString() : source.mid(colon + 1);
            if (!PassesPlain(host) || !PassesPlain(port) || !PassesPlain(location.catalog))
                return refuse(QStringLiteral("the server or database name cannot be passed to the ODBC driver"));
            if (!host.isEmpty()) parts << QStringLiteral("SERVER=") + host;
            if (!port.isEmpty()) parts << QStringLiteral("PORT=") + port;
            parts << QStringLiteral("DATABASE=") + location.catalog;
        }
        text.databaseName = parts.join(u';');
    } else {
        return refuse(QStringLiteral("provider ODBC needs dsn or driver in the settings"));
    }
    // QODBC takes a string holding ".dsn" for the name of a file data source.
    if (text.databaseName.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return refuse(QStringLiteral("a value holding \".dsn\" cannot be passed to the ODBC driver manager"));
    // An SQLite file has no users; its driver would read a password unquoted.
    if (!sqliteFile) {
        if (!PassesPlain(location.userName))
            return refuse(QStringLiteral("the user name cannot be passed to the ODBC driver"));
        text.userName = location.userName;
        if (!location.password.isEmpty()) text.password = Braced(location.password);
    }
    return text;
}

bool COdbcEngine::IsSqliteFile(const DbLocation& location)
{
    // A data source name hides what is behind it, so only a location without one counts as a file.
    return location.dsn.isEmpty() && location.driver.compare(QLatin1String(kSqliteDriver), Qt::CaseInsensitive) == 0;
}

QString COdbcEngine::DriverConnectString(const ConnectText& text)
{
    // MakeConnectText refuses data source names holding either keyword, so finding one means a
    // driver string; anything else gets "DSN=" in front, as in "DSN=sales;UID=clerk;PWD={x}".
    const bool whole = text.databaseName.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
                       text.databaseName.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
    QString s = whole ? text.databaseName : QStringLiteral("DSN=") + text.databaseName;
    if (!text.userName.isEmpty()) s += QStringLiteral(";UID=") + text.userName;
    if (!text.password.isEmpty()) s += QStringLiteral(";PWD=") + text.password;
    return s;
}

bool COdbcEngine::Fail(const QString& error)
{
    m_strError = error;
    return false;
}

bool COdbcEngine::Open(const DbLocation& location)
{
    // addDatabase below reuses m_strName, so the earlier connection has to be gone first.
    Close();
    QString problem;
    const std::optional<ConnectText> text = MakeConnectText(location, &problem);
    if (!text) return Fail(problem);
    // SQLite's driver would make a missing file; as with the embedded database, none is made here.
    if (IsSqliteFile(location) && !QFileInfo(QDir::current().absoluteFilePath(location.catalog)).isFile())
        return Fail(QStringLiteral("no database file ") + location.catalog);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return Fail(QStringLiteral("Qt's ODBC driver (QODBC) is not installed"));
    *m_db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_strName);
    m_db->setDatabaseName(text->databaseName);
    m_db->setUserName(text->userName);
    m_db->setPassword(text->password);
    m_db->setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
    // Lives until Open returns, so it also covers the probe statement, which is expected to fail
    // on systems other than SQLite.
    const QuietDriverWarnings quiet;
    if (!m_db->open()) {
        // Read before Close, which replaces the QSqlDatabase that holds the error.
        const QString error = m_db->lastError().text();
        Close();
        return Fail(error);
    }
    ProbeDialect(location);
    return true;
}

// Runs only once the connection is open. The SQLite question is asked only when Qt does not
// recognise the system; an answer of any kind settles it, as Query returns null only on failure.
void COdbcEngine::ProbeDialect(const DbLocation& location)
{
    const QSqlDriver::DbmsType type = m_db->driver()->dbmsType();
    if (type == QSqlDriver::PostgreSQL) {
        m_kind = DbEngine::PostgreSql;
    } else if (type == QSqlDriver::UnknownDbms && Query(QStringLiteral("select sqlite_version()"), {})) {
        m_kind = DbEngine::Sqlite;
    } else {
        m_kind = DbEngine::Other;
        m_strDbms = NameOfDbms(type);
        if (m_strDbms.isEmpty()) m_strDbms = location.dsn.isEmpty() ? location.driver : location.dsn;
        return;
    }
    m_strDbms = m_kind == DbEngine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

bool COdbcEngine::IsOpen() const { return m_db->isOpen(); }

void COdbcEngine::Close()
{
    // Invalid before the first Open and after a Close, so a further call does nothing.
    if (!m_db->isValid()) return;
    m_db->close();
    *m_db = QSqlDatabase();
    // The name may be removed only after the connection is closed and the engine's own handle is
    // replaced; Qt otherwise warns that the connection is still in use.
    QSqlDatabase::removeDatabase(m_strName);
    m_kind = DbEngine::None;
}

namespace {

// The values of a prepared statement, one per '?' in order.
void BindValues(QSqlQuery& q, const BoundValues& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const BoundValue& v = values[i];
        const int at = static_cast<int>(i);
        switch (v.kind) {
        case BoundValue::Kind::Text: {
            // A null text would go as NULL: an empty value stays empty text.
            const QString text = v.text.isEmpty() ? QStringLiteral("") : QString::fromUtf8(v.text);
            q.bindValue(at, text);
            break;
        }
        case BoundValue::Kind::Integer: q.bindValue(at, static_cast<qlonglong>(v.integer)); break;
        case BoundValue::Kind::Real: q.bindValue(at, v.real); break;
        }
    }
}

// A statement run once: with values prepared and bound, without them sent as it stands.
bool Run(QSqlQuery& q, const QString& statement, const BoundValues& values)
{
    // Rows are read once from first to last, so the driver need not keep them for going back. Qt
    // wants this set before the statement is prepared or run.
    q.setForwardOnly(true);
    if (values.empty()) return q.exec(statement);
    if (!q.prepare(statement)) return false;
    BindValues(q, values);
    return q.exec();
}

}  // namespace

bool COdbcEngine::Execute(const QString& statement, const BoundValues& values)
{
    if (!IsOpen()) return Fail(QStringLiteral("not open"));
    const QuietDriverWarnings quiet;
    QSqlQuery q(*m_db);
    if (!Run(q, statement, values)) return Fail(q.lastError().text());
    return true;
}

// Prepares once and runs the statement for each row in turn. It starts no transaction, so when row
// 3 fails, rows 0 to 2 have already run and undoing them is up to the caller.
bool COdbcEngine::ExecuteBatch(const QString& statement, size_t rowCount, const BatchRowValues& rowValues,
                               std::int64_t& failedRow)
{
    failedRow = -1;
    if (!IsOpen()) return Fail(QStringLiteral("not open"));
    if (rowCount == 0) return true;
    BoundValues values;
    // The first row is bound before anything is prepared, and its values are still in place when
    // the loop reaches row 0, which is why rowValues is asked only from row 1 on.
    if (!BindFirstBatchRow(rowValues, values, failedRow)) return Fail(kUnboundBatchRow);
    const QuietDriverWarnings quiet;
    QSqlQuery q(*m_db);
    q.setForwardOnly(true);
    if (!q.prepare(statement)) return Fail(q.lastError().text());
    for (size_t i = 0; i < rowCount; ++i) {
        // Set ahead of the work, so either return below names the row at fault; success puts back
        // -1.
        failedRow = static_cast<std::int64_t>(i);
        if (i > 0 && !rowValues(i, values)) return Fail(kUnboundBatchRow);
        BindValues(q, values);
        if (!q.exec()) return Fail(q.lastError().text());
    }
    failedRow = -1;
    return true;
}

std::shared_ptr<const CResultRows> COdbcEngine::Query(const QString& statement, const BoundValues& values)
{
    if (!IsOpen()) {
        Fail(QStringLiteral("not open"));
        return nullptr;
    }
    const QuietDriverWarnings quiet;
    QSqlQuery q(*m_db);
    if (!Run(q, statement, values)) {
        Fail(q.lastError().text());
        return nullptr;
    }
    try {
        const QSqlRecord record = q.record();
        const int columns = record.count();
        std::vector<QString> names;
        for (int i = 0; i < columns; ++i) {
            // SQLite's driver gives a name's length in UTF-8 bytes, so QODBC reads on past its end.
            QString name = record.fieldName(i);
            const qsizetype end = name.indexOf(QChar(0));
            names.push_back(end < 0 ? name : name.left(end));
        }
        auto rows = std::make_shared<CResultRows>(std::move(names));
        for (int i = 0; i < columns; ++i) rows->SetDeclaredType(i, AdoTypeOfMetaType(record.field(i).metaType()));

        std::vector<CResultRows::Cell> cells(static_cast<size_t>(columns));
        std::vector<QByteArray> bytes(static_cast<size_t>(columns));
        while (q.next()) {
            for (int i = 0; i < columns; ++i) {
                const auto at = static_cast<size_t>(i);
                const QVariant value = q.value(i);
                CResultRows::Cell& cell = cells[at];
                cell = {};
                if (value.isNull()) continue;
                switch (AdoTypeOfMetaType(value.metaType())) {
                case adInteger:
                    cell.kind = CellKind::Integer;
                    cell.integer = value.toLongLong();
                    break;
                case adDouble:
                    cell.kind = CellKind::Real;
                    cell.real = value.toDouble();
                    break;
                case adBoolean:
                    cell.kind = CellKind::Bool;
                    cell.integer = value.toBool() ? 1 : 0;
                    break;
                case adDBTimeStamp:
                    cell.kind = CellKind::Date;
                    cell.real =
                        ToOleDate(value.metaType().id() == QMetaType::QTime
                                      ? QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC)
                                      : QDateTime(value.toDateTime().date(), value.toDateTime().time(), Qt::UTC));
                    break;
                case adVarBinary:
                    cell.kind = CellKind::Bytes;
                    bytes[at] = value.toByteArray();
                    cell.data = bytes[at].constData();
                    cell.size = static_cast<size_t>(bytes[at].size());
                    break;
                default:
                    cell.kind = CellKind::Text;
                    bytes[at] = value.toString().toUtf8();
                    cell.data = bytes[at].constData();
                    cell.size = static_cast<size_t>(bytes[at].size());
                    break;
                }
            }
            rows->AppendRow(cells.data());
        }
        // A row that could not be fetched fails the whole result.
        if (q.lastError().type() != QSqlError::NoError) {
            Fail(q.lastError().text());
            return nullptr;
        }
        return rows;
    } catch (const std::bad_alloc&) {
        Fail(QStringLiteral("out of memory"));
        return nullptr;
    }
}
