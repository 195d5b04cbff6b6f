#include "base/PasswordHash.h"
#include "data/DbRecordset.h"
#include "domain/payroll/SalaryComputation.h"
#include "domain/records/Schema.h"
#include "tests/support/AdminRun.h"
#include "tests/support/TestDatabase.h"
#include "tools/admin/AdminUsage.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <map>
#include <memory>
#include <optional>

namespace {

// Table name -> its columns in order, as the database reports them.
QMap<QString, QStringList> Columns(CDbConnection& c)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    QMap<QString, QStringList> tables;
    // Each engine describes its tables in its own catalog, but both queries give table and column
    // in the same form. QMap sorts the tables itself and the queries keep the declared column
    // order, so the maps of two engines can be compared directly.
    if (c.Engine() == DbEngine::Sqlite) {
        rs.Open("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                "where m.type = 'table' order by m.name, p.cid");
    } else {
        rs.Open("select table_name, column_name from information_schema.columns "
                "where table_schema = 'public' order by table_name, ordinal_position");
    }
    for (; !rs.IsEOF(); rs.MoveNext()) tables[rs.GetFieldText(0)] << rs.GetFieldText(1);
    return tables;
}

// What a complete demo database holds, as the sqlite3 client sees it.
const QString kCompleteCheck =
    QStringLiteral("pragma integrity_check; select count(*) from sqlite_master where type = 'table';"
                   "select count(*) from sqlite_master where type = 'trigger'; select count(*) from 员工;");
const QString kComplete = QStringLiteral("ok\n28\n22\n12");

// The files init builds under its own name, <database>.init-<pid>.db and its journal.
QStringList WorkFiles(const QString& dir)
{
    // The pattern also matches journals, such as Quorvan.init-41.db-journal, but not the work
    // files of a database with another name.
    return QDir(dir).entryList({"Quorvan.init-*"}, QDir::Files | QDir::Hidden);
}

QString StoredPassword(CDbConnection& c, const QString& name)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    QString value;
    // Demands exactly one row: a missing name and a name stored twice both give an empty text,
    // which lets the caller notice a duplicate.
    if (rs.Open("select 密码 from 操作用户 where 用户名=?", {TextParam(name)}) && rs.GetRecordCount() == 1)
        rs.GetValueString(0, value);
    return value;
}

// The help lines of the import command, as the help prints them after show.
const QString kImportHelp = QStringLiteral(
    "       quorvan-admin show                   what the database holds\n"
    "       quorvan-admin import employees|attendance|contracts|bases|pay-items [--skip-bad] [--dry-run] FILE\n"
    "                                            store the rows of FILE (.csv, .xls, .xlsx, .ods) in 员工, 考勤,\n"
    "                                            劳动合同 (员工 with the optional profile columns),\n"
    "                                            缴费基数 or 工资加减项; with one bad row nothing is stored\n"
    "         --skip-bad                         store only the good rows and skip the bad ones\n"
    "         --dry-run                          check FILE and list what would be stored; store nothing\n");

// Lookups and employees 1001 to 1010 for the import commands.
bool SeedEmployees(TestDatabase& db)
{
    if (!db.Exec("insert into 部门 values (1, '人事部'), (2, '技术部')") ||
        !db.Exec("insert into 人员状态 values (1, '在职')") || !db.Exec("insert into 职务 values (1, '职员')"))
        return false;
    for (int n = 1001; n <= 1040; ++n)
        if (!db.Exec(QStringLiteral("insert into 员工 values (%1, '员工%1', '男', 30, '', '', '在职', '人事部', "
                                    "'职员', '技术部', '职员')")
                         .arg(n)))
            return false;
    return true;
}

// A database with staff, and a folder whose SysSet.ini names it.
#define IMPORT_FIXTURE(engine)    \
    TestDatabase db(engine);      \
    QUORVAN_REQUIRE_DATABASE(db); \
    QVERIFY(SeedEmployees(db));   \
    QTemporaryDir dir;            \
    QVERIFY(WriteIni(dir.path(), db))

// An attendance file of `rows` rows, each employee and month once, with CRLF line ends;
// 40 employees a month keep 20,000 rows within the years 2000-2050.
QByteArray AttendanceCsv(int rows, const std::map<int, QByteArray>& replaced = {})
{
    QByteArray csv = "员工号,年,月,迟到时间,加班时间,出差天数\r\n";
    for (int i = 0; i < rows; ++i) {
        const int line = i + 2;
        const auto it = replaced.find(line);
        csv += it != replaced.end() ? it->second
                                    : QByteArray::number(1001 + i % 40) + "," + QByteArray::number(2000 + i / 480) +
                                          "," + QByteArray::number(i / 40 % 12 + 1) + "," + QByteArray::number(i % 3) +
                                          "," + QByteArray::number(i % 7) + ",1";
        csv += "\r\n";
    }
    return csv;
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A QVERIFY here would have to return from a function that owes its caller a path, so a
    // failure ends the whole program. Returning the path lets a call stand inside an argument
    // list.
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// What 考勤 holds, in numbers the sums change with.
QString AttendanceSummary(const TestDatabase& db)
{
    return db.ClientQuery(
        "select count(*), coalesce(sum(员工号 + 年 + 月 + 迟到时间 + 加班时间 + 出差天数), 0) from 考勤");
}

}  // namespace

class TestAdmin : public QObject
{
    Q_OBJECT
private slots:
    void initDemoOnTheEmbeddedDefault()
    {
        QTemporaryDir dir;  // no SysSet.ini: the defaults name Quorvan.db here
        AdminRun r = Admin(dir.path(), {"init", "--demo"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("created 28 tables (12 base tables and 16 added ones) with demo data in " +
                                 dir.filePath("Quorvan.db") + "\n"));
        QCOMPARE(TestDatabase::SqliteClientQuery(dir.filePath("Quorvan.db"), kCompleteCheck), kComplete);
        QCOMPARE(WorkFiles(dir.path()), QStringList());

        CDbConnection c;
        QVERIFY(c.Connect(".", dir.filePath("Quorvan"), "sa", "", -1));
        const auto tables = Columns(c);
        QStringList names{"专项附加扣除", "人员状态", "休假",       "党员",        "劳动合同", "员工",
                          "员工档案",     "培训",     "工会",       "工资",        "工资明细", "工资规则",
                          "操作员角色",   "操作日志", "操作用户",   "数据库版本",  "登录限制", "考勤",
                          "职务",         "调动记录", "资源",       "部门",        "缴费参数", "缴费基数",
                          "年终奖计税",   "工资项目", "工资加减项", "工资明细项目"};
        names.sort();
        QCOMPARE(tables.keys(), names);
        QCOMPARE(tables["员工"], (QStringList{"员工号", "员工名称", "性别", "年龄", "文化程度", "毕业学校", "人员状态",
                                              "原部门", "原职位", "现部门", "现职位"}));
        QCOMPARE(tables["工资"], (QStringList{"员工号", "年", "月", "基本工资", "养老保险", "医疗保险", "失业保险",
                                              "工伤保险", "生育保险", "公积金", "工会费", "个人所得税", "税后工资"}));
        QCOMPARE(tables["资源"],
                 (QStringList{"员工号", "使用住房", "使用时间", "保险名称", "保险金额", "医疗名称", "医疗金额"}));
        QCOMPARE(tables["工资规则"], (QStringList{"起始年", "起始月", "规则"}));
        QCOMPARE(tables["专项附加扣除"], (QStringList{"员工号", "年", "月", "子女教育", "婴幼儿照护", "继续教育",
                                                      "住房贷款利息", "住房租金", "赡养老人", "子女数", "婴幼儿数"}));
        QCOMPARE(TestDatabase::SqliteClientQuery(dir.filePath("Quorvan.db"),
                                                 "select count(*) from 工资规则; select count(*) from 专项附加扣除"),
                 QStringLiteral("0\n0"));

        CDbRecordset rs;
        rs.SetConnection(&c);
        for (const char* table :
             {"部门", "人员状态", "职务", "员工", "考勤", "休假", "培训", "资源", "党员", "工会", "工资"}) {
            QVERIFY(rs.Open(QStringLiteral("select count(*) from ") + table));
            int n = 0;
            rs.GetValueInt(0, n);
            QVERIFY2(n > 0, table);
        }
        // Demo salaries are the computation's own figures for the stored attendance and leave.
        QVERIFY(rs.Open("select g.税后工资, k.迟到时间, k.加班时间, k.出差天数, v.天数 from 工资 g "
                        "join 考勤 k on k.员工号 = g.员工号 and k.年 = g.年 and k.月 = g.月 "
                        "join 休假 v on v.员工号 = g.员工号 and v.年 = g.年 and v.月 = g.月 "
                        "where g.员工号 = 1007 and g.月 = 1"));
        QCOMPARE(rs.GetRecordCount(), 1);
        int late = 0, overtime = 0, travel = 0, leave = 0;
        rs.GetValueInt(1, late);
        rs.GetValueInt(2, overtime);
        rs.GetValueInt(3, travel);
        rs.GetValueInt(4, leave);
        double net = 0;
        rs.GetValueDouble(0, net);
        QCOMPARE(net, ComputeSalary({"3333", late, overtime, travel, leave, 0}).netPay.toDouble());

        // A second init never touches an existing database.
        const qint64 size = QFileInfo(dir.filePath("Quorvan.db")).size();
        r = Admin(dir.path(), {"init"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("already exists"));
        QCOMPARE(QFileInfo(dir.filePath("Quorvan.db")).size(), size);

        r = Admin(dir.path(), {"show"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("员工: 12 rows"));
        QVERIFY(r.out.contains("\nrule sets: 原规则 (default)\n"));
        // The first settings are the rates 现行规则 takes without them.
        QVERIFY(r.out.contains("  养老保险 8.00% 下限 无 上限 无\n  医疗保险 2.00% 下限 无 上限 无\n"));
        QVERIFY(r.out.contains("  公积金 12.00% 下限 无 上限 无\n  工会费 0.15%\n"));
        // The heading names the rule set that computes this month: the settings count only under 现行规则.
        const QDate today = QDate::currentDate();
        const QString month = QStringLiteral("%1-%2").arg(today.year()).arg(today.month(), 2, 10, QLatin1Char('0'));
        QVERIFY(r.out.contains("\ncontribution settings (used only under 现行规则; " + month +
                               " is computed under 原规则, which takes fixed rates):\n"));
        TestDatabase::SqliteClientQuery(dir.filePath("Quorvan.db"),
                                        "insert into 工资规则 values (2000, 1, '现行规则')");
        r = Admin(dir.path(), {"show"});
        QVERIFY(r.out.contains("\ncontribution settings in force (" + month + ", 现行规则):\n  养老保险 8.00%"));
    }

    // Killed at any moment, init leaves no database or a complete one, and the
    // next init clears what the killed one left and works.
    void killedInitLeavesNoHalfDatabase()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Quorvan.db");
        const QString admin = qEnvironmentVariable("QUORVAN_RUN_DIR") + "/quorvan-admin";
        QElapsedTimer timer;
        // One undisturbed run gives the time scale for the kills, so they spread over the work on
        // a fast machine as well as on a slow one.
        timer.start();
        QCOMPARE(Admin(dir.path(), {"init", "--demo"}).exitCode, 0);
        const qint64 runNs = timer.nsecsElapsed();
        QCOMPARE(TestDatabase::SqliteClientQuery(file, kCompleteCheck), kComplete);

        int killedWhileBuilding = 0;
        for (int moment = 0; moment < 20; ++moment) {
            // The file is there at the start of each pass: the run above or the repeated init at
            // the end of the previous pass made it. It has to go, or init would refuse at once and
            // there would be nothing to interrupt.
            QVERIFY(QFile::remove(file));
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(admin, {"init", "--demo"});
            QVERIFY(p.waitForStarted());
            // Waits moment/20 of the measured time, converted from nanoseconds to microseconds.
            // With a run of 200 ms, moment 5 waits 50 ms; moment 0 kills right after the start and
            // moment 19 at 95 percent.
            QThread::usleep(static_cast<unsigned long>(runNs * moment / 20 / 1000));
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            // The killed process has to be collected before the next init, which removes work
            // files only when their process is gone.
            QVERIFY(p.waitForFinished(60000));
            if (!WorkFiles(dir.path()).isEmpty()) ++killedWhileBuilding;

            // Both outcomes are allowed, no file or a whole one. A whole one is removed so that
            // the init below meets the same empty place in either case instead of answering that
            // the database already exists.
            if (QFile::exists(file)) {
                QCOMPARE(TestDatabase::SqliteClientQuery(file, kCompleteCheck), kComplete);
                QVERIFY(QFile::remove(file));
            }
            const AdminRun r = Admin(dir.path(), {"init", "--demo"});
            QCOMPARE(r.exitCode, 0);
            QVERIFY(r.out.contains(file));
            QCOMPARE(TestDatabase::SqliteClientQuery(file, kCompleteCheck), kComplete);
            // Also proves the cleanup: whatever the killed process left under its own id is gone
            // after the next successful init.
            QCOMPARE(WorkFiles(dir.path()), QStringList());
        }
        // Reported but not checked, because where a kill lands depends on the machine's load.
        qInfo("%d of 20 kills left a database being built", killedWhileBuilding);
    }

    // Work files of a process that is gone are removed, whichever database they were for; those of a living one stay.
    void initClearsOnlyLeftoversOfEndedInits()
    {
        QTemporaryDir dir;
        QProcess ended;
        ended.start("true");
        QVERIFY(ended.waitForStarted());
        const qint64 gone = ended.processId();
        QVERIFY(ended.waitForFinished());
        const qint64 alive = QCoreApplication::applicationPid();
        const QStringList leftovers = {
            QStringLiteral("Quorvan.init-%1.db").arg(gone), QStringLiteral("Quorvan.init-%1.db-journal").arg(gone),
            QStringLiteral("Quorvan.init-%1.db").arg(alive), QStringLiteral("Other.init-%1.db").arg(gone)};
        for (const QString& name : leftovers) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(Admin(dir.path(), {"init"}).exitCode, 0);
        QCOMPARE(WorkFiles(dir.path()), QStringList{leftovers[2]});
        QVERIFY(!QFile::exists(dir.filePath(leftovers[3])));
    }

    void initThatCannotCreateLeavesNothing()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("SysSet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\ndatabase=no/such/folder/Quorvan\n");
        // QFile buffers what is written, so the file is closed before the tool reads it.
        ini.close();
        const AdminRun r = Admin(dir.path(), {"init"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("init failed; nothing was created\n"));
        // The settings file alone remains: init neither creates the missing folders nor leaves a
        // work file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"SysSet.ini"});
    }

    // Every command gives a database made without the integer guards its guards.
    void commandsAddTheGuardsToAnOlderDatabase()
    {
        for (const QStringList& command : {QStringList{"show"}, QStringList{"add-operator", "admin"}}) {
            QTemporaryDir dir;
            const QString file = dir.filePath("Quorvan.db");
            QVERIFY(TestDatabase::SqliteClientQuery(file, CreateTableStatements(DbEngine::Sqlite).join(";")) !=
                    "<error>");
            QCOMPARE(TestDatabase::SqliteClientQuery(file, "select count(*) from sqlite_master where type = 'trigger'"),
                     "0");
            QCOMPARE(Admin(dir.path(), command, "password one").exitCode, 0);
            QCOMPARE(TestDatabase::SqliteClientQuery(file, "select count(*) from sqlite_master where type = 'trigger'"),
                     "22");
            QCOMPARE(TestDatabase::SqliteClientQuery(file, "insert into 休假 values(1, 2024, 1, 4294967297)"),
                     "<error>");
        }
    }

    void operatorPasswordIsStoredAsHash()
    {
        QTemporaryDir dir;
        QCOMPARE(Admin(dir.path(), {"init"}).exitCode, 0);
        AdminRun r = Admin(dir.path(), {"add-operator", "张 三"}, "s3cret pass");
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!r.out.contains("s3cret") && !r.err.contains("s3cret"));

        CDbConnection c;
        QVERIFY(c.Connect(".", dir.filePath("Quorvan"), "sa", "", -1));
        const QString stored = StoredPassword(c, "张 三");
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(!stored.contains("s3cret"));
        QVERIFY(VerifyPassword(stored, "s3cret pass"));
        QVERIFY(!VerifyPassword(stored, "s3cret pas"));

        QCOMPARE(Admin(dir.path(), {"add-operator", "张 三"}, "other pass").exitCode, 0);  // changes, not duplicates
        QVERIFY(VerifyPassword(StoredPassword(c, "张 三"), "other pass"));

        QCOMPARE(Admin(dir.path(), {"add-operator"}).exitCode, 2);
        QCOMPARE(Admin(dir.path(), {"frobnicate"}).exitCode, 2);
    }

    // init --demo comes with the administrator admin, whose printed password logs in;
    // an operator added after it only looks. With operator accounts, whose names are the
    // whole server's, the demo makes no account.
    void demoOperator_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<bool>("accounts");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql})
            QTest::newRow(qPrintable(TestDatabase::EngineName(e))) << e << false;
        QTest::newRow("PostgreSQL, operator accounts") << DbEngine::PostgreSql << true;
    }

    void demoOperator()
    {
        QFETCH(DbEngine, engine);
        QFETCH(bool, accounts);
        std::optional<TestDatabase> server;
        QTemporaryDir dir;
        if (engine == DbEngine::PostgreSql) {
            server.emplace(engine, /*withSchema=*/false);
            QUORVAN_REQUIRE_DATABASE(*server);
            QVERIFY(WriteIni(dir.path(), *server));
            if (accounts) {
                QFile ini(dir.filePath("SysSet.ini"));
                QVERIFY(ini.open(QIODevice::Append));
                ini.write("login=operator\n");
            }
        }
        const AdminRun init = Admin(dir.path(), {"init", "--demo"});
        QCOMPARE(init.exitCode, 0);
        if (accounts) {
            QVERIFY2(init.out.endsWith("no demo operator with operator accounts: add the first with quorvan-admin "
                                       "add-operator NAME\n"),
                     qPrintable(init.out));
            QCOMPARE(server->ClientQuery("select count(*) from 操作用户"), "0");
            QCOMPARE(server->ClientQuery("select count(*) from pg_roles where rolname = 'admin'"), "0");
            return;
        }
        const QRegularExpressionMatch printed =
            QRegularExpression("\\npassword of admin: (\\S{12}) \\(shown only this once; another: quorvan-admin "
                               "add-operator admin\\)\\n$")
                .match(init.out);
        QVERIFY2(printed.hasMatch(), qPrintable(init.out));
        QVERIFY(init.out.contains("\nadded operator admin as 系统管理员\n"));
        QCOMPARE(Admin(dir.path(), {"add-operator", "clerk"}, "long password").out,
                 QStringLiteral("added operator clerk as 查询员\n"));

        CDbConnection c;
        if (server) {
            QVERIFY(VerifyPassword(StoredPassword(server->Connection(), "admin"), printed.captured(1)));
            QCOMPARE(server->ClientQuery("select count(*) from 操作员角色 where 角色 = '系统管理员'"), "1");
        } else {
            QVERIFY(c.Connect(".", dir.filePath("Quorvan"), "sa", "", -1));
            QVERIFY(VerifyPassword(StoredPassword(c, "admin"), printed.captured(1)));
        }
    }

    // The first operator administers, the next ones only look until given more;
    // the last administrator keeps the role; every change is logged.
    void operatorRoles()
    {
        QTemporaryDir dir;
        QCOMPARE(Admin(dir.path(), {"init"}).exitCode, 0);
        const QString file = dir.filePath("Quorvan.db");
        const auto roles = [&file] {
            return TestDatabase::SqliteClientQuery(file,
                                                   "select 用户名 || ':' || 角色 from 操作员角色 order by 用户名");
        };
        QCOMPARE(Admin(dir.path(), {"add-operator", "boss"}, "long password").out,
                 QStringLiteral("added operator boss as 系统管理员\n"));
        QCOMPARE(Admin(dir.path(), {"add-operator", "clerk"}, "long password").exitCode, 0);
        QCOMPARE(Admin(dir.path(), {"add-operator", "pay", "--role", "薪资专员"}, "long password").exitCode, 0);
        QCOMPARE(Admin(dir.path(), {"add-operator", "pay"}, "long password 2").exitCode,
                 0);  // a new password keeps the role
        QCOMPARE(roles(), QStringLiteral("boss:系统管理员\nclerk:查询员\npay:薪资专员"));

        const struct
        {
            QStringList args;
            int exitCode;
            const char* err;
        } refused[] = {
            {{"set-role", "boss", "查询员"}, 1, "至少需要保留一个系统管理员！\n"},
            {{"set-role", "nobody", "查询员"}, 1, "no operator nobody\n"},
            {{"set-role", "clerk", "老板"}, 1, "no role 老板; the roles are 系统管理员, 人事专员, 薪资专员, 查询员\n"},
            {{"add-operator", "new", "--role", "老板"},
             1,
             "no role 老板; the roles are 系统管理员, 人事专员, 薪资专员, 查询员\n"},
            {{"add-operator", "boss", "--role", "人事专员"}, 1, "至少需要保留一个系统管理员！\n"},
            {{"remove-operator", "boss"}, 1, "至少需要保留一个系统管理员！\n"},
            {{"set-role", "clerk"}, 2, nullptr},
        };
        for (const auto& r : refused) {
            const AdminRun run = Admin(dir.path(), r.args, "long password");
            QCOMPARE(run.exitCode, r.exitCode);
            if (r.err) QCOMPARE(run.err, QString::fromUtf8(r.err));
        }
        QCOMPARE(roles(), QStringLiteral("boss:系统管理员\nclerk:查询员\npay:薪资专员"));
        QCOMPARE(TestDatabase::SqliteClientQuery(file, "select count(*) from 操作用户 where 用户名 = 'new'"), "0");

        QCOMPARE(Admin(dir.path(), {"set-role", "clerk", "系统管理员"}).exitCode, 0);
        QCOMPARE(Admin(dir.path(), {"set-role", "boss", "人事专员"}).out,
                 QStringLiteral("operator boss is 人事专员\n"));
        QCOMPARE(roles(), QStringLiteral("boss:人事专员\nclerk:系统管理员\npay:薪资专员"));
        QCOMPARE(TestDatabase::SqliteClientQuery(file,
                                                 "select 操作 || ' ' || 新值 from 操作日志 where 表名 = '操作员角色' "
                                                 "and 原值 is not null order by 序号"),
                 QStringLiteral(R"(修改 {"用户名":"clerk","角色":"系统管理员"})"
                                "\n"
                                R"(修改 {"用户名":"boss","角色":"人事专员"})"));
    }

    // remove-operator never removes the last operator; each refusal exits 1 and leaves
    // the operators and the trail as they were.
    void removeOperator_data() { AddEngineRows(); }
    void removeOperator()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        // Both administrators, so that either may go while the other stays.
        for (const char* name : {"alice", "bob"})
            QCOMPARE(Admin(dir.path(), {"add-operator", name, "--role", "系统管理员"}, "long password").exitCode, 0);
        const auto state = [&] {
            return db.ClientQuery("select 用户名 from 操作用户 order by 用户名") + " / " +
                   db.ClientQuery("select count(*) from 操作日志");
        };

        AdminRun r = Admin(dir.path(), {"remove-operator", "alice "});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "removed operator alice\n");
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 操作 = '删除' and 表名 = '操作用户'"), "1");
        const QString before = state();
        struct
        {
            const char* name;
            const char* err;
        } refusals[] = {{"bob", "不能删除最后一个操作员！\n"}, {"carol", "no operator carol in "}};
        for (const auto& refusal : refusals) {
            r = Admin(dir.path(), {"remove-operator", refusal.name});
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.startsWith(QString::fromUtf8(refusal.err)), qPrintable(r.err));
            QCOMPARE(state(), before);
        }
        QCOMPARE(Admin(dir.path(), {"remove-operator"}).exitCode, 2);
    }

    // The usage as operators read it: on stdout for --help and help, on stderr with exit 2 for a wrong command.
    void usageText()
    {
        const QString usage = QStringLiteral(
            "usage: quorvan-admin init [--demo]          create the tables (and demo data)\n"
            "       quorvan-admin add-operator NAME [--role ROLE]\n"
            "                                            store an operator; the password is read without\n"
            "                                            echo, or from QUORVAN_OPERATOR_PASSWORD\n"
            "         --role                             系统管理员, 人事专员, 薪资专员 or 查询员\n"
            "       quorvan-admin set-role NAME ROLE     give the operator NAME the role ROLE\n"
            "       quorvan-admin remove-operator NAME   remove an operator (never the last one)\n"
            "       quorvan-admin show                   what the database holds\n"
            "       quorvan-admin import employees|attendance|contracts|bases|pay-items [--skip-bad] [--dry-run] FILE\n"
            "                                            store the rows of FILE (.csv, .xls, .xlsx, .ods) in 员工, "
            "考勤,\n"
            "                                            劳动合同 (员工 with the optional profile columns),\n"
            "                                            缴费基数 or 工资加减项; with one bad row nothing is stored\n"
            "         --skip-bad                         store only the good rows and skip the bad ones\n"
            "         --dry-run                          check FILE and list what would be stored; store nothing\n"
            "       quorvan-admin backup FILE            write a checked backup of the database to FILE\n"
            "       quorvan-admin restore [--yes] FILE   replace all data by the backup FILE (asks first;\n"
            "                                            --yes answers yes)\n"
            "       quorvan-admin migrate --to SETTINGS  copy every table into the empty database that the\n"
            "                                            settings file SETTINGS names\n"
            "       quorvan-admin upgrade                bring the database to this program's schema version\n"
            "       quorvan-admin grant-desk ROLE        give the desks' role ROLE its rights on the server\n"
            "       quorvan-admin grant-groups           give the operator groups of a server their rights\n"
            "       quorvan-admin lookup add LIST NUMBER NAME\n"
            "       quorvan-admin lookup list LIST\n"
            "       quorvan-admin lookup remove LIST NAME\n"
            "                                            keep a lookup list: 部门, 人员状态 or 职务\n"
            "       quorvan-admin add-ruleset current --from YYYY-MM\n"
            "                                            compute salaries by 现行规则 from that month on\n"
            "       quorvan-admin remove-ruleset current\n"
            "                                            compute every month by 原规则 again\n"
            "       quorvan-admin payroll YYYY-MM [--department NAME] [--state NAME] [--recompute] [--dry-run]\n"
            "                                            compute and store the month's salaries, each basic pay\n"
            "                                            carried from the employee's latest earlier month; lists\n"
            "                                            员工号, 姓名, 状态 and 税后工资 per employee and a total;\n"
            "                                            with one refused row nothing is stored\n"
            "         --recompute                        update the stored rows whose figures would change\n"
            "         --dry-run                          compute and list; store nothing\n"
            "       quorvan-admin reminders [--days N]   what is due: contracts and probations ending\n"
            "                                            (within N days), employees without a contract\n"
            "         --days                             the window for contracts and probations, in days\n"
            "       quorvan-admin profile NUMBER [--pdf FILE]\n"
            "                                            the employee's 员工档案卡 as text, or as an A4 PDF\n"
            "         --pdf                              write the card as an A4 PDF to FILE\n"
            "The database is the one SysSet.ini in the working directory names. Before the\n"
            "command, --user works in the per-user folder $XDG_DATA_HOME/quorvan (default\n"
            "~/.local/share/quorvan) and --workdir DIR in DIR instead.\n");
        QTemporaryDir dir;
        for (const QStringList& args : {QStringList{"--help"}, QStringList{"help"}}) {
            const AdminRun r = Admin(dir.path(), args);
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, usage);
            QCOMPARE(r.err, QString());
        }
        for (const QStringList& args :
             {QStringList{"frobnicate"}, QStringList{"backup"}, QStringList{"restore", "--yes"},
              QStringList{"restore", "--yes", "a", "b"}, QStringList{"migrate", "T.ini"}}) {
            const AdminRun r = Admin(dir.path(), args);
            QCOMPARE(r.exitCode, 2);
            QCOMPARE(r.out, QString());
            QCOMPARE(r.err, usage);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // The help, the manual page of the build and its rendering name every command and
    // option of the table; man finds nothing to warn about.
    void usageTableMakesHelpAndPage()
    {
        QTemporaryDir dir;
        const QString help = Admin(dir.path(), {"--help"}).out;
        QCOMPARE(help, AdminHelpText());
        const QString pagePath = qEnvironmentVariable("QUORVAN_RUN_DIR") + "/../packaging/quorvan-admin.1";
        QFile page(pagePath);
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(pagePath));
        QCOMPARE(QString::fromUtf8(page.readAll()), AdminManualPage());  // made from this table

        QProcess man;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("MANWIDTH", "400");
        man.setProcessEnvironment(env);
        man.start("man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", pagePath});
        QVERIFY(man.waitForFinished(30000));
        const QString err = QString::fromUtf8(man.readAllStandardError());
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // Without the overstriking of bold and underlined letters.
        const QString shown = QString::fromUtf8(man.readAllStandardOutput()).remove(QRegularExpression(".\\x08"));
        for (const char* section : {"SYNOPSIS", "COMMANDS", "OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS"})
            QVERIFY2(shown.contains(
                         QRegularExpression(QStringLiteral("^%1$").arg(section), QRegularExpression::MultilineOption)),
                     section);
        for (const char* variable :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "QUORVAN_SOFFICE", "TMPDIR", "QUORVAN_OPERATOR_PASSWORD"})
            QVERIFY2(shown.contains(variable), variable);
        // Words as man set them, whatever the line breaks and the justification.
        const QString flowing = QString(shown).replace(QRegularExpression("\\s+"), " ");
        for (const AdminUsage& usage : AdminUsages()) {
            for (const char* synopsis : usage.synopses) {
                const QString line = "quorvan-admin " + QString::fromUtf8(synopsis);
                QVERIFY2(help.contains(line + (usage.synopses.size() == 1 ? " " : "\n")) || help.contains(line + "\n"),
                         qPrintable(line));
                QVERIFY2(flowing.contains("quorvan-admin [--user | --workdir DIR] " + QString::fromUtf8(synopsis)),
                         synopsis);
                QVERIFY2(flowing.contains(" " + line + " "), synopsis);
            }
            for (const AdminOption& option : usage.options) {
                QVERIFY2(help.contains(QString::fromUtf8(option.name) + " "), option.name);
                QVERIFY2(flowing.contains(QString::fromUtf8(option.help)), option.help);
            }
        }
    }

    // The completion offers the commands, their words and options, the lookup lists
    // and the files of the current folder, from the same table.
    void bashCompletion_data()
    {
        QTest::addColumn<QString>("typed");  // after "quorvan-admin "; the last word is being completed
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("a command") << "--user im" << QStringList{"import"};
        QTest::newRow("an option, beside a file named like it") << "init " << QStringList{"--demo"};
        QTest::newRow("after --workdir DIR") << "--workdir /srv/hr lookup " << QStringList{"add", "list", "remove"};
        QTest::newRow("a lookup list") << "lookup add " << QStringList{"人员状态", "职务", "部门"};
        QTest::newRow("no more words") << "lookup add 部门 " << QStringList{};
        QTest::newRow("the table") << "import "
                                   << QStringList{"attendance", "bases", "contracts", "employees", "pay-items"};
        QTest::newRow("options") << "import employees --" << QStringList{"--dry-run", "--skip-bad"};
        QTest::newRow("an option used") << "import employees --dry-run "
                                        << QStringList{"--skip-bad", "b.qbak", "d", "sub"};
        QTest::newRow("a file") << "restore " << QStringList{"--yes", "b.qbak", "d", "sub"};
        QTest::newRow("a file, begun") << "backup b" << QStringList{"b.qbak"};
        QTest::newRow("a literal option") << "migrate " << QStringList{"--to"};
        QTest::newRow("settings file") << "migrate --to s" << QStringList{"sub"};
        QTest::newRow("rule set") << "add-ruleset current " << QStringList{"--from"};
        QTest::newRow("nothing after show") << "show " << QStringList{};
        QTest::newRow("no such command") << "frobnicate " << QStringList{};
    }
    void bashCompletion()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QTemporaryDir dir;
        QVERIFY(QFile(dir.filePath("b.qbak")).open(QIODevice::WriteOnly));
        QVERIFY(QFile(dir.filePath("d")).open(QIODevice::WriteOnly));  // what the glob [--demo] matches
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QStringList words = typed.split(' ');
        words.prepend("quorvan-admin");
        QString quoted;
        for (const QString& w : words) quoted += " '" + w + "'";
        const QString script = qEnvironmentVariable("QUORVAN_RUN_DIR") + "/../packaging/quorvan-admin.bash";
        QProcess bash;
        bash.setWorkingDirectory(dir.path());
        bash.start("bash", {"-c", QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _quorvan_admin; "
                                                 "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                      .arg(script, quoted)
                                      .arg(words.size() - 1)});
        QVERIFY(bash.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(bash.readAllStandardError()), QString());
        QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        got.sort();
        QCOMPARE(got, offered);
    }

    void bashCompletionOfTheCommands()
    {
        const QString script = qEnvironmentVariable("QUORVAN_RUN_DIR") + "/../packaging/quorvan-admin.bash";
        QProcess bash;
        bash.start("bash",
                   {"-c", QStringLiteral("source '%1'; COMP_WORDS=(quorvan-admin ''); COMP_CWORD=1; _quorvan_admin; "
                                         "printf '%s\\n' \"${COMPREPLY[@]}\"")
                              .arg(script)});
        QVERIFY(bash.waitForFinished(30000));
        const QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QSet<QString> expected{"--user", "--workdir", "--help", "--version", "help"};
        for (const AdminUsage& usage : AdminUsages())
            expected.insert(QString::fromUtf8(usage.synopses.front()).section(' ', 0, 0));
        QCOMPARE(QSet<QString>(got.begin(), got.end()), expected);
    }

    // File names mean what they meant in the shell: relative to its directory, not
    // to the working folder the tool changes into; the messages name them absolutely.
    void pathsAsTyped()
    {
        QTemporaryDir dir;
        const QString shell = dir.filePath("shell"), data = dir.filePath("data");
        QVERIFY(QDir().mkpath(shell + "/saved"));
        QCOMPARE(Admin(shell, {"--workdir", "../data", "init", "--demo"}).exitCode, 0);
        const QString backup = shell + "/saved/b.qbak";

        AdminRun r = Admin(shell, {"--workdir", data, "backup", "saved/b.qbak"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(" written to " + backup + " ("), qPrintable(r.out));
        QVERIFY(QFileInfo::exists(backup));
        QVERIFY(!QFileInfo::exists(data + "/saved"));

        r = Admin(shell, {"--workdir", data, "restore", "saved/b.qbak", "--yes"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(" from " + backup + " ("), qPrintable(r.out));

        QVERIFY(QFile::copy(QFINDTESTDATA("data/employees.csv"), shell + "/new.csv"));
        r = Admin(shell, {"--workdir", data, "import", "employees", "--dry-run", "new.csv"});
        QVERIFY2(r.out.startsWith("员工号\t员工名称"), qPrintable(r.err));  // read from the shell's folder

        r = Admin(shell, {"--workdir", data, "import", "attendance", "missing.csv"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(shell + "/missing.csv"), qPrintable(r.err));
        QVERIFY2(!r.err.contains(data), qPrintable(r.err));
    }

    // Names are trimmed and found up to trailing blanks, as the login finds them.
    void addOperatorNames_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QStringList>("before");  // names stored first, each with the password "old"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("after");  // stored names, in order
        QTest::addColumn<QString>("output");     // in stdout or stderr
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1();
            QTest::newRow(n + " stored trimmed")
                << e << QStringList{} << " alice \t"
                << "password one" << 0 << QStringList{"alice"} << "added operator alice as 系统管理员\n";
            QTest::newRow(n + " found up to blanks")
                << e << QStringList{"alice "} << "alice  "
                << "password one" << 0 << QStringList{"alice "} << "changed the password of operator alice\n";
            QTest::newRow(n + " older pair: both change")
                << e << QStringList{"alice", "alice "} << "alice"
                << "password one" << 0 << QStringList{"alice", "alice "} << "changed the password";
            QTest::newRow(n + " empty password")
                << e << QStringList{"alice"} << "alice"
                << "" << 1 << QStringList{"alice"} << "the password is empty; nothing was stored\n";
            QTest::newRow(n + " short password") << e << QStringList{"alice"} << "alice"
                                                 << "1234567" << 1 << QStringList{"alice"} << "密码至少需要8个字符！\n";
            QTest::newRow(n + " password is the name")
                << e << QStringList{} << "supervisor"
                << "SuperVisor" << 1 << QStringList{} << "密码不能与用户名相同！\n";
            QTest::newRow(n + " blank name") << e << QStringList{} << "   "
                                             << "pw" << 2 << QStringList{} << "usage:";
        }
    }

    void addOperatorNames()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QStringList, before);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, exitCode);
        QFETCH(QStringList, after);
        QFETCH(QString, output);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        const QString old = HashPassword("old");
        for (const QString& stored : before)
            QVERIFY(
                db.Connection().Execute("insert into 操作用户 values(?,?)", {TextParam(stored), TextParam(old)}, 1));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));

        const AdminRun r = Admin(dir.path(), {"add-operator", name}, password);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2((r.out + r.err).contains(output), qPrintable(r.out + r.err));

        auto c = db.OpenSecondConnection();
        CDbRecordset rs;
        rs.SetConnection(c.get());
        QVERIFY(rs.Open("select 用户名, 密码 from 操作用户 order by 用户名"));
        QStringList names;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            names << rs.GetFieldText(0);
            // Every row of the name takes the new password; a refusal leaves the old one.
            QVERIFY(VerifyPassword(rs.GetFieldText(1), exitCode == 0 ? password : QStringLiteral("old")));
        }
        QCOMPARE(names, after);
    }

    void helpNamesTheImport()
    {
        QTemporaryDir dir;
        for (const char* word : {"--help", "help"}) {
            const AdminRun r = Admin(dir.path(), {word});
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out.contains(kImportHelp), qPrintable(r.out));
            QCOMPARE(r.err, QString());
        }
        // Usage faults: the help on stderr, exit 2, nothing read.
        const QList<QStringList> faults = {{"import"},
                                           {"import", "staff", "a.csv"},
                                           {"import", "attendance"},
                                           {"import", "attendance", "a.csv", "b.csv"},
                                           {"import", "attendance", "--force", "a.csv"},
                                           {"import", "--skip-bad", "attendance", "a.csv"}};
        for (const QStringList& args : faults) {
            const AdminRun r = Admin(dir.path(), args);
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.startsWith("usage:") && r.err.contains(kImportHelp), qPrintable(args.join(' ')));
            QCOMPARE(r.out, QString());
        }
    }

    // A bad row stores nothing; --dry-run stores nothing and lists what would go
    // in; --skip-bad stores exactly the good rows, the earlier of a repeated pair.
    void importAttendance_data() { AddEngineRows(); }
    void importAttendance()
    {
        QFETCH(DbEngine, engine);
        IMPORT_FIXTURE(engine);
        QVERIFY(db.Exec("insert into 考勤 values (1001, 1999, 1, 5, 5, 5)"));
        const QString file = WriteFile(dir.filePath("考勤.csv"), AttendanceCsv(1000, {{101, "1001,2000,11,三,0,0"},
                                                                                      {501, "1001,2000,1,9,9,9"},
                                                                                      {901, "9999,2030,1,0,0,0"}}));
        const QString badLines = "第101行：迟到时间“三”不是整数\n第501行：与第2行重复\n第901行：员工号9999不存在\n";
        const QString before = AttendanceSummary(db);

        AdminRun r = Admin(dir.path(), {"import", "attendance", file});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, badLines + "1000行中有3行错误，未导入任何数据（--skip-bad 只导入997个正确行）\n");
        QCOMPARE(r.out, QString());
        QCOMPARE(AttendanceSummary(db), before);

        r = Admin(dir.path(), {"import", "attendance", file, "--dry-run"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, badLines);
        const QStringList listed = r.out.split('\n');
        QCOMPARE(listed.size(), 1 + 997 + 1 + 1);
        QCOMPARE(listed.front(), "员工号\t年\t月\t迟到时间\t加班时间\t出差天数");
        QCOMPARE(listed[1], "1001\t2000\t1\t0\t0\t1");
        QCOMPARE(listed[998], "检查完毕：997行正确，3行错误，未写入数据库");
        QCOMPARE(AttendanceSummary(db), before);

        r = Admin(dir.path(), {"import", "attendance", "--skip-bad", file});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "已导入997行到考勤，跳过3个错误行\n");
        QCOMPARE(r.err, badLines);
        QCOMPARE(db.ClientQuery("select count(*) from 考勤"), "998");
        QCOMPARE(db.ClientQuery(
                     "select 迟到时间, 加班时间, 出差天数 from 考勤 where 员工号 = 1001 and 年 = 2000 and 月 = 1"),
                 "0|0|1");
        QCOMPARE(db.ClientQuery("select 迟到时间 from 考勤 where 年 = 1999"), "5");
        // Each stored row and nothing of the refused runs in the trail, by the tool.
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 表名 = '考勤' and 操作 = '添加' and 操作员 like "
                                "'quorvan-admin:%'"),
                 "997");
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 表名 = '考勤'"), "997");

        // Now every row is in 考勤 already: none good.
        r = Admin(dir.path(), {"import", "attendance", "--skip-bad", file});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.endsWith("没有正确的行，未导入任何数据\n"));
        QCOMPARE(db.ClientQuery("select count(*) from 考勤"), "998");
    }

    void importEmployeesAndFileFaults()
    {
        IMPORT_FIXTURE(DbEngine::Sqlite);
        const QString file =
            WriteFile(dir.filePath("staff.csv"),
                      "\xEF\xBB\xBF员工号,员工名称,性别,年龄,文化程度,毕业学校,人员状态,原部门,原职位,现部门,现职位\n"
                      "2001,赵六,男,31,本科,北京大学,在职,人事部,职员,技术部,职员\n2002,钱七,,27,,,,,,,\n");
        AdminRun r = Admin(dir.path(), {"import", "employees", "--dry-run", file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.endsWith("检查完毕：2行正确，0行错误，未写入数据库\n"));
        QCOMPARE(db.ClientQuery("select count(*) from 员工"), "40");
        r = Admin(dir.path(), {"import", "employees", file});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "已导入2行到员工\n");
        QCOMPARE(db.ClientQuery("select 员工名称, 现部门 from 员工 where 员工号 > 2000 order by 员工号"),
                 "赵六|技术部\n钱七|");

        r = Admin(dir.path(), {"import", "employees", dir.filePath("gone.csv")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, "无法读取文件" + dir.filePath("gone.csv") + "：No such file or directory\n");
        r = Admin(dir.path(), {"import", "attendance", WriteFile(dir.filePath("a.csv"), "员工号,年\n1,2\n")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, "第1行：缺少列“月”；缺少列“迟到时间”；缺少列“加班时间”；缺少列“出差天数”\n");

        // A workbook goes the same way, through the office.
        if (!QFileInfo::exists(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/libquorvan-calc.so"))
            QSKIP("the spreadsheet plugin was not built");
        r = Admin(dir.path(), {"import", "attendance", "--skip-bad",
                               qEnvironmentVariable("QUORVAN_SOURCE_DIR") + "/tests/data/attendance.xlsx"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "已导入4行到考勤，跳过1个错误行\n");
        QCOMPARE(r.err, "第6行：员工号9999不存在\n");
        QCOMPARE(db.ClientQuery("select count(*), sum(加班时间) from 考勤"), "4|24");
    }

    // Killed at any moment, an import leaves 考勤 as it was or with every row.
    void killedImportStoresAllOrNothing()
    {
        IMPORT_FIXTURE(DbEngine::Sqlite);
        // Large enough to give the import a measurable run; the years reach 2166, and employee and
        // month still never repeat.
        const QString file = WriteFile(dir.filePath("a.csv"), AttendanceCsv(20000));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Admin(dir.path(), {"import", "attendance", file}).exitCode, 0);
        const qint64 runNs = timer.nsecsElapsed();
        QCOMPARE(db.ClientQuery("select count(*) from 考勤"), "20000");
        int killedMidway = 0;
        for (int moment = 0; moment < 10; ++moment) {
            // Empties the table before each pass, whether the last one stored everything or
            // nothing. Leftover rows would make the next import refuse its file as repeated and
            // spoil the count.
            QVERIFY(db.ClientQuery("delete from 考勤") != "<error>");
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/quorvan-admin", {"import", "attendance", file});
            QVERIFY(p.waitForStarted());
            // Waits from 5/15 to 14/15 of the measured time, leaving out the first third. With a
            // run of 300 ms the kills fall between 100 ms and 280 ms.
            QThread::usleep(static_cast<unsigned long>(runNs * (moment + 5) / 15 / 1000));
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(60000));
            // Opening the file makes SQLite roll back a transaction that the kill left unfinished,
            // so the count shows only what was committed.
            const QString count = db.ClientQuery("select count(*) from 考勤");
            QVERIFY2(count == "0" || count == "20000", qPrintable(count));
            // CrashExit means that the signal ended the process. An import that stopped by itself
            // without storing anything is not counted.
            if (count == "0" && p.exitStatus() == QProcess::CrashExit) ++killedMidway;
        }
        qInfo("%d of 10 kills came before the commit", killedMidway);
    }

    // The lookup commands keep the screens' checks and messages; list prints only the rows.
    void lookupCommands_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("employeeColumn");  // one column of 员工 that copies its names
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1() + ' ';
            QTest::newRow(n + "部门") << e << "部门"
                                      << "现部门";
            QTest::newRow(n + "人员状态") << e << "人员状态"
                                          << "人员状态";
            QTest::newRow(n + "职务") << e << "职务"
                                      << "原职位";
        }
    }
    void lookupCommands()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, table);
        QFETCH(QString, employeeColumn);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const auto lookup = [&](const QStringList& args) { return Admin(dir.path(), QStringList{"lookup"} + args); };

        QCOMPARE(lookup({"add", table, "2", "主管"}).exitCode, 0);
        QCOMPARE(lookup({"add", table, "1", " 经理 "}).exitCode, 0);
        AdminRun r = lookup({"list", table});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "1\t经理\n2\t主管\n");
        QCOMPARE(r.err, QString());

        const std::pair<QStringList, const char*> refused[] = {
            {{"经理", "3"}, "序号必须是整数！"},
            {{"3", "经理"}, "该名称已经存在！"},
            {{"1", "新"}, "该序号已经存在！"},
            {{"", ""}, "序号不能为空！名称不能为空！"},
        };
        for (const auto& [numberAndName, message] : refused) {
            r = lookup(QStringList{"add", table} + numberAndName);
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.err, QString::fromUtf8(message) + "\n");
        }

        QVERIFY(db.Exec(
            QStringLiteral("insert into 员工 (员工号, 员工名称, %1) values (1, '张三', '经理')").arg(employeeColumn)));
        r = lookup({"remove", table, "经理"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("有 1 名员工使用“经理”，不能删除！\n"));
        QCOMPARE(lookup({"remove", table, "无此项"}).exitCode, 1);
        QCOMPARE(lookup({"remove", table, "主管"}).exitCode, 0);
        QCOMPARE(lookup({"list", table}).out, "1\t经理\n");

        QCOMPARE(lookup({"list", "员工"}).exitCode, 2);
        QCOMPARE(lookup({"add", table, "3"}).exitCode, 2);
    }

    // Six commands adding one name at once store it once; the others are refused as a duplicate.
    void concurrentLookupAdds_data() { AddEngineRows(); }
    void concurrentLookupAdds()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        QCOMPARE(Admin(dir.path(), {"show"}).exitCode, 0);  // upgraded once, before the race
        for (int round = 0; round < 3; ++round) {
            const QString name = QStringLiteral("部门%1").arg(round);
            std::vector<std::unique_ptr<QProcess>> commands;
            for (int i = 0; i < 6; ++i) {
                auto p = std::make_unique<QProcess>();
                p->setWorkingDirectory(dir.path());
                p->start(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/quorvan-admin",
                         {"lookup", "add", "部门", QString::number(round * 10 + i), name});
                commands.push_back(std::move(p));
            }
            int stored = 0;
            for (auto& p : commands) {
                QVERIFY(p->waitForFinished(60000));
                const QString err = QString::fromUtf8(p->readAllStandardError());
                if (p->exitCode() == 0)
                    ++stored;
                else
                    QCOMPARE(err, QStringLiteral("该名称已经存在！\n"));
            }
            QCOMPARE(stored, 1);
            QCOMPARE(db.ClientQuery(QStringLiteral("select count(*) from 部门 where 部门名 = '%1'").arg(name)), "1");
        }
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 表名 = '部门'"), "3");
    }

    // add-ruleset and remove-ruleset keep the screen's checks; a wrong call is the usage.
    void ruleSetCommands_data() { AddEngineRows(); }
    void ruleSetCommands()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const auto run = [&](const QStringList& args) { return Admin(dir.path(), args); };
        const QStringList wrongCalls[] = {
            {"add-ruleset", "current", "--from", "2027-13"},
            {"add-ruleset", "current", "--from", "2027-1"},
            {"add-ruleset", "current", "--from", "1899-12"},
            {"add-ruleset", "current", "--from", "27-01"},
            {"add-ruleset", "other", "--from", "2027-01"},
            {"add-ruleset", "current"},
            {"remove-ruleset"},
            {"remove-ruleset", "current", "now"},
        };
        for (const QStringList& args : wrongCalls) {
            const AdminRun r = run(args);
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.startsWith("usage:"), qPrintable(args.join(' ')));
        }
        // --help and help answer on stdout, a wrong command on stderr.
        for (const auto& [help, exitCode] : {std::pair{"--help", 0}, std::pair{"help", 0}, std::pair{"helpme", 2}}) {
            const AdminRun r = run({help});
            QCOMPARE(r.exitCode, exitCode);
            const QString usage = exitCode == 0 ? r.out : r.err;
            QVERIFY(usage.contains("quorvan-admin add-ruleset current --from YYYY-MM\n"));
            QVERIFY(usage.contains("quorvan-admin remove-ruleset current\n"));
        }

        AdminRun r = run({"remove-ruleset", "current"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("no current rule set\n"));
        QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1, 2027, 3, 1000), (1, 2028, 1, 1000)"));
        r = run({"add-ruleset", "current", "--from", "2027-02"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("工资 holds 2 rows from 2027-02 on; nothing was added\n"));
        QVERIFY(db.Exec("delete from 工资 where 年 = 2028"));

        r = run({"add-ruleset", "current", "--from", "2027-04"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "added rule set 现行规则 from 2027-04 in " + AdminName(db) + "\n");
        const QString sets = QStringLiteral("select 起始年, 起始月, 规则 from 工资规则");
        QCOMPARE(db.ClientQuery(sets), QStringLiteral("2027|4|现行规则"));
        r = run({"add-ruleset", "current", "--from", "2028-01"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("the current rule set already applies from 2027-04; nothing was added\n"));
        QCOMPARE(db.ClientQuery(sets), QStringLiteral("2027|4|现行规则"));
        QVERIFY(run({"show"}).out.contains("\nrule sets: 原规则 (default), 现行规则 from 2027-04\n"));

        QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1, 2027, 4, 1000)"));
        r = run({"remove-ruleset", "current"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("工资 holds 1 row from 2027-04 on; nothing was removed\n"));
        QVERIFY(db.Exec("delete from 工资 where 月 = 4"));
        r = run({"remove-ruleset", "current"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("removed rule set 现行规则 (from 2027-04)\n"));
        QCOMPARE(db.ClientQuery(sets), QString());
        QCOMPARE(db.ClientQuery("select 操作, 表名 from 操作日志 order by 序号"),
                 QStringLiteral("添加|工资规则\n删除|工资规则"));
    }

    void initOnPostgresCreatesTheSameTables()
    {
        TestDatabase target(DbEngine::PostgreSql, /*withSchema=*/false);
        QUORVAN_REQUIRE_DATABASE(target);
        QTemporaryDir pgDir;
        QVERIFY(WriteIni(pgDir.path(), target));
        QCOMPARE(Admin(pgDir.path(), {"init", "--demo"}).exitCode, 0);
        QTemporaryDir liteDir;
        QCOMPARE(Admin(liteDir.path(), {"init"}).exitCode, 0);
        CDbConnection lite;
        QVERIFY(lite.Connect(".", liteDir.filePath("Quorvan"), "sa", "", -1));
        const auto pgTables = Columns(target.Connection());
        QCOMPARE(pgTables.size(), 28);
        QCOMPARE(pgTables, Columns(lite));
        QCOMPARE(Admin(pgDir.path(), {"show"}).out.contains("员工: 12 rows"), true);
    }

    void failedInitLeavesNothingHalfMade()
    {
        TestDatabase target(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(target);
        // The clash comes after other tables have been created, so init has work to undo when it
        // fails.
        QVERIFY(target.Exec("create table 职务 (x integer)"));  // the last table clashes
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), target));
        const AdminRun r = Admin(dir.path(), {"init", "--demo"});
        QCOMPARE(r.exitCode, 1);
        // Only the table from the fixture may remain. This relies on PostgreSQL, where creating a
        // table belongs to the transaction and is rolled back with it.
        QCOMPARE(Columns(target.Connection()).keys(), QStringList{"职务"});
    }
};

// Runs with a QCoreApplication alone, so the tests need no display.
QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
