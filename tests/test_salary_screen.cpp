#include "payroll/SalaryDlg.h"
#include "tests/support/ScreenDriver.h"

#include <QTest>

namespace {

enum { kAdd = 1003, kModify = 1004, kDelete = 1005, kEmployee = 1071, kYear = 1086, kMonth = 1058, kBasic = 1085 };

// 1001 has attendance in March (2 late, 4 overtime, 1 travel) and April; 8 leave
// days in January and February, 3 in March. 1002's leave must never count for 1001.
bool SeedPayroll(TestDatabase& db)
{
    return SeedStaff(db) && db.Exec("insert into 考勤 values (1001, 2026, 3, 2, 4, 1), (1001, 2026, 4, 0, 0, 0), "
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
    if (!rs.Open("select 税后工资 from 工资 where " + where) || rs.GetRecordCount() != 1) return QStringLiteral("<no row>");
    double value = 0;
    rs.GetValueDouble(0, value);
    return QString::asprintf("%f", value);
}

// Adds the salary of the picked employee for the typed month.
void AddSalary(CSalaryDlg& dlg, MessageRecorder& boxes, const QString& employee, const QString& year,
               const QString& month, const QString& basic)
{
    QVERIFY(Pick(dlg, kEmployee, employee));
    Type(dlg, kYear, year);
    Type(dlg, kMonth, month);
    Type(dlg, kBasic, basic);
    boxes.QueueAnswer(IDYES);
    Press(dlg, kAdd);
}

}  // namespace

class TestSalaryScreen : public QObject {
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
            QTest::newRow(n + " no attendance, no leave") << e << "6" << "3333" << "2359.786497";
            // March: L = 3 + 8 - 10 = 1, A = 5000 + 10 * (7 + 4 - 4 - 10) = 4970.
            QTest::newRow(n + " attendance and leave") << e << "3" << "5000" << "3359.785000";
            // January: 5 days, within the allowance; December 2025 is another year.
            QTest::newRow(n + " January") << e << "1" << "3333" << "2359.786497";
            // "01" sums the prior months 1 to 0: nothing, like January.
            QTest::newRow(n + " month 01") << e << "01" << "3333" << "2359.786497";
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
        auto dlg = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        AddSalary(*dlg, boxes, "1001", "2026", month, basic);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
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
        // One picker entry per attendance row, in order of employee number.
        QCOMPARE(Combo(*dlg, kEmployee)->count(), 3);
        QCOMPARE(Combo(*dlg, kEmployee)->RowText(1, 0), QStringLiteral("1001"));

        MessageRecorder boxes;
        AddSalary(*dlg, boxes, "1001", "2026", "6", "3333");
        // After Add: reloaded, basic pay and label empty, year and month kept.
        QCOMPARE(TextOf(*dlg, kBasic), QString());
        QCOMPARE(TextOf(*dlg, kYear), QStringLiteral("2026"));
        QCOMPARE(TextOf(*dlg, kMonth), QStringLiteral("6"));
        QCOMPARE(Rows(*dlg), (Rows_t{{"1001", "张三", "2026", "6", "3333.00", "266.64", "66.66", "6.67", "16.66", "3.33",
                                     "499.95", "5.00", "108.30", "2359.79"}}));
        QCOMPARE(ListOf(*dlg)->ColumnWidth(13), 80);

        Type(*dlg, kYear, "");
        ClickRow(*dlg, 0);
        QCOMPARE(TextOf(*dlg, CSalaryDlg::kSummaryLabel),
                 QStringLiteral("养老保险=266.64, 医疗保险=66.66, 失业保险=6.67, 工伤保险=16.66, 生育保险=3.33, "
                                "公积金=499.95, 工会费=5.00, 个人所得税=108.30, 税后工资=2359.79"));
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
};

QTEST_MAIN(TestSalaryScreen)
#include "test_salary_screen.moc"
