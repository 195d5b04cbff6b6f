// The shared server's two accounts: the owner that quorvan-admin works with,
// and the desks' role that may only work on rows.
#include "data/DbConnection.h"
#include "domain/operations/Migrations.h"
#include "domain/records/LoginThrottle.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"
#include "tests/support/AdminRun.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TableSnapshot.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

const QString kMainWindow = QStringLiteral("人事管理系统  1.0");
const QString kPassword = QStringLiteral("Desk-pass-1");

std::atomic<int> g_roles{0};

// A role of the test server for one test, dropped after the database that it was granted on.
class ServerRole
{
public:
    explicit ServerRole(const QString& prefix = QStringLiteral("quorvan_desk"))
        : m_name(QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++g_roles))
    {}
    ~ServerRole()
    {
        CDbConnection c;
        if (c.Connect(TestDatabase::PostgresAddress(), "postgres", "postgres", QString(), -1, "PostgreSQL"))
            c.ExecuteQuietly("DROP ROLE IF EXISTS " + Quoted(), {});
    }
    const QString& Name() const { return m_name; }
    QString Quoted() const { return '"' + QString(m_name).replace('"', "\"\"") + '"'; }

private:
    QString m_name;
};

// SysSet.ini of a folder: the test database as user, with a desks' role when given.
bool WriteSettings(const QString& dir, const TestDatabase& db, const QString& user, const QString& deskRole = {})
{
    QFile f(dir + "/SysSet.ini");
    if (!f.open(QIODevice::WriteOnly)) return false;
    QString text = QStringLiteral("[Server]\nhost=%1\ndatabase=%2\nusername=%3\nprovider=PostgreSQL\n")
                       .arg(db.Host(), db.Catalog(), user);
    if (!deskRole.isEmpty()) text += "DeskRole=" + deskRole + "\n";
    f.write(text.toUtf8());
    return true;
}

bool ConnectAs(CDbConnection& c, const TestDatabase& db, const QString& user)
{
    return c.Connect(db.Host(), db.Catalog(), user, QString(), -1, "PostgreSQL");
}

// A database on the test server made by init --demo with an operator of a known
// password, the owner's folder (quorvan-admin with DeskRole) and a desk's folder
// (the desks' role as its user). The role goes after the database.
struct SharedServer
{
    ServerRole role;
    TestDatabase db{DbEngine::PostgreSql, false};
    QTemporaryDir owner, desk;

    bool SetUp()
    {
        if (!db.Problem().isEmpty() || !WriteSettings(owner.path(), db, "postgres", role.Name()) ||
            !WriteSettings(desk.path(), db, role.Name()))
            return false;
        for (const char* picture : {"st.jpg", "bk.jpg"})
            if (!QFile::copy(qEnvironmentVariable("QUORVAN_SOURCE_DIR") + "/res/pictures/" + picture,
                             desk.filePath(picture)))
                return false;
        const AdminRun init = Admin(owner.path(), {"init", "--demo"});
        if (init.exitCode != 0 || !init.out.contains("created the desks' role " + role.Name())) {
            qWarning("%s", qPrintable(init.err));
            return false;
        }
        return Admin(owner.path(), {"add-operator", "前台", "--role", "系统管理员"}, kPassword).exitCode == 0;
    }
};

#define QUORVAN_SHARED_SERVER(server)    \
    SharedServer server;                 \
    QUORVAN_REQUIRE_DATABASE(server.db); \
    QVERIFY(server.SetUp())

// The role's privileges on each table, "表:PRIV,PRIV", as the server lists them.
QString Privileges(const TestDatabase& db, const QString& role)
{
    return db.ClientQuery("select table_name || ':' || string_agg(privilege_type, ',' order by privilege_type) "
                          "from information_schema.table_privileges where grantee = '" +
                          role + "' group by table_name order by table_name");
}

QString Count(const TestDatabase& db, const QString& table) { return db.ClientQuery("select count(*) from " + table); }

}  // namespace

class TestDeskRole : public QObject
{
    Q_OBJECT

private slots:
    // With the desks' role the day's work goes on: commands, the login and its throttle.
    void desksWorkWithTheirRole()
    {
        QUORVAN_SHARED_SERVER(server);
        TestDatabase& db = server.db;
        const ServerRole& role = server.role;
        const QString desk = server.desk.path();
        QVERIFY(QFile::copy(QFINDTESTDATA("data/employees.csv"), desk + "/new.csv"));

        const QString employeesBefore = Count(db, "员工");
        const QList<QStringList> work = {{"import", "employees", "--skip-bad", desk + "/new.csv"},
                                         {"payroll", "2026-04"},
                                         {"lookup", "add", "部门", "90", "质检部"},
                                         {"add-operator", "新人", "--role", "人事专员"},
                                         {"set-role", "新人", "薪资专员"},
                                         {"remove-operator", "新人"},
                                         {"backup", desk + "/b.qbak"},
                                         {"show"}};
        for (const QStringList& args : work) {
            const AdminRun r = Admin(desk, args, "new password");
            QVERIFY2(r.exitCode == 0, qPrintable(args.join(' ') + ": " + r.err));
        }
        QCOMPARE(Count(db, "员工").toInt(), employeesBefore.toInt() + 1);
        QCOMPARE(Count(db, "工资 where 年 = 2026 and 月 = 4") != "0", true);

        // A restore replaces tables and keeps the log: that is the owner's.
        const QString employees = Count(db, "员工");
        const AdminRun refused = Admin(desk, {"restore", "--yes", desk + "/b.qbak"});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, "a restore needs the account that owns the tables (the owner's settings); nothing was "
                              "changed\n");
        QCOMPARE(Count(db, "员工"), employees);
        QCOMPARE(Admin(server.owner.path(), {"restore", "--yes", desk + "/b.qbak"}).exitCode, 0);

        // The desk program: two wrong passwords counted (a row added, then updated), then the login.
        for (int attempt = 1; attempt <= 2; ++attempt)
            QCOMPARE(RunProgram(desk, {"--try-log-in", "前台:wrong password"}).messages.filter("用户"),
                     QStringList{"用户名或密码错误！"});
        QCOMPARE(db.ClientQuery("select 失败次数 from 登录限制 where 用户名 = '前台'"), "2");
        const ProgramRun run = RunProgram(desk, {"--log-in", "前台:" + kPassword}, kMainWindow);
        QCOMPARE(run.messages.join("|"), QString());
        QVERIFY2(run.windows.contains(kMainWindow), qPrintable(run.windows.join(", ")));
        QCOMPARE(Count(db, "操作日志 where 操作 = '登录失败'"), "2");

        // The throttle's own statements on that account: insert, update, delete.
        CDbConnection c;
        QVERIFY(ConnectAs(c, db, role.Name()));
        CLoginThrottle throttle(&c);
        throttle.Failed("访客");
        throttle.Failed("访客");
        QCOMPARE(db.ClientQuery("select 失败次数 from 登录限制 where 用户名 = '访客'"), "2");
        throttle.Succeeded("访客");
        QCOMPARE(Count(db, "登录限制 where 用户名 = '访客'"), "0");
    }

    // What the desks may not do, the server refuses whatever client sends it.
    void serverRefusesTheRest()
    {
        QUORVAN_SHARED_SERVER(server);
        TestDatabase& db = server.db;
        const ServerRole& role = server.role;
        CDbConnection c;
        QVERIFY(ConnectAs(c, db, role.Name()));
        const TableSnapshot before = Snapshot(db.Connection(), {"操作日志", "工资", "数据库版本", "员工"});
        for (const char* sql : {"delete from 操作日志", "update 操作日志 set 操作 = 'x'", "truncate 操作日志",
                                "drop table 工资", "alter table 员工 add column x integer",
                                "create table x (a integer)", "create index x on 员工 (员工名称)",
                                "delete from 数据库版本", "insert into 数据库版本 values (99, 'x', 'x')",
                                "select setval(pg_get_serial_sequence('操作日志', '序号'), 1)",
                                "select nextval(pg_get_serial_sequence('操作日志', '序号'))"}) {
            QVERIFY2(!c.ExecuteQuietly(sql, {}), sql);
            QVERIFY2(c.LastError().contains("permission denied") || c.LastError().contains("must be owner"),
                     qPrintable(QString(sql) + ": " + c.LastError()));
        }
        QCOMPARE(Snapshot(db.Connection(), {"操作日志", "工资", "数据库版本", "员工"}), before);
        // Adding to the log is what every change does.
        QVERIFY(
            c.ExecuteQuietly("insert into 操作日志 (时间,操作员,操作,表名,键) values ('t','x','添加','员工','k')", {}));
    }

    // grant-desk gives exactly the desks' rights, again and again; never to an owner.
    void grantDeskIsExact()
    {
        QUORVAN_SHARED_SERVER(server);
        TestDatabase& db = server.db;
        const ServerRole& role = server.role;
        const QString owner = server.owner.path();
        const QString granted = Privileges(db, role.Name());
        const QStringList lines = granted.split('\n');
        for (const char* expected :
             {"操作日志:INSERT,SELECT", "数据库版本:SELECT", "登录限制:DELETE,INSERT,SELECT,UPDATE",
              "工资:DELETE,INSERT,SELECT,UPDATE", "操作员角色:DELETE,INSERT,SELECT,UPDATE"})
            QVERIFY2(lines.contains(expected), qPrintable(expected + QString(" in\n") + granted));
        QCOMPARE(lines.size(), int(ProgramTablesAt(ProgramSchemaVersion()).size()));

        // Rights given by hand beyond the desks' are taken back.
        QVERIFY(db.Exec("GRANT ALL ON 操作日志, 数据库版本 TO " + role.Name()));
        QVERIFY(db.Exec("GRANT CREATE ON SCHEMA public TO " + role.Name()));
        for (int run = 0; run < 2; ++run) {
            const AdminRun r = Admin(owner, {"grant-desk", role.Name()});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(Privileges(db, role.Name()), granted);
        }
        QCOMPARE(db.ClientQuery("select has_schema_privilege('" + role.Name() + "', 'public', 'CREATE')"), "f");

        const struct
        {
            QString role, err;
        } refused[] = {
            {"postgres", "postgres is a superuser or has the rights of the tables' owner; the desks need a role of "
                         "their own\n"},
            {"no_such_role_x", "no role no_such_role_x on the server: create it (CREATE ROLE no_such_role_x LOGIN) "
                               "as an account with CREATEROLE\n"},
        };
        for (const auto& r : refused) {
            const AdminRun run = Admin(owner, {"grant-desk", r.role});
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.err, r.err);
        }
        // A name that needs quoting is quoted, never pasted into the statement.
        const ServerRole odd(QStringLiteral("Desk \"x\"; drop table 工资; --"));
        QVERIFY(db.Exec("CREATE ROLE " + odd.Quoted()));
        QCOMPARE(Admin(owner, {"grant-desk", odd.Name()}).exitCode, 0);
        QCOMPARE(Privileges(db, odd.Name()), granted);
    }

    // migrate onto the server makes and grants the role of the target's settings; without
    // the right to make a missing one it copies nothing.
    void migrateMakesTheRole()
    {
        const ServerRole role, owner(QStringLiteral("quorvan_owner"));
        TestDatabase source(DbEngine::Sqlite);
        TestDatabase target(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(source);
        QUORVAN_REQUIRE_DATABASE(target);
        QVERIFY(target.ServerExec("CREATE ROLE " + owner.Name() + " LOGIN"));
        QVERIFY(target.ServerExec("ALTER DATABASE " + target.Catalog() + " OWNER TO " + owner.Name()));
        QTemporaryDir dir, server;
        QVERIFY(WriteIni(dir.path(), source));
        QVERIFY(WriteSettings(server.path(), target, owner.Name(), role.Name()));
        const QString settings = server.filePath("SysSet.ini");

        AdminRun r = Admin(dir.path(), {"migrate", "--to", settings});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("no role " + role.Name() + " on the server, and this account may not create roles"),
                 qPrintable(r.err));
        QCOMPARE(target.ClientQuery("select count(*) from information_schema.tables where table_schema = 'public'"),
                 "0");

        QVERIFY(target.ServerExec("ALTER ROLE " + owner.Name() + " CREATEROLE"));
        r = Admin(dir.path(), {"migrate", "--to", settings});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("granted the desks' role " + role.Name()), qPrintable(r.out));
        QVERIFY(Privileges(target, role.Name()).split('\n').contains("操作日志:INSERT,SELECT"));
        QCOMPARE(target.ClientQuery("select distinct tableowner from pg_tables where schemaname = 'public'"),
                 owner.Name());
    }

    // An upgrade the desks' role cannot make is refused with nothing changed, and made by the owner.
    void upgradeIsTheOwners()
    {
        QUORVAN_SHARED_SERVER(server);
        TestDatabase& db = server.db;
        const ServerRole& role = server.role;
        const QString desk = server.desk.path();
        // One version behind: the last step's tables and row gone.
        const int last = ProgramSchemaVersion();
        for (const AddedTableDef& t : AddedTables())
            if (t.version == last) QVERIFY(db.Exec(QStringLiteral("drop table ") + QString::fromUtf8(t.table.name)));
        QVERIFY(db.Exec(QStringLiteral("delete from 数据库版本 where 版本 = %1").arg(last)));
        const QString tables = db.ClientQuery("select string_agg(table_name, ',' order by table_name) from "
                                              "information_schema.tables where table_schema = 'public'");
        const TableSnapshot before = Snapshot(db.Connection(), {"部门", "数据库版本", "操作日志"});

        const ProgramRun run = RunProgram(desk, {"--log-in", "前台:" + kPassword});
        QCOMPARE(run.messages, QStringList{kNeedsAdminUpgradeMessage});
        AdminRun r = Admin(desk, {"lookup", "add", "部门", "90", "质检部"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, kNeedsAdminUpgradeMessage + "\n");
        QCOMPARE(Snapshot(db.Connection(), {"部门", "数据库版本", "操作日志"}), before);
        QCOMPARE(db.ClientQuery("select string_agg(table_name, ',' order by table_name) from "
                                "information_schema.tables where table_schema = 'public'"),
                 tables);

        r = Admin(server.owner.path(), {"upgrade"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("from schema version %1 to %2\n").arg(last - 1).arg(last)),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains("granted the desks' role " + role.Name()), qPrintable(r.out));
        r = Admin(server.owner.path(), {"upgrade"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.endsWith(QStringLiteral("is at schema version %1 already\n").arg(last)), qPrintable(r.out));

        QCOMPARE(Admin(desk, {"lookup", "add", "部门", "90", "质检部"}).exitCode, 0);
        const auto desksUseTheNewTables = [&] {
            CDbConnection c;
            if (!ConnectAs(c, db, role.Name())) return false;
            for (const AddedTableDef& t : AddedTables())
                if (t.version == last &&
                    !c.ExecuteQuietly(QStringLiteral("delete from ") + QString::fromUtf8(t.table.name), {})) {
                    qWarning("%s", qPrintable(c.LastError()));
                    return false;
                }
            return true;
        };
        QVERIFY(desksUseTheNewTables());

        // A desk of the owner's account upgrades by itself, and with DeskRole in its settings grants the new tables.
        for (const AddedTableDef& t : AddedTables())
            if (t.version == last) QVERIFY(db.Exec(QStringLiteral("drop table ") + QString::fromUtf8(t.table.name)));
        QVERIFY(db.Exec(QStringLiteral("delete from 数据库版本 where 版本 = %1").arg(last)));
        for (const char* picture : {"st.jpg", "bk.jpg"})
            QVERIFY(QFile::copy(server.desk.filePath(picture), server.owner.filePath(picture)));
        const ProgramRun ownerDesk = RunProgram(server.owner.path(), {"--log-in", "前台:" + kPassword}, kMainWindow);
        QCOMPARE(ownerDesk.messages.join("|"), QString());
        QVERIFY(desksUseTheNewTables());
    }
};

QTEST_MAIN(TestDeskRole)
#include "test_desk_role.moc"
