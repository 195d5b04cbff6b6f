#include "controls/ControlIds.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "screens/query/AttendanceSalaryQueryDlg.h"
#include "screens/query/EmployeeQueryDlg.h"
#include "screens/query/OtherQueryDlg.h"
#include "screens/query/UnionActivityQueryDlg.h"
#include "domain/records/Schema.h"
#include "tests/support/Shots.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

enum class Screen { Employee, AttendanceSalary, Union, Other };
using Texts = QMap<int, QString>;  // control id -> entry text, or picker id -> shown name

std::unique_ptr<CQueryDlg> MakeScreen(Screen screen, CDbConnection* connection)
{
    switch (screen) {
    case Screen::Employee: return std::make_unique<CEmployeeQueryDlg>(connection);
    case Screen::AttendanceSalary: return std::make_unique<CAttendanceSalaryQueryDlg>(connection);
    case Screen::Union: return std::make_unique<CUnionActivityQueryDlg>(connection);
    case Screen::Other: return std::make_unique<COtherQueryDlg>(connection);
    }
    return nullptr;
}

// The list columns that tell one row of each screen from another.
QList<int> KeyColumns(Screen screen)
{
    switch (screen) {
    case Screen::Employee: return {0, 11};                   // 员工号, 培训名称
    case Screen::AttendanceSalary: return {0, 1, 3, 4, 15};  // 员工号, 员工名称, 年, 月, 休假天数
    case Screen::Union: return {0, 2};                       // 员工名称, 内容
    case Screen::Other: return {0, 3, 6};                    // 员工号, 是否党员, 使用时间
    }
    return {};
}

// The rows as "a|b|c" of their key columns, sorted: the screens ask for no order.
QStringList Rows(const CListView& list, const QList<int>& columns)
{
    QStringList rows;
    for (int r = 0; r < list.RowCount(); ++r) {
        QStringList cells;
        for (int c : columns) cells << list.ItemText(r, c);
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

bool Exec(TestDatabase& db, const QStringList& statements)
{
    for (const QString& sql : statements)
        if (!db.Exec(sql)) return false;
    return true;
}

// Two departments, two states, four employees (two named 张三), and a few rows of
// every joined table.
bool AddFixture(TestDatabase& db)
{
    return Exec(
        db, {
                "insert into 部门 values (1, '人事部')",
                "insert into 部门 values (2, '财务部')",
                "insert into 人员状态 values (1, '在职')",
                "insert into 人员状态 values (2, '离职')",
                "insert into 员工 values (1001, '张三', '男', 30, '本科', '一中', '在职', '财务部', '会计', '人事部', "
                "'主管')",
                "insert into 员工 values (1002, '李四', '女', 28, '大专', '二中', '在职', '人事部', '文员', '财务部', "
                "'会计')",
                "insert into 员工 values (1003, '王五', '男', 50, '高中', '三中', '离职', '人事部', '文员', '人事部', "
                "'文员')",
                "insert into 员工 values (1004, '张三', '男', 25, '本科', '四中', '在职', '财务部', '出纳', '财务部', "
                "'出纳')",
                "insert into 培训 values (1001, '安全', '2024-03-01', '消防')",
                "insert into 培训 values (1001, '管理', '2024-05-01', '班组')",
                "insert into 培训 values (1002, '安全', '2024-03-01', '消防')",
                "insert into 考勤 values (1001, 2024, 1, 2, 8, 0)",
                "insert into 考勤 values (1002, 2024, 1, 0, 4, 1)",
                "insert into 考勤 values (1003, 2023, 12, 1, 0, 0)",
                "insert into 工资 values (1001, 2024, 1, 3000, 240, 60, 30, 0, 0, 300, 15, 20, 2335)",
                "insert into 工资 values (1001, 2024, 2, 3000, 240, 60, 30, 0, 0, 300, 15, 20, 2335)",  // no attendance
                "insert into 工资 values (1002, 2024, 1, 2500, 200, 50, 25, 0, 0, 250, 12.5, 0, 1962.5)",
                "insert into 工资 values (1003, 2023, 12, 2000, 160, 40, 20, 0, 0, 200, 10, 0, 1570)",
                "insert into 休假 values (1001, 2024, 1, 1)",
                "insert into 休假 values (1002, 2024, 1, 3)",
                "insert into 工会 values (1001, '2024-06-01', '春游', '记录一')",
                "insert into 工会 values (1004, '2024-07-01', '聚餐', '记录二')",
                "insert into 工会 values (9999, '2024-08-01', '春游', '记录三')",  // issuer no longer employed
                "insert into 党员 values (1001, '2020-07-01', '')",
                "insert into 党员 values (1002, '2024-03-01', '')",
                "insert into 资源 values (1001, '三室', '2024-03-01', '养老', 100.5, '医保', 50)",
                "insert into 资源 values (1003, '一室', '2023-01-01', '养老', 80, '医保', null)",
            });
}

QLineEdit* Edit(const CQueryDlg& dlg, int id) { return dlg.Control<QLineEdit>(id); }
CListView& List(const CQueryDlg& dlg) { return *dlg.Control<CListView>(CQueryDlg::kList); }

// Selects the picker entry showing that name; false when there is none.
bool Pick(const CQueryDlg& dlg, int id, const QString& name)
{
    auto* picker = dlg.Control<CMultiColumnCombo>(id);
    if (!picker) return false;
    for (int i = 0; i < picker->count(); ++i) {
        if (picker->RowText(i, 1) == name) {
            picker->SetCurSel(i);
            return true;
        }
    }
    return false;
}

bool Fill(const CQueryDlg& dlg, const Texts& texts)
{
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (QLineEdit* edit = Edit(dlg, it.key()))
            edit->setText(it.value());
        else if (!Pick(dlg, it.key(), it.value()))
            return false;
    }
    return true;
}

void ClickQuery(const CQueryDlg& dlg)
{
    QTest::mouseClick(dlg.Control<QPushButton>(CQueryDlg::kQueryButton), Qt::LeftButton);
}

QString ScreenName(Screen screen)
{
    switch (screen) {
    case Screen::Employee: return "employee";
    case Screen::AttendanceSalary: return "attendance-salary";
    case Screen::Union: return "union";
    case Screen::Other: return "other";
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(Screen)

class TestQueryScreens : public QObject
{
    Q_OBJECT
private slots:
    void openingRunsNoQuery_data();
    void openingRunsNoQuery();
    void filters_data();
    void filters();
    void allMeansNoFilterAndFiltersStay_data() { AddEngineRows(); }
    void allMeansNoFilterAndFiltersStay();
    void numberFilterHoldingText_data();
    void numberFilterHoldingText();
    void twoLeaveRowsListTheSalaryTwice_data() { AddEngineRows(); }
    void twoLeaveRowsListTheSalaryTwice();
    void partialMatch_data();
    void partialMatch();
    void totalsOfTheRowsShown_data() { AddEngineRows(); }
    void totalsOfTheRowsShown();
};

void TestQueryScreens::openingRunsNoQuery_data()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<Screen>("screen");
    for (DbEngine engine : {DbEngine::Sqlite, DbEngine::PostgreSql})
        for (Screen screen : {Screen::Employee, Screen::AttendanceSalary, Screen::Union, Screen::Other})
            QTest::addRow("%s/%s", qPrintable(TestDatabase::EngineName(engine)), qPrintable(ScreenName(screen)))
                << engine << screen;
}

void TestQueryScreens::openingRunsNoQuery()
{
    QFETCH(DbEngine, engine);
    QFETCH(Screen, screen);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddFixture(db));
    MessageRecorder boxes;
    auto dlg = MakeScreen(screen, &db.Connection());
    dlg->show();

    QCOMPARE(List(*dlg).RowCount(), 0);
    QCOMPARE(List(*dlg).ColumnCount(), 0);
    const bool hasPickers = screen != Screen::Union;
    for (int id : {CQueryDlg::kDepartmentPicker, CQueryDlg::kStatePicker}) {
        auto* picker = dlg->Control<CMultiColumnCombo>(id);
        QCOMPARE(picker != nullptr, hasPickers);
        if (!picker) continue;
        // "全部" with an empty key first and selected, then the names in table order.
        const QStringList names = id == CQueryDlg::kDepartmentPicker ? QStringList{"全部", "人事部", "财务部"}
                                                                     : QStringList{"全部", "在职", "离职"};
        QCOMPARE(picker->count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(picker->RowText(i, 1), names[i]);
            QCOMPARE(picker->RowText(i, 0), i == 0 ? QString() : names[i]);
        }
        QCOMPARE(picker->currentIndex(), 0);
        QVERIFY(picker->GetColumnText(0).isEmpty());
    }
    QVERIFY(boxes.Requests().empty());
}

void TestQueryScreens::filters_data()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<QStringList>("rows");

    struct Case
    {
        const char* name;
        Screen screen;
        Texts texts;
        QStringList rows;
    };
    const Screen E = Screen::Employee, A = Screen::AttendanceSalary, U = Screen::Union, O = Screen::Other;
    const QStringList allEmployees = {"1001|安全", "1001|管理", "1002|安全", "1003|", "1004|"};
    const QStringList allSalaries = {"1001|张三|2024|1|1", "1001|张三|2024|2|0", "1002|李四|2024|1|3",
                                     "1003|王五|2023|12|0"};
    const Case cases[] = {
        {"every row", E, {}, allEmployees},
        {"number", E, {{IDC_EMPLOYEE_NUMBER, "1001"}}, {"1001|安全", "1001|管理"}},
        {"name of two employees", E, {{IDC_EMPLOYEE_NAME, "张三"}}, {"1001|安全", "1001|管理", "1004|"}},
        {"current department only", E, {{IDC_DEPARTMENT, "人事部"}}, {"1001|安全", "1001|管理", "1003|"}},
        {"state", E, {{IDC_STATE, "离职"}}, {"1003|"}},
        {"training date", E, {{IDC_QUERY_DATE, "2024-03-01"}}, {"1001|安全", "1002|安全"}},
        {"name and department", E, {{IDC_EMPLOYEE_NAME, "张三"}, {IDC_DEPARTMENT, "财务部"}}, {"1004|"}},
        {"department and state", E, {{IDC_DEPARTMENT, "人事部"}, {IDC_STATE, "在职"}}, {"1001|安全", "1001|管理"}},
        {"all filters",
         E,
         {{IDC_EMPLOYEE_NUMBER, "1001"},
          {IDC_EMPLOYEE_NAME, "张三"},
          {IDC_DEPARTMENT, "人事部"},
          {IDC_STATE, "在职"},
          {IDC_QUERY_DATE, "2024-05-01"}},
         {"1001|管理"}},
        {"name with a leading blank", E, {{IDC_EMPLOYEE_NAME, " 张三"}}, {}},
        {"part of a name", E, {{IDC_EMPLOYEE_NAME, "张"}}, {}},
        {"quote in a name", E, {{IDC_EMPLOYEE_NAME, "张三' or '1'='1"}}, {}},

        {"every row", A, {}, allSalaries},
        {"number, month without attendance",
         A,
         {{IDC_EMPLOYEE_NUMBER, "1001"}},
         {"1001|张三|2024|1|1", "1001|张三|2024|2|0"}},
        {"name", A, {{IDC_EMPLOYEE_NAME, "李四"}}, {"1002|李四|2024|1|3"}},
        {"department",
         A,
         {{IDC_DEPARTMENT, "人事部"}},
         {"1001|张三|2024|1|1", "1001|张三|2024|2|0", "1003|王五|2023|12|0"}},
        {"state", A, {{IDC_STATE, "离职"}}, {"1003|王五|2023|12|0"}},
        {"year", A, {{IDC_YEAR, "2024"}}, {"1001|张三|2024|1|1", "1001|张三|2024|2|0", "1002|李四|2024|1|3"}},
        {"month of every year", A, {{IDC_MONTH, "1"}}, {"1001|张三|2024|1|1", "1002|李四|2024|1|3"}},
        {"year and month", A, {{IDC_YEAR, "2024"}, {IDC_MONTH, "2"}}, {"1001|张三|2024|2|0"}},
        {"number and year", A, {{IDC_EMPLOYEE_NUMBER, "1001"}, {IDC_YEAR, "2023"}}, {}},

        {"every row", U, {}, {"|春游", "张三|春游", "张三|聚餐"}},
        {"issuer of two employees", U, {{IDC_EMPLOYEE_NAME, "张三"}}, {"张三|春游", "张三|聚餐"}},
        {"time", U, {{IDC_TIME, "2024-07-01"}}, {"张三|聚餐"}},
        {"content", U, {{IDC_CONTENT, "春游"}}, {"|春游", "张三|春游"}},
        {"word inside a content", U, {{IDC_CONTENT, "春"}}, {}},
        {"minutes", U, {{IDC_MINUTES, "记录三"}}, {"|春游"}},
        {"issuer and content", U, {{IDC_EMPLOYEE_NAME, "张三"}, {IDC_CONTENT, "春游"}}, {"张三|春游"}},

        {"every row", O, {}, {"1001|是|2024-03-01", "1002|是|", "1003|否|2023-01-01", "1004|否|"}},
        {"number", O, {{IDC_EMPLOYEE_NUMBER, "1003"}}, {"1003|否|2023-01-01"}},
        {"name", O, {{IDC_EMPLOYEE_NAME, "李四"}}, {"1002|是|"}},
        {"state", O, {{IDC_STATE, "离职"}}, {"1003|否|2023-01-01"}},
        {"date of use or joining", O, {{IDC_QUERY_DATE, "2024-03-01"}}, {"1001|是|2024-03-01", "1002|是|"}},
        {"joining date, other time of use", O, {{IDC_QUERY_DATE, "2020-07-01"}}, {"1001|是|2024-03-01"}},
        {"date with department",
         O,
         {{IDC_QUERY_DATE, "2024-03-01"}, {IDC_DEPARTMENT, "人事部"}},
         {"1001|是|2024-03-01"}},
    };
    for (DbEngine engine : {DbEngine::Sqlite, DbEngine::PostgreSql})
        for (const Case& c : cases)
            QTest::addRow("%s/%s/%s", qPrintable(TestDatabase::EngineName(engine)), qPrintable(ScreenName(c.screen)),
                          c.name)
                << engine << c.screen << c.texts << c.rows;
}

void TestQueryScreens::filters()
{
    QFETCH(DbEngine, engine);
    QFETCH(Screen, screen);
    QFETCH(Texts, texts);
    QFETCH(QStringList, rows);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddFixture(db));
    MessageRecorder boxes;
    auto dlg = MakeScreen(screen, &db.Connection());
    dlg->show();

    QVERIFY(Fill(*dlg, texts));
    ClickQuery(*dlg);

    CListView& list = List(*dlg);
    QCOMPARE(Rows(list, KeyColumns(screen)), rows);
    QVERIFY(boxes.Requests().empty());
    // Titled columns even without rows; the list takes clicks only when it has rows.
    QCOMPARE(list.ColumnCount(), dlg->Screen().columnCount);
    QCOMPARE(list.isEnabled(), !rows.isEmpty());
    for (int c = 0; c < list.ColumnCount(); ++c) QCOMPARE(list.ColumnWidth(c), dlg->Screen().columnWidths[c]);
    // What was typed went as parameters, never into the statement.
    for (const QString& text : texts)
        if (Edit(*dlg, texts.key(text))) QVERIFY2(!dlg->Statement().contains(text), qPrintable(dlg->Statement()));

    if (texts.isEmpty() && engine == DbEngine::Sqlite) SaveShot(dlg->grab(), ScreenName(screen) + ".png");
}

void TestQueryScreens::allMeansNoFilterAndFiltersStay()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddFixture(db));
    MessageRecorder boxes;
    COtherQueryDlg dlg(&db.Connection());
    dlg.show();
    const QList<int> keys = {0};

    QVERIFY(Fill(dlg, {{IDC_DEPARTMENT, "财务部"}, {IDC_STATE, "在职"}}));
    ClickQuery(dlg);
    QCOMPARE(Rows(List(dlg), keys), QStringList({"1002", "1004"}));

    // The query leaves the filter as it was: the same rows again, from the database.
    QVERIFY(db.Exec("update 员工 set 人员状态='离职' where 员工号=1004"));
    ClickQuery(dlg);
    QCOMPARE(dlg.Control<CMultiColumnCombo>(IDC_DEPARTMENT)->GetColumnText(1), QString("财务部"));
    QCOMPARE(Rows(List(dlg), keys), QStringList({"1002"}));

    QVERIFY(Fill(dlg, {{IDC_DEPARTMENT, "全部"}, {IDC_STATE, "全部"}}));
    ClickQuery(dlg);
    QCOMPARE(Rows(List(dlg), keys), QStringList({"1001", "1002", "1003", "1004"}));
    QVERIFY(boxes.Requests().empty());

    // The total is the database's sum of the two amounts, NULL (a money column's
    // 0.00) when one of them is missing.
    for (int r = 0; r < List(dlg).RowCount(); ++r) {
        const QString number = List(dlg).ItemText(r, 0);
        if (number == "1001") QCOMPARE(List(dlg).ItemText(r, 11), QString("150.50"));
        if (number == "1003") QCOMPARE(List(dlg).ItemText(r, 11), QString("0.00"));
        if (number == "1004") QCOMPARE(List(dlg).ItemText(r, 3), QString("否"));
    }
}

void TestQueryScreens::numberFilterHoldingText_data()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<int>("control");
    const std::pair<Screen, int> cases[] = {{Screen::Employee, IDC_EMPLOYEE_NUMBER},
                                            {Screen::AttendanceSalary, IDC_YEAR},
                                            {Screen::AttendanceSalary, IDC_MONTH},
                                            {Screen::Other, IDC_EMPLOYEE_NUMBER}};
    for (DbEngine engine : {DbEngine::Sqlite, DbEngine::PostgreSql})
        for (auto [screen, control] : cases)
            QTest::addRow("%s/%s/%d", qPrintable(TestDatabase::EngineName(engine)), qPrintable(ScreenName(screen)),
                          control)
                << engine << screen << control;
}

void TestQueryScreens::numberFilterHoldingText()
{
    QFETCH(DbEngine, engine);
    QFETCH(Screen, screen);
    QFETCH(int, control);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddFixture(db));
    MessageRecorder boxes;
    auto dlg = MakeScreen(screen, &db.Connection());
    dlg->show();
    ClickQuery(*dlg);
    const QStringList before = Rows(List(*dlg), KeyColumns(screen));
    QVERIFY(!before.isEmpty());

    Edit(*dlg, control)->setText("12a");
    ClickQuery(*dlg);
    QCOMPARE(boxes.Texts(), QStringList({"记录集没有打开！"}));
    QCOMPARE(Rows(List(*dlg), KeyColumns(screen)), before);
    QVERIFY(!List(*dlg).isEnabled());
}

void TestQueryScreens::twoLeaveRowsListTheSalaryTwice()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine, false);
    QUORVAN_REQUIRE_DATABASE(db);
    // A database whose leave table has no key, so a month can hold two leave rows.
    QString leave;
    for (const QString& sql : CreateTableStatements(engine)) {
        if (sql.startsWith("CREATE TABLE 休假 "))
            leave = sql;
        else
            QVERIFY(db.Exec(sql));
    }
    leave.remove(QRegularExpression(", PRIMARY KEY \\([^)]*\\)"));
    QVERIFY(db.Exec(leave));
    QVERIFY(AddFixture(db));
    QVERIFY(db.Exec("insert into 休假 values (1002, 2024, 1, 2)"));
    MessageRecorder boxes;
    CAttendanceSalaryQueryDlg dlg(&db.Connection());
    dlg.show();

    QVERIFY(Fill(dlg, {{IDC_EMPLOYEE_NUMBER, "1002"}}));
    ClickQuery(dlg);
    QCOMPARE(Rows(List(dlg), KeyColumns(Screen::AttendanceSalary)),
             QStringList({"1002|李四|2024|1|2", "1002|李四|2024|1|3"}));
    // Both rows carry the same salary and attendance figures.
    QCOMPARE(List(dlg).ItemText(0, 14), QString("1962.50"));
    QCOMPARE(List(dlg).ItemText(1, 14), QString("1962.50"));
    QCOMPARE(List(dlg).ItemText(0, 17), List(dlg).ItemText(1, 17));
}

QTEST_MAIN(TestQueryScreens)
#include "test_query_screens.moc"

// 模糊查询 turns the text entries into contains-matches, still as parameters; the
// pickers stay exact. A query that finds nothing says so where the counts stand.
void TestQueryScreens::partialMatch_data()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QStringList>("rows");
    for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
        const QByteArray n = TestDatabase::EngineName(e).toLatin1() + ' ';
        QTest::newRow(n + "part of a name, exact")
            << e << Screen::Employee << Texts{{1007, "三"}} << false << QStringList{};
        QTest::newRow(n + "part of a name")
            << e << Screen::Employee << Texts{{1007, "三"}} << true << QStringList{"1001|安全", "1001|管理", "1004|"};
        QTest::newRow(n + "with a picker")
            << e << Screen::Employee << Texts{{1007, "三"}, {1012, "财务部"}} << true << QStringList{"1004|"};
        QTest::newRow(n + "wildcards are letters")
            << e << Screen::Employee << Texts{{1007, "%"}} << true << QStringList{};
        QTest::newRow(n + "underscore too") << e << Screen::Union << Texts{{1083, "_"}} << true << QStringList{};
        QTest::newRow(n + "union content")
            << e << Screen::Union << Texts{{1083, "游"}} << true << QStringList{"|春游", "张三|春游"};
        QTest::newRow(n + "a number stays exact")
            << e << Screen::AttendanceSalary << Texts{{1006, "100"}} << true << QStringList{};
    }
}

void TestQueryScreens::partialMatch()
{
    QFETCH(DbEngine, engine);
    QFETCH(Screen, screen);
    QFETCH(Texts, texts);
    QFETCH(bool, partial);
    QFETCH(QStringList, rows);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddFixture(db));
    MessageRecorder boxes;
    auto dlg = MakeScreen(screen, &db.Connection());
    dlg->show();
    auto* check = dlg->Control<QCheckBox>(IDC_PARTIAL_MATCH);
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("模糊查询(&L)"));
    check->setChecked(partial);
    QVERIFY(Fill(*dlg, texts));
    ClickQuery(*dlg);
    QCOMPARE(Rows(List(*dlg), KeyColumns(screen)), rows);
    QVERIFY(boxes.Requests().empty());
    for (const QString& text : texts)
        if (Edit(*dlg, texts.key(text))) QVERIFY2(!dlg->Statement().contains(text), qPrintable(dlg->Statement()));
    QCOMPARE(List(*dlg).CountLabel()->text(), rows.isEmpty() ? QStringLiteral("没有符合条件的记录。")
                                                             : QStringLiteral("共%1条，显示%1条").arg(rows.size()));
}

// The 合计 line sums the money columns of the rows shown, exactly, also while the search hides some.
void TestQueryScreens::totalsOfTheRowsShown()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddFixture(db));
    auto dlg = MakeScreen(Screen::AttendanceSalary, &db.Connection());
    dlg->show();
    CListView& list = List(*dlg);
    QVERIFY(list.TotalsLine());
    ClickQuery(*dlg);
    QCOMPARE(list.RowCount(), 4);
    const QString all = list.TotalsLine()->text();
    QVERIFY2(all.startsWith(QStringLiteral("合计：基本工资 10500.00　养老保险 840.00")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("工会费 52.50")) && all.contains(QStringLiteral("税后工资 8202.50")),
             qPrintable(all));
    list.SearchField()->setText(QStringLiteral("李四"));
    QCOMPARE(list.RowCount(), 1);
    QVERIFY2(list.TotalsLine()->text().contains(QStringLiteral("税后工资 1962.50")),
             qPrintable(list.TotalsLine()->text()));
    QCOMPARE(list.CountLabel()->text(), QStringLiteral("共4条，显示1条"));
}
