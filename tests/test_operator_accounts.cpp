// Operators as the shared server's accounts: the login connects as the operator,
// the server grants each role's group what the role may do, and the operators
// screen makes, changes and drops the accounts with their rows.
#include "app/DeskLock.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/MainMenu.h"
#include "app/ScreenCommands.h"
#include "base/CommandIds.h"
#include "base/Settings.h"
#include "data/DbConnection.h"
#include "data/ResultRows.h"
#include "domain/operations/OperatorAccounts.h"
#include "domain/payroll/PayrollRun.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/LoginThrottle.h"
#include "domain/records/ProfileCard.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"
#include "controls/MultiColumnCombo.h"
#include "screens/query/AttendanceSalaryQueryDlg.h"
#include "screens/query/StatisticsDlg.h"
#include "screens/records/OperatorUserDlg.h"
#include "tests/support/AdminRun.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <set>
#include <QTest>

namespace {

const QString kPassword = QStringLiteral("Geheim-12345");
const QString kWrongLogin = QStringLiteral("用户名或密码错误！");

// Server accounts live beside every test database: each test's names are its own.
QString UniqueName(const char* base)
{
    static int counter = 0;
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid()).arg(++counter);
}

// A PostgreSQL test database with the operator groups granted, and the
// accounts a test made, dropped at its end.
class AccountsDatabase
{
public:
    AccountsDatabase() : m_db(DbEngine::PostgreSql)
    {
        QString error;
        if (m_db.Problem().isEmpty() && !GrantGroups(m_db.Connection(), &error))
            m_problem = QStringLiteral("cannot grant the groups: ") + error;
    }
    ~AccountsDatabase()
    {
        for (const QString& name : m_accounts) DropOperatorAccount(m_db.Connection(), name);
    }
    TestDatabase& Db() { return m_db; }
    QString Problem() const { return m_db.Problem().isEmpty() ? m_problem : m_db.Problem(); }
    bool Skipped() const { return m_db.Skipped(); }

    // The operator's row and role, and its server account in the role's group.
    bool AddOperator(const QString& name, Role role, bool manages = false)
    {
        CDbConnection& c = m_db.Connection();
        return m_db.Exec(QStringLiteral("insert into 操作用户 values ('%1', '')").arg(name)) &&
               m_db.Exec(QStringLiteral("insert into 操作员角色 values ('%1', '%2')").arg(name, RoleName(role))) &&
               AddAccountOnly(name, role) &&
               (!manages || m_db.Exec(QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(c.QuotedIdentifier(name))));
    }
    // A server account in the group that is no operator of the table.
    bool AddAccountOnly(const QString& name, Role role)
    {
        m_accounts << name;
        return CreateOperatorAccount(m_db.Connection(), name, kPassword, role);
    }
    // An account the test makes otherwise, dropped at the end all the same.
    void DropAtEnd(const QString& name) { m_accounts << name; }

    ServerSettings Settings() const
    {
        ServerSettings s;
        s.host = m_db.Host();
        s.database = m_db.Catalog();
        s.provider = QStringLiteral("PostgreSQL");
        s.operatorLogin = true;
        return s;
    }

    // The groups the account is a member of, as the server keeps them.
    QStringList Groups(const QString& name)
    {
        QStringList groups;
        for (const QStringList& row :
             Stored(m_db, QStringLiteral("select g.rolname from pg_auth_members m join pg_roles g on g.oid=m.roleid "
                                         "join pg_roles u on u.oid=m.member where u.rolname='%1' order by 1")
                              .arg(name)))
            groups << row.value(0);
        return groups;
    }

private:
    TestDatabase m_db;
    QString m_problem;
    QStringList m_accounts;
};

#define REQUIRE_ACCOUNTS(a)                                             \
    do {                                                                \
        if ((a).Skipped()) QSKIP(qPrintable((a).Problem()));            \
        if (!(a).Problem().isEmpty()) QFAIL(qPrintable((a).Problem())); \
    } while (false)

// One login attempt on the dialog: the boxes it showed; accepted when it closed with OK.
QStringList LogIn(CDbConnection& c, const ServerSettings& s, CLoginThrottle& throttle, const QString& name,
                  const QString& password, bool& accepted)
{
    MessageRecorder messages;
    CLoginDlg dlg(&c, nullptr, &throttle);
    dlg.UseOperatorAccounts(s);
    dlg.show();
    QTest::qWait(0);
    dlg.Control<QLineEdit>(CLoginDlg::kUserNameEdit)->setText(name);
    dlg.Control<QLineEdit>(CLoginDlg::kPasswordEdit)->setText(password);
    dlg.Control<QAbstractButton>(IDOK)->click();
    accepted = !dlg.isVisible() && dlg.result() == IDOK;
    return messages.Texts();
}

// The operator logged in on the connection, with kPassword, without a box.
bool LogInAs(CDbConnection& c, const ServerSettings& s, const QString& name)
{
    CLoginThrottle throttle;
    bool accepted = false;
    return LogIn(c, s, throttle, name, kPassword, accepted).isEmpty() && accepted;
}

// The main window of a desk whose connection is logged in already.
class LoggedInFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;

protected:
    int RunLogin() override { return IDOK; }
    void EndProcess(int) override {}
};

// One row for the table, as a store of the program writes it.
StatementParams RowOf(const TableDef& table)
{
    StatementParams params;
    for (const ColumnDef& c : table.columns)
        params.push_back(c.type == ColumnType::Text ? TextParam(c.name == QStringLiteral("角色") ? "查询员" : "x")
                                                    : NumberParam("7"));
    return params;
}

QString CurrentUser(CDbConnection& c)
{
    const auto rows = c.Query(QStringLiteral("select current_user"), {});
    return rows && rows->RowCount() == 1 ? rows->Value(0, 0).text : QStringLiteral("<none>");
}

}  // namespace

class TestOperatorAccounts : public QObject
{
    Q_OBJECT

private slots:
    // Only an operator of the table whose server account takes the password is
    // admitted; every refusal reads the same, whatever the server said.
    void loginConnectsAsTheOperator()
    {
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        const QString clerk = UniqueName("clerk");
        const QString stranger = UniqueName("stranger");
        QVERIFY(a.AddOperator(clerk, Role::Hr));
        QVERIFY(a.AddAccountOnly(stranger, Role::Viewer));
        CLoginThrottle throttle;
        CDbConnection c;
        struct Attempt
        {
            QString name, password;
        };
        const Attempt refused[] = {
            {clerk, QStringLiteral("Geheim-1234")},   // a wrong password
            {clerk, QString()},                       // none
            {UniqueName("nobody"), kPassword},        // no such account
            {stranger, kPassword},                    // an account, but no operator
            {QStringLiteral("postgres"), QString()},  // the owner (trusted by the test server): no operator either
            {clerk + u' ', kPassword},                // names count exactly
        };
        for (const Attempt& attempt : refused) {
            bool accepted = true;
            QCOMPARE(LogIn(c, a.Settings(), throttle, attempt.name, attempt.password, accepted),
                     QStringList{kWrongLogin});
            QVERIFY2(!accepted && !c.IsOpen(), qPrintable(attempt.name));
        }

        bool accepted = false;
        QCOMPARE(LogIn(c, a.Settings(), throttle, clerk, kPassword, accepted), QStringList());
        QVERIFY(accepted);
        QCOMPARE(CurrentUser(c), clerk);
        QCOMPARE(c.OperatorName(), clerk);
        QCOMPARE(SessionRole(c), std::optional<Role>(Role::Hr));
        // The session is the account's: the server itself keeps the salaries from it.
        QVERIFY(c.Query(QStringLiteral("select count(*) from 员工"), {}));
        QVERIFY(!c.Query(QStringLiteral("select * from 工资"), {}));
        QVERIFY(Stored(a.Db(), QStringLiteral("select 密码 from 操作用户")) == std::vector<QStringList>{{QString()}});

        // The locked desk asks the server too: the empty 密码 field opens nothing.
        for (const QString& typed : {QString(), QStringLiteral("Geheim-1234"), kPassword}) {
            MessageRecorder messages;
            CLockDlg lock(c);
            lock.show();
            QTest::qWait(0);
            lock.Control<QLineEdit>(IDC_LOCK_PASSWORD)->setText(typed);
            lock.Control<QAbstractButton>(IDOK)->click();
            const bool right = typed == kPassword;
            QCOMPARE(messages.Texts(), right ? QStringList() : QStringList{kWrongLogin});
            QCOMPARE(lock.isVisible(), !right);
        }
        QCOMPARE(CurrentUser(c), clerk);
    }

    // Tables a command's upgrade adds are granted to the groups there and then.
    void upgradeGrantsNewTables()
    {
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        // A database of version 8: before the pay items.
        QVERIFY(a.Db().Exec("drop table 缴费参数, 缴费基数, 年终奖计税, 工资项目, 工资加减项, 工资明细项目"));
        QVERIFY(a.Db().Exec("delete from 数据库版本 where 版本 = 9"));
        const QString payer = UniqueName("payer");
        QVERIFY(a.AddAccountOnly(payer, Role::Payroll));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), a.Db()));
        const QString items = QStringLiteral("select count(*) from 工资项目");
        QCOMPARE(a.Db().ClientQueryAs(payer, kPassword, items), QStringLiteral("<error>"));  // not there yet
        const AdminRun r = Admin(dir.path(), {"lookup", "add", "部门", "9", "新部门"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(a.Db().ClientQueryAs(payer, kPassword, items), a.Db().ClientQuery(items));
        QVERIFY(a.Db().ClientQuery(items) != QStringLiteral("<error>"));
    }

    // The program itself: no connection before the login, whose operator the session is.
    void programLogsInAsTheOperator()
    {
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        const QString clerk = UniqueName("clerk");
        QVERIFY(a.AddOperator(clerk, Role::Hr));
        QTemporaryDir dir;
        QFile ini(dir.filePath("SysSet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // No account and no password: the default user (sa) does not exist on the server.
        ini.write(QStringLiteral("[Server]\nhost=%1\ndatabase=%2\nprovider=PostgreSQL\nlogin=operator\n")
                      .arg(a.Db().Host(), a.Db().Catalog())
                      .toUtf8());
        ini.close();
        const QString mainWindow = QStringLiteral("人事管理系统  1.0");
        ProgramRun run = RunProgram(dir.path(), {"--try-log-in", clerk + ":" + kPassword}, mainWindow);
        QVERIFY2(run.windows.contains(mainWindow), qPrintable(run.messages.join(u'|')));
        QCOMPARE(run.messages.filter(QStringLiteral("数据库")), QStringList());
        run = RunProgram(dir.path(), {"--try-log-in", clerk + ":Geheim-0000"});
        QCOMPARE(run.messages.filter(QStringLiteral("用户")), QStringList{kWrongLogin});
        QVERIFY(!run.windows.contains(mainWindow));
    }

    // What the program lets a role do, the server lets its account do: every
    // screen the role may open opens without a fault, and every store the
    // program allows the server takes (the others the program refuses itself).
    void programAndServerAgree_data()
    {
        QTest::addColumn<int>("role");
        for (Role r : AllRoles()) QTest::newRow(qPrintable(RoleName(r))) << int(r);
    }
    void programAndServerAgree()
    {
        QFETCH(int, role);
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        QVERIFY(SeedStaff(a.Db()));
        QVERIFY(a.Db().Exec("insert into 考勤 values (1001, 2026, 1, 0, 0, 0)"));
        QVERIFY(a.Db().Exec("insert into 工资 values (1001, 2026, 1, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 5000)"));
        const QString name = UniqueName("op");
        QVERIFY(a.AddOperator(name, Role(role)));
        CDbConnection c;
        QVERIFY(LogInAs(c, a.Settings(), name));
        MessageRecorder messages;
        LoggedInFrame frame(&c, nullptr);
        QVERIFY(frame.OnCreate());
        // Files, several windows or modal ones; and what every role has.
        const std::set<int> notOpened = {ID_SYS_BACKUP,        ID_SYS_RESTORE, ID_IMPORT_EMPLOYEE,
                                         ID_IMPORT_ATTENDANCE, ID_REMINDERS,   ID_SYS_EXIT,
                                         ID_SYS_LOGOUT,        ID_HELP,        ID_APP_ABOUT};
        for (const MenuPopup& popup : MainMenu())
            for (const MenuCommand& item : popup.items) {
                if (notOpened.count(item.command) || CommandAccess(Role(role), item.command) == Access::None) continue;
                messages.Clear();
                frame.OnCommand(item.command);
                QCoreApplication::processEvents();
                QPointer<QWidget> screen = OpenScreenOf(item.command);
                QVERIFY2(screen, item.text);
                QVERIFY2(messages.Texts().isEmpty(),
                         qPrintable(QString::fromUtf8(item.text) + u':' + messages.Texts().join(u'|')));
                screen->close();
                QTRY_VERIFY(!screen);
            }
        // What the screens read on a click: the query, every statistic offered, the profile card.
        messages.Clear();
        auto query = OpenScreen<CAttendanceSalaryQueryDlg>(c);
        Press(*query, IDC_QUERY);
        QCOMPARE(ListOf(*query)->RowCount(), 1);
        auto statistics = OpenScreen<CStatisticsDlg>(c);
        auto* picker = statistics->Control<CMultiColumnCombo>(CStatisticsDlg::kEntryPicker);
        for (int i = 0; i < picker->count(); ++i) {
            picker->setCurrentIndex(i);
            emit picker->activated(i);
        }
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
        const std::optional<ProfileCard> card = LoadProfileCard(c, QStringLiteral("1001"), 2026);
        QVERIFY(card);
        QCOMPARE(std::any_of(card->sections.begin(), card->sections.end(),
                             [](const auto& section) { return section.caption.contains(u"工资"); }),
                 SeesPay(Role(role)));

        // The payroll run stores a salary row with its lines (工资明细, 工资明细项目).
        if (MayChangeTable(Role(role), QStringLiteral("工资"))) {
            QVERIFY(a.Db().Exec("insert into 工资规则 values (2027, 1, '现行规则')"));
            QVERIFY(a.Db().Exec("insert into 缴费参数 values (2027, 1, 8, 3000, 20000, 2, 3000, 20000, 0.5, null, "
                                "null, 0, null, null, 0, null, null, 12, 2000, 30000, 0.15)"));
            CPayrollRun run;
            QVERIFY(run.Load(c, {2027, 1, {}, {}, {}}));
            run.SetBasicPay(0, "8000");
            QCOMPARE(run.Store(c, false).outcome, CPayrollRun::StoreResult::Done);
            QCOMPARE(
                Stored(a.Db(), QStringLiteral("select count(*) from 工资明细项目 where 员工号 = 1001 and 序号 = 1")),
                (std::vector<QStringList>{{"1"}}));
        }
        for (const TableDef* table : DataTables()) {
            const QString tableName = QString::fromUtf8(table->name);
            const bool allowed = MayChangeTable(Role(role), tableName);
            messages.Clear();
            QVERIFY2(ExecuteAndLog(c, InsertInto(tableName), RowOf(*table)) == allowed, qPrintable(tableName));
            QCOMPARE(messages.Texts(), allowed ? QStringList() : QStringList{kNoPermissionMessage});
        }
    }

    // The failures are counted by the desk: after five the name waits, right password or not.
    void failuresAreThrottled()
    {
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        const QString clerk = UniqueName("clerk");
        QVERIFY(a.AddOperator(clerk, Role::Viewer));
        CLoginThrottle throttle;
        CDbConnection c;
        bool accepted = false;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(LogIn(c, a.Settings(), throttle, clerk, QStringLiteral("falsch-123"), accepted),
                     QStringList{kWrongLogin});
        const QStringList waiting = LogIn(c, a.Settings(), throttle, clerk, kPassword, accepted);
        QVERIFY(!accepted);
        QCOMPARE(waiting.size(), 1);
        QVERIFY2(waiting.front().contains(u"登录失败次数过多"), qPrintable(waiting.front()));
        // Nothing was written for the failures: no account was there to write it.
        QCOMPARE(Stored(a.Db(), QStringLiteral("select count(*) from 操作日志")), (std::vector<QStringList>{{"0"}}));
    }

    // What psql, the server's own client, may do as each role's account.
    void serverRefusesBeyondTheRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        const auto row = [](const char* tag, Role role, const char* sql, bool allowed) {
            QTest::newRow(tag) << int(role) << QString::fromUtf8(sql) << allowed;
        };
        row("hr reads no salary", Role::Hr, "select * from 工资", false);
        row("hr sees which months are paid", Role::Hr, "select 员工号, 年, 月 from 工资", true);
        row("hr reads no salary lines", Role::Hr, "select * from 工资明细", false);
        row("hr reads no pay items", Role::Hr, "select * from 工资加减项", false);
        row("hr reads employees", Role::Hr, "select * from 员工", true);
        row("hr stores lookups", Role::Hr, "insert into 部门 values (9, '新部门')", true);
        row("hr stores attendance", Role::Hr, "insert into 考勤 values (1, 2026, 1, 0, 0, 0)", true);
        row("hr writes no salary", Role::Hr, "delete from 工资", false);
        row("hr reads no audit", Role::Hr, "select * from 操作日志", false);
        row("hr writes audit rows", Role::Hr,
            "insert into 操作日志 (时间,操作员,操作,表名,键) values ('t','o','添加','部门','部门号=9')", true);
        row("hr deletes no audit", Role::Hr, "delete from 操作日志", false);
        row("hr changes no operator", Role::Hr, "insert into 操作用户 values ('x', '')", false);
        row("hr reads no password field", Role::Hr, "select 密码 from 操作用户", false);
        row("hr reads the operators' names", Role::Hr, "select 用户名 from 操作用户", true);
        row("hr makes no table", Role::Hr, "create table 新表 (a integer)", false);
        row("hr drops no table", Role::Hr, "drop table 工资", false);
        row("payroll reads salary", Role::Payroll, "select * from 工资", true);
        row("payroll stores salary lines", Role::Payroll, "delete from 工资明细项目", true);
        row("payroll reads attendance", Role::Payroll, "select * from 考勤", true);
        row("payroll stores no attendance", Role::Payroll, "update 考勤 set 迟到时间 = 1", false);
        row("payroll stores no employee", Role::Payroll, "delete from 员工", false);
        row("viewer reads employees", Role::Viewer, "select * from 员工", true);
        row("viewer stores nothing", Role::Viewer, "insert into 部门 values (8, '部门')", false);
        row("viewer reads no salary", Role::Viewer, "select * from 工资", false);
        row("admin reads the audit", Role::Admin, "select count(*) from 操作日志", true);
        row("admin deletes no audit", Role::Admin, "delete from 操作日志", false);
        row("admin changes no audit", Role::Admin, "update 操作日志 set 操作 = 'x'", false);
        row("admin changes no version", Role::Admin, "update 数据库版本 set 说明 = 'x'", false);
        row("admin reads the version", Role::Admin, "select count(*) from 数据库版本", true);
        row("admin stores operators", Role::Admin, "insert into 操作用户 values ('x', '')", true);
        row("admin drops no table", Role::Admin, "drop table 员工", false);
    }
    void serverRefusesBeyondTheRole()
    {
        QFETCH(int, role);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        const QString name = UniqueName("op");
        QVERIFY(a.AddOperator(name, Role(role)));
        const QString answer = a.Db().ClientQueryAs(name, kPassword, sql);
        QVERIFY2((answer != QStringLiteral("<error>")) == allowed, qPrintable(answer));
        // The account needs its password: trust is not what let it in.
        QCOMPARE(a.Db().ClientQueryAs(name, QStringLiteral("falsch-123"), QStringLiteral("select 1")),
                 QStringLiteral("<error>"));
    }

    // The operators screen of an administrator with CREATEROLE: an operator's
    // account comes, changes its password and group, and goes with its row.
    // One whose account may not manage roles changes nothing.
    void screenManagesAccounts()
    {
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        const QString boss = UniqueName("boss");
        const QString plain = UniqueName("plain");
        // A name the statements could not take pasted raw: it goes through the identifier quoting.
        const QString clerk = UniqueName("职员\"q");
        a.DropAtEnd(clerk);
        QVERIFY(a.AddOperator(boss, Role::Admin, true));
        QVERIFY(a.AddOperator(plain, Role::Admin));
        CDbConnection c;
        QVERIFY(LogInAs(c, a.Settings(), plain));
        {
            MessageRecorder boxes;
            auto dlg = OpenScreen<COperatorUserDlg>(c);
            Type(*dlg, IDC_OPERATOR_NAME, clerk);
            Type(*dlg, IDC_OPERATOR_PASSWORD, kPassword);
            Type(*dlg, IDC_OPERATOR_CONFIRM, kPassword);
            boxes.QueueAnswer(IDYES);
            Press(*dlg, IDC_ADD);
            QVERIFY2(boxes.Texts().contains(kNoCreateRoleMessage), qPrintable(boxes.Texts().join(u'|')));
            QCOMPARE(Stored(a.Db(), QStringLiteral("select count(*) from pg_roles where rolname='%1'").arg(clerk)),
                     (std::vector<QStringList>{{"0"}}));
            QCOMPARE(Stored(a.Db(), QStringLiteral("select count(*) from 操作用户")),
                     (std::vector<QStringList>{{"2"}}));
        }
        QVERIFY(LogInAs(c, a.Settings(), boss));

        MessageRecorder boxes;
        auto dlg = OpenScreen<COperatorUserDlg>(c);
        const auto run = [&](int button, const QString& password, const QString& pick) {
            Type(*dlg, IDC_OPERATOR_PASSWORD, password);
            Type(*dlg, IDC_OPERATOR_CONFIRM, password);
            if (!pick.isEmpty()) Pick(*dlg, IDC_OPERATOR_ROLE, pick);
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, button);
            QStringList shown = boxes.Texts();
            shown.removeIf([](const QString& t) { return t.startsWith(u"你确认要"); });
            return shown;
        };
        const auto logsIn = [&](const QString& password) {
            return a.Db().ClientQueryAs(clerk, password, QStringLiteral("select current_user")) == clerk;
        };

        Type(*dlg, IDC_OPERATOR_NAME, clerk);
        QCOMPARE(run(IDC_ADD, kPassword, QStringLiteral("人事专员")), QStringList());
        QVERIFY(logsIn(kPassword));
        QCOMPARE(a.Groups(clerk), QStringList{"quorvan_hr"});
        QCOMPARE(Stored(a.Db(), QStringLiteral("select 密码 from 操作用户 where 用户名='%1'").arg(clerk)),
                 (std::vector<QStringList>{{QString()}}));

        const QString newPassword = QStringLiteral("Neues-Passwort-9");
        ClickRow(*dlg, 2, IDC_OPERATOR_LIST);
        QCOMPARE(TextOf(*dlg, IDC_OPERATOR_NAME), clerk);
        QCOMPARE(run(IDC_MODIFY, newPassword, {}), QStringList());
        QVERIFY(logsIn(newPassword));
        QVERIFY(!logsIn(kPassword));

        ClickRow(*dlg, 2, IDC_OPERATOR_LIST);
        QCOMPARE(run(IDC_MODIFY, {}, QStringLiteral("薪资专员")), QStringList());
        QCOMPARE(a.Groups(clerk), QStringList{"quorvan_payroll"});
        QCOMPARE(Stored(a.Db(), QStringLiteral("select 角色 from 操作员角色 where 用户名='%1'").arg(clerk)),
                 (std::vector<QStringList>{{"薪资专员"}}));

        ClickRow(*dlg, 2, IDC_OPERATOR_LIST);
        QCOMPARE(run(IDC_DELETE, {}, {}), QStringList());
        QCOMPARE(Stored(a.Db(), QStringLiteral("select count(*) from pg_roles where rolname='%1'").arg(clerk)),
                 (std::vector<QStringList>{{"0"}}));
        QCOMPARE(Stored(a.Db(), QStringLiteral("select count(*) from 操作用户 where 用户名='%1'").arg(clerk)),
                 (std::vector<QStringList>{{"0"}}));

        // The desk's own operator changes its password: a reconnection gives the new one.
        ClickRow(*dlg, 0, IDC_OPERATOR_LIST);
        QCOMPARE(TextOf(*dlg, IDC_OPERATOR_NAME), boss);
        QCOMPARE(run(IDC_MODIFY, newPassword, {}), QStringList());
        c.Close();
        QVERIFY(c.Open(QString(), -1));
        QCOMPARE(CurrentUser(c), boss);
    }

    // quorvan-admin with login=operator in its settings (beside the owner's
    // account) keeps each operator's login role with its row.
    void adminCommandsKeepAccounts()
    {
        AccountsDatabase a;
        REQUIRE_ACCOUNTS(a);
        const QString boss = UniqueName("boss");
        const QString clerk = UniqueName("clerk");
        a.DropAtEnd(clerk);
        QVERIFY(a.AddOperator(boss, Role::Admin));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), a.Db()));
        QFile ini(dir.filePath("SysSet.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("login=operator\n");
        ini.close();

        AdminRun r = Admin(dir.path(), {"add-operator", clerk, "--role", "人事专员"}, kPassword);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(a.Groups(clerk), QStringList{"quorvan_hr"});
        QCOMPARE(a.Db().ClientQueryAs(clerk, kPassword, QStringLiteral("select current_user")), clerk);
        QCOMPARE(Stored(a.Db(), QStringLiteral("select 密码 from 操作用户 where 用户名='%1'").arg(clerk)),
                 (std::vector<QStringList>{{QString()}}));
        r = Admin(dir.path(), {"set-role", clerk, "薪资专员"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(a.Groups(clerk), QStringList{"quorvan_payroll"});
        r = Admin(dir.path(), {"remove-operator", clerk});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(Stored(a.Db(), QStringLiteral("select count(*) from pg_roles where rolname='%1'").arg(clerk)),
                 (std::vector<QStringList>{{"0"}}));

        r = Admin(dir.path(), {"grant-groups"});
        QVERIFY2(r.exitCode == 0 && r.out.contains(u"quorvan_viewer"), qPrintable(r.err));
        // The embedded database has no accounts.
        TestDatabase embedded(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(embedded);
        QTemporaryDir here;
        QVERIFY(WriteIni(here.path(), embedded));
        r = Admin(here.path(), {"grant-groups"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"no PostgreSQL database"), qPrintable(r.err));
    }
};

QTEST_MAIN(TestOperatorAccounts)
#include "test_operator_accounts.moc"
