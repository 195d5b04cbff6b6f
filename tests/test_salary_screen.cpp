#include "screens/payroll/RuleSetDlg.h"
#include "screens/payroll/SalaryDlg.h"
#include "screens/payroll/SpecialDeductionDlg.h"
#include "tests/support/ScreenDriver.h"

#include <QTest>

#include <algorithm>

namespace {

// The salary and special deduction dialogs share these control ids, except for kBasic, which only
// the salary tests use.
enum { kAdd = 1003, kModify = 1004, kDelete = 1005, kEmployee = 1071, kYear = 1086, kMonth = 1058, kBasic = 1085 };

// 1001 has attendance in March (2 late, 4 overtime, 1 travel) and April; 8 leave
// days in January and February, 3 in March. 1002's leave must never count for 1001.
bool SeedPayroll(TestDatabase& db)
{
    return SeedStaff(db) &&
           db.Exec("insert into 考勤 values (1001, 2026, 3, 2, 4, 1), (1001, 2026, 4, 0, 0, 0), "
                   "(1002, 2026, 1, 0, 0, 0)") &&
           db.Exec("insert into 休假 values (1001, 2026, 1, 5), (1001, 2026, 2, 3), (1001, 2026, 3, 3), "
                   "(1002, 2026, 3, 20), (1002, 2026, 1, 20), (1001, 2025, 12, 9)");
}

// The stored pay after tax as "%f"; lists show it with two decimals.
QString NetPay(const TestDatabase& db, const QString& where)
{
    auto c = db.OpenSecondConnection();
    CDbRecordset rs;
    rs.SetConnection(c.get());
    if (!rs.Open("select 税后工资 from 工资 where " + where) || rs.GetRecordCount() != 1)
        return QStringLiteral("<no row>");
    double value = 0;
    rs.GetValueDouble(0, value);
    return QString::asprintf("%f", value);
}

// Adds the salary of the picked employee for the typed month.
void AddSalary(CSalaryDlg& dlg, MessageRecorder& boxes, const QString& employee, const QString& year,
               const QString& month, const QString& basic)
{
    // The macro returns only from this helper: on a failed pick the test is marked as failed, but
    // the caller carries on with its next statement.
    QVERIFY(Pick(dlg, kEmployee, employee));
    Type(dlg, kYear, year);
    Type(dlg, kMonth, month);
    Type(dlg, kBasic, basic);
    // Queued before the press, because the question comes up while Press is still running.
    boxes.QueueAnswer(IDYES);
    Press(dlg, kAdd);
}

// The nine stored figures of a month to the fen, as the lists show them.
QStringList Figures(const TestDatabase& db, const QString& employee, int year, int month)
{
    auto c = db.OpenSecondConnection();
    CDbRecordset rs;
    rs.SetConnection(c.get());
    if (!rs.Open(QStringLiteral(
                     "select 养老保险, 医疗保险, 失业保险, 工伤保险, 生育保险, 公积金, 工会费, 个人所得税, 税后工资 "
                     "from 工资 where 员工号 = %1 and 年 = %2 and 月 = %3")
                     .arg(employee)
                     .arg(year)
                     .arg(month)) ||
        rs.IsEOF())
        return {QStringLiteral("<no row>")};
    QStringList figures;
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        double value = 0;
        rs.GetValueDouble(i, value);
        figures << QString::asprintf("%.2f", value);
    }
    return figures;
}

// The year's withheld tax to the fen.
QString YearTax(const TestDatabase& db, const QString& employee, int year)
{
    const Rows_t rows =
        Stored(db, QStringLiteral("select count(*), sum(个人所得税) from 工资 where 员工号 = %1 and 年 = %2")
                       .arg(employee)
                       .arg(year));
    return rows.empty() ? QString() : rows[0][0] + u' ' + QString::asprintf("%.2f", rows[0][1].toDouble());
}

bool AddCurrentRulesFrom(TestDatabase& db, int year, int month)
{
    // Written straight into the table, past the checks of the rule set dialog, so a test can
    // choose any first month.
    return db.Exec(QStringLiteral("insert into 工资规则 values (%1, %2, '现行规则')").arg(year).arg(month));
}

// Rows of 专项附加扣除 written by another client than the screen's.
bool ExecElsewhere(const TestDatabase& db, const QString& sql)
{
    // The dialog's own connection takes no part in this, so it can learn of the change only by
    // reading the table again.
    auto c = db.OpenSecondConnection();
    return c && c->ExecuteQuietly(sql, {});
}

}  // namespace

class TestSalaryScreen : public QObject
{
    Q_OBJECT
private slots:
    void storedFigures_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("basic");
        QTest::addColumn<QString>("netPay");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1();
            // No attendance row and no leave in June.
            QTest::newRow(n + " no attendance, no leave") << e << "6"
                                                          << "3333"
                                                          << "2359.786497";
            // March: L = 3 + 8 - 10 = 1, A = 5000 + 10 * (7 + 4 - 4 - 10) = 4970.
            QTest::newRow(n + " attendance and leave") << e << "3"
                                                       << "5000"
                                                       << "3359.785000";
            // January: 5 days, within the allowance; December 2025 is another year.
            QTest::newRow(n + " January") << e << "1"
                                          << "3333"
                                          << "2359.786497";
            // "01" sums the prior months 1 to 0: nothing, like January.
            QTest::newRow(n + " month 01") << e << "01"
                                           << "3333"
                                           << "2359.786497";
        }
    }

    void storedFigures()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, month);
        QFETCH(QString, basic);
        QFETCH(QString, netPay);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedPayroll(db));
        // Opened after seeding, since the employee list of this dialog is filled from the
        // attendance rows, and the pick below needs 1001 in it.
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        AddSalary(*dlg, boxes, "1001", "2026", month, basic);
        // The question is the one box that appears; an error after it would add a second text.
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        // No rule set has been added, so the month is computed by 原规则 and stored with its
        // fractions of a fen.
        QCOMPARE(NetPay(db, "员工号 = 1001"), netPay);
    }

    void listClickAndSummary_data() { AddEngineRows(); }
    void listClickAndSummary()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedPayroll(db));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        // Every employee once by number and name, attendance or not (1003 has none).
        QStringList picker;
        for (int i = 0; i < Combo(*dlg, kEmployee)->count(); ++i)
            picker << Combo(*dlg, kEmployee)->RowText(i, 0) + u' ' + Combo(*dlg, kEmployee)->RowText(i, 1);
        QCOMPARE(picker, (QStringList{"1001 张三", "1002 李四", "1003 王五"}));

        MessageRecorder boxes;
        AddSalary(*dlg, boxes, "1001", "2026", "6", "3333");
        // After Add: reloaded, basic pay and label empty, year and month kept.
        QCOMPARE(TextOf(*dlg, kBasic), QString());
        QCOMPARE(TextOf(*dlg, kYear), QStringLiteral("2026"));
        QCOMPARE(TextOf(*dlg, kMonth), QStringLiteral("6"));
        QCOMPARE(Rows(*dlg), (Rows_t{{"1001", "张三", "2026", "6", "3333.00", "266.64", "66.66", "6.67", "16.66",
                                      "3.33", "499.95", "5.00", "108.30", "2359.79", "0.00", "0.00"}}));
        QCOMPARE(ListOf(*dlg)->ColumnWidth(13), 80);

        Type(*dlg, kYear, "");
        ClickRow(*dlg, 0);
        QCOMPARE(
            TextOf(*dlg, CSalaryDlg::kSummaryLabel),
            QStringLiteral(
                "养老保险=266.64, 医疗保险=66.66, 失业保险=6.67, 工伤保险=16.66, 生育保险=3.33, "
                "公积金=499.95, 工会费=5.00, 个人所得税=108.30, 税后工资=2359.79, 考勤调整=0.00, 应发工资=3333.00"));
        QCOMPARE(TextOf(*dlg, kYear), QStringLiteral("2026"));
        QCOMPARE(TextOf(*dlg, kBasic), QStringLiteral("3333.00"));
        QCOMPARE(Picked(*dlg, kEmployee), QStringLiteral("1001"));

        // Modify recomputes from the rows as they are now.
        QVERIFY(db.Exec("insert into 考勤 values (1001, 2026, 6, 0, 10, 0)"));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(NetPay(db, "月 = 6"), QStringLiteral("2423.836497"));  // A = 3433, X = 1433
        QCOMPARE(TextOf(*dlg, CSalaryDlg::kSummaryLabel), QString());

        // Delete needs a basic pay, and checks before anything runs.
        boxes.Clear();
        ClickRow(*dlg, 0);
        Type(*dlg, kBasic, "");
        Type(*dlg, kMonth, "");
        Press(*dlg, kDelete);
        QCOMPARE(boxes.Texts(), QStringList{"基本工资不能为空！月不能为空！"});
        Type(*dlg, kBasic, "1");
        Type(*dlg, kMonth, "6");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select count(*) from 工资"), (Rows_t{{"0"}}));
    }

    // Before the set's first month 原规则, from it 现行规则; each month takes the
    // earlier ones as stored and no box follows the question.
    void ruleSetByMonth_data() { AddEngineRows(); }
    void ruleSetByMonth()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedPayroll(db));
        QVERIFY(AddCurrentRulesFrom(db, 2027, 1));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        // The last month before the set starts. Its tax by 原规则 must not enter the sums of 2027,
        // where January again withholds only 36.00.
        AddSalary(*dlg, boxes, "1001", "2026", "12", "3333");
        QCOMPARE(NetPay(db, "年 = 2026"), QStringLiteral("2359.786497"));
        // Each month adds 1200 taxable: February owes 2400 * 3 % = 72 so far, less the 36 stored
        // for January. The seeded attendance and leave are all from 2026 or before and do not
        // touch these months.
        const QStringList steady{"640.00", "160.00", "40.00", "0.00", "0.00", "960.00", "12.00", "36.00", "6152.00"};
        for (int month = 1; month <= 12; ++month) {
            boxes.Clear();
            AddSalary(*dlg, boxes, "1001", "2027", QString::number(month), "8000");
            QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
            QCOMPARE(Figures(db, "1001", 2027, month), steady);
        }
        QCOMPARE(YearTax(db, "1001", 2027), QStringLiteral("12 432.00"));

        // Exact amounts: the stored double is the nearest one to the decimal.
        boxes.Clear();
        // 1002 has no earlier month in 2027, so this is a first month, untouched by the twelve
        // rows of 1001.
        AddSalary(*dlg, boxes, "1002", "2027", "1", "6543.21");
        QCOMPARE(Stored(db, "select 基本工资, 个人所得税 from 工资 where 员工号 = 1002").size(), size_t(1));
        QCOMPARE(NetPay(db, "员工号 = 1002"), QStringLiteral("5059.040000"));
        QCOMPARE(Figures(db, "1002", 2027, 1),
                 (QStringList{"523.46", "130.86", "32.72", "0.00", "0.00", "785.19", "9.81", "2.13", "5059.04"}));
    }

    // The salary screen stores a month with items and a base as the run does,
    // with its lines, and deleting the salary removes them.
    void payItemsStoredWithLines_data() { AddEngineRows(); }
    void payItemsStoredWithLines()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedPayroll(db));
        QVERIFY(AddCurrentRulesFrom(db, 2027, 1));
        QVERIFY(db.Exec("insert into 缴费基数 values (1001, 2027, 1, 10000, 10000)"));
        QVERIFY(db.Exec(
            "insert into 工资加减项 values (1001, 2027, 1, '岗位津贴', 500), (1001, 2027, 1, '其他扣款', 100)"));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        AddSalary(*dlg, boxes, "1001", "2027", "1", "8000");
        // On 10,000: 800 + 200 + 50 + 1,200 and 15; taxable 8,500 − 5,000 − 2,250 at 3 %;
        // paid 8,500 − 2,265 − 37.50 − 100.
        QCOMPARE(Figures(db, "1001", 2027, 1),
                 (QStringList{"800.00", "200.00", "50.00", "0.00", "0.00", "1200.00", "15.00", "37.50", "6097.50"}));
        QCOMPARE(Stored(db, "select count(*) from 工资明细项目 where 员工号 = 1001"), (Rows_t{{"9"}}));
        QCOMPARE(Stored(db, "select 应发工资 from 工资明细 where 员工号 = 1001"), (Rows_t{{"8500.00"}}));
        const Rows_t listed = Rows(*dlg);
        const auto row = std::find_if(listed.begin(), listed.end(), [](const QStringList& r) {
            return r.value(0) == u"1001" && r.contains(QStringLiteral("2027"));
        });
        QVERIFY(row != listed.end());
        ClickRow(*dlg, int(row - listed.begin()));
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(Stored(db, "select count(*) from 工资 where 员工号 = 1001 and 年 = 2027"), (Rows_t{{"0"}}));
        QCOMPARE(Stored(db, "select count(*) from 工资明细项目"), (Rows_t{{"0"}}));

        // A second annual bonus of the tax year is merged, and the screen says so.
        QVERIFY(db.Exec("insert into 工资加减项 values (1002, 2027, 1, '全年一次性奖金', 10000), "
                        "(1002, 2027, 2, '全年一次性奖金', 10000)"));
        boxes.Clear();
        AddSalary(*dlg, boxes, "1002", "2027", "1", "5000");
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        boxes.Clear();
        AddSalary(*dlg, boxes, "1002", "2027", "2", "5000");
        QCOMPARE(boxes.Texts(),
                 (QStringList{"你确认要登录这条数据吗？",
                              "本纳税年度已有单独计税的全年一次性奖金，本月的全年一次性奖金并入综合所得计税。"}));
        // January: 10,000 on its own at 3 %; February merged: (20,000 − 10,000 − 2,250) × 3 %.
        QCOMPARE(Stored(db, "select 月, 个人所得税 from 工资 where 员工号 = 1002 order by 月"),
                 (Rows_t{{"1", "300.00"}, {"2", "232.50"}}));
    }

    // Special deductions count as any client stored them at the moment of the
    // click; a month without a row deducts nothing.
    void deductionsOfAnyClient_data() { AddEngineRows(); }
    void deductionsOfAnyClient()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedPayroll(db));
        QVERIFY(AddCurrentRulesFrom(db, 2027, 1));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        QVERIFY(ExecElsewhere(
            db, "insert into 专项附加扣除 (员工号, 年, 月, 子女教育, 子女数) values (1001, 2027, 1, 2000, 1)"));
        AddSalary(*dlg, boxes, "1001", "2027", "1", "15000");
        QVERIFY(ExecElsewhere(
            db, "insert into 专项附加扣除 (员工号, 年, 月, 子女教育, 子女数) values (1001, 2027, 2, 2000, 1)"));
        AddSalary(*dlg, boxes, "1001", "2027", "2", "15000");
        AddSalary(*dlg, boxes, "1001", "2027", "3", "15000");
        QCOMPARE(Stored(db, "select 个人所得税, 税后工资 from 工资 where 员工号 = 1001 and 年 = 2027 order by 月"),
                 (Rows_t{{"138.75", "11463.75"}, {"138.75", "11463.75"}, {"198.75", "11403.75"}}));
    }

    // Each refusal shows its message alone and stores nothing.
    void refusals_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("fixture");    // run before the click
        QTest::addColumn<QStringList>("entry");  // 年, 月, 基本工资
        QTest::addColumn<QString>("message");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1() + ' ';
            const QString amount = QStringLiteral("基本工资必须是不小于0的金额，最多两位小数！");
            const QString month = QStringLiteral("年、月必须是整数，月在1到12之间！");
            const QString failed = QStringLiteral("读取工资规则或累计数据失败，未保存！");
            QTest::newRow(n + "not an amount") << e << "" << QStringList{"2027", "1", "abc"} << amount;
            QTest::newRow(n + "negative") << e << "" << QStringList{"2027", "1", "-50"} << amount;
            QTest::newRow(n + "three decimals") << e << "" << QStringList{"2027", "1", "10000.123"} << amount;
            QTest::newRow(n + "month 13") << e << "" << QStringList{"2027", "13", "8000"} << "允许的月份为1-12";
            QTest::newRow(n + "month 0, year 27")
                << e << "" << QStringList{"27", "0", "8000"} << "允许的年份为2000-2050允许的月份为1-12";
            QTest::newRow(n + "year not whole") << e << "" << QStringList{"2027x", "1", "8000"} << month;
            QTest::newRow(n + "原规则 keeps whole pay")
                << e << "" << QStringList{"2026", "4", "3333.5"} << "基本工资必须为整数！";
            QTest::newRow(n + "unknown rule") << e << "update 工资规则 set 规则 = '旧规则'"
                                              << QStringList{"2026", "5", "3333"} << "未知的工资规则：旧规则，未保存！";
            QTest::newRow(n + "deductions unreadable")
                << e << "drop table 专项附加扣除" << QStringList{"2027", "1", "8000"} << failed;
            QTest::newRow(n + "rule sets unreadable")
                << e << "alter table 工资规则 rename column 规则 to 名称" << QStringList{"2026", "5", "3333"} << failed;
        }
    }
    void refusals()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, fixture);
        QFETCH(QStringList, entry);
        QFETCH(QString, message);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedPayroll(db));
        QVERIFY(AddCurrentRulesFrom(db, 2026, 5));
        if (!fixture.isEmpty()) QVERIFY(db.Exec(fixture));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        boxes.QueueAnswer(IDYES);
        AddSalary(*dlg, boxes, "1001", entry[0], entry[1], entry[2]);
        QCOMPARE(boxes.Texts(), QStringList{message});
        QCOMPARE(Stored(db, "select count(*) from 工资"), (Rows_t{{"0"}}));
    }

    // Adding and removing 现行规则 on its screen: the list, the questions and
    // every refusal; each change is in the audit trail.
    void ruleSetScreen_data() { AddEngineRows(); }
    void ruleSetScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        auto dlg = OpenScreen<CRuleSetDlg>(db.Connection());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("工资规则"));
        QCOMPARE(Rows(*dlg), (Rows_t{{"原规则", "全部月份"}}));
        MessageRecorder boxes;
        // Returns the boxes of this one press. Clear comes first, so that texts of an earlier call
        // do not mix in, and the answer is queued before the press.
        const auto add = [&](const QString& year, const QString& month, int answer) {
            boxes.Clear();
            boxes.QueueAnswer(answer);
            Type(*dlg, IDC_RULE_START_YEAR, year);
            Type(*dlg, IDC_RULE_START_MONTH, month);
            Press(*dlg, CRuleSetDlg::kAddButton);
            return boxes.Texts();
        };
        const auto remove = [&](int answer) {
            boxes.Clear();
            boxes.QueueAnswer(answer);
            Press(*dlg, CRuleSetDlg::kRemoveButton);
            return boxes.Texts();
        };
        const QStringList bad{"起始年月不正确！"};
        // Month 13 and a year of 1899 are both out of range, and neither leads to a question.
        QCOMPARE(add("2027", "13", IDYES), bad);
        QCOMPARE(add("1899", "12", IDYES), bad);
        QCOMPARE(add("2027", "", IDYES), bad);
        QCOMPARE(remove(IDYES), QStringList{"没有现行规则！"});
        QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1001, 2027, 3, 1000)"));
        // The row of March lies after a start in February, and its figures were made by other
        // rules. A start in April leaves it alone and reaches the question.
        QCOMPARE(add("2027", "2", IDYES), QStringList{"2027年2月及以后已有工资记录，现行规则只能从以后的月份起使用！"});
        QCOMPARE(add("2027", "4", IDNO), QStringList{"你确认从2027年4月起使用现行规则吗？"});
        // Answering no stores nothing.
        QCOMPARE(Stored(db, "select count(*) from 工资规则"), (Rows_t{{"0"}}));

        // The blank and the leading zero are gone from the question and from the stored row: both
        // hold 2027 and 4.
        QCOMPARE(add(" 2027", "04", IDYES), QStringList{"你确认从2027年4月起使用现行规则吗？"});
        QCOMPARE(Stored(db, "select 起始年, 起始月, 规则 from 工资规则"), (Rows_t{{"2027", "4", "现行规则"}}));
        QCOMPARE(Rows(*dlg), (Rows_t{{"原规则", "2027年4月以前"}, {"现行规则", "2027年4月起"}}));
        // There can be one start at a time; to move it, the set has to be removed first.
        QCOMPARE(add("2028", "1", IDYES), QStringList{"现行规则已从2027年4月起使用！"});

        // A salary in the first month of the set blocks the removal. The row of March, still
        // there, does not, since it lies before the start.
        QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1001, 2027, 4, 1000)"));
        QCOMPARE(remove(IDYES), QStringList{"现行规则适用的月份已有工资记录，不能删除！"});
        QVERIFY(db.Exec("delete from 工资 where 月 = 4"));
        QCOMPARE(remove(IDNO), QStringList{"你确认删除现行规则吗？"});
        QCOMPARE(Stored(db, "select count(*) from 工资规则"), (Rows_t{{"1"}}));
        QCOMPARE(remove(IDYES), QStringList{"你确认删除现行规则吗？"});
        QCOMPARE(Rows(*dlg), (Rows_t{{"原规则", "全部月份"}}));
        // Two entries for the whole test: refused and declined attempts leave no trace in the
        // audit table.
        QCOMPARE(Stored(db, "select 操作, 表名 from 操作日志 order by 序号"),
                 (Rows_t{{"添加", "工资规则"}, {"删除", "工资规则"}}));
    }

    // The special deductions' screen: a range of months in one go, each refusal
    // before anything is stored, Modify and Delete of one month.
    void specialDeductionScreen_data() { AddEngineRows(); }
    void specialDeductionScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        auto dlg = OpenScreen<CSpecialDeductionDlg>(db.Connection());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("专项附加扣除"));
        QCOMPARE(Combo(*dlg, kEmployee)->count(), 3);  // every employee, attendance or not
        MessageRecorder boxes;
        const int amounts[] = {IDC_CHILD_EDUCATION,   IDC_INFANT_CARE,  IDC_CONTINUING_EDUCATION,
                               IDC_MORTGAGE_INTEREST, IDC_HOUSING_RENT, IDC_ELDERLY_SUPPORT,
                               IDC_CHILDREN,          IDC_INFANTS};
        // 年, 月, 至月 and the six amounts and two counts.
        const auto submit = [&](int button, const QStringList& entry) {
            QVERIFY(Pick(*dlg, kEmployee, "1002"));
            Type(*dlg, kYear, entry[0]);
            Type(*dlg, kMonth, entry[1]);
            Type(*dlg, IDC_DEDUCTION_TO_MONTH, entry[2]);
            for (int i = 0; i < 8; ++i) Type(*dlg, amounts[i], entry.value(3 + i));
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, button);
        };
        const QString rows = QStringLiteral(
            "select 月, 子女教育, 住房租金, 赡养老人, 子女数 from 专项附加扣除 where 年 = 2027 order by 月");

        const std::pair<QStringList, QString> refused[] = {
            {{"", "3", ""}, "年不能为空！"},
            {{"2027", "", ""}, "月不能为空！"},
            {{"2027", "3", "2"}, "至月不正确！"},
            {{"2027", "3", "13"}, "至月不正确！"},
            {{"2027", "3", "", "", "", "", "1500"}, "住房贷款利息每月最多1000元！"},
            {{"2027", "3", "", "2000", "", "", "", "", "", "", "0"}, "子女教育每月最多为子女数×2000元！"},
            {{"2027", "3", "", "", "", "", "", "1000"}, ""},  // passes, stored below
        };
        for (const auto& [entry, message] : refused) {
            submit(kAdd, entry);
            if (message.isEmpty()) break;
            QCOMPARE(boxes.Texts(), QStringList{message});
            QCOMPARE(Stored(db, "select count(*) from 专项附加扣除"), (Rows_t{{"0"}}));
        }
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        QCOMPARE(Stored(db, rows), (Rows_t{{"3", "0.00", "1000.00", "0.00", "0"}}));

        // 4 to 6 in one transaction; a range over a stored month is refused whole.
        submit(kAdd, {"2027", "4", "6", "2000", "", "", "", "", "3000", "1"});
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        submit(kAdd, {"2027", "7", "12", "", "", "", "", "", "", "", ""});
        submit(kAdd, {"2028", "1", "", "", "", "", "", "", "", "", ""});
        submit(kAdd, {"2027", "1", "5", "2000", "", "", "", "", "", "1"});
        QCOMPARE(boxes.Texts(), QStringList{"2027年3月的专项附加扣除已存在！"});
        QCOMPARE(Stored(db, "select count(*) from 专项附加扣除 where 年 = 2027 and 月 < 3"), (Rows_t{{"0"}}));
        QCOMPARE(Rows(*dlg).size(), size_t(11));
        QCOMPARE(Rows(*dlg)[1], (QStringList{"1002", "李四", "2027", "4", "2000.00", "0.00", "0.00", "0.00", "0.00",
                                             "3000.00", "1", "0"}));

        // Modify and Delete act on 月 alone.
        submit(kModify, {"2027", "5", "6", "2000", "", "", "", "", "1500", "2"});
        QCOMPARE(boxes.Texts(), QStringList{"你确认要修改这条数据吗？"});
        submit(kDelete, {"2027", "6", "", "", "", "", "", "", "", ""});
        QCOMPARE(boxes.Texts(), QStringList{"你确认要删除这条数据吗？"});
        QCOMPARE(Stored(db, rows + QStringLiteral(" limit 4")), (Rows_t{{"3", "0.00", "1000.00", "0.00", "0"},
                                                                        {"4", "2000.00", "0.00", "3000.00", "1"},
                                                                        {"5", "2000.00", "0.00", "1500.00", "2"},
                                                                        {"7", "0.00", "0.00", "0.00", "0"}}));
    }

    // A database that could not be upgraded has no rule set: every month by 原规则.
    void withoutRuleSetTable_data() { AddEngineRows(); }
    void withoutRuleSetTable()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedPayroll(db));
        // Dropped before the dialog opens, so both opening and saving have to cope without the
        // table.
        QVERIFY(db.Exec("drop table 工资规则"));
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        AddSalary(*dlg, boxes, "1001", "2027", "1", "3333");
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        // The same net as for any month of 3333 without attendance under 原规则. No second box warns
        // the user.
        QCOMPARE(NetPay(db, "年 = 2027"), QStringLiteral("2359.786497"));
    }
};

// Creates the application object, without which the dialogs could not be constructed, and runs the
// class.
QTEST_MAIN(TestSalaryScreen)
#include "test_salary_screen.moc"
