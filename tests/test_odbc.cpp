// Provider ODBC over unixODBC: psqlODBC against the test server, SQLite3 ODBC on
// temporary files.
#include "base/Settings.h"
#include "data/DbCatalog.h"
#include "data/DbRecordset.h"
#include "data/OdbcEngine.h"
#include "data/ResultRows.h"
#include "data/DbTransaction.h"
#include "domain/operations/Migrations.h"
#include "domain/operations/DatabaseSetup.h"
#include "domain/records/AuditTrail.h"
#include "screens/records/EmployeeDlg.h"
#include "domain/records/Schema.h"
#include "controls/ControlIds.h"
#include "tests/support/AdminRun.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Drives the ODBC provider from connection text up to whole programs, with Qt Test running each
// private slot of one QObject as a case. Tests that cover both databases pair with a data slot
// that calls AddOdbcRows, so the same body runs once over SQLite and once over PostgreSQL; the
// engine travels as a QVariant, which is why DbEngine is declared as a metatype. Database tests
// build a TestDatabase first and pass it to QUORVAN_REQUIRE_DATABASE before touching its
// connection. Contents are then compared as rows of text obtained through Read, or through a
// separate client query.
Q_DECLARE_METATYPE(DbEngine)

namespace {

using Route = TestDatabase::Route;

// Shared by the data slots of the tests that must hold on both engines. Qt Test calls the test
// once per row, and QFETCH finds the value by the column name "engine", so that name has to match
// in each test.
void AddOdbcRows()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::newRow("sqlite3-odbc") << DbEngine::Sqlite;
    QTest::newRow("psqlodbc") << DbEngine::PostgreSql;
}

// Runs a query and returns its rows as text, so a whole result can be compared in one QCOMPARE. A
// failed query gives a single marker row instead of an empty list; otherwise it would pass for a
// table without rows.
std::vector<QStringList> Read(CDbConnection& c, const QString& sql)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(sql)) return {{QStringLiteral("<cannot read>")}};
    std::vector<QStringList> rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList row;
        // NULL is spelled out while an empty string stays empty, so the two remain distinct in
        // comparisons. A stored text "NULL" would look the same as a real NULL.
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            row << (rs.GetFieldValue(i).vt == VT_NULL ? QStringLiteral("NULL") : rs.GetFieldText(i));
        rows.push_back(row);
    }
    return rows;
}

// Ordered by 序号, so callers can take back() as the entry written last.
std::vector<QStringList> LogRows(CDbConnection& c)
{
    return Read(c, QStringLiteral("select 操作员,操作,表名,键,原值,新值 from 操作日志 order by 序号"));
}

QString PgPort() { return TestDatabase::PostgresAddress().section(u':', 1); }

}  // namespace

class TestOdbc : public QObject
{
    Q_OBJECT
private slots:
    // What the driver manager receives: every value whole, none adding a keyword.
    void connectionText_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");  // empty: refused
        const QString cwd = QDir::currentPath();
        QTest::newRow("dsn alone") << "HR"
                                   << ""
                                   << "."
                                   << "Quorvan"
                                   << ""
                                   << ""
                                   << "DSN=HR";
        QTest::newRow("dsn with user and password") << "HR"
                                                    << ""
                                                    << "."
                                                    << "Quorvan"
                                                    << "hr"
                                                    << "p};DATABASE={x;y"
                                                    << "DSN=HR;UID=hr;PWD={p}};DATABASE={x;y}";
        QTest::newRow("dsn with a brace") << "hr}x"
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("driver with port")
            << ""
            << "PostgreSQL Unicode"
            << "db.example:5433"
            << "人事"
            << "hr"
            << "a;b"
            << "DRIVER={PostgreSQL Unicode};SERVER=db.example;PORT=5433;DATABASE=人事;UID=hr;PWD={a;b}";
        QTest::newRow("host split at its last colon") << ""
                                                      << "PostgreSQL Unicode"
                                                      << "::1:5432"
                                                      << "hr"
                                                      << ""
                                                      << ""
                                                      << "DRIVER={PostgreSQL Unicode};SERVER=::1;PORT=5432;DATABASE=hr";
        QTest::newRow("no port") << ""
                                 << "X}y"
                                 << "srv"
                                 << "hr"
                                 << ""
                                 << ""
                                 << "DRIVER={X}}y};SERVER=srv;DATABASE=hr";
        QTest::newRow("sqlite3 file in the working directory, no user")
            << ""
            << "sqlite3"
            << "."
            << "hr.db"
            << "sa"
            << "pw"
            << "DRIVER={sqlite3};DATABASE=" + cwd + "/hr.db";
        QTest::newRow("neither key") << ""
                                     << ""
                                     << "srv"
                                     << "hr"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("database with a semicolon") << ""
                                                   << "PostgreSQL Unicode"
                                                   << "srv"
                                                   << "a;UID=x"
                                                   << ""
                                                   << ""
                                                   << "";
        QTest::newRow("host with a brace") << ""
                                           << "PostgreSQL Unicode"
                                           << "{srv}"
                                           << "hr"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("user with a semicolon") << "HR"
                                               << ""
                                               << ""
                                               << ""
                                               << "a;PWD=x"
                                               << ""
                                               << "";
        QTest::newRow("sqlite3 path with a semicolon") << ""
                                                       << "SQLite3"
                                                       << "."
                                                       << "a;b.db"
                                                       << ""
                                                       << ""
                                                       << "";
        QTest::newRow("file data source spelling") << ""
                                                   << "SQLite3"
                                                   << "."
                                                   << "x.dsn.db"
                                                   << ""
                                                   << ""
                                                   << "";
        QTest::newRow("dsn naming a server") << "a;SERVER=b"
                                             << ""
                                             << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "";
    }
    void connectionText()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, driver);
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        DbLocation location{host, database, user, password, dsn, driver};
        const auto text = COdbcEngine::MakeConnectText(location);
        QCOMPARE(text ? COdbcEngine::DriverConnectString(*text) : QString(), expected);
    }

    // The settings keys reach the connection string and back.
    void settingsKeys()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("SysSet.ini");
        QVERIFY(WriteServerSettings(ini, {"db:5433", "hr", "", "p;w", "ODBC", "", "PostgreSQL Unicode", {}, {}}));
        ServerSettings s = ReadServerSettings(ini);
        QCOMPARE(s.driver, QString("PostgreSQL Unicode"));
        QCOMPARE(s.dsn, QString());
        QCOMPARE(s.userName, QString());  // not "sa": the data source's own user
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("dsn=人事\n");
        f.close();
        QCOMPARE(ReadServerSettings(ini).dsn, QString("人事"));
        // The connection string keeps the two keys apart from the others, even with a "; DSN=" in a password.
        const QString text = CDbConnection::BuildConnectionString("ODBC", "h", "d", "u", "x; DSN=evil", {"HR", ""});
        QCOMPARE(
            text,
            QString("Provider=ODBC; DSN=HR; Driver=; Data Source=h; Initial Catalog=d; User ID=u; PWD=x; DSN=evil"));
    }

    // Connected through the driver, the dialect is the system's: the schema, the
    // audit trail and the value rules follow it.
    void schemaAndValues_data() { AddOdbcRows(); }
    void schemaAndValues()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, true, Route::Odbc);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection& c = db.Connection();
        QCOMPARE(c.Engine(), engine);
        QVERIFY(c.ThroughOdbc());
        QCOMPARE(c.DbmsName(), engine == DbEngine::Sqlite ? QString("SQLite") : QString("PostgreSQL"));
        QCOMPARE(UpgradeDatabase(c).status, UpgradeResult::Current);
        QCOMPARE(Read(c, "select max(版本) from 数据库版本"), Rows_t{{QString::number(ProgramSchemaVersion())}});
        if (engine == DbEngine::Sqlite)
            QCOMPARE(db.ClientQuery("select count(*) from sqlite_master where type='table' and sql like '%STRICT'"),
                     QString::number(SchemaTables().size() + AddedTables().size()));

        // Texts, integers, money and NULL as they were written; SQLite's driver keeps 15 digits.
        const QString longText = QString(10000, QChar(u'字'));
        QVERIFY(c.ExecuteQuietly("insert into 培训 values(?,?,?,?)", {NumberParam("1001"), TextParam(longText),
                                                                      TextParam("🙂 \"引号\" ';"), TextParam("")}));
        QVERIFY(c.ExecuteQuietly("insert into 培训 values(1002, 'x', '2026-01-01', null)", {}));
        QCOMPARE(Read(c, "select 员工号, 培训名称, 培训日期, 简介 from 培训 order by 员工号"),
                 (Rows_t{{"1001", longText, "🙂 \"引号\" ';", ""}, {"1002", "x", "2026-01-01", "NULL"}}));
        const auto named = c.Query("select 员工号, 培训名称 as 名称 from 培训", {});
        QVERIFY(named);
        QCOMPARE(named->ColumnName(0) + "," + named->ColumnName(1), QString("员工号,名称"));
        QVERIFY(c.ExecuteQuietly("insert into 工资 (员工号,年,月,基本工资,税后工资) values(?,?,?,?,?)",
                                 {NumberParam("1001"), NumberParam("2026"), NumberParam("3"), NumberParam("4000.9"),
                                  NumberParam("0.000001")}));
        CDbRecordset rs;
        rs.SetConnection(&c);
        QVERIFY(rs.Open("select 基本工资, 税后工资 from 工资"));
        QCOMPARE(rs.GetFieldValue(0).real, 4000.9);
        QCOMPARE(rs.GetFieldValue(1).real, 0.000001);
        // Over SQLite's driver 15 significant digits of a double come back (money keeps its two decimals).
        QVERIFY(c.ExecuteQuietly("update 工资 set 养老保险=0.1+0.2", {}));
        QVERIFY(rs.Open("select 养老保险 from 工资"));
        QCOMPARE(rs.GetFieldValue(0).real, engine == DbEngine::Sqlite ? 0.3 : 0.1 + 0.2);
        // A fraction is refused for an integer column, as on the engines' own libraries.
        QVERIFY(!c.ExecuteQuietly("update 工资 set 年=? where 员工号=1001", {NumberParam("2026.5")}));
        QCOMPARE(Read(c, "select 年 from 工资"), Rows_t{{"2026"}});

        // A transaction rolled back leaves nothing; its savepoints nest.
        {
            CDbTransaction outer(c);
            QVERIFY(outer.IsActive());
            QVERIFY(c.ExecuteQuietly("insert into 部门 values (1, '人事部')", {}));
            CDbTransaction inner(c);
            QVERIFY(c.ExecuteQuietly("insert into 部门 values (2, '技术部')", {}));
            inner.Rollback();
            QVERIFY(outer.Commit());
        }
        QCOMPARE(Read(c, "select 部门名 from 部门"), (Rows_t{{"人事部"}}));
        {
            CDbTransaction dropped(c);
            QVERIFY(c.ExecuteQuietly("delete from 部门", {}));
        }
        QCOMPARE(Read(c, "select count(*) from 部门"), Rows_t{{"1"}});
    }

    // A database of the twelve tables without versions gains them over ODBC.
    void upgradeOfTheTwelveTables_data() { AddOdbcRows(); }
    void upgradeOfTheTwelveTables()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, false, Route::Odbc);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection& c = db.Connection();
        for (const QString& sql : CreateTableStatements(engine)) QVERIFY(c.ExecuteQuietly(sql, {}));
        QVERIFY(c.ExecuteQuietly("insert into 部门 values (1, '人事部')", {}));
        const UpgradeResult r = UpgradeDatabase(c);
        QCOMPARE(r.status, UpgradeResult::Upgraded);
        QCOMPARE(r.databaseVersion, 1);
        QCOMPARE(Read(c, "select 版本 from 数据库版本 order by 版本").size(), MigrationSteps().size());
        QCOMPARE(Read(c, "select * from 部门"), (Rows_t{{"1", "人事部"}}));
        const std::optional<QStringList> tables = ListTables(c);
        QVERIFY(tables && tables->contains(QStringLiteral("操作日志")));
        QCOMPARE(UpgradeDatabase(c).status, UpgradeResult::Current);
    }

    // The employee screen over ODBC: add, modify, delete, each with its log row.
    void employeeScreenLogsItsChanges_data() { AddOdbcRows(); }
    void employeeScreenLogsItsChanges()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, true, Route::Odbc);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        CDbConnection& c = db.Connection();
        c.SetOperatorName("admin");
        MessageRecorder boxes;
        auto screen = OpenScreen<CEmployeeDlg>(c);
        QCOMPARE(Rows(*screen).size(), size_t(3));

        Type(*screen, IDC_EMPLOYEE_NUMBER, "9001");
        Type(*screen, IDC_EMPLOYEE_NAME, "新人");
        Type(*screen, IDC_AGE, "22");
        boxes.QueueAnswer(IDYES);
        Press(*screen, IDC_ADD);
        QCOMPARE(Rows(*screen).size(), size_t(4));
        const QString added =
            R"({"员工号":9001,"员工名称":"新人","性别":"男","年龄":22,"文化程度":"","毕业学校":"",)"
            R"("人员状态":"在职","原部门":"人事部","原职位":"经理","现部门":"人事部","现职位":"经理"})";
        QCOMPARE(LogRows(c), (Rows_t{{"admin", "添加", "员工", "员工号=9001", "NULL", added}}));

        ClickRow(*screen, 3);
        QCOMPARE(TextOf(*screen, IDC_EMPLOYEE_NUMBER), QString("9001"));
        Type(*screen, IDC_AGE, "23");
        boxes.QueueAnswer(IDYES);
        Press(*screen, IDC_MODIFY);
        QString modified = added;
        modified.replace("\"年龄\":22", "\"年龄\":23");
        QCOMPARE(LogRows(c).back(), (QStringList{"admin", "修改", "员工", "员工号=9001", added, modified}));

        ClickRow(*screen, 3);
        boxes.QueueAnswer(IDYES);
        Press(*screen, IDC_DELETE);
        QCOMPARE(LogRows(c).back(), (QStringList{"admin", "删除", "员工", "员工号=9001", modified, "NULL"}));
        QCOMPARE(LogRows(c).size(), size_t(3));
        QCOMPARE(db.ClientQuery("select count(*) from 员工"), QString("3"));
        QCOMPARE(boxes.Texts(),
                 (QStringList{"你确认要登录这条数据吗？", "你确认要修改这条数据吗？", "你确认要删除这条数据吗？"}));
    }

    // A password with "}" and ";" reaches psqlODBC whole: the DATABASE it spells is no keyword.
    void quotedPasswordAddsNoKeyword()
    {
        const QString address = TestDatabase::PostgresAddress();
        if (address.isEmpty()) QSKIP("no PostgreSQL test server (run the tests through ctest)");
        TestDatabase db(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection c;
        // With each closing brace doubled, the password is sent as {x}}}};DATABASE={postgres}}}.
        // Were its DATABASE part read as a keyword, the session could land in postgres, hence the
        // check of current_database().
        QVERIFY(c.Connect(address, db.Catalog(), "postgres", "x}};DATABASE={postgres}", -1, "ODBC",
                          {"", "PostgreSQL Unicode"}));
        QCOMPARE(Read(c, "select current_database()"), Rows_t{{db.Catalog()}});
    }

    // A data source of an odbc.ini that only the processes of this test read.
    void dataSourceName()
    {
        const QString address = TestDatabase::PostgresAddress();
        if (address.isEmpty()) QSKIP("no PostgreSQL test server (run the tests through ctest)");
        TestDatabase db(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        QFile odbcIni(dir.filePath("odbc.ini"));
        QVERIFY(odbcIni.open(QIODevice::WriteOnly));
        odbcIni.write(
            QStringLiteral("[quorvan_hr]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\nDatabase=%2\n")
                .arg(PgPort(), db.Catalog())
                .toUtf8());
        odbcIni.close();
        const auto writeIni = [&](const QString& dsn) {
            QFile f(dir.filePath("SysSet.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("[Server]\nprovider=ODBC\ndsn=" + dsn + "\nusername=postgres\npassword=x}};DATABASE={postgres}\n")
                        .toUtf8());
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // a password: no warning on stderr
        };
        const QByteArray previous = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(odbcIni.fileName()));
        writeIni("quorvan_hr");
        const AdminRun init = Admin(dir.path(), {"init", "--demo"});
        const AdminRun show = Admin(dir.path(), {"show"});
        writeIni("no_such_source");
        const AdminRun unknown = Admin(dir.path(), {"show"});
        previous.isNull() ? qunsetenv("ODBCINI") : qputenv("ODBCINI", previous);

        QCOMPARE(init.err, QString());
        QVERIFY(init.out.startsWith(
            "created 28 tables (12 base tables and 16 added ones) with demo data in ODBC data source quorvan_hr\n"
            "the desks may connect as this account, which owns every table: give them a role "
            "of their own with DeskRole in [Server] and quorvan-admin grant-desk ROLE\n"
            "added operator admin as 系统管理员\n"));
        QVERIFY(show.out.startsWith("ODBC data source quorvan_hr\n"));
        QCOMPARE(db.ClientQuery("select count(*) > 0 from 员工"), QString("t"));
        QCOMPARE(unknown.exitCode, 1);
        QCOMPARE(unknown.err, QString("cannot connect to ODBC data source no_such_source\n"));
    }

    // No connection: an unknown driver, neither key, a server that is not there.
    void connectionFailures()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.db");
        CDbConnection c;
        QVERIFY(!c.Connect(".", file, "", "", -1, "ODBC", {"", "没有这个驱动"}));
        QVERIFY(!c.Connect(".", file, "", "", -1, "ODBC", {}));
        // SQLite by default creates a file that is missing, so the refusal has to come before
        // that, and the next check confirms that nothing was created.
        QVERIFY(!c.Connect(".", file, "", "", -1, "ODBC", {"", "SQLite3"}));  // no such file: none is made
        QVERIFY(!QFile::exists(file));
        QVERIFY(!c.Connect("127.0.0.1:1", "hr", "postgres", "", -1, "ODBC", {"", "PostgreSQL Unicode"}));
        QVERIFY(!c.IsOpen());
        QCOMPARE(c.Engine(), DbEngine::None);
    }

    // quorvan-admin and the program over ODBC: they work on the database, and say when they cannot connect.
    void adminCommands()
    {
        QTemporaryDir dir;
        const auto writeIni = [&](const QString& driver) {
            QFile f(dir.filePath("SysSet.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("[Server]\nhost=.\ndatabase=hr.db\nprovider=ODBC\ndriver=" + driver + "\n").toUtf8());
        };
        writeIni("SQLite3");
        // A missing file is no database; init makes it.
        AdminRun r = Admin(dir.path(), {"show"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!QFile::exists(dir.filePath("hr.db")));
        r = Admin(dir.path(), {"init", "--demo"});
        QCOMPARE(r.exitCode, 0);
        r = Admin(dir.path(), {"add-operator", "admin"}, "Geheim-123");
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // The demo's admin, then its new password.
        QCOMPARE(TestDatabase::SqliteClientQuery(dir.filePath("hr.db"), "select 操作员, 操作, 表名, 键 from 操作日志"),
                 ToolOperatorName("quorvan-admin") + "|添加|操作用户|用户名=admin\n" +
                     ToolOperatorName("quorvan-admin") + "|添加|操作员角色|用户名=admin\n" +
                     ToolOperatorName("quorvan-admin") + "|修改|操作用户|用户名=admin");

        // The program logs in on it; with an unknown driver it cannot connect.
        const QString mainWindow = "人事管理系统  1.0";
        for (const char* picture : {"st.jpg", "bk.jpg"})
            QVERIFY(QFile::copy(qEnvironmentVariable("QUORVAN_SOURCE_DIR") + "/res/pictures/" + picture,
                                dir.filePath(picture)));
        ProgramRun run = RunProgram(dir.path(), {"--log-in", "admin:Geheim-123"}, mainWindow);
        QCOMPARE(run.messages.join("|"), QString());
        QVERIFY2(run.windows.contains(mainWindow), qPrintable(run.windows.join(", ")));

        writeIni("没有这个驱动");
        r = Admin(dir.path(), {"show"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, "cannot connect to database hr.db on . (ODBC driver 没有这个驱动)\n");
        run = RunProgram(dir.path(), {"--log-in", "admin:Geheim-123"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.messages, QStringList{"数据库连接失败!"});
    }
};

int main(int argc, char** argv)
{
    // Must exist before any test runs, because the employee screen test creates widgets. qExec
    // returns the number of failed tests, which becomes the exit code.
    QApplication app(argc, argv);
    TestOdbc test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_odbc.moc"
