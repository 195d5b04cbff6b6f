#include "app/DatabaseCommands.h"
#include "domain/records/LoginCheck.h"
#include "app/ScreenCommands.h"
#include "base/PasswordHash.h"
#include "data/DbRecordset.h"
#include "screens/query/AuditLogDlg.h"
#include "domain/records/AuditTrail.h"
#include "screens/records/EmployeeDlg.h"
#include "screens/records/LookupDlg.h"
#include "screens/records/OperatorUserDlg.h"
#include "domain/records/Schema.h"
#include "app/MainMenu.h"
#include "tests/support/AdminRun.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

// addColumn and QFETCH carry the engine through Qt's metatype system, which has to know the type.
Q_DECLARE_METATYPE(DbEngine)

namespace {

// Parameter values are all written as text; the class decides how they appear in the log. " 25 "
// as N is logged as the bare number 25, while T values are logged in quotes.
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;
const QString kOperator = QStringLiteral("审计员");
// Also the text that LogHoldsSecrets searches for, so no expected log cell may contain it.
const QString kPassword = QStringLiteral("Geheim-123");

// One statement of a screen with what the trail is told of it.
struct AuditCase
{
    // Last part of the test row's name, after the engine and route.
    const char* tag;
    // Run with db.Exec before the statement under test. These statements leave no log rows, so
    // logged lists only what sql causes.
    QStringList fixture;
    QString sql;
    // In the order of the ? marks: for an update the new values first, then the key values.
    StatementParams params;
    // Table, kind, key columns, changed columns. The two column lists follow the order of the ?
    // marks in sql; an insert leaves both empty and a delete names only keys.
    AuditedStatement audited;
    // Per log row: 操作员, 操作, 表名, 键, 原值, 新值 (NULL for none).
    std::vector<QStringList> logged;
};

// Builds parameters from UTF-8 literals. A value that is already a QString, such as a password
// hash, goes through TextParam instead.
StatementParams Params(std::initializer_list<std::pair<ParamClass, const char*>> values)
{
    StatementParams params;
    // The pairs are written class first but stored value first. Their order must be kept, since
    // the ? marks are matched by position.
    for (auto [c, v] : values) params.push_back({QString::fromUtf8(v), c});
    return params;
}

const std::vector<AuditCase>& Cases()
{
    static const QString employee = QStringLiteral("insert into 员工 values (1001, '张三', '男', 30, '本科', "
                                                   "'北京大学', '在职', '人事部', '职员', '人事部', '经理')");
    static const QString training = QStringLiteral("insert into 培训 values (1001, '安全培训', '2026-01-05', '全天')");
    static const std::vector<AuditCase> cases = {
        {"employee add",
         {},
         "insert into 员工 values(?,?,?,?,?,?,?,?,?,?,?)",
         Params({{N, "9001"},
                 {T, "新\"员工\""},
                 {T, "女"},
                 {N, " 25 "},
                 {T, "硕士"},
                 {T, ""},
                 {T, "在职"},
                 {T, "技术部"},
                 {T, "职员"},
                 {T, "技术部"},
                 {T, "职员"}}),
         {"员工", StatementKind::Insert, {}, {}},
         {{kOperator, "添加", "员工", "员工号=9001", "NULL",
           "{\"员工号\":9001,\"员工名称\":\"新\\\"员工\\\"\","  // the quotes escaped
           R"("性别":"女","年龄":25,"文化程度":"硕士","毕业学校":"",)"
           R"("人员状态":"在职","原部门":"技术部","原职位":"职员","现部门":"技术部","现职位":"职员"})"}}},
        {"attendance modify",
         {"insert into 考勤 values (1001, 2026, 3, 1, 0, 0)", "insert into 考勤 values (1001, 2026, 4, 1, 0, 0)"},
         "update 考勤 set 迟到时间=?, 加班时间=?, 出差天数=? where 员工号=? and 年=? and 月=?",
         Params({{N, "2"}, {N, "8"}, {N, "1"}, {N, "1001"}, {N, "2026"}, {N, "3"}}),
         {"考勤", StatementKind::Update, {"员工号", "年", "月"}, {"迟到时间", "加班时间", "出差天数"}},
         {{kOperator, "修改", "考勤", "员工号=1001,年=2026,月=3",
           R"({"员工号":1001,"年":2026,"月":3,"迟到时间":1,"加班时间":0,"出差天数":0})",
           R"({"员工号":1001,"年":2026,"月":3,"迟到时间":2,"加班时间":8,"出差天数":1})"}}},
        {"salary modify keeps money exact",
         {"insert into 工资 values (1001, 2026, 3, 4000.9, 0, 0, 0, 0, 0, 0, 0, 0, 0.1)"},
         "update 工资 set 税后工资=? where 员工号=? and 年=? and 月=?",
         Params({{N, "3999.99"}, {N, "1001"}, {N, "2026"}, {N, "3"}}),
         {"工资", StatementKind::Update, {"员工号", "年", "月"}, {"税后工资"}},
         {{kOperator, "修改", "工资", "员工号=1001,年=2026,月=3",
           R"({"员工号":1001,"年":2026,"月":3,"基本工资":4000.9,"养老保险":0,"医疗保险":0,"失业保险":0,"工伤保险":0,)"
           R"("生育保险":0,"公积金":0,"工会费":0,"个人所得税":0,"税后工资":0.1})",
           R"({"员工号":1001,"年":2026,"月":3,"基本工资":4000.9,"养老保险":0,"医疗保险":0,"失业保险":0,"工伤保险":0,)"
           R"("生育保险":0,"公积金":0,"工会费":0,"个人所得税":0,"税后工资":3999.99})"}}},
        {"training delete of two identical rows",
         {training, training, "insert into 培训 values (1001, '消防', '2026-02-01', null)"},
         "delete from 培训 where 员工号=? and 培训日期=?",
         Params({{N, "1001"}, {T, "2026-01-05"}}),
         {"培训", StatementKind::Delete, {"员工号", "培训日期"}, {}},
         {{kOperator, "删除", "培训", "员工号=1001,培训日期=2026-01-05",
           R"({"员工号":1001,"培训名称":"安全培训","培训日期":"2026-01-05","简介":"全天"})", "NULL"},
          {kOperator, "删除", "培训", "员工号=1001,培训日期=2026-01-05",
           R"({"员工号":1001,"培训名称":"安全培训","培训日期":"2026-01-05","简介":"全天"})", "NULL"}}},
        // The training row moves to another date; the course already there stays out of the log.
        {"training modify of its date",
         {training, "insert into 培训 values (1001, '消防', '2026-02-01', null)"},
         "update 培训 set 培训名称=?, 培训日期=?, 简介=? where 员工号=? and 培训日期=?",
         Params({{T, "急救"}, {T, "2026-02-01"}, {T, "半天"}, {N, "1001"}, {T, "2026-01-05"}}),
         {"培训", StatementKind::Update, {"员工号", "培训日期"}, {"培训名称", "培训日期", "简介"}},
         {{kOperator, "修改", "培训", "员工号=1001,培训日期=2026-02-01",
           R"({"员工号":1001,"培训名称":"安全培训","培训日期":"2026-01-05","简介":"全天"})",
           R"({"员工号":1001,"培训名称":"急救","培训日期":"2026-02-01","简介":"半天"})"}}},
        {"modify matching nothing",
         {employee},
         "update 员工 set 员工名称=? where 员工号=?",
         Params({{T, "李四"}, {N, "4711"}}),
         {"员工", StatementKind::Update, {"员工号"}, {"员工名称"}},
         {}},
        {"password change",
         {"insert into 操作用户 values ('张三', '" + HashPassword("old") + "')"},
         "update 操作用户 set 密码=? where 用户名=?",
         {TextParam(HashPassword(kPassword)), TextParam("张三")},
         {"操作用户", StatementKind::Update, {"用户名"}, {"密码"}},
         {{kOperator, "修改", "操作用户", "用户名=张三", R"({"用户名":"张三"})",
           R"({"用户名":"张三","密码":"已更改"})"}}},
        {"operator added with a plain password",
         {},
         "insert into 操作用户 values(?,?)",
         {TextParam("李四"), TextParam(kPassword)},
         {"操作用户", StatementKind::Insert, {}, {}},
         {{kOperator, "添加", "操作用户", "用户名=李四", "NULL", R"({"用户名":"李四","密码":"已更改"})"}}},
    };
    return cases;
}

// 操作日志 as 操作员, 操作, 表名, 键, 原值, 新值 per row, in the order written; the
// time of each is checked for its form.
std::vector<QStringList> LogRows(CDbConnection& c, bool* timesWellFormed = nullptr)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    std::vector<QStringList> rows;
    // Sorted by 序号 because the times have whole seconds and several rows can share one. A failed
    // read returns a row of its own, so it can't pass for an empty log in a comparison.
    if (!rs.Open("select 时间,操作员,操作,表名,键,原值,新值 from 操作日志 order by 序号")) return {{"<cannot read>"}};
    static const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
    // Set only once the query has opened, so a failed read leaves the caller's false in place. An
    // empty log counts as well formed, which the case that matches nothing relies on.
    if (timesWellFormed) *timesWellFormed = true;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // Column 0 is the time. It varies from run to run, so only its form is checked, and the
        // loop below starts at column 1.
        if (timesWellFormed && !time.match(rs.GetFieldText(0)).hasMatch()) *timesWellFormed = false;
        QStringList row;
        // A database null becomes the text NULL, which keeps it apart from an empty string.
        for (int i = 1; i < rs.GetFieldCount(); ++i)
            row << (rs.GetFieldValue(i).vt == VT_NULL ? QStringLiteral("NULL") : rs.GetFieldText(i));
        rows.push_back(row);
    }
    return rows;
}

// Whether any log row holds the password, a hash of one or a stored 密码.
bool LogHoldsSecrets(CDbConnection& c, const QStringList& secrets)
{
    // Searches for substrings, since a secret would sit inside the JSON of a cell. An empty secret
    // would match every cell, so the list must hold none.
    for (const QStringList& row : LogRows(c))
        for (const QString& cell : row)
            for (const QString& secret : secrets)
                if (cell.contains(secret)) return true;
    return false;
}

QStringList StoredPasswords(CDbConnection& c)
{
    // The fixed entries catch the plain password, and also a hash that has since been replaced in
    // the table and so can't be read back below.
    QStringList values{kPassword, "$argon2"};
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (rs.Open("select 密码 from 操作用户"))
        for (; !rs.IsEOF(); rs.MoveNext()) values << rs.GetFieldText(0);
    return values;
}

QString SystemUser()
{
    // Looks up the effective user. The entry belongs to the C library, so the name is copied out
    // at once; a user without an entry gives an empty string.
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Log rows of three operators on three days.
bool SeedLog(CDbConnection& c)
{
    const struct
    {
        const char* time;
        const char* who;
        const char* table;
        const char* key;
    } rows[] = {
        {"2026-03-01 09:00:00", "王五", "员工", "员工号=1001"},
        {"2026-03-02 10:00:00", "张三", "考勤", "员工号=1001,年=2026,月=3"},
        {"2026-03-02 23:59:59", "李四", "员工", "员工号=1002"},
        {"2026-03-03 08:00:00", "张三", "员工", "员工号=1003"},
    };
    for (const auto& r : rows) {
        c.SetOperatorName(QString::fromUtf8(r.who));
        if (!AppendAuditEntry(c,
                              {kAuditInsert, QString::fromUtf8(r.table), QString::fromUtf8(r.key), std::nullopt, "{}"},
                              QString::fromUtf8(r.time)))
            return false;
    }
    return true;
}

QStringList Keys(const CTemplateDialog& d)
{
    // Column 4 of the log screen is 键, after time, operator, action and table. The keys in SeedLog
    // are all different, so they are enough to tell which rows are listed and in what order.
    QStringList keys;
    for (const QStringList& row : Rows(d)) keys << row.value(4);
    return keys;
}

QStringList PickerTexts(const CTemplateDialog& d, int id)
{
    // Keeps the picker's own order, so the tests check the sorting as well as the entries.
    QStringList texts;
    CMultiColumnCombo* combo = Combo(d, id);
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

}  // namespace

class TestAudit : public QObject
{
    Q_OBJECT
private slots:
    void statementsAreLogged_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<int>("index");
        // The route is not a column: it appears only in the row's name, which reads engine, route,
        // slash, tag. Two routes, two engines and eight cases make 32 rows.
        for (const char* route : {"", "-odbc"})
            for (DbEngine engine : {DbEngine::Sqlite, DbEngine::PostgreSql})
                for (size_t i = 0; i < Cases().size(); ++i)
                    QTest::newRow(qPrintable(TestDatabase::EngineName(engine) + route + "/" + Cases()[i].tag))
                        << engine << int(i);
    }
    void statementsAreLogged()
    {
        QFETCH(DbEngine, engine);
        QFETCH(int, index);
        const AuditCase& t = Cases()[static_cast<size_t>(index)];
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        for (const QString& sql : t.fixture) QVERIFY(db.Exec(sql));
        CDbConnection& c = db.Connection();
        // Set after the fixture and before the statement, as every expected row names this
        // operator.
        c.SetOperatorName(kOperator);
        MessageRecorder messages;

        QVERIFY(ExecuteAndLog(c, t.sql, t.params, t.audited));
        // A logged change must succeed without any message box.
        QCOMPARE(messages.Texts(), QStringList());
        bool timed = false;
        QCOMPARE(LogRows(c, &timed), t.logged);
        QVERIFY(timed);
        // Reads the passwords after the statement, so the hash or plain text just stored is among
        // those searched for.
        QVERIFY(!LogHoldsSecrets(c, StoredPasswords(c)));
    }

    // The screens log through their statements, naming the operator the login admitted.
    void screensLogTheirChanges_data() { AddEngineRows(true); }
    void screensLogTheirChanges()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 操作用户 values ('admin', '" + HashPassword(kPassword) + "')"));
        QVERIFY(db.Exec("insert into 操作员角色 values ('admin', '系统管理员')"));
        CDbConnection& c = db.Connection();
        CDbRecordset rs;
        rs.SetConnection(&c);
        QVERIFY(CheckOperatorLogin(c, rs, "admin", kPassword));
        MessageRecorder boxes;

        auto employees = OpenScreen<CEmployeeDlg>(c);
        const Rows_t listed = Rows(*employees);
        Type(*employees, IDC_EMPLOYEE_NUMBER, "9001");
        Type(*employees, IDC_EMPLOYEE_NAME, "新人");
        Type(*employees, IDC_AGE, "22");
        boxes.QueueAnswer(IDYES);
        Press(*employees, IDC_ADD);
        QCOMPARE(Rows(*employees).size(), listed.size() + 1);
        const QString row = R"({"员工号":9001,"员工名称":"新人","性别":"男","年龄":22,"文化程度":"","毕业学校":"",)"
                            R"("人员状态":"在职","原部门":"人事部","原职位":"经理","现部门":"人事部","现职位":"经理"})";
        QCOMPARE(LogRows(c), (std::vector<QStringList>{{"admin", "添加", "员工", "员工号=9001", "NULL", row}}));

        auto operators = OpenScreen<COperatorUserDlg>(c);
        ClickRow(*operators, 0, IDC_OPERATOR_LIST);
        Type(*operators, IDC_OPERATOR_PASSWORD, kPassword + "!");
        Type(*operators, IDC_OPERATOR_CONFIRM, kPassword + "!");
        boxes.QueueAnswer(IDYES);
        Press(*operators, IDC_MODIFY);
        QCOMPARE(LogRows(c).back(), (QStringList{"admin", "修改", "操作用户", "用户名=admin", R"({"用户名":"admin"})",
                                                 R"({"用户名":"admin","密码":"已更改"})"}));
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要登录这条数据吗？", "你确认要修改这条数据吗？"}));
        QVERIFY(!LogHoldsSecrets(c, StoredPasswords(c) << kPassword + "!"));
    }

    // A renamed department and the employees renamed with it: one log row each, in
    // the rename's one transaction, so a refused employee row takes them all back.
    void lookupRenameLogsEveryRow_data() { AddEngineRows(); }
    void lookupRenameLogsEveryRow()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        CDbConnection& c = db.Connection();
        c.SetOperatorName(kOperator);
        CLookupDlg dlg(LookupKind::Department, &c);
        dlg.show();
        // Lets the events that show() has queued run before the first click.
        QTest::qWait(0);
        MessageRecorder boxes;
        // Picks the row by position, so the second call relies on department 2 still being at
        // index 1 under its new name.
        const auto rename = [&](const QString& name) {
            ClickRow(dlg, 1);  // 技术部, the department of 1002 and 1003
            Type(dlg, IDC_LOOKUP_NAME, name);
            boxes.QueueAnswer(IDYES);
            Press(dlg, IDC_MODIFY);
        };
        rename("研发部");
        const std::vector<QStringList> logged = LogRows(c);
        // One row for the department, plus two employees times two columns (原部门 and 现部门), makes
        // five.
        QCOMPARE(logged.size(), size_t(5));
        QCOMPARE(logged[0], (QStringList{kOperator, "修改", "部门", "部门号=2", R"({"部门号":2,"部门名":"技术部"})",
                                         R"({"部门号":2,"部门名":"研发部"})"}));
        QStringList keys;
        for (const QStringList& row : logged) keys << row[1] + " " + row[2] + " " + row[3];
        // 原部门 first, then 现部门, each for 1002 and 1003.
        QCOMPARE(keys, (QStringList{"修改 部门 部门号=2", "修改 员工 员工号=1002", "修改 员工 员工号=1003",
                                    "修改 员工 员工号=1002", "修改 员工 员工号=1003"}));

        // Without its table the log can't be written, so the second rename has to fail as a whole.
        QVERIFY(db.Exec("drop table 操作日志"));
        rename("再改名");
        // The name from the first rename is still there, and both employees still belong to it:
        // neither table kept any part of 再改名.
        QCOMPARE(Stored(db, "select 部门名 from 部门 where 部门号=2"), Rows_t{{"研发部"}});
        QCOMPARE(Stored(db, "select count(*) from 员工 where 现部门='研发部'"), Rows_t{{"2"}});
    }

    // A password of an older database becomes a hash at the login: logged, never shown.
    void loginUpgradeOfAPlainPasswordIsLogged_data() { AddEngineRows(true); }
    void loginUpgradeOfAPlainPasswordIsLogged()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Exec("insert into 操作用户 values ('admin', '" + kPassword + "')"));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", kPassword));
        QCOMPARE(LogRows(db.Connection()),
                 (std::vector<QStringList>{{"admin", "修改", "操作用户", "用户名=admin", R"({"用户名":"admin"})",
                                            R"({"用户名":"admin","密码":"已更改"})"}}));
        QVERIFY(!LogHoldsSecrets(db.Connection(), StoredPasswords(db.Connection())));
    }

    void failedLogRollsTheChangeBack_data() { AddEngineRows(true); }
    void failedLogRollsTheChangeBack()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        // The insert itself is valid; only its log entry can't be written.
        QVERIFY(db.Exec("drop table 操作日志"));
        MessageRecorder messages;
        const AuditCase& add = Cases().front();
        QVERIFY(!ExecuteAndLog(db.Connection(), add.sql, add.params, add.audited));
        QCOMPARE(messages.Texts(), QStringList{"SQL:" + add.sql + " 执行异常！"});
        // No employee remains, so the insert was undone together with the failed log entry.
        QCOMPARE(Stored(db, "select count(*) from 员工"), Rows_t{{"0"}});

        // A refused statement logs nothing and says so once.
        TestDatabase other(engine);
        QUORVAN_REQUIRE_DATABASE(other);
        // The message from the first database must go, as the next comparison expects exactly one.
        messages.Clear();
        QVERIFY(ExecuteAndLog(other.Connection(), add.sql, add.params, add.audited));
        // The same employee number 9001 again, which the table refuses. The single log row counted
        // below is from the first insert.
        QVERIFY(!ExecuteAndLog(other.Connection(), add.sql, add.params, add.audited));
        QCOMPARE(messages.Texts(), QStringList{"SQL:" + add.sql + " 执行异常！"});
        QCOMPARE(LogRows(other.Connection()).size(), size_t(1));
    }

    void addOperatorIsLogged_data() { AddEngineRows(true); }
    void addOperatorIsLogged()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        QCOMPARE(Admin(dir.path(), {"add-operator", "新人"}, kPassword).exitCode, 0);
        QCOMPARE(Admin(dir.path(), {"add-operator", "新人"}, kPassword + "2").exitCode, 0);
        const QString admin = "quorvan-admin:" + SystemUser();
        QCOMPARE(LogRows(db.Connection()),
                 (std::vector<QStringList>{
                     {admin, "添加", "操作用户", "用户名=新人", "NULL", R"({"用户名":"新人","密码":"已更改"})"},
                     {admin, "添加", "操作员角色", "用户名=新人", "NULL", R"({"用户名":"新人","角色":"系统管理员"})"},
                     {admin, "修改", "操作用户", "用户名=新人", R"({"用户名":"新人"})",
                      R"({"用户名":"新人","密码":"已更改"})"}}));
        QVERIFY(!LogHoldsSecrets(db.Connection(), StoredPasswords(db.Connection())));
    }

    // 系统维护 → 备份数据库… and 恢复数据库… through the file-dialog and message seams.
    void maintenanceBackupAndRestore_data() { AddEngineRows(); }
    void maintenanceBackupAndRestore()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection& c = db.Connection();
        QVERIFY(db.Exec("insert into 员工 (员工号, 员工名称) values (1001, '张三')"));
        QTemporaryDir work;
        const QString previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        std::vector<FileDialogRequest> dialogs;
        QString answer;
        const FileDialogPresenter previous = SetFileDialogPresenter([&](const FileDialogRequest& r) {
            dialogs.push_back(r);
            return answer;
        });
        MessageRecorder boxes;
        auto employees = [&] { return db.ClientQuery("select 员工名称 from 员工 order by 员工号"); };

        // Backup: the suggested name in the working directory.
        answer = work.filePath("b.qbak");
        QVERIFY(RunScreen(ID_SYS_BACKUP, &c));
        QCOMPARE(dialogs.size(), size_t(1));
        QCOMPARE(dialogs[0].mode, FileDialogRequest::Mode::Save);
        QCOMPARE(dialogs[0].caption, "备份数据库");
        QCOMPARE(dialogs[0].directory, QDir::currentPath());
        QCOMPARE(dialogs[0].filter, "备份文件 (*.qbak)");
        static const QRegularExpression suggested("^(.+)-\\d{8}-\\d{6}\\.qbak$");
        QCOMPARE(suggested.match(dialogs[0].fileName).captured(1), QFileInfo(db.Catalog()).fileName());
        QCOMPARE(boxes.Texts(), QStringList{"数据库已备份到：\n" + answer});
        QCOMPARE(boxes.Requests()[0].icon, MessageIcon::Information);

        // Restore answered No, then Yes.
        QVERIFY(db.Exec("update 员工 set 员工名称='李四'"));
        boxes.Clear();
        boxes.QueueAnswer(IDNO);
        QVERIFY(RunScreen(ID_SYS_RESTORE, &c));
        QCOMPARE(dialogs.back().mode, FileDialogRequest::Mode::Open);
        QCOMPARE(dialogs.back().caption, "恢复数据库");
        QCOMPARE(dialogs.back().filter, "备份文件 (*.qbak);;所有文件 (*)");
        QCOMPARE(boxes.Requests().size(), size_t(1));
        const MessageRequest question = boxes.Requests()[0];
        QCOMPARE(question.buttons, MessageButtons::YesNo);
        QCOMPARE(question.defaultButton, int(IDNO));
        static const QRegularExpression asked(
            "^将用(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)的备份（1名员工）替换数据库中的全部数据，"
            "当前数据先另存为(.+-before-restore-\\d{8}-\\d{6}\\.qbak)。\n你确认要恢复吗？$");
        const QRegularExpressionMatch m = asked.match(question.text);
        QVERIFY2(m.hasMatch(), qPrintable(question.text));
        QCOMPARE(employees(), "李四");
        QVERIFY(!QFile::exists(m.captured(2)));

        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        QVERIFY(RunScreen(ID_SYS_RESTORE, &c));
        QCOMPARE(boxes.Texts().size(), 2);
        QCOMPARE(boxes.Texts()[1], "数据库已恢复。");
        QCOMPARE(employees(), "张三");
        QCOMPARE(QDir(work.path()).entryList({"*-before-restore-*.qbak"}).size(), 1);

        // A damaged file and an unwritable backup: their errors, nothing changed.
        QByteArray bytes;
        {
            QFile f(answer);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        answer = work.filePath("half.qbak");
        {
            QFile f(answer);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes.left(bytes.size() / 2));
        }
        QVERIFY(db.Exec("update 员工 set 员工名称='王五'"));
        boxes.Clear();
        QVERIFY(RunScreen(ID_SYS_RESTORE, &c));
        QCOMPARE(boxes.Texts(), QStringList{"备份文件不完整，无法恢复。\n数据库未作任何改动。"});
        QCOMPARE(boxes.Requests()[0].icon, MessageIcon::Error);
        answer = work.filePath("none/b.qbak");
        boxes.Clear();
        QVERIFY(RunScreen(ID_SYS_BACKUP, &c));
        QCOMPARE(boxes.Requests().size(), size_t(1));
        QCOMPARE(boxes.Requests()[0].icon, MessageIcon::Error);
        QVERIFY2(boxes.Texts()[0].startsWith("备份失败：") && boxes.Texts()[0].endsWith("\n未写入备份文件。"),
                 qPrintable(boxes.Texts()[0]));

        // A cancelled dialog does nothing.
        answer.clear();
        boxes.Clear();
        QVERIFY(RunScreen(ID_SYS_RESTORE, &c));
        QVERIFY(RunScreen(ID_SYS_BACKUP, &c));
        QCOMPARE(boxes.Texts(), QStringList());
        QCOMPARE(employees(), "王五");

        SetFileDialogPresenter(previous);
        QVERIFY(QDir::setCurrent(previousDir));
    }

    void logScreenFilters_data() { AddEngineRows(); }
    void logScreenFilters()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedLog(db.Connection()));
        MessageRecorder messages;
        auto screen = OpenScreen<CAuditLogDlg>(db.Connection());
        const CAuditLogDlg& d = *screen;
        QCOMPARE(d.windowTitle(), QStringLiteral("操作日志"));
        QCOMPARE(ListOf(d)->ColumnCount(), 7);
        QCOMPARE(Rows(d).front(),
                 (QStringList{"2026-03-03 08:00:00", "张三", "添加", "员工", "员工号=1003", "", "{}"}));
        QCOMPARE(Keys(d), (QStringList{"员工号=1003", "员工号=1002", "员工号=1001,年=2026,月=3", "员工号=1001"}));
        QCOMPARE(TextOf(d, IDC_AUDIT_COUNT), QStringLiteral("共4条"));
        SaveShot(screen->grab(), "audit_log_" + TestDatabase::EngineName(engine) + ".png");
        QCOMPARE(PickerTexts(d, IDC_AUDIT_OPERATOR), (QStringList{"全部", "张三", "李四", "王五"}));
        QStringList tables{"全部"};
        for (const TableDef* t : DataTables()) tables << QString::fromUtf8(t->name);
        QCOMPARE(PickerTexts(d, IDC_AUDIT_TABLE), tables);

        // The end day counts whole; start and end together.
        Type(d, IDC_AUDIT_FROM, "2026-03-02");
        Type(d, IDC_AUDIT_TO, "2026-03-02");
        Press(d, IDC_QUERY);
        QCOMPARE(Keys(d), (QStringList{"员工号=1002", "员工号=1001,年=2026,月=3"}));
        QCOMPARE(TextOf(d, IDC_AUDIT_COUNT), QStringLiteral("共2条"));

        Type(d, IDC_AUDIT_TO, "");
        QVERIFY(Pick(d, IDC_AUDIT_OPERATOR, "张三"));
        Press(d, IDC_QUERY);
        QCOMPARE(Keys(d), (QStringList{"员工号=1003", "员工号=1001,年=2026,月=3"}));
        QVERIFY(Pick(d, IDC_AUDIT_TABLE, "员工"));
        Press(d, IDC_QUERY);
        QCOMPARE(Keys(d), QStringList{"员工号=1003"});
        QCOMPARE(TextOf(d, IDC_AUDIT_COUNT), QStringLiteral("共1条"));
        QVERIFY(messages.Texts().isEmpty());

        // Bad dates: one warning, and the list stays as it was.
        const struct
        {
            const char* from;
            const char* to;
            const char* warning;
        } bad[] = {
            {"2026-3-1", "2026-02-30", "起始日期应为YYYY-MM-DD格式！截止日期应为YYYY-MM-DD格式！"},
            {"", "20260301", "截止日期应为YYYY-MM-DD格式！"},
            {"2026-03-03", "2026-03-02", "起始日期不能晚于截止日期！"},
        };
        for (const auto& b : bad) {
            messages.Clear();
            Type(d, IDC_AUDIT_FROM, b.from);
            Type(d, IDC_AUDIT_TO, b.to);
            Press(d, IDC_QUERY);
            QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8(b.warning)});
            QCOMPARE(messages.Requests().front().icon, MessageIcon::Warning);
            QCOMPARE(Keys(d), QStringList{"员工号=1003"});
        }
    }

    void logScreenListsTheNewestTenThousand()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        // Makes 10001 rows, one more than the screen lists, all with the same time so that only 序号
        // can order them.
        QVERIFY(db.Exec("with recursive n(i) as (select 1 union all select i+1 from n where i < 10001) "
                        "insert into 操作日志 (时间,操作员,操作,表名,键,原值,新值) "
                        "select '2026-01-01 00:00:00', '张三', '添加', '员工', '员工号=' || i, null, '{}' from n"));
        auto screen = OpenScreen<CAuditLogDlg>(db.Connection());
        QCOMPARE(ListOf(*screen)->RowCount(), CAuditLogDlg::kMaxRows);
        QCOMPARE(Keys(*screen).front(), QStringLiteral("员工号=10001"));  // same time: the later row first
        // The count covers all matching rows, not only those listed.
        QCOMPARE(TextOf(*screen, IDC_AUDIT_COUNT), QStringLiteral("共10001条，只列出最新的10000条"));
    }
};

// The screens are widgets and need the QApplication that this main creates. The class is declared
// in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestAudit)
#include "test_audit.moc"
