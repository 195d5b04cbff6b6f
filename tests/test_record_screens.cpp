#include "domain/records/LoginCheck.h"
#include "base/PasswordHash.h"
#include "screens/payroll/SalaryDlg.h"
#include "screens/records/AttendanceDlg.h"
#include "screens/records/EmployeeDlg.h"
#include "screens/records/LeaveDlg.h"
#include "screens/records/OperatorUserDlg.h"
#include "screens/records/PartyMemberDlg.h"
#include "screens/records/ResourceDlg.h"
#include "screens/records/TrainingDlg.h"
#include "screens/records/UnionDlg.h"
#include "domain/records/Roles.h"
#include "controls/UiHelper.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace {

// Unscoped on purpose of use: the values convert to the plain int control ids that the helpers
// take, as in the loop over kAdd and kDelete.
enum { kAdd = IDC_ADD, kModify = IDC_MODIFY, kDelete = IDC_DELETE, kEmployee = IDC_EMPLOYEE };

// The screens whose lists join 员工 for the name, and a row of each for an employee 9999 without one.
enum class Screen { Attendance, Leave, Training, Resource, PartyMember, Union, Salary };

// Hands back the base class, so one test body can run the same steps on whichever screen its data
// row names.
std::unique_ptr<CMaintenanceDlg> OpenMaintenance(Screen screen, CDbConnection& c)
{
    switch (screen) {
    case Screen::Attendance: return OpenScreen<CAttendanceDlg>(c);
    case Screen::Leave: return OpenScreen<CLeaveDlg>(c);
    case Screen::Training: return OpenScreen<CTrainingDlg>(c);
    case Screen::Resource: return OpenScreen<CResourceDlg>(c);
    case Screen::PartyMember: return OpenScreen<CPartyMemberDlg>(c);
    case Screen::Union: return OpenScreen<CUnionDlg>(c);
    case Screen::Salary: return OpenScreen<CSalaryDlg>(c);
    }
    // Reached only for a value that is not an enumerator; without it such a value would run off
    // the end of a non-void function.
    return nullptr;
}

// Adds one row per engine and case: the engine, then the case's own columns.
template <class AddCase>
void ForEachEngine(AddCase addCase)
{
    for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql})
        addCase(e, TestDatabase::EngineName(e).toLatin1() + ' ');
}

#define OPEN_FIXTURE(db)          \
    QFETCH(DbEngine, engine);     \
    TestDatabase db(engine);      \
    QUORVAN_REQUIRE_DATABASE(db); \
    QVERIFY(SeedStaff(db))

// The operator screen's password, typed twice.
void TypePassword(const CTemplateDialog& dlg, const QString& password)
{
    Type(dlg, IDC_OPERATOR_PASSWORD, password);
    Type(dlg, IDC_OPERATOR_CONFIRM, password);
}

}  // namespace

class TestRecordScreens : public QObject
{
    Q_OBJECT
private slots:
    void attendanceAddModifyDelete_data() { AddEngineRows(); }
    void attendanceAddModifyDelete()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        QCOMPARE(ListOf(*dlg)->RowCount(), 0);
        QVERIFY(!ListOf(*dlg)->isEnabled());  // an empty table cannot be clicked
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1001"));

        MessageRecorder boxes;
        QVERIFY(Pick(*dlg, kEmployee, "1002"));
        const std::pair<int, const char*> entries[] = {
            {1086, "2026"}, {1058, "3"}, {1075, "1"}, {1007, "2"}, {1008, "0"}};
        for (auto [id, text] : entries) Type(*dlg, id, text);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        QCOMPARE(boxes.Requests()[0].buttons, MessageButtons::YesNo);
        QCOMPARE(boxes.Requests()[0].defaultButton, int(IDNO));
        QCOMPARE(Stored(db, "select * from 考勤"), (Rows_t{{"1002", "2026", "3", "1", "2", "0"}}));
        QCOMPARE(Rows(*dlg), (Rows_t{{"1002", "李四", "2026", "3", "1", "2", "0"}}));
        QVERIFY(ListOf(*dlg)->isEnabled());
        QCOMPARE(TextOf(*dlg, 1086), QString());  // entries cleared after the reload
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1001"));
        QCOMPARE(ListOf(*dlg)->ColumnWidth(5), 50);

        ClickRow(*dlg, 0);
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1002"));
        QCOMPARE(dlg->Field(1), QStringLiteral("李四"));
        QCOMPARE(TextOf(*dlg, 1058), QStringLiteral("3"));
        Type(*dlg, 1075, "5");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(Stored(db, "select 迟到时间 from 考勤"), (Rows_t{{"5"}}));

        ClickRow(*dlg, 0);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select count(*) from 考勤"), (Rows_t{{"0"}}));
        QCOMPARE(ListOf(*dlg)->RowCount(), 0);
        QCOMPARE(TextOf(*dlg, 1058), QString());
    }

    void anotherDesksRowsShowAfterAnAdd_data() { AddEngineRows(); }
    void anotherDesksRowsShowAfterAnAdd()
    {
        // After a store the screen may read only its own row's part of the list,
        // but a row that another desk stored meanwhile must show as well.
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 考勤 values (1001, 2026, 1, 0, 0, 0)"));
        auto dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        auto otherDesk = db.OpenSecondConnection();
        QVERIFY(otherDesk);
        QVERIFY(otherDesk->ExecuteQuietly("insert into 考勤 values (1003, 2025, 12, 1, 1, 1)", {}));

        MessageRecorder boxes;
        for (auto [id, text] : {std::pair{1086, "2026"}, {1058, "2"}, {1075, "0"}, {1007, "0"}, {1008, "0"}})
            Type(*dlg, id, text);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(Rows(*dlg), (Rows_t{{"1003", "王五", "2025", "12", "1", "1", "1"},
                                     {"1001", "张三", "2026", "1", "0", "0", "0"},
                                     {"1001", "张三", "2026", "2", "0", "0", "0"}}));

        // The next store reads only its part again, and a Modify after a click checks the row as it came then.
        for (auto [id, text] : {std::pair{1086, "2024"}, {1058, "7"}, {1075, "3"}, {1007, "0"}, {1008, "0"}})
            Type(*dlg, id, text);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(ListOf(*dlg)->RowCount(), 4);
        QCOMPARE(Rows(*dlg)[0], (QStringList{"1001", "张三", "2024", "7", "3", "0", "0"}));
        ClickRow(*dlg, 0);
        Type(*dlg, 1075, "4");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(Stored(db, "select 迟到时间 from 考勤 where 年 = 2024"), (Rows_t{{"4"}}));
        QCOMPARE(Rows(*dlg)[0], (QStringList{"1001", "张三", "2024", "7", "4", "0", "0"}));
    }

    void checksNoAndRefusals_data() { AddEngineRows(); }
    void checksNoAndRefusals()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        MessageRecorder boxes;
        Type(*dlg, 1075, "1");
        Press(*dlg, kAdd);  // year, month and two figures empty: one warning, every message
        QCOMPARE(boxes.Texts(),
                 QStringList{"年不能为空！月不能为空！加班时间必须是0到744之间的整数出差天数必须是0到31之间的整数"});
        QCOMPARE(boxes.Requests()[0].icon, MessageIcon::Warning);
        QCOMPARE(TextOf(*dlg, 1075), QStringLiteral("1"));  // the entries keep the operator's text

        boxes.Clear();
        Type(*dlg, 1086, "2026");
        Type(*dlg, 1058, "4");
        Type(*dlg, 1007, "0");
        Type(*dlg, 1008, "0");
        Press(*dlg, kAdd);  // no answer queued: the default, No
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        QCOMPARE(Stored(db, "select count(*) from 考勤"), (Rows_t{{"0"}}));
        QCOMPARE(TextOf(*dlg, 1086), QStringLiteral("2026"));

        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        QCOMPARE(Stored(db, "select count(*) from 考勤"), (Rows_t{{"1"}}));
        QCOMPARE(TextOf(*dlg, 1086), QString());  // reloaded and cleared
    }

    void clickBelowTheRowsEmptiesTheInput()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        // Inserted before the dialog opens, so that the list has a row to click and is enabled.
        QVERIFY(db.Exec("insert into 考勤 values (1003, 2026, 1, 0, 0, 0)"));
        auto dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        ClickRow(*dlg, 0);
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1003"));
        // Row -1 stands for a click that hits no row. Everything the first click filled in must be
        // emptied, or a later press would act on 1003 with no row visibly chosen.
        ClickRow(*dlg, -1);
        QCOMPARE(TextOf(*dlg, 1086), QString());
        // isNull is needed here because QCOMPARE treats a null and an empty QString as equal, so a
        // comparison could not tell a missing selection from an empty entry.
        QVERIFY(Picked(*dlg, kEmployee).isNull());  // no selection
        QCOMPARE(dlg->Field(1), QString());
    }

    void leaveChecks_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty")
            << ""
            << ""
            << ""
            << "年不能为空允许的年份为2000-2050月不能为空允许的月份为1-12天数不能为空允许的休假天数为1-31";
        QTest::newRow("bounds pass") << "2000"
                                     << "12"
                                     << "31"
                                     << "";
        QTest::newRow("other bounds pass") << "2050"
                                           << "1"
                                           << "1"
                                           << "";
        QTest::newRow("below") << "1999"
                               << "0"
                               << "0"
                               << "允许的年份为2000-2050允许的月份为1-12允许的休假天数为1-31";
        QTest::newRow("above") << "2051"
                               << "13"
                               << "32"
                               << "允许的年份为2000-2050允许的月份为1-12允许的休假天数为1-31";
        QTest::newRow("leading digits count") << "2026"
                                              << " 2"
                                              << "+3"
                                              << "";
        // Past the range checks, a year the database would refuse is told before the question.
        QTest::newRow("not a whole number") << "2026abc"
                                            << "2"
                                            << "3"
                                            << "年必须是整数！";
        QTest::newRow("blanks are not empty") << " "
                                              << "5"
                                              << "5"
                                              << "允许的年份为2000-2050";
    }

    // One engine is enough, since no row here gets as far as a statement: the entries are refused
    // or the question is answered No.
    void leaveChecks()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, days);
        QFETCH(QString, message);
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        auto dlg = OpenScreen<CLeaveDlg>(db.Connection());
        Type(*dlg, 1086, year);
        Type(*dlg, 1058, month);
        Type(*dlg, 1081, days);
        for (int button : {kAdd, kDelete}) {  // Delete runs the checks too
            // A new recorder for each button, so index 0 is the first box of this press. Neither
            // press reloads, so Delete sees the same entries as Add.
            MessageRecorder boxes;
            Press(*dlg, button);  // the question, when it comes, is answered No
            // For a passing row the text is compared with itself and the icon decides: a question
            // shows that the checks let the entries through, a warning that they did not.
            QCOMPARE(boxes.Texts().value(0), message.isEmpty() ? boxes.Texts().value(0) : message);
            QCOMPARE(boxes.Requests()[0].icon, message.isEmpty() ? MessageIcon::Question : MessageIcon::Warning);
        }
        QCOMPARE(Stored(db, "select count(*) from 休假"), (Rows_t{{"0"}}));
    }

    void leaveStoresTypedValues_data() { AddEngineRows(); }
    void leaveStoresTypedValues()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<CLeaveDlg>(db.Connection());
        MessageRecorder boxes;
        Type(*dlg, 1086, "2026");
        Type(*dlg, 1058, "2");
        Type(*dlg, 1081, "31");  // no calendar check
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(Stored(db, "select * from 休假"), (Rows_t{{"1001", "2026", "2", "31"}}));
        ClickRow(*dlg, 0);
        QCOMPARE(TextOf(*dlg, 1081), QStringLiteral("31"));
        Type(*dlg, 1086, "2026abc");  // passes the range check; the database would refuse it
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(boxes.Texts(), QStringList{"年必须是整数！"});
        QCOMPARE(ListOf(*dlg)->ColumnWidth(4), 50);
    }

    void employeeRegister_data() { AddEngineRows(); }
    void employeeRegister()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        QCOMPARE(ListOf(*dlg)->ColumnCount(), 11);
        QCOMPARE(ListOf(*dlg)->ColumnWidth(6), 120);
        QCOMPARE(Picked(*dlg, 1014), QStringLiteral("男"));
        QCOMPARE(Picked(*dlg, 1016), QStringLiteral("人事部"));  // first by its ordering number

        MessageRecorder boxes;
        Press(*dlg, kAdd);
        QCOMPARE(boxes.Texts(), QStringList{"ID不能为空！员工名称不能为空！"});

        Type(*dlg, 1006, "1004");
        Type(*dlg, 1007, "赵六");
        Type(*dlg, 1037, "41");
        Type(*dlg, 1009, "博士");
        Type(*dlg, 1012, "O'Neil 学院");
        QVERIFY(Pick(*dlg, 1014, "女"));
        QVERIFY(Pick(*dlg, 1018, "后勤部"));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(
            Stored(db, "select * from 员工 where 员工号=1004"),
            (Rows_t{{"1004", "赵六", "女", "41", "博士", "O'Neil 学院", "在职", "人事部", "经理", "后勤部", "经理"}}));

        // A department that is no longer a lookup value leaves its picker without a selection.
        QVERIFY(db.Exec("update 员工 set 原部门 = '撤销部' where 员工号 = 1002"));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);  // fails the checks, no reload
        dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        ClickRow(*dlg, 1);
        QCOMPARE(TextOf(*dlg, 1007), QStringLiteral("李四"));
        QCOMPARE(Picked(*dlg, 1014), QStringLiteral("女"));
        QCOMPARE(Picked(*dlg, 1018), QStringLiteral("技术部"));
        QVERIFY(Picked(*dlg, 1016).isNull());

        // After a click the number names the clicked row: another number is refused before the question.
        const Rows_t register_ = Stored(db, "select * from 员工 order by 员工号");
        Type(*dlg, 1006, "1003");
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(boxes.Texts(), QStringList{"员工号不能修改！"});
        QCOMPARE(Stored(db, "select * from 员工 order by 员工号"), register_);
        QCOMPARE(TextOf(*dlg, 1006), QStringLiteral("1003"));  // the entries keep the operator's text
        Type(*dlg, 1006, "1002");
        Type(*dlg, 1037, "");
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);  // the clicked number again; an empty age the database would refuse
        QCOMPARE(boxes.Texts(), QStringList{"年龄不能为空！"});
        // With no row clicked, the number box decides.
        ClickRow(*dlg, -1);
        Type(*dlg, 1006, "1003");
        Type(*dlg, 1007, "王五五");
        Type(*dlg, 1037, "36");
        QVERIFY(Pick(*dlg, 1018, "人事部"));
        QVERIFY(Pick(*dlg, 1019, "经理"));
        boxes.QueueAnswer(IDYES);
        // Another department: 1003 moves, and says why.
        const CUiHelper::TextAnswerer previous = CUiHelper::SetTextAnswerer([](const QString&) { return QString(); });
        Press(*dlg, kModify);
        CUiHelper::SetTextAnswerer(previous);
        QCOMPARE(Stored(db, "select 员工号, 员工名称, 年龄 from 员工 where 员工号 in (1002, 1003) order by 员工号"),
                 (Rows_t{{"1002", "李四", "28"}, {"1003", "王五五", "36"}}));
        QCOMPARE(Stored(db, "select 原部门, 新部门, 原职位, 新职位 from 调动记录 where 员工号=1003"),
                 (Rows_t{{"技术部", "人事部", "经理", "经理"}}));

        // 1003 has a move now and must leave instead; 1004 has no record and deletes.
        boxes.Clear();
        Type(*dlg, 1006, "1003");
        Type(*dlg, 1007, "x");
        Press(*dlg, kDelete);
        QCOMPARE(boxes.Texts(), QStringList{"该员工有1条记录，不能删除，请办理离职！"});
        Type(*dlg, 1006, "1004");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select count(*) from 员工"), (Rows_t{{"3"}}));
        QCOMPARE(Stored(db, "select count(*) from 员工 where 员工号=1004"), (Rows_t{{"0"}}));
    }

    void operatorAccounts_data() { AddEngineRows(); }
    void operatorAccounts()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 操作用户 values ('admin', 'legacy')"));
        auto dlg = OpenScreen<COperatorUserDlg>(db.Connection());
        QCOMPARE(Rows(*dlg, 1008), (Rows_t{{"admin", ""}}));  // no role: inserted past the program
        QVERIFY(ListOf(*dlg, 1008)->isEnabled());
        // The longest role reads whole.
        QVERIFY(ListOf(*dlg, 1008)->ColumnWidth(1) >
                ListOf(*dlg, 1008)->fontMetrics().horizontalAdvance(RoleName(Role::Admin)));

        MessageRecorder boxes;
        Type(*dlg, 1009, "admin");
        TypePassword(*dlg, "x");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要登录这条数据吗？", "用户名admin已经存在！"}));
        QCOMPARE(TextOf(*dlg, 1009), QStringLiteral("admin"));  // not reloaded
        QCOMPARE(Stored(db, "select count(*) from 操作用户"), (Rows_t{{"1"}}));

        Type(*dlg, 1009, "李 会计");
        TypePassword(*dlg, "pa;ss'word");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        const QString stored = Stored(db, "select 密码 from 操作用户 where 用户名 = '李 会计'").at(0).at(0);
        QVERIFY(IsPasswordHash(stored));
        // Checked as the login checks it, without logging in on the screen's connection.
        const auto passwordIs = [&db](const QString& password) {
            return VerifyPassword(Stored(db, "select 密码 from 操作用户 where 用户名 = '李 会计'").at(0).at(0),
                                  password);
        };
        QVERIFY(passwordIs("pa;ss'word"));
        QVERIFY(!passwordIs("password"));

        ClickRow(*dlg, 1, 1008);  // ordered by name: admin, then 李 会计
        QCOMPARE(TextOf(*dlg, 1009), QStringLiteral("李 会计"));
        QCOMPARE(TextOf(*dlg, 1007), QString());  // never shows a password
        QCOMPARE(TextOf(*dlg, IDC_OPERATOR_CONFIRM), QString());
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);  // an untouched password box is refused after the question
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要修改这条数据吗？", "密码不能为空！"}));
        QCOMPARE(TextOf(*dlg, 1009), QStringLiteral("李 会计"));  // not reloaded
        QVERIFY(passwordIs("pa;ss'word"));
        // A new password: eight characters at least, not the name; each refusal stores nothing.
        const struct
        {
            const char* password;
            const char* problems;
        } refusals[] = {
            {"new", "密码至少需要8个字符！"},
            {"密码密码密码密", "密码至少需要8个字符！"},  // seven characters, more bytes
            {"李 会计", "密码至少需要8个字符！密码不能与用户名相同！"},
        };
        for (const auto& r : refusals) {
            boxes.Clear();
            TypePassword(*dlg, r.password);
            boxes.QueueAnswer(IDYES);
            Press(*dlg, kModify);
            QCOMPARE(boxes.Texts(), (QStringList{"你确认要修改这条数据吗？", QString::fromUtf8(r.problems)}));
            QVERIFY(passwordIs("pa;ss'word"));
        }
        TypePassword(*dlg, "密码密码密码密码");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QVERIFY(passwordIs("密码密码密码密码"));
        QCOMPARE(TextOf(*dlg, 1007), QString());  // the box is emptied after the store
        // The name in other case is the name too.
        Type(*dlg, 1009, "Supervisor");
        TypePassword(*dlg, "SUPERVISOR");
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要登录这条数据吗？", "密码不能与用户名相同！"}));

        // The operator logged in on this desk cannot be deleted, nor the last one.
        db.Connection().SetOperatorName("admin");
        ClickRow(*dlg, 0, 1008);
        boxes.Clear();
        Press(*dlg, kDelete);
        QCOMPARE(boxes.Texts(), QStringList{"不能删除当前登录的操作员！"});
        db.Connection().SetOperatorName("李 会计");
        ClickRow(*dlg, 0, 1008);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select 用户名 from 操作用户"), (Rows_t{{"李 会计"}}));
        db.Connection().SetOperatorName("quorvan-admin:x");
        const QString trail = db.ClientQuery("select count(*) from 操作日志");
        ClickRow(*dlg, 0, 1008);
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要删除这条数据吗？", "不能删除最后一个操作员！"}));
        QCOMPARE(Stored(db, "select 用户名 from 操作用户"), (Rows_t{{"李 会计"}}));
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志"), trail);
    }

    void trainingModifyKeepsOtherCourses_data() { AddEngineRows(); }
    void trainingModifyKeepsOtherCourses()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec(
            "insert into 培训 values (1002, '数据库', '2026-01-10', '入门'), (1002, '安全', '2026-02-20', '口令'), "
            "(1001, '劳动法', '2026-03-01', '案例')"));
        auto dlg = OpenScreen<CTrainingDlg>(db.Connection());
        // The department is part of the join: every row lists, names only for 人事部.
        QCOMPARE(Rows(*dlg), (Rows_t{{"1001", "张三", "人事部", "劳动法", "2026-03-01", "案例"},
                                     {"1002", "", "", "数据库", "2026-01-10", "入门"},
                                     {"1002", "", "", "安全", "2026-02-20", "口令"}}));
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1001"));

        MessageRecorder boxes;
        QVERIFY(Pick(*dlg, CTrainingDlg::kDepartmentPicker, "技术部"));
        QCOMPARE(Combo(*dlg, kEmployee)->count(), 2);  // refilled at once, list unchanged
        QCOMPARE(Rows(*dlg)[1][1], QString());

        ClickRow(*dlg, 1);
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1002"));
        Type(*dlg, 1008, "数据库设计");
        Type(*dlg, 1072, "2026-01-11");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(Stored(db, "select 培训名称, 培训日期, 简介 from 培训 where 员工号 = 1002 order by 培训日期"),
                 (Rows_t{{"数据库设计", "2026-01-11", "入门"}, {"安全", "2026-02-20", "口令"}}));
        // Reloaded for the department then shown; the picker is back at the first department.
        QCOMPARE(Rows(*dlg)[1][1], QStringLiteral("李四"));
        QCOMPARE(Picked(*dlg, CTrainingDlg::kDepartmentPicker), QStringLiteral("人事部"));

        // Without a click, the employee and the date typed identify the row.
        QVERIFY(Pick(*dlg, CTrainingDlg::kDepartmentPicker, "技术部"));
        QVERIFY(Pick(*dlg, kEmployee, "1002"));
        Type(*dlg, 1008, "信息安全");
        Type(*dlg, 1072, "2026-02-20");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(Stored(db, "select 培训名称 from 培训 where 员工号 = 1002 order by 培训日期"),
                 (Rows_t{{"数据库设计"}, {"信息安全"}}));

        // Delete removes only the row with the typed date.
        QVERIFY(Pick(*dlg, CTrainingDlg::kDepartmentPicker, "技术部"));
        QVERIFY(Pick(*dlg, kEmployee, "1002"));
        Type(*dlg, 1072, "2026-01-11");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select 培训名称 from 培训 where 员工号 = 1002"), (Rows_t{{"信息安全"}}));

        // The picker still holds 技术部's employees: the row of 1001 (人事部) finds no entry.
        ClickRow(*dlg, 0);
        QVERIFY(Picked(*dlg, kEmployee).isNull());
        boxes.Clear();
        Press(*dlg, kModify);
        QCOMPARE(boxes.Texts(), QStringList{"ID不能为空！"});
    }

    void unionModifyKeepsOtherActivities_data() { AddEngineRows(); }
    void unionModifyKeepsOtherActivities()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 工会 values (1001, '2026-01-20', '联欢会', '记录一'), (1001, '2026-03-08', "
                        "'踏青', '记录二')"));
        auto dlg = OpenScreen<CUnionDlg>(db.Connection());
        MessageRecorder boxes;
        ClickRow(*dlg, 1);
        QCOMPARE(TextOf(*dlg, 1057), QStringLiteral("2026-03-08"));
        Type(*dlg, 1057, "2026-03-09");
        Type(*dlg, 1083, "春游");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(Stored(db, "select 时间, 内容, 记录 from 工会 order by 时间"),
                 (Rows_t{{"2026-01-20", "联欢会", "记录一"}, {"2026-03-09", "春游", "记录二"}}));

        boxes.Clear();
        Type(*dlg, 1057, "2026-01-20");
        Press(*dlg, kDelete);  // the content is checked for Delete too
        QCOMPARE(boxes.Texts(), QStringList{"内容不能为空！"});
        Type(*dlg, 1083, "任意");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select 时间 from 工会"), (Rows_t{{"2026-03-09"}}));
    }

    void resourcesTotalAndHousing_data() { AddEngineRows(); }
    void resourcesTotalAndHousing()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 资源 values (1002, '否', '2020', '养老', 150.50, '医疗', 30.75)"));
        auto dlg = OpenScreen<CResourceDlg>(db.Connection());
        QCOMPARE(Picked(*dlg, 1072), QStringLiteral("是"));
        ClickRow(*dlg, 0);
        QCOMPARE(TextOf(*dlg, 1079), QStringLiteral("150.50"));
        // The total adds whole parts only: 150.50 and 30.75 give 150 + 30 = 180, not 181.25.
        QCOMPARE(TextOf(*dlg, 1080), QStringLiteral("180"));
        QCOMPARE(Picked(*dlg, 1072), QStringLiteral("否"));
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1002"));

        MessageRecorder boxes;
        Type(*dlg, 1008, "99.9");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        // 99.9 comes back as 99.90, with the two decimals of the column. The other values are
        // those the click filled in, so changing one box leaves them as they were.
        QCOMPARE(Stored(db, "select 使用住房, 保险金额, 医疗金额 from 资源"), (Rows_t{{"否", "150.50", "99.90"}}));
        QCOMPARE(TextOf(*dlg, 1080), QString());
    }

    void partyMembersWithoutChecks_data() { AddEngineRows(); }
    // Only the employee is chosen. The two empty boxes raise no warning and are stored as empty
    // text.
    void partyMembersWithoutChecks()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<CPartyMemberDlg>(db.Connection());
        MessageRecorder boxes;
        QVERIFY(Pick(*dlg, kEmployee, "1003"));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(Stored(db, "select * from 党员"), (Rows_t{{"1003", "", ""}}));
        QCOMPARE(Rows(*dlg), (Rows_t{{"1003", "王五", "", ""}}));
    }

    // Operator names are trimmed and matched up to trailing blanks, as the login matches them.
    void operatorAddRefusals_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("stored");  // an account there before, or none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("after");  // the stored names, in order
        const QString ask = QStringLiteral("你确认要登录这条数据吗？");
        ForEachEngine([&](DbEngine e, const QByteArray& n) {
            QTest::newRow(n + "stored trimmed") << e << ""
                                                << " alice\t"
                                                << "long enough" << QStringList{ask} << QStringList{"alice"};
            QTest::newRow(n + "there up to blanks")
                << e << "alice "
                << "alice"
                << "pw" << QStringList{ask, "用户名alice已经存在！"} << QStringList{"alice "};
            QTest::newRow(n + "blanks only") << e << ""
                                             << "  "
                                             << "pw" << QStringList{"用户名不能为空！"} << QStringList{};
            QTest::newRow(n + "empty password") << e << ""
                                                << "bob"
                                                << "" << QStringList{ask, "密码不能为空！"} << QStringList{};
            // The existence check comes first, as it always did.
            QTest::newRow(n + "existing, empty password")
                << e << "alice"
                << "alice"
                << "" << QStringList{ask, "用户名alice已经存在！"} << QStringList{"alice"};
        });
    }

    void operatorAddRefusals()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, after);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        if (!stored.isEmpty())
            QVERIFY(
                db.Connection().Execute("insert into 操作用户 values(?,?)", {TextParam(stored), TextParam("x")}, 1));
        auto dlg = OpenScreen<COperatorUserDlg>(db.Connection());
        MessageRecorder recorder;
        Type(*dlg, IDC_OPERATOR_NAME, name);
        TypePassword(*dlg, password);
        recorder.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(recorder.Texts(), boxes);
        QStringList names;
        for (const QStringList& row : Stored(db, "select 用户名 from 操作用户 order by 用户名")) names << row.at(0);
        QCOMPARE(names, after);
        if (boxes.size() != 1 || boxes[0] != u"你确认要登录这条数据吗？") {  // refused: the boxes keep their text
            QCOMPARE(TextOf(*dlg, IDC_OPERATOR_NAME), name);
            QCOMPARE(TextOf(*dlg, IDC_OPERATOR_PASSWORD), password);
        }
    }

    void operatorDuplicateNames_data() { AddEngineRows(); }
    void operatorDuplicateNames()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<COperatorUserDlg>(db.Connection());
        MessageRecorder boxes;
        for (const char* name : {"alice ", "alice"}) {
            Type(*dlg, IDC_OPERATOR_NAME, name);
            TypePassword(*dlg, "long enough");
            boxes.QueueAnswer(IDYES);
            Press(*dlg, kAdd);
        }
        QCOMPARE(boxes.Texts(),
                 (QStringList{"你确认要登录这条数据吗？", "你确认要登录这条数据吗？", "用户名alice已经存在！"}));
        QCOMPARE(Stored(db, "select 用户名 from 操作用户"), (Rows_t{{"alice"}}));

        // An older database may hold the pair; Modify and Delete then act on both, and on nothing else.
        QVERIFY(db.Connection().Execute("insert into 操作用户 values(?,?)", {TextParam("alice "), TextParam("x")}, 1));
        QVERIFY(db.Connection().Execute("insert into 操作用户 values(?,?)", {TextParam("alicia"), TextParam("x")}, 1));
        dlg = OpenScreen<COperatorUserDlg>(db.Connection());
        ClickRow(*dlg, 1, IDC_OPERATOR_LIST);  // "alice", "alice ", "alicia"
        TypePassword(*dlg, "new password");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        const Rows_t passwords = Stored(db, "select 密码 from 操作用户 order by 用户名");
        QCOMPARE(passwords.size(), size_t(3));
        QVERIFY(VerifyPassword(passwords[0][0], "new password") && VerifyPassword(passwords[1][0], "new password"));
        QCOMPARE(passwords[2][0], QStringLiteral("x"));

        ClickRow(*dlg, 0, IDC_OPERATOR_LIST);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);  // Delete needs no password
        QCOMPARE(Stored(db, "select 用户名 from 操作用户"), (Rows_t{{"alicia"}}));
    }

    // A key stored with a blank still names its row after a click; the boxes show it trimmed.
    void keysStoredWithBlanks_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("keyColumn");
        QTest::addColumn<int>("keyBox");
        QTest::addColumn<int>("changedBox");
        QTest::addColumn<QString>("stored");  // key, changed column and 员工号 of every row
        QTest::addColumn<Rows_t>("afterModify");
        QTest::addColumn<Rows_t>("afterDelete");
        ForEachEngine([](DbEngine e, const QByteArray& n) {
            QTest::newRow(n + "training")
                << e << Screen::Training
                << "insert into 培训 values (1001, '劳动法', '2031-03-03 ', '旧'), (1001, '安全', '2031-04-04 ', "
                   "'旧'), "
                   "(1001, '消防', '2031-04-04', '旧'), (1002, '数据库', '2031-03-03 ', '旧')"
                << 4 << IDC_TRAINING_DATE << IDC_DESCRIPTION
                << "select 培训日期, 简介, 员工号 from 培训 order by 员工号, 培训日期"
                << Rows_t{{"2031-03-03", "新", "1001"},
                          {"2031-04-04", "旧", "1001"},
                          {"2031-04-04 ", "旧", "1001"},
                          {"2031-03-03 ", "旧", "1002"}}
                << Rows_t{{"2031-03-03", "新", "1001"}, {"2031-04-04", "旧", "1001"}, {"2031-03-03 ", "旧", "1002"}};
            QTest::newRow(n + "union") << e << Screen::Union
                                       << "insert into 工会 values (1001, '2031-03-03 ', '联欢会', '旧'), (1001, "
                                          "'2031-04-04 ', '踏青', '旧'), "
                                          "(1001, '2031-04-04', '讲座', '旧'), (1002, '2031-03-03 ', '其他', '旧')"
                                       << 2 << IDC_TIME << IDC_MINUTES
                                       << "select 时间, 记录, 员工号 from 工会 order by 员工号, 时间"
                                       << Rows_t{{"2031-03-03", "新", "1001"},
                                                 {"2031-04-04", "旧", "1001"},
                                                 {"2031-04-04 ", "旧", "1001"},
                                                 {"2031-03-03 ", "旧", "1002"}}
                                       << Rows_t{{"2031-03-03", "新", "1001"},
                                                 {"2031-04-04", "旧", "1001"},
                                                 {"2031-03-03 ", "旧", "1002"}};
        });
    }

    void keysStoredWithBlanks()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, fixture);
        QFETCH(int, keyColumn);
        QFETCH(int, keyBox);
        QFETCH(int, changedBox);
        QFETCH(QString, stored);
        QFETCH(Rows_t, afterModify);
        QFETCH(Rows_t, afterDelete);
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec(fixture));
        auto dlg = OpenMaintenance(screen, db.Connection());
        // The list row of employee 1001 whose key is stored as this text.
        const auto rowOf = [&](const QString& key) {
            // Asked for on every call, because the list is reloaded between the two uses. The
            // stored text is compared, since the shown text is the same for both rows of the pair.
            const CListView* list = ListOf(*dlg);
            for (int r = 0; r < list->RowCount(); ++r)
                if (list->ItemText(r, 0) == u"1001" && list->StoredText(r, keyColumn) == key) return r;
            return -1;
        };
        const int row = rowOf("2031-03-03 ");
        QVERIFY(row >= 0);
        // The cell shows the trimmed key while StoredText keeps the blank. The click relies on the
        // stored form to find the row in the table.
        QCOMPARE(ListOf(*dlg)->ItemText(row, keyColumn), QStringLiteral("2031-03-03"));
        QCOMPARE(ListOf(*dlg)->StoredText(row, 0), ListOf(*dlg)->ItemText(row, 0));  // no copy where nothing differs

        MessageRecorder boxes;
        ClickRow(*dlg, row);
        QCOMPARE(TextOf(*dlg, keyBox), QStringLiteral("2031-03-03"));
        Type(*dlg, changedBox, "新");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(Stored(db, stored), afterModify);

        // The row number is looked up again, as Modify shortened a key and reloaded, and the order
        // may have changed.
        ClickRow(*dlg, rowOf("2031-04-04 "));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, stored), afterDelete);
        // Exactly the two questions: a statement that failed would have added an error box.
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要修改这条数据吗？", "你确认要删除这条数据吗？"}));
    }

    // The keys move the current row and load it as a click does, on every screen with an employee picker.
    void keysLoadTheCurrentRow_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("fixture");
        ForEachEngine(
            [](DbEngine e, const QByteArray& n) {
                QTest::newRow(n + "attendance") << e << Screen::Attendance
                                                << "insert into 考勤 values (1001, 2026, 1, 0, 0, 0), (1002, 2026, 2, "
                                                   "1, 1, 1), (1003, 2026, 3, 2, 2, 2)";
                QTest::newRow(n + "leave")
                    << e << Screen::Leave
                    << "insert into 休假 values (1001, 2026, 1, 2), (1002, 2026, 2, 3), (1003, 2026, 3, 4)";
                QTest::newRow(n + "training")
                    << e << Screen::Training
                    << "insert into 培训 values (1001, 'a', '2026-01-01', ''), (1002, 'b', '2026-01-02', ''), "
                       "(1003, 'c', '2026-01-03', '')";
                QTest::newRow(n + "resources") << e << Screen::Resource
                                               << "insert into 资源 values (1001, '是', '2020', 'a', 1, 'b', 2), "
                                                  "(1002, '否', '2021', 'c', 3, 'd', 4), "
                                                  "(1003, '否', '2022', 'e', 5, 'f', 6)";
                QTest::newRow(n + "party")
                    << e << Screen::PartyMember
                    << "insert into 党员 values (1001, '2001', ''), (1002, '2002', ''), (1003, '2003', '')";
                QTest::newRow(n + "union")
                    << e << Screen::Union
                    << "insert into 工会 values (1001, '2026-01-01', 'a', ''), (1002, '2026-01-02', 'b', ''), "
                       "(1003, '2026-01-03', 'c', '')";
                QTest::newRow(n + "salary")
                    << e << Screen::Salary
                    << "insert into 工资 values (1001, 2026, 1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000), "
                       "(1002, 2026, 2, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000), (1003, 2026, 3, 3000, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 3000)";
            });
    }
    void keysLoadTheCurrentRow()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, fixture);
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec(fixture));
        auto dlg = OpenMaintenance(screen, db.Connection());
        CListView* list = ListOf(*dlg);
        QCOMPARE(list->RowCount(), 3);
        list->setFocus();
        const std::pair<Qt::Key, int> moves[] = {{Qt::Key_Home, 0}, {Qt::Key_End, 2},      {Qt::Key_Home, 0},
                                                 {Qt::Key_Down, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_Up, 1}};
        // What the entries and pickers show, and the fields they were read into.
        auto shown = [&] {
            QStringList state;
            for (QWidget* w : dlg->Controls()) {
                if (auto* edit = qobject_cast<QLineEdit*>(w))
                    state << edit->text();
                else if (auto* combo = qobject_cast<QComboBox*>(w))
                    state << combo->currentText();
            }
            for (int i = 0; i < 3; ++i) state << dlg->Field(i);
            return state;
        };
        for (auto [key, row] : moves) {
            QTest::keyClick(list, key);
            QCOMPARE(list->SelectedRow(), row);
            const QStringList byKey = shown();
            ClickRow(*dlg, -1);
            QVERIFY(shown() != byKey);
            ClickRow(*dlg, row);
            QCOMPARE(byKey, shown());
        }
        SaveShot(dlg->grab(), QStringLiteral("screen_%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    }

    // Enter goes on to the next entry; 退出 and Esc ask while typed input is unsaved;
    // a Modify after a row loaded by the keys changes that row (Ctrl+S).
    void enterEscAndShortcuts_data() { AddEngineRows(); }
    void enterEscAndShortcuts()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 考勤 values (1001, 2026, 1, 0, 0, 0), (1002, 2026, 2, 1, 1, 1)"));
        auto dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        MessageRecorder boxes;
        const QString leave = QStringLiteral("输入的内容还没有保存，确定要退出吗？");

        CListView* list = ListOf(*dlg);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(TextOf(*dlg, IDC_MONTH), QStringLiteral("2"));
        Edit(*dlg, IDC_LATE_HOURS)->setFocus();
        QTest::keyClicks(Edit(*dlg, IDC_LATE_HOURS), "7");
        QTest::keyClick(Edit(*dlg, IDC_LATE_HOURS), Qt::Key_Return);
        QVERIFY(dlg->isVisible());
        QCOMPARE(QApplication::focusWidget(), Edit(*dlg, IDC_OVERTIME_HOURS));  // the next in the row
        QCOMPARE(boxes.Texts(), QStringList());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // no answer: the default, 否
        QCOMPARE(boxes.Texts(), QStringList{leave});
        QCOMPARE(boxes.Requests()[0].defaultButton, int(IDNO));
        QVERIFY(dlg->isVisible());
        boxes.Clear();
        Press(*dlg, IDOK);
        QCOMPARE(boxes.Texts(), QStringList{leave});
        QVERIFY(dlg->isVisible());

        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        QTest::keyClick(dlg.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要修改这条数据吗？"});
        QCOMPARE(Stored(db, "select 员工号, 迟到时间 from 考勤 order by 月"), (Rows_t{{"1001", "0"}, {"1002", "17"}}));

        // Loaded or cleared, nothing is unsaved: Esc closes at once.
        boxes.Clear();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(boxes.Texts(), QStringList());
        QVERIFY(!dlg->isVisible());
    }

    // What the database would refuse is told instead of the statement's failure: numbers that are
    // none before the question, keys already stored after it. Nothing is stored and the entries keep what was typed.
    void reasonsBeforeSending_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("entries");  // control id, text, ...; a picker's text is its key
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("count");
        ForEachEngine([](DbEngine e, const QByteArray& n) {
            const QString attendance = "insert into 考勤 values (1002, 2026, 3, 0, 0, 0)";
            QTest::newRow(n + "attendance month twice")
                << e << "考勤" << attendance
                << QStringList{"1071", "1002", "1086", "2026", "1058", "03", "1075", "1", "1007", "0", "1008", "0"}
                << "该员工2026年3月已有考勤记录！"
                << "select count(*) from 考勤";
            QTest::newRow(n + "employee age beyond 32 bits")
                << e << "员工"
                << "" << QStringList{"1006", "1009", "1007", "陈强", "1037", "99999999999"} << "年龄超出范围！"
                << "select count(*) from 员工";
            QTest::newRow(n + "leave month twice")
                << e << "休假"
                << "insert into 休假 values (1001, 2026, 1, 2)"
                << QStringList{"1071", "1001", "1086", "2026", "1058", "1", "1081", "3"}
                << "该员工2026年1月已有休假记录！"
                << "select count(*) from 休假";
            QTest::newRow(n + "employee number twice")
                << e << "员工"
                << "" << QStringList{"1006", "1001", "1007", "陈强", "1037", "30"} << "员工号1001已经存在！"
                << "select count(*) from 员工";
            QTest::newRow(n + "employee age not a number")
                << e << "员工"
                << "" << QStringList{"1006", "1009", "1007", "陈强", "1037", "abc"} << "年龄必须是整数！"
                << "select count(*) from 员工";
            QTest::newRow(n + "resources twice, amounts")
                << e << "资源"
                << "insert into 资源 values (1001, '是', '2020', 'a', 1, 'b', 2)"
                << QStringList{"1071", "1001", "1079", "", "1008", "x"} << "保险金额不能为空！医疗金额必须是数字！"
                << "select count(*) from 资源";
            QTest::newRow(n + "resources twice")
                << e << "资源"
                << "insert into 资源 values (1001, '是', '2020', 'a', 1, 'b', 2)"
                << QStringList{"1071", "1001", "1079", "5", "1008", "6"} << "该员工已有资源记录！"
                << "select count(*) from 资源";
            QTest::newRow(n + "party member twice")
                << e << "党员"
                << "insert into 党员 values (1003, '2001', '')" << QStringList{"1071", "1003", "1057", "2002"}
                << "该员工已有党员记录！"
                << "select count(*) from 党员";
        });
    }
    void reasonsBeforeSending()
    {
        QFETCH(QString, screen);
        QFETCH(QString, fixture);
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QFETCH(QString, count);
        OPEN_FIXTURE(db);
        if (!fixture.isEmpty()) QVERIFY(db.Exec(fixture));
        std::unique_ptr<CMaintenanceDlg> dlg;
        if (screen == "考勤")
            dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        else if (screen == "休假")
            dlg = OpenScreen<CLeaveDlg>(db.Connection());
        else if (screen == "员工")
            dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        else if (screen == "资源")
            dlg = OpenScreen<CResourceDlg>(db.Connection());
        else
            dlg = OpenScreen<CPartyMemberDlg>(db.Connection());
        const Rows_t before = Stored(db, count);
        for (qsizetype i = 0; i + 1 < entries.size(); i += 2) {
            const int id = entries[i].toInt();
            if (dlg->Control<CMultiColumnCombo>(id))
                QVERIFY(Pick(*dlg, id, entries[i + 1]));
            else
                Type(*dlg, id, entries[i + 1]);
        }
        MessageRecorder boxes;
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        // A stored key is looked up when the insert would run, after the question.
        const QStringList expected = message.contains(u'有') || message.contains(QStringLiteral("存在"))
                                         ? QStringList{"你确认要登录这条数据吗？", message}
                                         : QStringList{message};
        QCOMPARE(boxes.Texts(), expected);
        QCOMPARE(boxes.Requests().back().icon, MessageIcon::Warning);
        QCOMPARE(Stored(db, count), before);
        for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
            if (!dlg->Control<CMultiColumnCombo>(entries[i].toInt()))
                QCOMPARE(TextOf(*dlg, entries[i].toInt()), entries[i + 1]);
    }

    // A store on one screen reloads every other open screen over that table; a screen whose entries
    // hold unsaved input keeps it and refreshes only its list.
    void otherScreensReloadAfterAStore_data() { AddEngineRows(); }
    void otherScreensReloadAfterAStore()
    {
        OPEN_FIXTURE(db);
        auto first = OpenScreen<CAttendanceDlg>(db.Connection());
        auto second = OpenScreen<CAttendanceDlg>(db.Connection());
        auto employees = OpenScreen<CEmployeeDlg>(db.Connection());
        MessageRecorder boxes;
        Type(*second, IDC_LATE_HOURS, "9");  // typed, not stored

        Pick(*first, kEmployee, "1002");
        const std::pair<int, const char*> entries[] = {
            {1086, "2026"}, {1058, "5"}, {1075, "1"}, {1007, "2"}, {1008, "0"}};
        for (auto [id, text] : entries) Type(*first, id, text);
        boxes.QueueAnswer(IDYES);
        Press(*first, kAdd);
        QCOMPARE(Stored(db, "select count(*) from 考勤"), (Rows_t{{"1"}}));
        QTRY_COMPARE(ListOf(*second)->RowCount(), 1);
        QCOMPARE(TextOf(*second, IDC_LATE_HOURS), QStringLiteral("9"));
        QCOMPARE(Rows(*second), Rows(*first));

        // A new employee appears in the open pickers, keeping what they show.
        QVERIFY(Pick(*second, kEmployee, "1003"));
        Type(*employees, IDC_EMPLOYEE_NUMBER, "1004");
        Type(*employees, IDC_EMPLOYEE_NAME, "陈强");
        Type(*employees, IDC_AGE, "33");
        boxes.QueueAnswer(IDYES);
        Press(*employees, kAdd);
        QTRY_VERIFY(Combo(*first, kEmployee)->FindRow("1004", 0, 0) >= 0);
        QTRY_VERIFY(Combo(*second, kEmployee)->FindRow("1004", 0, 0) >= 0);
        QCOMPARE(Picked(*second, kEmployee), QStringLiteral("1003"));
        QCOMPARE(Combo(*first, kEmployee)->itemText(Combo(*first, kEmployee)->FindRow("1004", 0, 0)),
                 QStringLiteral("1004 陈强"));
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要登录这条数据吗？", "你确认要登录这条数据吗？"}));
    }

    // A row whose employee is gone lists under its own number, with no name.
    void rowsOfADeletedEmployee_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("fixture");
        ForEachEngine([](DbEngine e, const QByteArray& n) {
            QTest::newRow(n + "leave") << e << Screen::Leave << "insert into 休假 values (9999, 2026, 1, 2)";
            QTest::newRow(n + "resources")
                << e << Screen::Resource << "insert into 资源 values (9999, '是', '2020', 'a', 1, 'b', 2)";
            QTest::newRow(n + "party") << e << Screen::PartyMember << "insert into 党员 values (9999, '2001', '')";
            QTest::newRow(n + "union") << e << Screen::Union << "insert into 工会 values (9999, '2026-01-01', 'a', '')";
            QTest::newRow(n + "salary")
                << e << Screen::Salary << "insert into 工资 values (9999, 2026, 1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000)";
        });
    }

    // The seed has no employee 9999, so the join finds no name. The row must still be listed, or
    // nobody could click and delete it.
    void rowsOfADeletedEmployee()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, fixture);
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec(fixture));
        auto dlg = OpenMaintenance(screen, db.Connection());
        const Rows_t rows = Rows(*dlg);
        QCOMPARE(rows.size(), size_t(1));
        // The number has to come from the screen's own table; taken from 员工 it would be empty like
        // the name.
        QCOMPARE(rows[0].mid(0, 2), (QStringList{"9999", ""}));
        QCOMPARE(ListOf(*dlg)->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("员工号"));
    }

    // Basic pay with a fraction would be stored beside figures computed from its whole part.
    void salaryBasicPayMustBeWhole_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("basic");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<Rows_t>("stored");
        const QString ask = QStringLiteral("你确认要登录这条数据吗？");
        ForEachEngine([&](DbEngine e, const QByteArray& n) {
            QTest::newRow(n + "fraction") << e << "4000.90"
                                          << "2026" << QStringList{"基本工资必须为整数！"} << Rows_t{};
            QTest::newRow(n + "fraction, no year") << e << "4000.90"
                                                   << "" << QStringList{"基本工资必须为整数！年不能为空！"} << Rows_t{};
            // Beyond a double's digits: read from the text, not from its value.
            QTest::newRow(n + "fraction a double drops") << e << "4000.0000000000000001"
                                                         << "2026" << QStringList{"基本工资必须为整数！"} << Rows_t{};
            QTest::newRow(n + "zero fraction") << e << "4000.00"
                                               << "2026" << QStringList{ask} << Rows_t{{"4000.00"}};
            QTest::newRow(n + "whole") << e << "4000"
                                       << "2026" << QStringList{ask} << Rows_t{{"4000.00"}};
            QTest::newRow(n + "not a number") << e << "4000,5"
                                              << "2026" << QStringList{"基本工资必须是数字！"} << Rows_t{};
        });
    }

    void salaryBasicPayMustBeWhole()
    {
        QFETCH(QString, basic);
        QFETCH(QString, year);
        QFETCH(QStringList, boxes);
        QFETCH(Rows_t, stored);
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 考勤 values (1001, 2026, 3, 0, 0, 0)"));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder recorder;
        Type(*dlg, IDC_YEAR, year);
        Type(*dlg, IDC_MONTH, "3");
        Type(*dlg, IDC_BASIC_PAY, basic);
        recorder.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(recorder.Texts(), boxes);
        QCOMPARE(Stored(db, "select 基本工资 from 工资"), stored);
    }

    void salaryFractionLeavesDeleteAlone_data() { AddEngineRows(); }
    // The whole-number rule guards what would be written, so it stops Modify but not Delete.
    void salaryFractionLeavesDeleteAlone()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 考勤 values (1001, 2026, 3, 0, 0, 0)"));
        QVERIFY(db.Exec("insert into 工资 values (1001, 2026, 3, 4000, 0, 0, 0, 0, 0, 0, 0, 0, 4000)"));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        ClickRow(*dlg, 0);
        Type(*dlg, IDC_BASIC_PAY, "4000.5");
        // No answer is queued, as the refusal comes before the question. The box keeps 4000.5
        // afterwards, and Delete is pressed with that text still in it.
        Press(*dlg, kModify);
        QCOMPARE(boxes.Texts(), QStringList{"基本工资必须为整数！"});
        QCOMPARE(Stored(db, "select 基本工资, 税后工资 from 工资"), (Rows_t{{"4000.00", "4000.00"}}));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select count(*) from 工资"), (Rows_t{{"0"}}));
    }
};

// Supplies main with a Qt application, which the dialogs need. The include below it is required
// because the Q_OBJECT class is defined in a source file; without it the class's meta-object code
// would be missing at link time.
QTEST_MAIN(TestRecordScreens)
#include "test_record_screens.moc"
