#include "screens/payroll/BaseProposalDlg.h"
#include "screens/payroll/PayItemDlgs.h"
#include "screens/payroll/PayslipDocument.h"
#include "screens/payroll/PayrollRunDlg.h"
#include "screens/payroll/PayslipDlg.h"
#include "screens/payroll/SalaryDlg.h"
#include "screens/records/AttendanceDlg.h"
#include "screens/records/LeaveDlg.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "domain/payroll/PayrollRun.h"
#include "domain/records/TableImport.h"
#include "tests/support/AdminRun.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"
#include "controls/ListFill.h"

#include <QCheckBox>
#include <QPdfWriter>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

enum { kAdd = 1003, kModify = 1004, kDelete = 1005, kEmployee = 1071, kYear = 1086, kMonth = 1058, kBasic = 1085 };
using G = CPayrollGridModel;

// 1001 (人事部) was paid 5000 in February and has March attendance with all four
// parts of the adjustment: 3 travel days, 11 overtime hours, 2 hours late and,
// after 10 days in January, 1 deductible leave day. 1002 (技术部) was paid 4000 in
// January and has February and March attendance. 1003 is a new hire: nothing.
bool SeedMonths(TestDatabase& db)
{
    return SeedStaff(db) &&
           db.Exec(
               "insert into 考勤 values (1001, 2026, 2, 0, 0, 0), (1001, 2026, 3, 2, 11, 3), (1002, 2026, 2, 1, 0, 0), "
               "(1002, 2026, 3, 0, 0, 0)") &&
           db.Exec("insert into 休假 values (1001, 2026, 1, 10), (1001, 2026, 3, 1)") &&
           db.Exec("insert into 工资 values (1001, 2026, 2, 5000, 400, 100, 10, 25, 5, 750, 7.5, 275, 3427.5), "
                   "(1002, 2026, 1, 4000, 320, 80, 8, 20, 4, 600, 6, 175, 2787)");
}

QStringList GridRow(CPayrollRunDlg& dlg, int row)
{
    QStringList cells;
    for (int c = 0; c < G::ColumnCount; ++c) cells << dlg.Model().Text(row, c);
    return cells;
}

void SetBasicPay(CPayrollRunDlg& dlg, int row, const QString& pay)
{
    QVERIFY(dlg.Model().setData(dlg.Model().index(row, G::BasicPay), pay));
}

void ShowMonth(CPayrollRunDlg& dlg, int year, int month)
{
    Type(dlg, CPayrollRunDlg::kYearBox, QString::number(year));
    Type(dlg, CPayrollRunDlg::kMonthBox, QString::number(month));
    Press(dlg, CPayrollRunDlg::kComputeButton);
}

// The salary screen's list statement, for the refill it must allow.
struct SalaryList : CSalaryDlg
{
    static QString Statement(CDbConnection& connection) { return SalaryList(&connection).ListQuery(); }
    using CSalaryDlg::CSalaryDlg;
};

const QString kSalaries = QStringLiteral("select * from 工资 order by 员工号, 年, 月");
const QString kDetails = QStringLiteral("select * from 工资明细 order by 员工号, 年, 月");

}  // namespace

class TestPayrollRun : public QObject
{
    Q_OBJECT
private slots:
    // The grid of a month: one row per employee, carried pays, totals; 保存
    // asks once and stores the rows with a basic pay, with their details.
    void runStoresTheMonth_data() { AddEngineRows(); }
    void runStoresTheMonth()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonths(db));
        auto dlg = OpenScreen<CPayrollRunDlg>(db.Connection());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("月度工资"));
        // The month after the latest one paid.
        QCOMPARE(TextOf(*dlg, CPayrollRunDlg::kYearBox), QStringLiteral("2026"));
        QCOMPARE(TextOf(*dlg, CPayrollRunDlg::kMonthBox), QStringLiteral("3"));
        QCOMPARE(dlg->Model().rowCount(), 6);  // three employees, 人事部, 技术部, 合计
        QCOMPARE(GridRow(*dlg, 0),
                 (QStringList{"1001", "张三", "人事部", "5000", "2", "11", "3", "1", "180.00", "0.00", "5180.00",
                              "1336.44", "7.77", "352.00", "0.00", "3483.79", "原规则", "未计算"}));
        QCOMPARE(GridRow(*dlg, 2), (QStringList{"1003", "王五", "技术部", "", "0", "0", "0", "0", "", "", "", "", "",
                                                "", "", "", "原规则", "未计算"}));
        QCOMPARE(GridRow(*dlg, 5).mid(0, 4), (QStringList{"合计", "2人", "", "9000.00"}));
        QCOMPARE(GridRow(*dlg, 4).mid(0, 4), (QStringList{"小计", "1人", "技术部", "4000.00"}));
        SaveShot(dlg->grab(), "payroll_run.png");
        // 打印/保存为PDF prints the grid as shown, its totals included.
        {
            QTemporaryDir dir;
            const std::optional<CListDocument> document = dlg->GridDocument();
            QVERIFY(document && WritePdfFile(*document, dir.filePath("grid.pdf")));
            QProcess text;
            text.start("pdftotext", {"-layout", dir.filePath("grid.pdf"), "-"});
            QVERIFY(text.waitForFinished(30000));
            const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
            QVERIFY2(words.contains("2026年3月工资") && words.contains("合计 2人 9000.00") && words.contains("3483.79"),
                     qPrintable(words));
        }

        MessageRecorder boxes;
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayrollRunDlg::kSaveButton);
        QCOMPARE(boxes.Texts(),
                 (QStringList{"将保存2名员工2026年3月的工资，是否继续？", "已保存2名员工2026年3月的工资。"}));
        // The new hire without a pay is not paid.
        QCOMPARE(Stored(db, "select 员工号, 基本工资, 税后工资 from 工资 where 月 = 3 order by 员工号"),
                 (Rows_t{{"1001", "5000.00", "3483.79"}, {"1002", "4000.00", "2787.00"}}));
        QCOMPARE(Stored(db, "select 员工号, 规则, 部门, 职位, 迟到时间, 加班时间, 出差天数, 本月休假天数, "
                            "此前休假天数, 扣款休假天数, "
                            "考勤调整, 应发工资 from 工资明细 order by 员工号"),
                 (Rows_t{{"1001", "原规则", "人事部", "经理", "2", "11", "3", "1", "10", "1", "180.00", "5180.00"},
                         {"1002", "原规则", "技术部", "职员", "0", "0", "0", "0", "0", "0", "0.00", "4000.00"}}));
        // 原规则 has neither special deductions nor a cumulative income.
        QCOMPARE(Stored(db, "select count(专项附加扣除) + count(累计应纳税所得额) from 工资明细"), (Rows_t{{"0"}}));
        QCOMPARE(Stored(db, "select 操作, 表名, 键 from 操作日志 order by 序号"),
                 (Rows_t{{"添加", "工资", "员工号=1001,年=2026,月=3"}, {"添加", "工资", "员工号=1002,年=2026,月=3"}}));
        QCOMPARE(GridRow(*dlg, 0).last(), QStringLiteral("已保存"));

        // The new hire through the salary screen, whose picker lists him: the same computation.
        boxes.Clear();
        auto salary = OpenScreen<CSalaryDlg>(db.Connection());
        QVERIFY(Pick(*salary, kEmployee, "1003"));
        Type(*salary, kYear, "2026");
        Type(*salary, kMonth, "3");
        Type(*salary, kBasic, "3333");
        boxes.QueueAnswer(IDYES);
        Press(*salary, kAdd);
        Press(*dlg, CPayrollRunDlg::kComputeButton);
        QCOMPARE(GridRow(*dlg, 2).mid(3), (QStringList{"3333", "0", "0", "0", "0", "0.00", "0.00", "3333.00", "859.91",
                                                       "5.00", "108.30", "0.00", "2359.79", "原规则", "已保存"}));
        // The screen's summary of the clicked row ends with the adjustment and the pay before deductions.
        ClickRow(*salary, 1);  // 1001's March
        QVERIFY(
            TextOf(*salary, CSalaryDlg::kSummaryLabel).endsWith("税后工资=3483.79, 考勤调整=180.00, 应发工资=5180.00"));

        // Nothing left to store.
        boxes.Clear();
        Press(*dlg, CPayrollRunDlg::kSaveButton);
        QCOMPARE(boxes.Texts(), QStringList{"2026年3月没有需要保存的工资。"});
    }

    // A changed attendance row of a paid month says so, the run shows the row as
    // changing, and only with recompute is it stored again, as a 修改.
    void recomputeAfterAttendanceChange_data() { AddEngineRows(); }
    void recomputeAfterAttendanceChange()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonths(db));
        QVERIFY(db.Exec("insert into 休假 values (1002, 2026, 3, 1)"));  // within the allowance so far
        CPayrollRun run;
        QVERIFY(run.Load(db.Connection(), {2026, 3, {}, {}, {}}));
        QCOMPARE(run.Store(db.Connection(), false).inserted, 2);

        auto attendance = OpenScreen<CAttendanceDlg>(db.Connection());
        MessageRecorder boxes;
        QVERIFY(Pick(*attendance, kEmployee, "1001"));
        Type(*attendance, kYear, "2026");
        Type(*attendance, kMonth, "3");
        Type(*attendance, IDC_LATE_HOURS, "0");
        Type(*attendance, IDC_OVERTIME_HOURS, "11");
        Type(*attendance, IDC_TRAVEL_DAYS, "3");
        boxes.QueueAnswer(IDYES);
        Press(*attendance, kModify);
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要修改这条数据吗？",
                                             "该员工2026年3月的工资已经计算，考勤或休假改变后请重新计算工资。"}));
        // Leave of February moves March's allowance: the later paid month is named.
        boxes.Clear();
        auto leave = OpenScreen<CLeaveDlg>(db.Connection());
        QVERIFY(Pick(*leave, kEmployee, "1002"));
        Type(*leave, kYear, "2026");
        Type(*leave, kMonth, "2");
        Type(*leave, IDC_LEAVE_DAYS, "12");
        boxes.QueueAnswer(IDYES);
        Press(*leave, kAdd);
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要登录这条数据吗？",
                                             "该员工2026年3月的工资已经计算，考勤或休假改变后请重新计算工资。"}));

        // An import names each paid month it adds attendance to (January of 1002 is paid).
        QTemporaryDir dir;
        QFile csv(dir.filePath("a.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("员工号,年,月,迟到时间,加班时间,出差天数\n1002,2026,1,0,0,0\n1003,2026,1,0,0,0\n");
        csv.close();
        CTableImport import(db.Connection(), *CTableImport::ImportTable("考勤"));
        QVERIFY(import.Check(csv.fileName()));
        QVERIFY(import.StoreGoodRows());
        QCOMPARE(import.PaidMonthsNotice(),
                 QStringLiteral("以下员工该月的工资已经计算，考勤改变后请重新计算工资：员工号1002的2026年1月"));

        auto dlg = OpenScreen<CPayrollRunDlg>(db.Connection());
        ShowMonth(*dlg, 2026, 3);
        QCOMPARE(GridRow(*dlg, 0).mid(8, 3), (QStringList{"220.00", "0.00", "5220.00"}));
        QCOMPARE(GridRow(*dlg, 0).last(), QStringLiteral("已保存，将改变"));
        QCOMPARE(GridRow(*dlg, 1).last(), QStringLiteral("已保存，将改变"));  // 2 days beyond the allowance
        boxes.Clear();
        Press(*dlg, CPayrollRunDlg::kSaveButton);
        QCOMPARE(boxes.Texts(), QStringList{"2026年3月没有需要保存的工资。"});
        dlg->Control<QCheckBox>(CPayrollRunDlg::kRecomputeBox)->setChecked(true);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayrollRunDlg::kSaveButton);
        QCOMPARE(boxes.Texts().mid(1),
                 (QStringList{"将保存2名员工2026年3月的工资，是否继续？", "已保存2名员工2026年3月的工资。"}));
        QCOMPARE(Stored(db, "select 员工号, 迟到时间, 扣款休假天数, 考勤调整 from 工资明细 order by 员工号"),
                 (Rows_t{{"1001", "0", "1", "220.00"}, {"1002", "0", "1", "-100.00"}}));
        QCOMPARE(Stored(db, "select 税后工资 from 工资 where 员工号 = 1001 and 月 = 3"), (Rows_t{{"3507.41"}}));
        QCOMPARE(Stored(db, "select 操作, 键 from 操作日志 where 表名 = '工资' and 操作 = '修改' order by 序号"),
                 (Rows_t{{"修改", "员工号=1001,年=2026,月=3"}, {"修改", "员工号=1002,年=2026,月=3"}}));
        QCOMPARE(GridRow(*dlg, 0).last(), QStringLiteral("已保存"));
    }

    // Three months of 现行规则 through the run give what the salary screen stores
    // month by month, details included.
    void currentRulesRunEqualsScreen_data() { AddEngineRows(); }
    void currentRulesRunEqualsScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase byRun(engine), byScreen(engine);
        QUORVAN_REQUIRE_DATABASE(byRun);
        QUORVAN_REQUIRE_DATABASE(byScreen);
        for (TestDatabase* db : {&byRun, &byScreen}) {
            QVERIFY(SeedStaff(*db));
            QVERIFY(db->Exec("insert into 工资规则 values (2027, 1, '现行规则')"));
            QVERIFY(db->Exec("insert into 考勤 values (1001, 2027, 2, 1, 5, 2), (1002, 2027, 3, 0, 20, 0)"));
            QVERIFY(db->Exec("insert into 休假 values (1001, 2027, 1, 11), (1001, 2027, 3, 2)"));
            QVERIFY(db->Exec(
                "insert into 专项附加扣除 (员工号, 年, 月, 子女教育, 子女数) values (1002, 2027, 2, 2000, 1)"));
        }
        MessageRecorder boxes;
        auto dlg = OpenScreen<CPayrollRunDlg>(byRun.Connection());
        ShowMonth(*dlg, 2027, 1);
        QCOMPARE(GridRow(*dlg, 0)[G::Rules], QStringLiteral("现行规则"));
        SetBasicPay(*dlg, 0, "15000");
        SetBasicPay(*dlg, 1, "8000.50");
        for (int month = 1; month <= 3; ++month) {
            if (month > 1) ShowMonth(*dlg, 2027, month);
            QCOMPARE(GridRow(*dlg, 1)[G::BasicPay], QStringLiteral("8000.50"));  // 沿用上月
            boxes.QueueAnswer(IDYES);
            Press(*dlg, CPayrollRunDlg::kSaveButton);
        }
        auto salary = OpenScreen<CSalaryDlg>(byScreen.Connection());
        for (int month = 1; month <= 3; ++month) {
            for (const auto& [number, pay] : {std::pair("1001", "15000"), std::pair("1002", "8000.50")}) {
                QVERIFY(Pick(*salary, kEmployee, number));
                Type(*salary, kYear, "2027");
                Type(*salary, kMonth, QString::number(month));
                Type(*salary, kBasic, pay);
                boxes.QueueAnswer(IDYES);
                Press(*salary, kAdd);
            }
        }
        QCOMPARE(Stored(byRun, kSalaries).size(), size_t(6));
        QCOMPARE(Stored(byRun, kSalaries), Stored(byScreen, kSalaries));
        QCOMPARE(Stored(byRun, kDetails), Stored(byScreen, kDetails));
        QCOMPARE(Stored(byRun, "select 专项附加扣除 from 工资明细 where 员工号 = 1002 order by 月"),
                 (Rows_t{{"0.00"}, {"2000.00"}, {"0.00"}}));
    }

    // A payslip's lines add up: 应发工资 less every deduction is 税后工资. A row
    // without a detail shows 应发工资 only where the stored pension tells it.
    void payslipAddsUp_data() { AddEngineRows(); }
    void payslipAddsUp()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonths(db));
        CPayrollRun run;
        QVERIFY(run.Load(db.Connection(), {2026, 3, {}, {}, {}}));
        QCOMPARE(run.Store(db.Connection(), false).inserted, 2);
        // From another client: 3000 whose figures are those of 3333 (A = 3333), and one that tells nothing.
        QVERIFY(db.Exec("insert into 工资 values (1003, 2026, 3, 3000, 266.64, 66.66, 6.666, 16.665, 3.333, 499.95, "
                        "4.9995, 108.300003, 2359.786497)"));
        QVERIFY(db.Exec("insert into 工资 values (1003, 2026, 4, 3000, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        const auto rows = CPayslipDlg::LoadRows(rs, 2026, 3, {});
        QVERIFY(rows && rows->size() == 3);
        const PayslipRow& slip = (*rows)[0];
        QCOMPARE(slip.adjustmentParts,
                 (QStringList{"出差3天 +210.00", "加班11小时 +110.00", "迟到2小时 −40.00", "休假扣款1天 −100.00"}));
        QCOMPARE(slip.adjustment, QStringLiteral("180.00"));
        QCOMPARE(slip.gross, QStringLiteral("5180.00"));
        Fen net = FenOfFigure(slip.gross);
        for (int i = 1; i <= 8; ++i) net -= FenOfFigure(slip.figures[i]);
        QCOMPARE(AmountText(net), slip.figures[9]);
        if (!ShotDir().isEmpty())
            QVERIFY(WritePdfFile(CPayslipDocument(2026, 3, *rows), ShotDir() + "/payslip_parts.pdf"));
        QCOMPARE((*rows)[2].gross, QStringLiteral("3333.00"));
        QCOMPARE((*rows)[2].adjustment, QStringLiteral("333.00"));
        QVERIFY((*rows)[2].adjustmentParts.isEmpty());
        const auto april = CPayslipDlg::LoadRows(rs, 2026, 4, {});
        QVERIFY(april && april->size() == 1);
        QCOMPARE(april->front().gross, QString());
        QCOMPARE(april->front().adjustment, QString());
        // Deleting a salary on its screen removes its detail.
        auto salary = OpenScreen<CSalaryDlg>(db.Connection());
        MessageRecorder boxes;
        ClickRow(*salary, 1);  // 1001's March
        QCOMPARE(salary->Field(0), QStringLiteral("1001"));
        boxes.QueueAnswer(IDYES);
        Press(*salary, 1005);
        QCOMPARE(Stored(db, "select 员工号 from 工资明细 order by 员工号"), (Rows_t{{"1002"}}));
    }

    // New attendance and months must be possible ones; rows stored before stay.
    void checks_data()
    {
        QTest::addColumn<QStringList>("entry");  // 年, 月, 迟到, 加班, 出差
        QTest::addColumn<QString>("message");
        QTest::newRow("year 27, month 13")
            << QStringList{"27", "13", "0", "0", "0"} << "允许的年份为2000-2050允许的月份为1-12";
        QTest::newRow("late -3") << QStringList{"2026", "3", "-3", "0", "0"} << "迟到时间必须是0到744之间的整数";
        QTest::newRow("overtime 745, fraction late") << QStringList{"2026", "3", "1.5", "745", "0"}
                                                     << "迟到时间必须是0到744之间的整数加班时间必须是0到744之间的整数";
        QTest::newRow("40 travel days in February")
            << QStringList{"2026", "2", "0", "0", "40"} << "出差天数必须是0到28之间的整数";
        QTest::newRow("29 in a leap February") << QStringList{"2028", "2", "0", "0", "29"} << "";
        QTest::newRow("31 in March, 744 hours") << QStringList{"2026", "3", "744", "744", "31"} << "";
    }
    void checks()
    {
        QFETCH(QStringList, entry);
        QFETCH(QString, message);
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 考勤 values (1001, 27, 13, -3, 0, 40)"));  // stored by an older version
        auto dlg = OpenScreen<CAttendanceDlg>(db.Connection());
        QCOMPARE(Rows(*dlg).front(), (QStringList{"1001", "张三", "27", "13", "-3", "0", "40"}));
        MessageRecorder boxes;
        QVERIFY(Pick(*dlg, kEmployee, "1002"));
        const int boxesOf[] = {kYear, kMonth, IDC_LATE_HOURS, IDC_OVERTIME_HOURS, IDC_TRAVEL_DAYS};
        for (int i = 0; i < 5; ++i) Type(*dlg, boxesOf[i], entry[i]);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(boxes.Texts(), QStringList{message.isEmpty() ? QStringLiteral("你确认要登录这条数据吗？") : message});
        QCOMPARE(Stored(db, "select count(*) from 考勤"), (Rows_t{{message.isEmpty() ? "2" : "1"}}));
        // The old row can still be deleted as it is.
        boxes.Clear();
        ClickRow(*dlg, 0);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, 1005);
        QCOMPARE(Stored(db, "select count(*) from 考勤 where 年 = 27"), (Rows_t{{"0"}}));
    }

    // A basic pay the month's rule set refuses stores nothing of the run and names the row.
    void refusedRowStoresNothing_data() { AddEngineRows(); }
    void refusedRowStoresNothing()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonths(db));
        QVERIFY(db.Exec("insert into 工资规则 values (2026, 4, '现行规则')"));
        auto dlg = OpenScreen<CPayrollRunDlg>(db.Connection());
        MessageRecorder boxes;
        // Typed into the grid as an operator would: the cell, the digits, Enter.
        auto* grid = dlg->Control<QTableView>(CPayrollRunDlg::kGrid);
        grid->setFocus();
        grid->setCurrentIndex(dlg->Model().index(2, G::BasicPay));
        QTest::keyClick(grid, Qt::Key_3);  // opens the editor with the digit
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "000.5");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(GridRow(*dlg, 2)[G::BasicPay], QStringLiteral("3000.5"));  // committed once the view gets to it
        QCOMPARE(GridRow(*dlg, 2).last(), QStringLiteral("基本工资必须为整数！"));
        Press(*dlg, CPayrollRunDlg::kSaveButton);
        QCOMPARE(boxes.Texts(),
                 QStringList{"以下员工的工资不能保存，未保存任何工资：\n1003 王五：基本工资必须为整数！"});
        ShowMonth(*dlg, 2026, 4);
        SetBasicPay(*dlg, 0, "5000.123");
        QCOMPARE(GridRow(*dlg, 0).last(), QStringLiteral("基本工资必须是不小于0的金额，最多两位小数！"));
        boxes.Clear();
        ShowMonth(*dlg, 2026, 13);
        QCOMPARE(boxes.Texts(), QStringList{"允许的月份为1-12"});
        QCOMPARE(Stored(db, "select count(*) from 工资"), (Rows_t{{"2"}}));

        // A database that refuses to write: one box after the question, nothing
        // stored, and the grid keeps what was typed.
        ShowMonth(*dlg, 2026, 3);
        SetBasicPay(*dlg, 2, "3000");
        QVERIFY(db.Connection().ExecuteQuietly(
            engine == DbEngine::Sqlite ? "pragma query_only = 1" : "set default_transaction_read_only = on", {}));
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayrollRunDlg::kSaveButton);
        QCOMPARE(boxes.Texts().size(), 2);
        QCOMPARE(boxes.Texts()[0], QStringLiteral("将保存3名员工2026年3月的工资，是否继续？"));
        QCOMPARE(boxes.Requests()[1].icon, MessageIcon::Warning);
        QCOMPARE(GridRow(*dlg, 2)[G::BasicPay], QStringLiteral("3000"));
        QCOMPARE(Stored(db, "select count(*) from 工资"), (Rows_t{{"2"}}));
        QCOMPARE(Stored(db, "select count(*) from 工资明细"), (Rows_t{{"0"}}));
    }

    // Two desks on one month: the second store leaves the stored rows; with
    // recompute it updates them as they now are. Never a second row of a key.
    void twoDesks_data() { AddEngineRows(); }
    void twoDesks()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonths(db));
        auto other = db.OpenSecondConnection();
        CPayrollRun first, second;
        QVERIFY(first.Load(db.Connection(), {2026, 3, {}, {}, {}}));
        QVERIFY(second.Load(*other, {2026, 3, {}, {}, {}}));
        QCOMPARE(first.Store(db.Connection(), false).inserted, 2);
        const CPayrollRun::StoreResult late = second.Store(*other, false);
        QCOMPARE(late.outcome, CPayrollRun::StoreResult::Done);
        QCOMPARE(late.inserted + late.updated, 0);
        second.SetBasicPay(0, "6000");
        const CPayrollRun::StoreResult recomputed = second.Store(*other, true);
        QCOMPARE(recomputed.updated, 1);
        QCOMPARE(Stored(db, "select 员工号, 基本工资 from 工资 where 月 = 3 order by 员工号"),
                 (Rows_t{{"1001", "6000.00"}, {"1002", "4000.00"}}));
        QCOMPARE(Stored(db, "select count(*) from 工资明细"), (Rows_t{{"2"}}));
    }

    // 现行规则 with settings, bases, items and the annual bonus: the run stores
    // the figures an office computes by hand, the lines a payslip adds up from,
    // and the salary screen's gathering computes the same.
    void payItemsAndBases_data() { AddEngineRows(); }
    void payItemsAndBases()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资规则 values (2027, 1, '现行规则')"));
        // 养老 and 医疗 on 3,000 to 20,000, 失业 unbounded, 公积金 on 2,000 to 30,000.
        QVERIFY(db.Exec("insert into 缴费参数 values (2027, 1, 8, 3000, 20000, 2, 3000, 20000, 0.5, null, null, "
                        "0, null, null, 0, null, null, 12, 2000, 30000, 0.15)"));
        QVERIFY(db.Exec("insert into 缴费基数 values (1001, 2026, 1, 9000, 9000), (1001, 2027, 1, 2500, 40000)"));
        QVERIFY(db.Exec("insert into 工资项目 values ('独生子女费', '收入', '否', 7, '普通')"));
        QVERIFY(db.Exec(
            "insert into 工资加减项 values (1001, 2027, 1, '绩效奖金', 1000), (1001, 2027, 1, '独生子女费', 50), "
            "(1001, 2027, 1, '其他扣款', 200), (1002, 2027, 1, '全年一次性奖金', 36001), "
            "(1002, 2027, 2, '全年一次性奖金', 12000)"));
        for (int month : {1, 2}) {
            CPayrollRun run;
            QVERIFY(run.Load(db.Connection(), {2027, month, {}, {}, {}}));
            run.SetBasicPay(0, month == 1 ? "8000" : "");
            run.SetBasicPay(1, "5000");
            run.SetBasicPay(2, "");
            QCOMPARE(run.Store(db.Connection(), false).outcome, CPayrollRun::StoreResult::Done);
        }
        const QString figures = "select 员工号, 月, 养老保险, 医疗保险, 失业保险, 公积金, 工会费, 个人所得税, 税后工资 "
                                "from 工资 order by 员工号, 月";
        // 1001: bases 3,000 (floor) and 30,000 (cap); taxable 9,000 − 5,000 − 3,912.50 at 3 %;
        // paid 8,000 + 1,050 − 3,917.00 − 2.63 − 200. 1002: the bonus of January on its own
        // (the 10 % row at 36,001), February's merged: (22,000 − 10,000 − 2,250) × 3 %.
        QCOMPARE(Stored(db, figures),
                 (Rows_t{{"1001", "1", "240.00", "60.00", "12.50", "3600.00", "4.50", "2.63", "4930.37"},
                         {"1002", "1", "400.00", "100.00", "25.00", "600.00", "7.50", "3390.10", "36478.40"},
                         {"1002", "2", "400.00", "100.00", "25.00", "600.00", "7.50", "292.50", "15575.00"}}));
        QCOMPARE(Stored(db, "select 应发工资 from 工资明细 where 员工号 = 1001"), (Rows_t{{"9050.00"}}));
        QCOMPARE(
            Stored(db,
                   "select 序号, 名称, 类别, 金额 from 工资明细项目 where 员工号 = 1001 and 序号 <= 3 order by 序号"),
            (Rows_t{{"1", "绩效奖金", "计税收入", "1000.00"},
                    {"2", "其他扣款", "扣款", "200.00"},
                    {"3", "独生子女费", "免税收入", "50.00"}}));
        QCOMPARE(Stored(db, "select count(*) from 工资明细项目 where 序号 <= 3 and 员工号 = 1001 and 基数 is null and "
                            "费率 is null"),
                 (Rows_t{{"3"}}));
        QCOMPARE(
            Stored(
                db,
                "select 名称, 基数, 费率, 金额 from 工资明细项目 where 员工号 = 1001 and 类别 = '缴费' order by 序号"),
            (Rows_t{{"养老保险", "3000.00", "8.00", "240.00"},
                    {"医疗保险", "3000.00", "2.00", "60.00"},
                    {"失业保险", "2500.00", "0.50", "12.50"},
                    {"工伤保险", "2500.00", "0.00", "0.00"},
                    {"生育保险", "2500.00", "0.00", "0.00"},
                    {"公积金", "30000.00", "12.00", "3600.00"},
                    {"工会费", "3000.00", "0.15", "4.50"}}));
        QCOMPARE(
            Stored(db, "select 类别, 金额 from 工资明细项目 where 员工号 = 1002 and 类别 <> '缴费' order by 月, 序号"),
            (Rows_t{{"单独计税奖金", "36001.00"}, {"年终奖个税", "3390.10"}, {"计税收入", "12000.00"}}));

        // The payslip shows each item and contribution, and adds up to the fen.
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        const std::optional<std::vector<PayslipRow>> slips = CPayslipDlg::LoadRows(rs, 2027, 1, {});
        QVERIFY(slips && slips->size() == 2);
        QCOMPARE(slips->at(0).items, QStringLiteral("绩效奖金 +1000.00，其他扣款 −200.00，独生子女费 +50.00"));
        QVERIFY(slips->at(0).contributions.startsWith(
            QStringLiteral("养老保险 3000.00×8%=240.00，医疗保险 3000.00×2%=60.00，失业保险 2500.00×0.5%=12.50")));
        QCOMPARE(slips->at(1).items, QStringLiteral("全年一次性奖金（单独计税） +36001.00，年终奖个税 −3390.10"));
        if (!ShotDir().isEmpty()) {
            QDir().mkpath(ShotDir());
            QPdfWriter pdf(QDir(ShotDir()).filePath("payslip_items.pdf"));
            const CPayslipDocument document(2027, 1, *slips);
            pdf.setPageLayout(document.PageLayout());
            QVERIFY(document.Paint(pdf));
        }
        const Fen deductions[] = {20000, 0};
        for (size_t k = 0; k < 2; ++k) {
            const PayslipRow& slip = slips->at(k);
            Fen paid = *ParseAmount(slip.gross) - deductions[k];
            for (int i = 1; i <= 8; ++i) paid -= *ParseAmount(slip.figures[i]);
            QCOMPARE(AmountText(paid), slip.figures[9]);
        }

        // The salary screen's gathering of the same months computes the same.
        const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(db.Connection());
        QVERIFY(sets);
        for (const auto& [employee, month, basic, tax] :
             {std::tuple{"1001", "1", "8000", "2.63"}, std::tuple{"1002", "2", "5000", "292.50"}}) {
            const RuleSetStart* set = RuleSetFor(*sets, 2027, LeadingInteger(QString::fromUtf8(month)));
            const std::optional<MonthPayInput> in = GatherMonthInput(rs, employee, "2027", month, basic, set);
            QVERIFY(in);
            const MonthPayResult pay = ComputeMonthPay(*in, set);
            QVERIFY(pay.pay);
            QCOMPARE(pay.pay->figures.incomeTax, QString::fromUtf8(tax));
        }
    }

    // quorvan-admin import bases / pay-items: every bad row named with its field,
    // nothing stored while one is bad, then the months already paid named.
    void importBasesAndItems_data() { AddEngineRows(); }
    void importBasesAndItems()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资规则 values (2027, 1, '现行规则')"));
        QVERIFY(db.Exec("insert into 工资 values (1001, 2027, 2, 8000, 640, 160, 40, 0, 0, 960, 12, 36, 6152)"));
        QVERIFY(db.Exec("insert into 工资加减项 values (1001, 2027, 3, '绩效奖金', 100)"));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const auto write = [&](const QString& name, const QString& text) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
        };
        QVERIFY(write("bases.csv", "员工号,起始年,起始月,社保基数,公积金基数\n"
                                   "1001,2027,1,6000,6000.5\n"
                                   "1002,2026,12,6000,6000\n"
                                   "1002,2027,1,-1,10000000.01\n"
                                   "1003,2027,13,1,1\n"
                                   "1003,2027,2,1.234,1\n"));
        AdminRun r = Admin(dir.path(), {"import", "bases", dir.filePath("bases.csv")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("第3行：原规则的月份不使用工资加减项和缴费基数\n"
                                  "第4行：社保基数必须是0到10000000的金额，最多两位小数；公积金基数必须是0到10000000的"
                                  "金额，最多两位小数\n"
                                  "第5行："),
                 qPrintable(r.err));
        QVERIFY(r.err.contains("第6行：社保基数必须是0到10000000的金额，最多两位小数\n"));
        QCOMPARE(Stored(db, "select count(*) from 缴费基数"), (Rows_t{{"0"}}));

        QVERIFY(write("bases.csv", "员工号,起始年,起始月,社保基数,公积金基数\n1001,2027,1,06000,6000.5\n"));
        r = Admin(dir.path(), {"import", "bases", dir.filePath("bases.csv")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, "以下员工该月的工资已经计算，缴费基数改变后请重新计算工资：员工号1001的2027年2月\n");
        QCOMPARE(Stored(db, "select * from 缴费基数"), (Rows_t{{"1001", "2027", "1", "6000.00", "6000.50"}}));
        QCOMPARE(
            Stored(db, "select 新值 from 操作日志 where 表名 = '缴费基数'"),
            (Rows_t{{"{\"员工号\":1001,\"起始年\":2027,\"起始月\":1,\"社保基数\":6000.00,\"公积金基数\":6000.50}"}}));

        QVERIFY(write("items.csv", "员工号,年,月,项目,金额\n"
                                   "1001,2027,3,绩效奖金,200\n"
                                   "1001,2027,3,加班费,200\n"
                                   "1002,2027,3,交通补贴,300\n"
                                   "1002,2027,3,交通补贴,300\n"
                                   "9999,2027,3,交通补贴,300\n"));
        r = Admin(dir.path(), {"import", "pay-items", dir.filePath("items.csv")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("第2行：工资加减项中已有员工号1001的2027年3月“绩效奖金”\n"
                                  "第3行：项目“加班费”不在工资项目表中\n"
                                  "第5行：工资加减项中已有员工号1002的2027年3月“交通补贴”\n"
                                  "第6行：员工号9999不存在\n"),
                 qPrintable(r.err));
        QVERIFY(write("items.csv", "员工号,年,月,项目,金额\n1001,2027,2,其他扣款,50\n1002,2027,3,交通补贴,300\n"));
        r = Admin(dir.path(), {"import", "pay-items", dir.filePath("items.csv")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, "以下员工该月的工资已经计算，工资加减项改变后请重新计算工资：员工号1001的2027年2月\n");
        QCOMPARE(Stored(db, "select count(*) from 工资加减项"), (Rows_t{{"3"}}));
    }

    // 社保公积金参数: each bad field named, an empty bound stored as none, the
    // settings then in force, the paid-month notice.
    void settingsScreen_data() { AddEngineRows(); }
    void settingsScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资 values (1001, 2027, 3, 8000, 640, 160, 40, 0, 0, 960, 12, 36, 6152)"));
        auto dlg = OpenScreen<CContributionSettingsDlg>(db.Connection());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("社保公积金参数"));
        QCOMPARE(Rows(*dlg).size(), size_t(1));  // the first row: today's rates
        MessageRecorder boxes;
        const auto submit = [&](const QStringList& entry) {
            Type(*dlg, IDC_YEAR, "2027");
            Type(*dlg, IDC_MONTH, "2");
            for (int i = 0; i < 19; ++i) Type(*dlg, IDC_CONTRIBUTION_FIRST + i, entry.value(i));
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, kAdd);
        };
        submit({"8", "5000", "4000", "2", "", "", "0.5", "", "", "0", "", "", "0", "", "", "12.5", "-1", "", "101"});
        QCOMPARE(boxes.Texts(),
                 QStringList{"养老保险的下限不能大于上限！公积金下限必须是0到10000000的金额，最多两位小数！"
                             "工会费费率必须是0到100的百分数，最多两位小数！"});
        submit({"8", "3000", "20000", "2", "3000", "20000", "0.3", "", "", "0", "", "", "0", "", "", "10", "2000",
                "30000", "0.2"});
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要登录这条数据吗？",
                                             "2027年2月起已有1条工资已经计算，缴费参数改变后请重新计算工资。"}));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        const std::optional<ContributionSettings> s = ReadContributionSettings(rs, 2027, 3);
        QVERIFY(s);
        QCOMPARE(DescribeContributionSettings(*s),
                 (QStringList{"养老保险 8.00% 下限 3000.00 上限 20000.00", "医疗保险 2.00% 下限 3000.00 上限 20000.00",
                              "失业保险 0.30% 下限 无 上限 无", "工伤保险 0.00% 下限 无 上限 无",
                              "生育保险 0.00% 下限 无 上限 无", "公积金 10.00% 下限 2000.00 上限 30000.00",
                              "工会费 0.20%"}));
        QCOMPARE(DescribeContributionSettings(*ReadContributionSettings(rs, 2027, 1)),
                 DescribeContributionSettings(DefaultContributionSettings()));
        SaveShot(dlg->grab(), "contribution_settings.png");
    }

    // 缴费基数: the checks, 原规则 months refused, the paid-month notice.
    void baseScreen_data() { AddEngineRows(); }
    void baseScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资规则 values (2027, 1, '现行规则')"));
        QVERIFY(db.Exec("insert into 工资 values (1001, 2027, 3, 8000, 640, 160, 40, 0, 0, 960, 12, 36, 6152)"));
        auto dlg = OpenScreen<CContributionBaseDlg>(db.Connection());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("缴费基数"));
        MessageRecorder boxes;
        const auto submit = [&](const QStringList& entry) {
            QVERIFY(Pick(*dlg, kEmployee, "1001"));
            Type(*dlg, IDC_YEAR, entry[0]);
            Type(*dlg, IDC_MONTH, entry[1]);
            Type(*dlg, IDC_SOCIAL_BASE, entry[2]);
            Type(*dlg, IDC_HOUSING_BASE, entry[3]);
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, kAdd);
        };
        const std::pair<QStringList, QString> refused[] = {
            {{"", "1", "1", "1"}, "起始年不能为空！"},
            {{"2026", "12", "6000", "6000"}, "原规则的月份不使用工资加减项和缴费基数！"},
            {{"2027", "1", "-5", "10000000.01"},
             "社保基数必须是0到10000000的金额，最多两位小数！公积金基数必须是0到10000000的金额，最多两位小数！"},
            {{"2027", "1", "6000.123", "6000"}, "社保基数必须是0到10000000的金额，最多两位小数！"},
        };
        for (const auto& [entry, message] : refused) {
            submit(entry);
            QCOMPARE(boxes.Texts(), QStringList{message});
        }
        QCOMPARE(Stored(db, "select count(*) from 缴费基数"), (Rows_t{{"0"}}));
        submit({"2027", "2", "6000", "6000.5"});
        QCOMPARE(boxes.Texts(),
                 (QStringList{"你确认要登录这条数据吗？",
                              "该员工2027年2月起已有1个月的工资已经计算，缴费基数改变后请重新计算工资。"}));
        QCOMPARE(Stored(db, "select * from 缴费基数"), (Rows_t{{"1001", "2027", "2", "6000.00", "6000.50"}}));
        SaveShot(dlg->grab(), "contribution_base.png");
    }

    // 工资项目: an item in use is never deleted; one annual bonus item at most; no taxed deduction.
    void payItemScreen_data() { AddEngineRows(); }
    void payItemScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资加减项 values (1001, 2027, 3, '绩效奖金', 100)"));
        auto dlg = OpenScreen<CPayItemDlg>(db.Connection());
        QCOMPARE(Rows(*dlg).size(), size_t(6));
        QCOMPARE(Rows(*dlg).front(), (QStringList{"绩效奖金", "收入", "是", "1", "普通"}));
        MessageRecorder boxes;
        const auto submit = [&](int button, const QStringList& entry) {
            Type(*dlg, IDC_PAY_ITEM_NAME, entry[0]);
            QVERIFY(Pick(*dlg, IDC_PAY_ITEM_TYPE, entry[1]));
            QVERIFY(Pick(*dlg, IDC_PAY_ITEM_TAXED, entry[2]));
            Type(*dlg, IDC_PAY_ITEM_ORDER, entry[3]);
            QVERIFY(Pick(*dlg, IDC_PAY_ITEM_KIND, entry[4]));
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, button);
        };
        submit(kAdd, {"年终奖", "收入", "是", "7", "全年一次性奖金"});
        QCOMPARE(boxes.Texts(), QStringList{"已有全年一次性奖金项目！"});
        submit(kAdd, {"罚款", "扣款", "是", "7", "普通"});
        QCOMPARE(boxes.Texts(), QStringList{"扣款项目在税后扣除，计税必须是“否”！"});
        submit(kAdd, {"借款", "扣款", "否", "0", "普通"});
        QCOMPARE(boxes.Texts(), QStringList{"序号必须是1到999的整数！"});
        submit(kAdd, {"独生子女费", "收入", "否", "7", "普通"});
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        QCOMPARE(Stored(db, "select 类型, 计税 from 工资项目 where 名称 = '独生子女费'"), (Rows_t{{"收入", "否"}}));
        ClickRow(*dlg, 0);
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(boxes.Texts(), QStringList{"该工资项目已有1条工资加减项，不能删除！"});
        QCOMPARE(Stored(db, "select count(*) from 工资项目"), (Rows_t{{"7"}}));
        SaveShot(dlg->grab(), "pay_items.png");
    }

    // 按上年平均工资生成: each employee's average 应发工资 of the year before, half up, clamped to the
    // floor and cap in force in January; those without months skipped; 否 and 取消 store nothing.
    void proposedBases_data() { AddEngineRows(); }
    void proposedBases()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资规则 values (2026, 1, '现行规则')"));
        QVERIFY(db.Exec("insert into 缴费参数 values (2027, 1, 8, 3000, 20000, 2, null, null, 0.5, null, null, "
                        "0, null, null, 0, null, null, 12, 2000, 30000, 0.15)"));
        // 1001: two months with their detail (应发工资 2500.00 and 2500.01, pay items included) and one
        // already paid in the year of the bases. 1002: a month without detail, whose 应发工资 is its nine
        // figures' sum, one of the year before that, and a base from January stored. 1003: only 2027.
        QVERIFY(db.Exec("insert into 工资 values (1001, 2026, 3, 2500, 200, 50, 12.5, 0, 0, 300, 3.75, 0, 1933.75), "
                        "(1001, 2026, 4, 1500, 120, 30, 7.5, 0, 0, 180, 2.25, 0, 2160.26), "
                        "(1001, 2027, 2, 2500, 240, 60, 15, 0, 0, 300, 4.5, 0, 1880.5), "
                        "(1002, 2026, 5, 40000, 3200, 800, 200, 0, 0, 4800, 60, 10000, 25940), "
                        "(1002, 2025, 12, 99999, 0, 0, 0, 0, 0, 0, 0, 0, 99999), "
                        "(1003, 2027, 1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000)"));
        QVERIFY(
            db.Exec("insert into 工资明细 values (1001, 2026, 3, '现行规则', '人事部', '经理', 0, 0, 0, 0, 0, 0, 0, "
                    "2500, 0, 0), (1001, 2026, 4, '现行规则', '人事部', '经理', 0, 0, 0, 0, 0, 0, 0, 2500.01, 0, 0)"));
        QVERIFY(db.Exec("insert into 缴费基数 values (1002, 2027, 1, 1, 1)"));
        // The expected bases, worked out here in fen.
        const auto average = [](std::initializer_list<qint64> months) {
            qint64 sum = 0;
            for (qint64 m : months) sum += m;
            return (2 * sum + qint64(months.size())) / (2 * qint64(months.size()));
        };
        const auto money = [](qint64 fen) {
            return QString::number(fen / 100) + '.' + QString::number(fen % 100).rightJustified(2, '0');
        };
        const qint64 a1 = average({250000, 250001}), a2 = average({4500000});
        const Rows_t proposed{{"1001", "张三", "2", money(a1), money(std::clamp<qint64>(a1, 300000, 2000000)),
                               money(std::clamp<qint64>(a1, 200000, 3000000)), ""},
                              {"1002", "李四", "1", money(a2), money(std::clamp<qint64>(a2, 300000, 2000000)),
                               money(std::clamp<qint64>(a2, 200000, 3000000)), "替换2027年1月起的缴费基数"},
                              {"1003", "王五", "0", "", "", "", "跳过：2026年没有工资"}};
        QCOMPARE(proposed[0][3], QStringLiteral("2500.01"));  // the half fen up

        MessageRecorder boxes;
        const auto open = [&](const QString& year) {
            auto dlg = OpenScreen<CBaseProposalDlg>(db.Connection());
            boxes.Clear();
            Type(*dlg, CBaseProposalDlg::kYearBox, year);
            Press(*dlg, CBaseProposalDlg::kProposeButton);
            return dlg;
        };
        QVERIFY(db.Exec("update 工资规则 set 起始月 = 2"));  // January 2026 under 原规则
        for (const auto& [year, message] : {std::pair{"2026", "2026年1月：原规则的月份不使用工资加减项和缴费基数！"},
                                            std::pair{"", "起始年不能为空！"}}) {
            auto dlg = open(year);
            QCOMPARE(boxes.Texts(), QStringList{message});
            QVERIFY(!dlg->Control<QPushButton>(CBaseProposalDlg::kSaveButton)->isEnabled());
        }
        QVERIFY(db.Exec("update 工资规则 set 起始月 = 1"));
        const Rows_t before = Stored(db, "select * from 缴费基数");
        {
            auto dlg = open("2027");
            QCOMPARE(boxes.Texts(), QStringList{});
            QCOMPARE(Rows(*dlg), proposed);
            QCOMPARE(TextOf(*dlg, CBaseProposalDlg::kSummaryLabel),
                     QStringLiteral("2027年1月起：生成2名员工的缴费基数，跳过1名"));
            SaveShot(dlg->grab(), "base_proposal.png");
            boxes.QueueAnswer(IDNO);
            Press(*dlg, CBaseProposalDlg::kSaveButton);
            QCOMPARE(boxes.Texts(), QStringList{"将保存2名员工2027年1月起的缴费基数，是否继续？"});
            Press(*dlg, IDCANCEL);
            QCOMPARE(Stored(db, "select * from 缴费基数"), before);
        }
        auto dlg = open("2027");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CBaseProposalDlg::kSaveButton);
        QCOMPARE(boxes.Texts(),
                 (QStringList{"将保存2名员工2027年1月起的缴费基数，是否继续？", "已保存2名员工2027年1月起的缴费基数。",
                              "以下员工该月的工资已经计算，缴费基数改变后请重新计算工资：员工号1001的2027年2月"}));
        QCOMPARE(Stored(db, "select * from 缴费基数 order by 员工号"),
                 (Rows_t{{"1001", "2027", "1", proposed[0][4], proposed[0][5]},
                         {"1002", "2027", "1", proposed[1][4], proposed[1][5]}}));
        QCOMPARE(Stored(db, "select 操作, 键 from 操作日志 where 表名 = '缴费基数' order by 序号"),
                 (Rows_t{{"添加", "员工号=1001,起始年=2027,起始月=1"}, {"修改", "员工号=1002,起始年=2027,起始月=1"}}));
    }

    // 年终奖计税: the choice decides how a computed month taxes the bonus; a year already paid says so.
    void bonusChoiceScreen_data() { AddEngineRows(); }
    void bonusChoiceScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资规则 values (2027, 1, '现行规则')"));
        QVERIFY(db.Exec("insert into 工资加减项 values (1002, 2027, 1, '全年一次性奖金', 36001)"));
        const auto januaryTax = [&] {
            CPayrollRun run;
            if (!run.Load(db.Connection(), {2027, 1, {}, {}, {}})) return QString();
            run.SetBasicPay(1, "5000");
            return run.Rows()[1].pay ? run.Rows()[1].pay->figures.incomeTax : QString();
        };
        // 单独计税 by default until 2027: 36,001 ÷ 12 in the 10 % row less 210; the pay itself is below
        // the threshold. 并入综合所得: (5,000 + 36,001 − 5,000 − 400 − 100 − 25 − 600) × 3 %.
        const qint64 separate = (3600100 * 10 + 50) / 100 - 21000;
        const qint64 merged = ((500000 + 3600100 - 500000 - 40000 - 10000 - 2500 - 60000) * 3 + 50) / 100;
        QCOMPARE(januaryTax(), AmountText(separate));
        CPayrollRun run;
        QVERIFY(run.Load(db.Connection(), {2027, 1, {}, {}, {}}));
        run.SetBasicPay(0, "");
        run.SetBasicPay(1, "5000");
        run.SetBasicPay(2, "");
        QCOMPARE(run.Store(db.Connection(), false).outcome, CPayrollRun::StoreResult::Done);

        auto dlg = OpenScreen<CBonusChoiceDlg>(db.Connection());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("年终奖计税"));
        QCOMPARE(TextOf(*dlg, IDC_BONUS_DEFAULT),
                 QStringLiteral("没有记录的纳税年度：2027年及以前单独计税，2028年起并入综合所得。"));
        MessageRecorder boxes;
        const auto submit = [&](const QString& year, const QString& taxation) {
            QVERIFY(Pick(*dlg, kEmployee, "1002"));
            Type(*dlg, IDC_YEAR, year);
            QVERIFY(Pick(*dlg, CBonusChoiceDlg::kTaxationPicker, taxation));
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, kAdd);
        };
        const std::pair<QString, QString> refused[] = {
            {"", "纳税年度不能为空！"}, {"1999", "允许的年份为2000-2050！"}, {"2027.5", "纳税年度必须是整数！"}};
        for (const auto& [year, message] : refused) {
            submit(year, kMergedBonus);
            QCOMPARE(boxes.Texts(), QStringList{message});
        }
        QCOMPARE(Stored(db, "select count(*) from 年终奖计税"), (Rows_t{{"0"}}));
        submit("2027", kMergedBonus);
        QCOMPARE(boxes.Texts(),
                 (QStringList{"你确认要登录这条数据吗？",
                              "该员工2027年已有1个月的工资已经计算，年终奖计税方式改变后请重新计算工资。"}));
        QCOMPARE(Rows(*dlg), (Rows_t{{"1002", "李四", "2027", "并入综合所得"}}));
        SaveShot(dlg->grab(), "bonus_choice.png");
        QCOMPARE(januaryTax(), AmountText(merged));
        // Back to 单独计税 by the row, not by the default.
        QVERIFY(Pick(*dlg, CBonusChoiceDlg::kTaxationPicker, kSeparateBonus));
        ClickRow(*dlg, 0);
        QVERIFY(Pick(*dlg, CBonusChoiceDlg::kTaxationPicker, kSeparateBonus));
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kModify);
        QCOMPARE(Stored(db, "select 计税方式 from 年终奖计税"), (Rows_t{{"单独计税"}}));
        QCOMPARE(januaryTax(), AmountText(separate));
    }

    // The items' sums in the run grid and the salary list, and a second bonus of the year merged: said
    // per employee by the grid, after its store and by the command.
    void itemSumsAndMergedBonus_data() { AddEngineRows(); }
    void itemSumsAndMergedBonus()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(db.Exec("insert into 工资规则 values (2027, 1, '现行规则')"));
        QVERIFY(db.Exec("insert into 工资项目 values ('独生子女费', '收入', '否', 7, '普通')"));
        QVERIFY(db.Exec(
            "insert into 工资加减项 values (1001, 2027, 1, '绩效奖金', 1000), (1001, 2027, 1, '独生子女费', 50), "
            "(1001, 2027, 1, '其他扣款', 200), (1001, 2027, 1, '岗位津贴', 300.5), "
            "(1002, 2027, 1, '全年一次性奖金', 36001), (1002, 2027, 2, '全年一次性奖金', 12000)"));
        MessageRecorder boxes;
        auto dlg = OpenScreen<CPayrollRunDlg>(db.Connection());
        const auto pay = [&](int month, const QString& first) {
            ShowMonth(*dlg, 2027, month);
            SetBasicPay(*dlg, 0, first);
            SetBasicPay(*dlg, 1, "5000");
            SetBasicPay(*dlg, 2, "");
            boxes.Clear();
            boxes.QueueAnswer(IDYES);
            Press(*dlg, CPayrollRunDlg::kSaveButton);
        };
        pay(1, "8000");
        QCOMPARE(boxes.Texts().size(), 2);  // the question and the count: nothing merged in January
        const QStringList first = GridRow(*dlg, 0);
        QCOMPARE(first[G::IncomeItems], QStringLiteral("1350.50"));  // 1000 + 50 + 300.50
        QCOMPARE(first[G::DeductionItems], QStringLiteral("200.00"));
        QCOMPARE(GridRow(*dlg, 1)[G::IncomeItems], QStringLiteral("36001.00"));
        // The row adds up: 应发 = basic + adjustment + income items; paid = 应发 − the rest.
        const auto fen = [](const QString& t) { return *ParseAmount(t); };
        QCOMPARE(fen(first[G::Gross]),
                 fen(first[G::BasicPay]) + fen(first[G::Adjustment]) + fen(first[G::IncomeItems]));
        QCOMPARE(fen(first[G::NetPay]), fen(first[G::Gross]) - fen(first[G::Contributions]) - fen(first[G::UnionFee]) -
                                            fen(first[G::IncomeTax]) - fen(first[G::DeductionItems]));
        QCOMPARE(GridRow(*dlg, 5)[G::IncomeItems], QStringLiteral("37351.50"));  // 合计
        QCOMPARE(GridRow(*dlg, 1)[G::Status], QStringLiteral("已保存"));
        QCOMPARE(dlg->Control<QTableView>(CPayrollRunDlg::kGrid)->horizontalHeader()->sectionSize(G::Status),
                 CPayrollRunDlg::kStatusWidth);

        // February: 1002's second bonus is merged; the grid and the store say so.
        ShowMonth(*dlg, 2027, 2);
        SetBasicPay(*dlg, 0, "");
        QCOMPARE(GridRow(*dlg, 1)[G::Status], QStringLiteral("未计算；") + kBonusMergedNotice);
        QCOMPARE(dlg->Model().data(dlg->Model().index(1, G::Status), Qt::ToolTipRole).toString(), kBonusMergedNotice);
        // The notice reads in the cell, not only in its tooltip.
        auto* grid = dlg->Control<QTableView>(CPayrollRunDlg::kGrid);
        QVERIFY(grid->horizontalHeader()->sectionSize(G::Status) >
                grid->fontMetrics().horizontalAdvance(GridRow(*dlg, 1)[G::Status]));
        SaveShot(dlg->grab(), "payroll_run_items.png");
        pay(2, "");
        QCOMPARE(boxes.Texts().last(), kBonusMergedNotice + "\n1002 李四");

        // The salary list shows the stored sums, also after a store that reads only its rows again.
        auto salary = OpenScreen<CSalaryDlg>(db.Connection());
        const auto sums = [&] {
            Rows_t cells;
            for (const QStringList& row : Rows(*salary)) cells.push_back({row[0], row[3], row[14], row[15]});
            return cells;
        };
        QCOMPARE(ListOf(*salary)->model()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("扣款项目"));
        QCOMPARE(sums(), (Rows_t{{"1001", "1", "1350.50", "200.00"},
                                 {"1002", "1", "36001.00", "0.00"},
                                 {"1002", "2", "12000.00", "0.00"}}));
        QVERIFY(db.Exec("update 工资加减项 set 金额 = 700 where 员工号 = 1001 and 项目 = '其他扣款'"));
        ClickRow(*salary, 0);
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*salary, kModify);
        QCOMPARE(sums()[0], (QStringList{"1001", "1", "1350.50", "700.00"}));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        CListView list;
        QVERIFY(FillListView(rs, list, SalaryList::Statement(db.Connection())) == 3);
        QVERIFY(RefillListRows(rs, list, SalaryList::Statement(db.Connection()), {"g.员工号"}, {1001}));

        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const AdminRun r = Admin(dir.path(), {"payroll", "2027-02", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(
            r.out.contains("1002\t李四\t已保存\t" + GridRow(*dlg, 1)[G::NetPay] + "\t" + kBonusMergedNotice + "\n"),
            qPrintable(r.out));
    }

    // quorvan-admin payroll: the lines, the total and the exit codes.
    void command_data() { AddEngineRows(); }
    void command()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonths(db));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        for (const QStringList& bad :
             {QStringList{"payroll", "2026-13"}, QStringList{"payroll", "2026-3"},
              QStringList{"payroll", "2026-03", "--state"}, QStringList{"payroll", "2026-03", "-x"}})
            QCOMPARE(Admin(dir.path(), bad).exitCode, 2);

        const QString lines =
            "1001\t张三\t%1\t3483.79\n1002\t李四\t%1\t2787.00\n1003\t王五\t跳过：没有以前月份的工资\t\n";
        AdminRun r = Admin(dir.path(), {"payroll", "2026-03", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, lines.arg("未计算") + "合计\t2名员工\t待保存2名\t6270.79\n");
        QCOMPARE(Stored(db, "select count(*) from 工资 where 月 = 3"), (Rows_t{{"0"}}));
        r = Admin(dir.path(), {"payroll", "2026-03", "--department", "人事部"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "1001\t张三\t已保存\t3483.79\n合计\t1名员工\t已保存1名\t3483.79\n");
        r = Admin(dir.path(), {"payroll", "2026-03"});
        QCOMPARE(r.out, lines.arg("已保存") + "合计\t2名员工\t已保存1名\t6270.79\n");

        // A carried pay that 原规则 refuses: nothing of the month is stored.
        QVERIFY(db.Exec("update 工资 set 基本工资 = 4000.5 where 员工号 = 1002 and 月 = 3"));
        r = Admin(dir.path(), {"payroll", "2026-04"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, "1002 李四：基本工资必须为整数！\n有1名员工的工资不能保存，未保存任何工资\n");
        QCOMPARE(Stored(db, "select count(*) from 工资 where 月 = 4"), (Rows_t{{"0"}}));
    }
};

QTEST_MAIN(TestPayrollRun)
#include "test_payroll_run.moc"
