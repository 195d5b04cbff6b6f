// Faults of the database as the operator meets them on the employee screen: one
// box per command in the fault's own words, nothing stored, the entries kept,
// and the next command working again; two desks on one employee.
#include "data/DbFault.h"
#include "screens/query/EmployeeQueryDlg.h"
#include "screens/records/EmployeeDlg.h"
#include "tests/support/ScreenDriver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <signal.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

enum { kAdd = IDC_ADD, kModify = IDC_MODIFY, kDelete = IDC_DELETE };
enum { kNumber = IDC_EMPLOYEE_NUMBER, kName = IDC_EMPLOYEE_NAME, kAge = IDC_AGE, kSchool = IDC_SCHOOL };

const QString kQuestionAdd = QStringLiteral("你确认要登录这条数据吗？");

QString FirstValue(CDbConnection& c, const QString& sql)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    return rs.Open(sql) && !rs.IsEOF() ? rs.GetFieldText(0) : QString();
}

// The server process that serves the connection.
qint64 BackendPid(CDbConnection& c) { return FirstValue(c, QStringLiteral("select pg_backend_pid()")).toLongLong(); }
// How many server processes with that id are still there ("0" once a terminated one has gone).
QString BackendCount(CDbConnection& c, qint64 pid)
{
    return FirstValue(c, QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid));
}

// Another connection that holds the employee table so that no one else may touch it.
std::unique_ptr<CDbConnection> HoldEmployees(const TestDatabase& db)
{
    auto other = db.OpenSecondConnection();
    if (!other) return nullptr;
    const bool held = db.Engine() == DbEngine::Sqlite
                          ? other->ExecuteQuietly(QStringLiteral("BEGIN EXCLUSIVE"), {})
                          : other->ExecuteQuietly(QStringLiteral("BEGIN"), {}) &&
                                other->ExecuteQuietly(QStringLiteral("LOCK TABLE 员工 IN ACCESS EXCLUSIVE MODE"), {});
    return held ? std::move(other) : nullptr;
}

void TypeNewEmployee(const CTemplateDialog& dlg, const QString& number = QStringLiteral("1004"))
{
    Type(dlg, kNumber, number);
    Type(dlg, kName, QStringLiteral("赵六"));
    Type(dlg, kAge, QStringLiteral("41"));
}

// Add with Yes: the boxes it showed.
QStringList AddAnswered(const CTemplateDialog& dlg)
{
    MessageRecorder boxes;
    boxes.QueueAnswer(IDYES);
    Press(dlg, kAdd);
    return boxes.Texts();
}

QStringList RunAnswered(const CTemplateDialog& dlg, int button)
{
    MessageRecorder boxes;
    boxes.QueueAnswer(IDYES);
    Press(dlg, button);
    return boxes.Texts();
}

QString Count(const TestDatabase& db, const char* where)
{
    return Stored(db, QStringLiteral("select count(*) from 员工 where ") + QString::fromUtf8(where)).at(0).at(0);
}

// After a fault: nothing more was said, the entries and the list are as before.
void VerifyKept(const CTemplateDialog& dlg, int listRows)
{
    QCOMPARE(TextOf(dlg, kNumber), QStringLiteral("1004"));
    QCOMPARE(TextOf(dlg, kName), QStringLiteral("赵六"));
    QCOMPARE(ListOf(dlg)->RowCount(), listRows);
}

}  // namespace

class TestDbFaults : public QObject
{
    Q_OBJECT
private slots:
    void classes_data()
    {
        QTest::addColumn<int>("sqlite");
        QTest::addColumn<QByteArray>("sqlState");
        QTest::addColumn<int>("expected");
        const struct
        {
            int sqlite;
            const char* state;
            DbFault fault;
        } cases[] = {
            {10 | (4 << 8), "08006", DbFault::Lost},     // SQLITE_IOERR_READ; connection failure
            {14, "57P01", DbFault::Lost},                // CANTOPEN; admin shutdown
            {26, "57P03", DbFault::Lost},                // NOTADB; cannot connect now
            {5 | (1 << 8), "55P03", DbFault::Locked},    // BUSY_RECOVERY; lock not available
            {6, "40P01", DbFault::Locked},               // LOCKED; deadlock
            {8 | (5 << 8), "25006", DbFault::ReadOnly},  // READONLY_DBMOVED; read-only transaction
            {3, "42501", DbFault::ReadOnly},             // PERM; insufficient privilege
            {13, "53100", DbFault::Full},                // FULL; disk full
            {19 | (6 << 8), "23505", DbFault::Refused},  // CONSTRAINT_PRIMARYKEY; unique violation
            {1, "22P02", DbFault::Refused},              // ERROR; invalid text
            {20, "42P01", DbFault::Refused},             // MISMATCH; missing table
        };
        for (const auto& c : cases) QTest::newRow(c.state) << c.sqlite << QByteArray(c.state) << int(c.fault);
    }
    void classes()
    {
        QFETCH(int, sqlite);
        QFETCH(QByteArray, sqlState);
        QFETCH(int, expected);
        QCOMPARE(int(ClassifySqliteFailure(sqlite)), expected);
        QCOMPARE(int(ClassifyPostgresFailure(false, sqlState, false)), expected);
        // Whatever the server said: a broken connection is lost, a passed deadline is not answering.
        QCOMPARE(ClassifyPostgresFailure(true, sqlState, false), DbFault::Lost);
        QCOMPARE(ClassifyPostgresFailure(true, sqlState, true), DbFault::NotAnswering);
        QCOMPARE(ClassifyPostgresFailure(false, "57014", false), DbFault::NotAnswering);
    }

    // Held by another desk: one box, nothing stored, the entries kept; once released, Add stores.
    void locked_data() { AddEngineRows(); }
    void locked()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        db.Connection().SetLockWait(kTestLockWait);
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        TypeNewEmployee(*dlg);

        auto other = HoldEmployees(db);
        QVERIFY(other);
        QElapsedTimer clock;
        clock.start();
        const QStringList boxes = AddAnswered(*dlg);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(boxes.last(), FaultMessage(DbFault::Locked));
        QCOMPARE(boxes.count(FaultMessage(DbFault::Locked)), 1);
        QVERIFY(boxes.size() <= 2);  // at most the question before it
        VerifyKept(*dlg, 3);
        QVERIFY(other->ExecuteQuietly(QStringLiteral("ROLLBACK"), {}));
        QCOMPARE(Count(db, "员工号=1004"), QStringLiteral("0"));

        if (boxes.size() == 1) TypeNewEmployee(*dlg);
        QCOMPARE(AddAnswered(*dlg), QStringList{kQuestionAdd});
        QCOMPARE(Count(db, "员工号=1004 and 员工名称='赵六' and 年龄=41"), QStringLiteral("1"));
        QCOMPARE(ListOf(*dlg)->RowCount(), 4);
    }

    // A query screen's 查询 while the table is held: one box, and the list keeps the rows it had.
    void queryLocked_data() { AddEngineRows(); }
    void queryLocked()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        db.Connection().SetLockWait(kTestLockWait);
        auto dlg = OpenScreen<CEmployeeQueryDlg>(db.Connection());
        const auto query = [&dlg] {
            MessageRecorder boxes;
            Press(*dlg, CQueryDlg::kQueryButton);
            return boxes.Texts();
        };
        QCOMPARE(query(), QStringList());
        const Rows_t rows = Rows(*dlg, CQueryDlg::kList);
        QCOMPARE(rows.size(), size_t(3));
        auto other = HoldEmployees(db);
        QVERIFY(other);
        QCOMPARE(query(), QStringList{FaultMessage(DbFault::Locked)});
        QCOMPARE(Rows(*dlg, CQueryDlg::kList), rows);
        QVERIFY(ListOf(*dlg, CQueryDlg::kList)->isEnabled());
        QVERIFY(other->ExecuteQuietly(QStringLiteral("ROLLBACK"), {}));
        QCOMPARE(query(), QStringList());
    }

    // A database that takes no change: the read-only or full text once, nothing stored.
    void refusesChanges_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("fault");
        QTest::newRow("sqlite query_only") << DbEngine::Sqlite << "PRAGMA query_only=1" << int(DbFault::ReadOnly);
        QTest::newRow("postgresql read-only")
            << DbEngine::PostgreSql << "SET default_transaction_read_only = on" << int(DbFault::ReadOnly);
        QTest::newRow("sqlite full") << DbEngine::Sqlite << "" << int(DbFault::Full);
    }
    void refusesChanges()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, setting);
        QFETCH(int, fault);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        if (setting.isEmpty()) {
            // Not one page more than the file has: a school this long needs overflow pages.
            setting = QStringLiteral("PRAGMA max_page_count=") +
                      FirstValue(db.Connection(), QStringLiteral("PRAGMA page_count"));
            Type(*dlg, kSchool, QString(20000, QChar(u'校')));
        }
        QVERIFY(db.Exec(setting));
        TypeNewEmployee(*dlg);
        QCOMPARE(AddAnswered(*dlg), (QStringList{kQuestionAdd, FaultMessage(DbFault(fault))}));
        VerifyKept(*dlg, 3);
        QCOMPARE(Count(db, "员工号=1004"), QStringLiteral("0"));
        QCOMPARE(Stored(db, "select count(*) from 操作日志"), (Rows_t{{"0"}}));
    }

    // The server ends the program's connection: one box per Add while it cannot
    // reconnect; the next Add reconnects the same connection and stores.
    void lost()
    {
        TestDatabase db(DbEngine::PostgreSql);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        auto other = db.OpenSecondConnection();
        QVERIFY(other);
        const qint64 backend = BackendPid(db.Connection());
        QVERIFY(backend > 0);
        // Not accepting connections for a while: the reconnect of the second Add fails too.
        QVERIFY(db.ServerExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(db.Catalog())));
        QVERIFY(other->ExecuteQuietly(QStringLiteral("select pg_terminate_backend(%1)").arg(backend), {}));
        QTRY_COMPARE_WITH_TIMEOUT(BackendCount(*other, backend), QStringLiteral("0"), 10000);

        TypeNewEmployee(*dlg);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(AddAnswered(*dlg), (QStringList{kQuestionAdd, FaultMessage(DbFault::Lost)}));
            VerifyKept(*dlg, 3);
        }
        QVERIFY(db.ServerExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(db.Catalog())));
        QCOMPARE(AddAnswered(*dlg), QStringList{kQuestionAdd});
        QCOMPARE(Count(db, "员工号=1004"), QStringLiteral("1"));
        QCOMPARE(ListOf(*dlg)->RowCount(), 4);
        QVERIFY(BackendPid(db.Connection()) != backend);
    }

    // Closed by the server while the program sat idle: the next Add looks first, reconnects, and says nothing.
    void lostWhileIdle()
    {
        TestDatabase db(DbEngine::PostgreSql);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        db.Connection().SetIdleCheckAfter(300ms);
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        auto other = db.OpenSecondConnection();
        QVERIFY(other);
        QVERIFY(other->ExecuteQuietly(
            QStringLiteral("select pg_terminate_backend(%1)").arg(BackendPid(db.Connection())), {}));
        QTest::qWait(500);
        TypeNewEmployee(*dlg);
        QCOMPARE(AddAnswered(*dlg), QStringList{kQuestionAdd});
        QCOMPARE(Count(db, "员工号=1004"), QStringLiteral("1"));
    }

    // A server that stops answering: the wait ends at the deadline with one box;
    // once it answers again, the next Add stores.
    void frozen()
    {
        TestDatabase db(DbEngine::PostgreSql);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        db.Connection().SetAnswerDeadline(2s);
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        const qint64 backend = BackendPid(db.Connection());
        QVERIFY(backend > 0);
        TypeNewEmployee(*dlg);

        QVERIFY(::kill(pid_t(backend), SIGSTOP) == 0);
        QElapsedTimer clock;
        clock.start();
        const QStringList boxes = AddAnswered(*dlg);
        const qint64 waited = clock.elapsed();
        ::kill(pid_t(backend), SIGCONT);
        QCOMPARE(boxes, (QStringList{kQuestionAdd, FaultMessage(DbFault::NotAnswering)}));
        QVERIFY2(waited >= 1900 && waited < 6000, qPrintable(QString::number(waited)));
        VerifyKept(*dlg, 3);

        QCOMPARE(AddAnswered(*dlg), QStringList{kQuestionAdd});
        QCOMPARE(Count(db, "员工号=1004"), QStringLiteral("1"));
    }

    // Two desks on one employee: the second desk's Modify and Delete of the row
    // it loaded before the first desk changed it are refused, the list reloaded.
    void twoDesks_data() { AddEngineRows(); }
    void twoDesks()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("update 员工 set 毕业学校 = null where 员工号 = 1002"));  // NULL as loaded matches
        auto secondConnection = db.OpenSecondConnection();
        QVERIFY(secondConnection);
        auto first = OpenScreen<CEmployeeDlg>(db.Connection());
        auto second = OpenScreen<CEmployeeDlg>(*secondConnection);
        const QString stale = QStringLiteral(
            "这条记录已被其他用户修改或删除，本次操作没有保存。\n列表已重新读取，请重新选择这条记录后再试。");

        ClickRow(*first, 1);
        ClickRow(*second, 1);
        Type(*first, kName, QStringLiteral("李四四"));
        QCOMPARE(RunAnswered(*first, kModify).size(), 1);
        Type(*second, kAge, QStringLiteral("29"));
        QCOMPARE(RunAnswered(*second, kModify).value(1), stale);
        QCOMPARE(Stored(db, "select 员工名称, 年龄 from 员工 where 员工号=1002"), (Rows_t{{"李四四", "28"}}));
        QCOMPARE(TextOf(*second, kAge), QString());                           // the entries cleared
        QCOMPARE(ListOf(*second)->ItemText(1, 1), QStringLiteral("李四四"));  // and the list read again

        ClickRow(*first, 1);
        ClickRow(*second, 1);
        Type(*first, kAge, QStringLiteral("30"));
        QCOMPARE(RunAnswered(*first, kModify).size(), 1);
        QCOMPARE(RunAnswered(*second, kDelete).value(1), stale);
        QCOMPARE(Stored(db, "select 员工名称, 年龄 from 员工 where 员工号=1002"), (Rows_t{{"李四四", "30"}}));

        // Gone since it was loaded: refused too. Loaded afresh: both work as ever.
        ClickRow(*first, 2);
        ClickRow(*second, 2);
        QCOMPARE(RunAnswered(*first, kDelete).size(), 1);
        Type(*second, kAge, QStringLiteral("36"));
        QCOMPARE(RunAnswered(*second, kModify).value(1), stale);
        QCOMPARE(Count(db, "员工号=1003"), QStringLiteral("0"));
        ClickRow(*second, 1);
        Type(*second, kAge, QStringLiteral("31"));
        QCOMPARE(RunAnswered(*second, kModify).size(), 1);
        ClickRow(*second, 0);
        QCOMPARE(RunAnswered(*second, kDelete).size(), 1);
        QCOMPARE(Stored(db, "select 员工号, 年龄 from 员工 order by 员工号"), (Rows_t{{"1002", "31"}}));
    }

    // A writer killed at any moment leaves a whole database that the next start uses.
    void killedWhileWriting()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        const QString file = db.Catalog() + QStringLiteral(".db");
        db.Connection().Close();
        const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvan-write-loop");
        for (int round = 0; round < 5; ++round) {
            QProcess child;
            child.start(writer, {db.Catalog(), QString::number(round)});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(10000));  // writing
            QTest::qWait(150 + 70 * round);
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            QCOMPARE(TestDatabase::SqliteClientQuery(file, "PRAGMA integrity_check"), QStringLiteral("ok"));
        }
        // Every row whole, and logged with its change.
        QVERIFY(TestDatabase::SqliteClientQuery(file, "select count(*) from 员工").toInt() > 5);
        QCOMPARE(
            TestDatabase::SqliteClientQuery(
                file,
                "select count(*) from 员工 where 员工名称 <> '员工' || 员工号 or 毕业学校 <> printf('%.500c', 'x')"),
            QStringLiteral("0"));
        QCOMPARE(TestDatabase::SqliteClientQuery(
                     file, "select (select count(*) from 员工) = (select count(*) from 操作日志)"),
                 QStringLiteral("1"));
        QVERIFY(db.Connection().Connect(db.Host(), db.Catalog(), QStringLiteral("postgres"), QString(), -1, QString()));
        QVERIFY(db.Connection().ExecuteQuietly(QStringLiteral("insert into 部门 values (1, '人事部')"), {}));
    }
};

QTEST_MAIN(TestDbFaults)
#include "test_db_faults.moc"
