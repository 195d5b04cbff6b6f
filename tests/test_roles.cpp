// Who may see and change what: the menu, every command and every store follow
// the operator's role, read anew for each command.
#include "app/MainFrame.h"
#include "app/MainMenu.h"
#include "app/ScreenCommands.h"
#include "base/PasswordHash.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/LoginCheck.h"
#include "domain/records/Operators.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"
#include "screens/query/AttendanceSalaryQueryDlg.h"
#include "screens/query/StatisticsDlg.h"
#include "screens/records/AttendanceDlg.h"
#include "screens/records/EmployeeDlg.h"
#include "screens/records/OperatorUserDlg.h"
#include "controls/MultiColumnCombo.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestOperators.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <set>

namespace {

// The commands each role may open, as the personnel office was promised them.
const std::map<Role, std::set<int>>& OpenedBy()
{
    static const std::set<int> queries = {ID_QUERY_EMPLOYEE, ID_QUERY_ATTENDANCE_SALARY, ID_QUERY_UNION, ID_QUERY_OTHER,
                                          ID_QUERY_STATISTICS};
    static const std::map<Role, std::set<int>> opened = [] {
        std::map<Role, std::set<int>> m;
        m[Role::Hr] = {ID_EMPLOYEE,   ID_IMPORT_EMPLOYEE, ID_CONTRACT, ID_REMINDERS,  ID_DEPARTMENT_LIST,
                       ID_STATE_LIST, ID_POST_LIST,       ID_TRAINING, ID_ATTENDANCE, ID_IMPORT_ATTENDANCE,
                       ID_RESOURCE,   ID_PARTY_MEMBER,    ID_LEAVE,    ID_UNION};
        m[Role::Payroll] = {ID_SALARY,   ID_PAYROLL_RUN,   ID_SPECIAL_DEDUCTION, ID_CONTRIBUTION_BASE, ID_BONUS_CHOICE,
                            ID_PAY_ITEM, ID_PAY_ITEM_GRID, ID_PAYSLIP,           ID_ATTENDANCE,        ID_LEAVE};
        m[Role::Viewer] = {};
        for (auto& [role, commands] : m) commands.insert(queries.begin(), queries.end());
        return m;
    }();
    return opened;
}

// The tables each role may change.
const std::map<Role, QStringList>& ChangedBy()
{
    static const std::map<Role, QStringList> changed = {
        {Role::Hr,
         {"员工", "员工档案", "劳动合同", "调动记录", "培训", "考勤", "资源", "党员", "休假", "工会", "部门",
          "人员状态", "职务"}},
        {Role::Payroll, {"工资", "专项附加扣除", "缴费基数", "年终奖计税", "工资项目", "工资加减项"}},
        {Role::Viewer, {}},
    };
    return changed;
}

// Commands every role has: leaving, logging out, help.
bool OpenToAll(int command)
{
    return command == ID_SYS_EXIT || command == ID_SYS_LOGOUT || command == ID_HELP || command == ID_APP_ABOUT;
}

bool MayOpen(Role role, int command)
{
    return role == Role::Admin || OpenToAll(command) || OpenedBy().at(role).count(command) > 0;
}

void AddRoleRows()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<int>("role");
    for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
        for (Role r : AllRoles())
            QTest::newRow(qPrintable(TestDatabase::EngineName(e) + "/" + RoleName(r))) << e << int(r);
    }
}

class TestFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    int m_logins = 0;
    int m_loginResult = IDOK;
    std::vector<int> m_ended;

protected:
    int RunLogin() override { return ++m_logins, m_loginResult; }
    void EndProcess(int exitCode) override { m_ended.push_back(exitCode); }
};

// One row of every table the screens change, as a store of the program writes it.
StatementParams RowOf(const TableDef& table)
{
    StatementParams params;
    for (const ColumnDef& c : table.columns) {
        if (c.type == ColumnType::Text)
            params.push_back(TextParam(c.name == QStringLiteral("角色") ? "查询员" : "x"));
        else
            params.push_back(NumberParam("7"));
    }
    return params;
}

QStringList HeaderTitles(const CListView& list)
{
    QStringList titles;
    for (int c = 0; c < list.ColumnCount(); ++c) titles << list.model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

}  // namespace

class TestRoles : public QObject
{
    Q_OBJECT
private slots:
    // Each menu item is enabled exactly when the role may use it; the screens
    // it may use open, and every command it may not use says so and opens
    // nothing, whatever the menu shows (an accelerator, a script).
    void menuAndCommands_data() { AddRoleRows(); }
    void menuAndCommands()
    {
        QFETCH(DbEngine, engine);
        QFETCH(int, role);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(Admit(db, "op", Role(role)));
        MessageRecorder messages;
        TestFrame frame(&db.Connection(), nullptr);
        QVERIFY(frame.OnCreate());
        messages.Clear();  // the view's background picture is not beside the tests
        // Commands whose screen is a file dialog, more than one window or modal.
        const std::set<int> notOpened = {ID_SYS_BACKUP, ID_SYS_RESTORE, ID_IMPORT_EMPLOYEE, ID_IMPORT_ATTENDANCE,
                                         ID_REMINDERS};
        for (const MenuPopup& popup : MainMenu()) {
            for (const MenuCommand& item : popup.items) {
                const int command = item.command;
                QAction* action = frame.CommandAction(command);
                QVERIFY(action);
                const bool may = MayOpen(Role(role), command);
                QCOMPARE(action->isEnabled(), may);
                if (OpenToAll(command) || (may && notOpened.count(command))) continue;
                // Should a refused command open a modal window after all, it is closed and counted.
                bool modal = false;
                QTimer::singleShot(0, [&] {
                    if (QWidget* w = QApplication::activeModalWidget()) modal = true, w->close();
                });
                messages.Clear();
                frame.OnCommand(command);
                QCoreApplication::processEvents();
                QVERIFY2(!modal, item.text);
                QPointer<QWidget> screen = OpenScreenOf(command);
                if (may) {
                    QVERIFY2(qobject_cast<CTemplateDialog*>(screen.data()), item.text);
                    QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
                    screen->close();
                    QTRY_VERIFY(!screen);
                } else {
                    QVERIFY2(!screen, item.text);
                    QCOMPARE(messages.Texts(), QStringList{kNoPermissionMessage});
                }
            }
        }
    }

    // Every store of every table: the allowed ones store and log, the refused
    // ones say so and store nothing.
    void stores_data() { AddRoleRows(); }
    void stores()
    {
        QFETCH(DbEngine, engine);
        QFETCH(int, role);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role(role)));
        MessageRecorder messages;
        for (const TableDef* table : DataTables()) {
            const QString name = QString::fromUtf8(table->name);
            const bool allowed = Role(role) == Role::Admin || ChangedBy().at(Role(role)).contains(name);
            const QString count = QStringLiteral("select count(*) from %1").arg(name);
            const QString before = db.ClientQuery(count);
            const QString logged = db.ClientQuery("select count(*) from 操作日志");
            messages.Clear();
            QCOMPARE(ExecuteAndLog(db.Connection(), InsertInto(name), RowOf(*table)), allowed);
            QCOMPARE(db.ClientQuery(count) != before, allowed);
            QCOMPARE(db.ClientQuery("select count(*) from 操作日志") != logged, allowed);
            QCOMPARE(messages.Texts(), allowed ? QStringList() : QStringList{kNoPermissionMessage});
        }
    }

    // A screen opened by other means: read-only for a role that may only read,
    // and a store forced through a button still stores nothing.
    void screenOpenedByOtherMeans_data() { AddRoleRows(); }
    void screenOpenedByOtherMeans()
    {
        QFETCH(DbEngine, engine);
        QFETCH(int, role);
        if (Role(role) != Role::Payroll && Role(role) != Role::Viewer) QSKIP("the roles that may not change 考勤");
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 考勤 values (1001, 2026, 1, 0, 0, 0)"));
        QVERIFY(Admit(db, "op", Role(role)));
        MessageRecorder messages;
        auto dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        QCOMPARE(ListOf(*dlg)->RowCount(), 1);  // it reads
        for (int id : {IDC_ADD, IDC_MODIFY, IDC_DELETE}) QVERIFY(!dlg->Control<QPushButton>(id)->isEnabled());
        ClickRow(*dlg, 0);
        dlg->Control<QPushButton>(IDC_DELETE)->setEnabled(true);
        messages.QueueAnswer(IDYES);
        Press(*dlg, IDC_DELETE);
        QCOMPARE(messages.Texts(), QStringList{kNoPermissionMessage});  // refused before the question
        QCOMPARE(Stored(db, "select count(*) from 考勤"), (std::vector<QStringList>{{"1"}}));
    }

    // A role changed on another desk counts from this desk's next command; an
    // operator removed there can do nothing more here.
    void roleChangedElsewhere_data() { AddEngineRows(); }
    void roleChangedElsewhere()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(AddOperator(db, "boss", Role::Admin));
        QVERIFY(Admit(db, "op", Role::Hr));
        MessageRecorder messages;
        TestFrame frame(&db.Connection(), nullptr);
        QVERIFY(frame.OnCreate());
        messages.Clear();  // the view's background picture is not beside the tests
        QVERIFY(frame.CommandAction(ID_EMPLOYEE)->isEnabled());

        auto other = db.OpenSecondConnection();
        QCOMPARE(ChangeOperatorRole(*other, "op", Role::Viewer), RoleChange::Done);
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        frame.OnCommand(ID_EMPLOYEE);
        QVERIFY2(messages.Texts() == QStringList{kNoPermissionMessage}, qPrintable(messages.Texts().join(u'|')));
        QVERIFY(!frame.CommandAction(ID_EMPLOYEE)->isEnabled());  // the menu follows
        QVERIFY(frame.CommandAction(ID_QUERY_EMPLOYEE)->isEnabled());

        // A screen open while the role changed cannot store either.
        QCOMPARE(ChangeOperatorRole(*other, "op", Role::Hr), RoleChange::Done);
        RefreshSessionRole(db.Connection());
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        QCOMPARE(ChangeOperatorRole(*other, "op", Role::Viewer), RoleChange::Done);
        messages.Clear();
        Type(*dlg, IDC_EMPLOYEE_NUMBER, "9001");
        Type(*dlg, IDC_EMPLOYEE_NAME, "新人");
        messages.QueueAnswer(IDYES);
        Press(*dlg, IDC_ADD);
        QCOMPARE(messages.Texts(), QStringList{kNoPermissionMessage});
        QCOMPARE(Stored(db, "select count(*) from 员工 where 员工号 = 9001"), (std::vector<QStringList>{{"0"}}));

        QVERIFY(other->ExecuteQuietly("delete from 操作用户 where 用户名 = 'op'", {}));
        messages.Clear();
        frame.OnCommand(ID_QUERY_EMPLOYEE);  // the login it asks for admits nobody new here
        QCOMPARE(messages.Texts(), (QStringList{"当前操作员已不存在，请重新登录！", kNoPermissionMessage}));
        QVERIFY(!OpenScreenOf(ID_QUERY_EMPLOYEE));
        QVERIFY(!frame.CommandAction(ID_QUERY_EMPLOYEE)->isEnabled());
        QVERIFY(frame.CommandAction(ID_SYS_LOGOUT)->isEnabled());
    }

    // 注销 closes this operator's screens and asks for a login; cancelling it ends the program.
    void logout()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role::Admin));
        MessageRecorder messages;
        TestFrame frame(&db.Connection(), nullptr);
        QVERIFY(frame.OnCreate());
        frame.OnCommand(ID_QUERY_UNION);
        QPointer<QWidget> screen = OpenScreenOf(ID_QUERY_UNION);
        QVERIFY(screen);
        frame.OnCommand(ID_SYS_LOGOUT);
        QCOMPARE(frame.m_logins, 2);
        QTRY_VERIFY(!screen);
        QVERIFY(frame.m_ended.empty());
        frame.m_loginResult = IDCANCEL;
        frame.OnCommand(ID_SYS_LOGOUT);
        QCOMPARE(frame.m_ended, std::vector<int>{0});
    }

    // The operators screen: a role per operator, the password typed twice, and
    // the last administrator stays one; role changes are logged.
    void operatorScreen_data() { AddEngineRows(); }
    void operatorScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "boss", Role::Admin));
        MessageRecorder boxes;
        auto dlg = OpenScreen<COperatorUserDlg>(db.Connection());
        const auto roles = [&db] { return Stored(db, "select 用户名, 角色 from 操作员角色 order by 用户名"); };
        const auto run = [&](int button, const QString& name, const QString& password, const QString& confirm,
                             const QString& pick) -> QStringList {
            if (!name.isEmpty()) Type(*dlg, IDC_OPERATOR_NAME, name);
            Type(*dlg, IDC_OPERATOR_PASSWORD, password);
            Type(*dlg, IDC_OPERATOR_CONFIRM, confirm);
            if (!pick.isEmpty() && !Pick(*dlg, IDC_OPERATOR_ROLE, pick)) return {"<not offered: " + pick + ">"};
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, button);
            QStringList shown = boxes.Texts();
            shown.removeIf([](const QString& t) { return t.startsWith(u"你确认要"); });  // the question
            return shown;
        };
        QCOMPARE(Picked(*dlg, IDC_OPERATOR_ROLE), QStringLiteral("查询员"));  // the least, unless picked

        QCOMPARE(run(IDC_ADD, "clerk", "Passwort-1", "Passwort-2", "人事专员"), QStringList{"两次输入的密码不一致！"});
        QCOMPARE(Stored(db, "select count(*) from 操作用户"), (std::vector<QStringList>{{"1"}}));
        QCOMPARE(run(IDC_ADD, "clerk", "Passwort-1", "Passwort-1", "人事专员"), QStringList());
        QCOMPARE(run(IDC_ADD, "viewer", "Passwort-1", "Passwort-1", {}), QStringList());
        QCOMPARE(roles(),
                 (std::vector<QStringList>{{"boss", "系统管理员"}, {"clerk", "人事专员"}, {"viewer", "查询员"}}));
        QCOMPARE(Rows(*dlg, IDC_OPERATOR_LIST),
                 (std::vector<QStringList>{{"boss", "系统管理员"}, {"clerk", "人事专员"}, {"viewer", "查询员"}}));

        // The last administrator can be neither demoted nor removed.
        ClickRow(*dlg, 0, IDC_OPERATOR_LIST);
        QCOMPARE(Picked(*dlg, IDC_OPERATOR_ROLE), QStringLiteral("系统管理员"));
        QCOMPARE(run(IDC_MODIFY, {}, {}, {}, "人事专员"), QStringList{kLastAdminMessage});
        ClickRow(*dlg, 0, IDC_OPERATOR_LIST);  // the one logged in, too (quorvan-admin remove-operator meets the rule)
        QCOMPARE(run(IDC_DELETE, {}, {}, {}, {}), QStringList{kDeleteCurrentOperator});
        QCOMPARE(Stored(db, "select count(*) from 操作用户 where 用户名 = 'boss'"), (std::vector<QStringList>{{"1"}}));

        // A role alone changes without a password; with a second administrator the first may go.
        ClickRow(*dlg, 1, IDC_OPERATOR_LIST);
        QCOMPARE(run(IDC_MODIFY, {}, {}, {}, "系统管理员"), QStringList());
        ClickRow(*dlg, 2, IDC_OPERATOR_LIST);
        QCOMPARE(run(IDC_DELETE, {}, {}, {}, {}), QStringList());
        ClickRow(*dlg, 0, IDC_OPERATOR_LIST);
        QCOMPARE(run(IDC_MODIFY, {}, {}, {}, "薪资专员"), QStringList());
        QCOMPARE(roles(), (std::vector<QStringList>{{"boss", "薪资专员"}, {"clerk", "系统管理员"}}));
        QCOMPARE(
            Stored(db, "select 操作, 新值 from 操作日志 where 表名 = '操作员角色' and 操作 <> '添加' order by 序号"),
            (std::vector<QStringList>{{"修改", R"({"用户名":"clerk","角色":"系统管理员"})"},
                                      {"删除", ""},
                                      {"修改", R"({"用户名":"boss","角色":"薪资专员"})"}}));
        // boss is no administrator any more: the screen stores nothing for it now.
        QCOMPARE(run(IDC_ADD, "late", "Passwort-1", "Passwort-1", {}), QStringList{kNoPermissionMessage});
        QCOMPARE(Stored(db, "select count(*) from 操作用户 where 用户名 = 'late'"), (std::vector<QStringList>{{"0"}}));
    }

    // Without pay rights the salary figures are neither listed nor exported, the
    // rows are the attendance months (not who was paid when), and the statistics
    // do not offer them.
    void salaryFiguresFollowPayRights_data() { AddRoleRows(); }
    void salaryFiguresFollowPayRights()
    {
        QFETCH(DbEngine, engine);
        QFETCH(int, role);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资 values (1001, 2026, 1, 5000, 400, 100, 25, 0, 0, 500, 25, 30, 3920)"));
        QVERIFY(db.Exec("insert into 考勤 values (1002, 2026, 2, 10, 0, 0)"));
        QVERIFY(Admit(db, "op", Role(role)));
        const bool pay = Role(role) == Role::Admin || Role(role) == Role::Payroll;

        auto query = OpenScreen<CAttendanceSalaryQueryDlg>(db.Connection());
        Press(*query, IDC_QUERY);
        const QStringList titles = HeaderTitles(*ListOf(*query));
        QCOMPARE(titles.contains("基本工资"), pay);
        QCOMPARE(titles.contains("税后工资"), pay);
        QVERIFY(titles.contains("迟到时间"));
        QCOMPARE(ListOf(*query)->RowCount(), 1);
        QCOMPARE(ListOf(*query)->ItemText(0, 0), pay ? QStringLiteral("1001") : QStringLiteral("1002"));
        QCOMPARE(ListOf(*query)->ItemText(0, 4), pay ? QStringLiteral("1") : QStringLiteral("2"));
        SaveShot(query->grab(), QStringLiteral("attendance_salary_query_%1.png").arg(RoleName(Role(role))));
        Type(*query, IDC_MONTH, "1");
        Press(*query, IDC_QUERY);
        QCOMPARE(ListOf(*query)->RowCount(), pay ? 1 : 0);
        QVERIFY(!query->Statement().contains("基本工资") || pay);  // not even read
        QCOMPARE(query->Screen().columnCount, titles.size());
        QCOMPARE(query->Screen().workbookFile, pay ? QStringLiteral("kqgz.xls") : QStringLiteral("kq.xls"));

        auto statistics = OpenScreen<CStatisticsDlg>(db.Connection());
        CMultiColumnCombo* picker = statistics->Control<CMultiColumnCombo>(CStatisticsDlg::kEntryPicker);
        QStringList offered;
        int attendance = -1;
        for (int i = 0; i < picker->count(); ++i) {
            picker->setCurrentIndex(i);
            offered << picker->GetColumnText(1);
            if (offered.back() == u"按月统计考勤") attendance = i;
        }
        QCOMPARE(offered.contains("按月统计工资"), pay);
        QCOMPARE(offered.size(), pay ? 9 : 8);
        // Each entry shows its own figures, also after the ones left out.
        QVERIFY(attendance >= 0);
        picker->setCurrentIndex(attendance);
        emit picker->activated(attendance);
        QCOMPARE(HeaderTitles(*statistics->Control<CListView>(CStatisticsDlg::kTable)).value(0),
                 QStringLiteral("月份"));
        QVERIFY(HeaderTitles(*statistics->Control<CListView>(CStatisticsDlg::kTable)).contains("迟到时间"));
    }
};

QTEST_MAIN(TestRoles)
#include "test_roles.moc"
