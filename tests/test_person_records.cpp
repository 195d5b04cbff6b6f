#include "controls/UiHelper.h"
#include "screens/payroll/PayrollRunDlg.h"
#include "screens/payroll/PayslipDlg.h"
#include "screens/records/ContractDlg.h"
#include "screens/records/EmployeeDlg.h"
#include "screens/records/LeaveDlg.h"
#include "screens/records/PersonDialogs.h"
#include "domain/records/PersonRules.h"
#include "domain/operations/DemoData.h"
#include "domain/payroll/PayrollRun.h"
#include "domain/records/PersonStore.h"
#include "domain/records/TableImport.h"
#include "tests/support/AdminRun.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"

#include <QTest>

namespace {

// The rows of a file as its reader gives them, from line 1.
TableFileContent Content(const std::vector<QStringList>& rows)
{
    TableFileContent content;
    for (size_t i = 0; i < rows.size(); ++i) content.rows.push_back({int(i) + 1, rows[i]});
    return content;
}

// Valid numbers: the check character computed over the first 17 digits.
const QString kMaleId = QStringLiteral("11010119900307029X");    // 17th digit 9: 男, born 1990-03-07
const QString kFemaleId = QStringLiteral("110101198505060003");  // 17th digit 0: 女, born 1985-05-06
const QString kOtherFemaleId = QStringLiteral("11010119920815004X");

QDate D(const char* text) { return DateOf(QString::fromLatin1(text)); }

// Answers the text questions for its lifetime, recording the prompts.
class TextAnswers
{
public:
    explicit TextAnswers(std::optional<QString> answer)
    {
        m_previous = CUiHelper::SetTextAnswerer([this, answer](const QString& prompt) {
            m_prompts << prompt;
            return answer;
        });
    }
    ~TextAnswers() { CUiHelper::SetTextAnswerer(m_previous); }
    QStringList m_prompts;

private:
    CUiHelper::TextAnswerer m_previous;
};

#define OPEN_FIXTURE(db)          \
    QFETCH(DbEngine, engine);     \
    TestDatabase db(engine);      \
    QUORVAN_REQUIRE_DATABASE(db); \
    QVERIFY(SeedStaff(db))

}  // namespace

class TestPersonRecords : public QObject
{
    Q_OBJECT
private slots:
    void idNumberChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid with X") << kMaleId << "1990-03-07"
                                      << "男"
                                      << "";
        QTest::newRow("lowercase x") << QString(kMaleId).replace('X', 'x') << ""
                                     << "男"
                                     << "";
        QTest::newRow("valid female") << kFemaleId << ""
                                      << "女"
                                      << "";
        QTest::newRow("wrong check digit") << "110101199003070291"
                                           << ""
                                           << "男"
                                           << "身份证号校验位不正确！";
        QTest::newRow("impossible date") << "110101199002300014"
                                         << ""
                                         << "男"
                                         << "身份证号中的出生日期不正确！";
        QTest::newRow("birth date differs") << kMaleId << "1990-03-08"
                                            << "男"
                                            << "身份证号中的出生日期与出生日期不一致！";
        QTest::newRow("sex mismatch") << kMaleId << ""
                                      << "女"
                                      << "身份证号与性别不一致！";
        QTest::newRow("15 characters") << "110101900307001"
                                       << ""
                                       << "男"
                                       << "身份证号必须是18位，由数字和末位的X组成！";
        QTest::newRow("letter inside") << "11010119900A07001X"
                                       << ""
                                       << "男"
                                       << "身份证号必须是18位，由数字和末位的X组成！";
    }
    void idNumberChecks()
    {
        QFETCH(QString, id);
        QFETCH(QString, birth);
        QFETCH(QString, sex);
        QFETCH(QString, message);
        PersonProfile p;
        p.number = "1001";
        p.idNumber = id;
        p.birthDate = birth;
        QCOMPARE(CheckProfile(p, sex, D("2027-01-03")), message);
    }

    // The other checks run together with the number's and join their messages.
    void profileChecksJoin()
    {
        PersonProfile p;
        p.idNumber = "110101199003070291";
        p.hireDate = "2020-05-01";
        p.leaveDate = "2020-04-30";
        p.workStartDate = "2027-01-04";  // after today
        p.phone = "010-1234 5678 转1";
        QCOMPARE(CheckProfile(p, "男", D("2027-01-03"), 1002),
                 QStringLiteral("身份证号校验位不正确！该身份证号已经属于员工1002！"
                                "参加工作日期必须是1900-01-01到今天之间的日期（yyyy-MM-dd）！"
                                "离职日期不能早于入职日期！联系电话只能包含数字、空格、+和-！"));
        p = {};
        p.birthDate = "1899-12-31";
        p.phone = "+86 010-12345678";
        QCOMPARE(CheckProfile(p, "男", D("2027-01-03")),
                 QStringLiteral("出生日期必须是1900-01-01到今天之间的日期（yyyy-MM-dd）！"));
    }

    void maskedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("ID number") << "11010119900307123X"
                                   << "110101********123X";
        QTest::newRow("bank account") << "6222021234567890123"
                                      << "622202*********0123";
        QTest::newRow("short") << "12345678"
                               << "****5678";
        QTest::newRow("four") << "1234"
                              << "****";
        QTest::newRow("empty") << ""
                               << "";
    }
    void maskedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(MaskedNumber(text), masked);
    }

    void annualLeave_data()
    {
        QTest::addColumn<QDate>("workStart");
        QTest::addColumn<QDate>("hire");
        QTest::addColumn<int>("days");
        // Working life counted at the end of 2027.
        QTest::newRow("0 years") << D("2027-03-01") << D("2027-03-01") << 0;
        QTest::newRow("9 years") << D("2018-06-01") << D("2015-01-01") << 5;
        QTest::newRow("10 years") << D("2017-12-31") << D("2015-01-01") << 10;
        QTest::newRow("19 years") << D("2008-06-01") << D("2015-01-01") << 10;
        QTest::newRow("20 years") << D("2007-12-01") << D("2015-01-01") << 15;
        // 184 days of 2027 left from 1 July: 184 / 365 * 10 = 5.04.
        QTest::newRow("hired mid-year") << D("2010-01-01") << D("2027-07-01") << 5;
        QTest::newRow("hired 31 December") << D("2000-01-01") << D("2027-12-31") << 0;
        QTest::newRow("hired after the year") << D("2000-01-01") << D("2028-02-01") << 0;
        QTest::newRow("no working life") << QDate() << D("2020-01-01") << 0;
    }
    void annualLeave()
    {
        QFETCH(QDate, workStart);
        QFETCH(QDate, hire);
        QFETCH(int, days);
        QCOMPARE(AnnualLeaveDays(workStart, hire, 2027), days);
    }

    void contractChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("probation");
        QTest::addColumn<QString>("message");
        QTest::newRow("fixed term") << "固定期限"
                                    << "2027-01-01"
                                    << "2029-12-31"
                                    << "2027-06-30"
                                    << "";
        QTest::newRow("open-ended") << "无固定期限"
                                    << "2030-01-01"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("end before start") << "固定期限"
                                          << "2027-01-01"
                                          << "2026-12-31"
                                          << ""
                                          << "结束日期必须晚于开始日期！";
        QTest::newRow("fixed without end") << "固定期限"
                                           << "2027-01-01"
                                           << ""
                                           << ""
                                           << "固定期限合同必须有结束日期！";
        QTest::newRow("probation 6 months and a day") << "固定期限"
                                                      << "2027-01-01"
                                                      << "2029-12-31"
                                                      << "2027-07-02"
                                                      << "试用期不能超过6个月！";
        QTest::newRow("probation after the end") << "以完成一定工作任务为期限"
                                                 << "2027-01-01"
                                                 << "2027-02-01"
                                                 << "2027-03-01"
                                                 << "试用期结束日期必须在合同期限内！";
        QTest::newRow("overlaps the earlier") << "固定期限"
                                              << "2026-12-31"
                                              << "2027-12-31"
                                              << ""
                                              << "与该员工的合同H1期限重叠！";
        QTest::newRow("overlaps the open-ended") << "无固定期限"
                                                 << "2029-01-01"
                                                 << ""
                                                 << ""
                                                 << "与该员工的合同H1期限重叠！";
    }
    void contractChecks()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, probation);
        QFETCH(QString, message);
        // Employee 1001 holds H1 to the end of 2026; H2 of another employee overlaps everything.
        const std::vector<LabourContract> others = {
            {1001, "H1", kFixedTermContract, D("2024-01-01"), D("2026-12-31"), {}},
            {1002, "H2", kOpenEndedContract, D("2000-01-01"), {}, {}}};
        const LabourContract c{1001, "H9", type, DateOf(start), DateOf(end), DateOf(probation)};
        QString expected = message;
        if (QTest::currentDataTag() == QByteArray("overlaps the open-ended")) {
            // Open-ended from 2029 overlaps nothing of 1001; against an open-ended H1 it does.
            std::vector<LabourContract> withOpen = others;
            withOpen[0].type = kOpenEndedContract;
            withOpen[0].end = {};
            QCOMPARE(CheckContract(c, others), QString());
            QCOMPARE(CheckContract(c, withOpen), expected);
            return;
        }
        QCOMPARE(CheckContract(c, others), expected);
    }

    // The reminder list on a fixed day, one employee per situation.
    void reminders()
    {
        const QDate today = D("2027-03-01");
        const std::vector<ReminderPerson> people = {
            {1, "甲", D("2025-03-01"), {}},               // contract ends in 30 days
            {2, "乙", D("2025-03-01"), {}},               // ends in 31 days: not yet
            {3, "丙", D("2026-02-01"), {}},               // ended, no later contract
            {4, "丁", D("2026-02-01"), {}},               // ended, but a later one follows
            {5, "戊", D("2027-02-20"), {}},               // probation ends in 15 days
            {6, "己", D("2027-02-10"), {}},               // no contract: due a month after hiring
            {7, "庚", D("2021-01-01"), {}},               // second fixed-term contract ends
            {8, "辛", D("2017-01-01"), {}},               // ten years in the company
            {9, "壬", D("2020-01-01"), D("2027-02-28")},  // left: nothing
            {10, "癸", {}, {}},                           // no contract, no hire date
        };
        const std::vector<LabourContract> contracts = {
            {1, "A", kFixedTermContract, D("2025-03-01"), D("2027-03-31"), {}},
            {2, "B", kFixedTermContract, D("2025-03-01"), D("2027-04-01"), {}},
            {3, "C", kFixedTermContract, D("2026-02-01"), D("2027-02-01"), {}},
            {4, "D1", kFixedTermContract, D("2026-02-01"), D("2027-02-01"), {}},
            {4, "D2", kOpenEndedContract, D("2027-02-02"), {}, {}},
            {5, "E", kFixedTermContract, D("2027-02-20"), D("2030-02-19"), D("2027-03-16")},
            {7, "G1", kFixedTermContract, D("2021-01-01"), D("2023-12-31"), {}},
            {7, "G2", kFixedTermContract, D("2024-01-01"), D("2027-03-20"), {}},
            {8, "H", kFixedTermContract, D("2024-04-01"), D("2027-03-25"), {}},
            {9, "I", kFixedTermContract, D("2020-01-01"), D("2027-03-05"), {}},
        };
        QStringList lines;
        for (const ReminderItem& item : DueReminders(people, contracts, today, {}))
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(item.employee)
                         .arg(item.What(), DateText(item.date))
                         .arg(item.daysLeft);
        QCOMPARE(lines, (QStringList{
                            "3 合同已到期 2027-02-01 -28",
                            "6 未签订劳动合同 2027-03-10 9",
                            "5 试用期即将结束 2027-03-16 15",
                            "7 合同即将到期 2027-03-20 19",
                            "7 应订立无固定期限劳动合同 2027-03-20 19",
                            "8 合同即将到期 2027-03-25 24",
                            "8 应订立无固定期限劳动合同 2027-03-25 24",
                            "1 合同即将到期 2027-03-31 30",
                            "10 未签订劳动合同  0",
                        }));
        // The windows are settings: a contract window of 31 days takes in employee 2.
        ReminderWindows wider;
        wider.contractDays = 31;
        QCOMPARE(DueReminders(people, contracts, today, wider).size(), size_t(10));
    }

    void reminderWindowsFromSettings()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("SysSet.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Server]\nhost=.\n[Reminders]\ncontract_days = 60\nprobation_days=abc\n");
        f.close();
        const ReminderWindows w = ReadReminderWindows(ini);
        QCOMPARE(w.contractDays, 60);
        QCOMPARE(w.probationDays, 15);  // not a number: the default
        // Hidden for the day it was hidden on only.
        const QString hidden = dir.filePath(kRemindersHiddenFile);
        QVERIFY(!RemindersHiddenOn(hidden, D("2027-03-01")));
        QVERIFY(HideRemindersOn(hidden, D("2027-03-01")));
        QVERIFY(RemindersHiddenOn(hidden, D("2027-03-01")));
        QVERIFY(!RemindersHiddenOn(hidden, D("2027-03-02")));
    }

    // The profile dialog stores the profile in full, the number upper case, and the age with it.
    void profileStoresAndSetsAge_data() { AddEngineRows(); }
    void profileStoresAndSetsAge()
    {
        OPEN_FIXTURE(db);
        const QDate today = QDate::currentDate();
        const QDate birth(1990, 3, 7);
        {
            CProfileDlg dlg(&db.Connection(), "1001", "张三");
            PersonProfile p = dlg.Entered();
            QCOMPARE(p.birthDate, QString());  // an empty date entry stays empty
            p.idNumber = QString(kMaleId).replace('X', 'x');
            p.birthDate = DateText(birth);
            p.hireDate = "2015-07-01";
            p.bankAccount = "6222021234567890123";
            p.phone = "138 0000 0000";
            dlg.Show(p);
            QCOMPARE(dlg.Entered().birthDate, QStringLiteral("1990-03-07"));
            MessageRecorder boxes;
            QVERIFY(dlg.Store());
            QCOMPARE(boxes.Texts(), QStringList{});
        }
        QCOMPARE(Stored(db, "select 身份证号, 出生日期, 入职日期, 银行账号, 离职日期 from 员工档案"),
                 (Rows_t{{kMaleId, "1990-03-07", "2015-07-01", "6222021234567890123", ""}}));
        QCOMPARE(Stored(db, "select 年龄 from 员工 where 员工号=1001"),
                 (Rows_t{{QString::number(AgeOn(birth, today))}}));
        QCOMPARE(Stored(db, "select 操作, 表名 from 操作日志 order by 序号"),
                 (Rows_t{{"添加", "员工档案"}, {"修改", "员工"}}));

        // Another employee with the same number, and a sex that does not match it: refused, nothing stored.
        CProfileDlg other(&db.Connection(), "1002", "李四");
        PersonProfile p = other.Entered();
        p.idNumber = kMaleId;
        other.Show(p);
        MessageRecorder boxes;
        QVERIFY(!other.Store());
        QCOMPARE(boxes.Texts(), QStringList{"身份证号与性别不一致！该身份证号已经属于员工1001！"});
        QCOMPARE(Stored(db, "select count(*) from 员工档案"), (Rows_t{{"1"}}));
    }

    // Ages are kept by the birth date: across a birthday with a fixed day.
    void agesGrowAcrossABirthday_data() { AddEngineRows(); }
    void agesGrowAcrossABirthday()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 员工档案 (员工号, 出生日期) values (1001, '1990-06-15'), (1002, '2000-01-01'), "
                        "(1003, '')"));
        QCOMPARE(UpdateChangedAges(db.Connection(), D("2027-06-14")), 2);  // 1001: 30 -> 36, 1002: 28 -> 27
        QCOMPARE(Stored(db, "select 年龄 from 员工 order by 员工号"), (Rows_t{{"36"}, {"27"}, {"35"}}));
        QCOMPARE(UpdateChangedAges(db.Connection(), D("2027-06-14")), 0);  // a second login that day
        QCOMPARE(UpdateChangedAges(db.Connection(), D("2027-06-15")), 1);
        QCOMPARE(Stored(db, "select 年龄 from 员工 order by 员工号"), (Rows_t{{"37"}, {"27"}, {"35"}}));
        QCOMPARE(Stored(db, "select count(*) from 操作日志 where 表名='员工' and 操作='修改'"), (Rows_t{{"3"}}));

        // A read-only database is left as it is, without a word.
        QVERIFY(db.Connection().ExecuteQuietly(
            engine == DbEngine::Sqlite ? "PRAGMA query_only=1" : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
            {}));
        MessageRecorder boxes;
        QCOMPARE(UpdateChangedAges(db.Connection(), D("2028-06-15")), -1);
        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(Stored(db, "select 年龄 from 员工 where 员工号=1001"), (Rows_t{{"37"}}));
    }

    // An employee with records leaves instead of being deleted; one without any still deletes.
    void deleteRefusedWithRecords_data() { AddEngineRows(); }
    void deleteRefusedWithRecords()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 休假 values (1001, 2026, 3, 2), (1001, 2026, 4, 1)"));
        QVERIFY(db.Exec("insert into 劳动合同 values (1001, 'H1', '固定期限', '2024-01-01', '2026-12-31', '', '')"));
        QVERIFY(db.Exec("insert into 员工档案 (员工号) values (1002)"));
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        MessageRecorder boxes;
        for (const char* number : {"1001", "1002"}) {
            Type(*dlg, 1006, number);
            Type(*dlg, 1007, "x");
            Press(*dlg, IDC_DELETE);
        }
        QCOMPARE(boxes.Texts(),
                 (QStringList{"该员工有3条记录，不能删除，请办理离职！", "该员工有1条记录，不能删除，请办理离职！"}));
        QCOMPARE(Stored(db, "select count(*) from 员工"), (Rows_t{{"3"}}));
        boxes.Clear();
        Type(*dlg, 1006, "1003");
        Type(*dlg, 1007, "x");
        boxes.QueueAnswer(IDYES);
        Press(*dlg, IDC_DELETE);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要删除这条数据吗？"});
        QCOMPARE(Stored(db, "select 员工号 from 员工 order by 员工号"), (Rows_t{{"1001"}, {"1002"}}));
    }

    // Leaving sets the date, the reason and the state in one change.
    void leavingTheCompany_data() { AddEngineRows(); }
    void leavingTheCompany()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 人员状态 values (3, '离职')"));
        QVERIFY(db.Exec("insert into 员工档案 (员工号, 入职日期) values (1002, '2020-01-01')"));
        CLeavingDlg dlg(&db.Connection(), "1002", "李四");
        QCOMPARE(dlg.StatePicker()->currentText(), QStringLiteral("离职"));  // proposed
        QCOMPARE(dlg.StatePicker()->count(), 3);
        dlg.DateEntry()->setDate(QDate(2019, 12, 31));
        MessageRecorder boxes;
        QVERIFY(!dlg.Store());
        QCOMPARE(boxes.Texts(), QStringList{"离职日期不能早于入职日期！"});
        dlg.DateEntry()->setDate(QDate(2026, 12, 31));
        dlg.ReasonEntry()->setText("个人原因");
        QVERIFY(dlg.Store());
        QCOMPARE(
            Stored(db, "select d.离职日期, d.离职原因, y.人员状态 from 员工档案 d join 员工 y on y.员工号=d.员工号"),
            (Rows_t{{"2026-12-31", "个人原因", "离职"}}));
        // Without a profile the leaving makes one.
        CLeavingDlg second(&db.Connection(), "1003", "王五");
        QVERIFY(second.Store());
        QCOMPARE(Stored(db, "select count(*) from 员工档案 where 员工号=1003 and 离职日期 is not null"),
                 (Rows_t{{"1"}}));
    }

    // A Modify that changes 现部门 or 现职位 writes the move in the same change, with its reason.
    void transfersOnModify_data() { AddEngineRows(); }
    void transfersOnModify()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        MessageRecorder boxes;
        {
            TextAnswers reason(QStringLiteral("工作需要"));
            ClickRow(*dlg, 0);  // 1001, 人事部 经理
            QVERIFY(Pick(*dlg, 1018, "技术部"));
            boxes.QueueAnswer(IDYES);
            Press(*dlg, IDC_MODIFY);
            QCOMPARE(reason.m_prompts, QStringList{"调动原因（可不填）："});
            // A Modify that keeps the place asks nothing and writes no move.
            ClickRow(*dlg, 1);
            Type(*dlg, 1009, "博士");
            boxes.QueueAnswer(IDYES);
            Press(*dlg, IDC_MODIFY);
            QCOMPARE(reason.m_prompts.size(), 1);
        }
        const QString today = DateText(QDate::currentDate());
        QCOMPARE(Stored(db, "select 员工号, 日期, 原部门, 新部门, 原职位, 新职位, 原因 from 调动记录"),
                 (Rows_t{{"1001", today, "人事部", "技术部", "经理", "经理", "工作需要"}}));
        QCOMPARE(Stored(db, "select 现部门 from 员工 where 员工号=1001"), (Rows_t{{"技术部"}}));
        {
            // Cancelling the reason question changes nothing.
            TextAnswers cancel(std::nullopt);
            ClickRow(*dlg, 0);
            QVERIFY(Pick(*dlg, 1019, "职员"));
            boxes.QueueAnswer(IDYES);
            Press(*dlg, IDC_MODIFY);
        }
        QCOMPARE(Stored(db, "select 现职位 from 员工 where 员工号=1001"), (Rows_t{{"经理"}}));
        QCOMPARE(Stored(db, "select count(*) from 调动记录"), (Rows_t{{"1"}}));

        CTransferListDlg moves(&db.Connection(), "1001", "张三");
        QCOMPARE(moves.List().RowCount(), 1);
        QCOMPARE(moves.List().ItemText(0, 2), QStringLiteral("技术部"));
    }

    // A payslip printed after a move shows the department of its month.
    void payslipHistoricalDepartment_data() { AddEngineRows(); }
    void payslipHistoricalDepartment()
    {
        OPEN_FIXTURE(db);
        // 1001 was in 后勤部 until 1 February, in 人事部 (where he is now) from then on; 1002 never moved.
        QVERIFY(db.Exec("insert into 调动记录 values (1001, '2026-02-01', '后勤部', '技术部', '职员', '经理', ''), "
                        "(1001, '2026-03-05', '技术部', '人事部', '经理', '经理', '')"));
        for (const char* month : {"1", "2", "3"})
            QVERIFY(
                db.Exec(QStringLiteral("insert into 工资 values (1001, 2026, %1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000), "
                                       "(1002, 2026, %1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000)")
                            .arg(month)));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        auto departments = [&](int month, const QString& only = QString()) {
            QStringList listed;
            for (const PayslipRow& row :
                 CPayslipDlg::LoadRows(rs, 2026, month, only).value_or(std::vector<PayslipRow>{}))
                listed << row.number + ' ' + row.department;
            return listed;
        };
        QCOMPARE(departments(1), (QStringList{"1001 后勤部", "1002 技术部"}));
        QCOMPARE(departments(2), (QStringList{"1001 技术部", "1002 技术部"}));
        QCOMPARE(departments(3), (QStringList{"1001 人事部", "1002 技术部"}));
        QCOMPARE(departments(2, "技术部"), (QStringList{"1001 技术部", "1002 技术部"}));
        QCOMPARE(departments(3, "技术部"), (QStringList{"1002 技术部"}));
        // A salary computed by the run keeps the department it was computed in.
        QVERIFY(db.Exec("insert into 工资明细 values (1002, 2026, 2, '原规则', '销售部', '职员', 0, 0, 0, 0, 0, 0, 0, "
                        "3000, null, null)"));
        QCOMPARE(departments(2), (QStringList{"1001 技术部", "1002 销售部"}));
        QCOMPARE(departments(2, "销售部"), (QStringList{"1002 销售部"}));
    }

    // The month's payroll computed before a move keeps its department, also when computed again.
    void payrollRunKeepsItsDepartment_data() { AddEngineRows(); }
    void payrollRunKeepsItsDepartment()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 工资 values (1001, 2026, 1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000)"));
        CPayrollRun run;
        const PayrollSelection february{2026, 2, {}, {}, {}};
        QVERIFY(run.Load(db.Connection(), february));
        QCOMPARE(run.Store(db.Connection(), false).outcome, CPayrollRun::StoreResult::Done);
        QCOMPARE(Stored(db, "select 部门 from 工资明细 where 员工号=1001 and 月=2"), (Rows_t{{"人事部"}}));
        QVERIFY(db.Exec("update 员工 set 现部门='后勤部', 现职位='职员' where 员工号=1001"));
        QVERIFY(db.Exec("update 工资 set 基本工资=3100 where 员工号=1001 and 月=2"));  // so that it computes again
        CPayrollRun again;
        QVERIFY(again.Load(db.Connection(), february));
        QCOMPARE(again.Rows().front().department, QStringLiteral("人事部"));
        const CPayrollRun::StoreResult recomputed = again.Store(db.Connection(), true);
        QCOMPARE(recomputed.outcome, CPayrollRun::StoreResult::Done);
        QCOMPARE(recomputed.updated, 1);
        QCOMPARE(Stored(db, "select 部门, 职位 from 工资明细 where 员工号=1001 and 月=2"),
                 (Rows_t{{"人事部", "经理"}}));
    }

    // The run proposes every personnel state but the leaving one.
    void payrollRunLeavesOutThoseWhoLeft_data() { AddEngineRows(); }
    void payrollRunLeavesOutThoseWhoLeft()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 人员状态 values (3, '离职')"));
        QVERIFY(db.Exec("update 员工 set 人员状态='离职' where 员工号=1002"));
        auto dlg = OpenScreen<CPayrollRunDlg>(db.Connection());
        QCOMPARE(Combo(*dlg, CPayrollRunDlg::kStatePicker)->currentText(), QStringLiteral("全部（除离职）"));
        QStringList numbers;
        for (const PayrollRow& row : dlg->Run().Rows()) numbers << QString::number(row.number);
        QCOMPARE(numbers, (QStringList{"1001", "1003"}));
        QVERIFY(Pick(*dlg, CPayrollRunDlg::kStatePicker, QString()));  // 全部: the first entry with the empty key
        numbers.clear();
        for (const PayrollRow& row : dlg->Run().Rows()) numbers << QString::number(row.number);
        QCOMPARE(numbers, (QStringList{"1001", "1002", "1003"}));
    }

    // A move whose transfer row the database refuses leaves the employee as he was.
    void transferRefusedKeepsEmployee_data() { AddEngineRows(); }
    void transferRefusedKeepsEmployee()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("drop table 调动记录"));
        QVERIFY(db.Exec("create table 调动记录 (员工号 integer not null, 日期 text not null, 原部门 text, 新部门 text, "
                        "原职位 text, 新职位 text, 原因 text check (原因 <> '拒绝'))"));
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        MessageRecorder boxes;
        TextAnswers reason(QStringLiteral("拒绝"));
        ClickRow(*dlg, 0);
        QVERIFY(Pick(*dlg, 1018, "后勤部"));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, IDC_MODIFY);
        QCOMPARE(boxes.Texts().size(), 2);  // the question and the failed statement
        QVERIFY(boxes.Texts()[1].contains("调动记录"));
        QCOMPARE(Stored(db, "select 现部门 from 员工 where 员工号=1001"), (Rows_t{{"人事部"}}));
        QCOMPARE(Stored(db, "select count(*) from 操作日志 where 表名='员工'"), (Rows_t{{"0"}}));
    }

    // The contract screen stores through the pattern and refuses what the checks refuse.
    void contractScreen_data() { AddEngineRows(); }
    void contractScreen()
    {
        OPEN_FIXTURE(db);
        auto dlg = OpenScreen<CContractDlg>(db.Connection());
        QCOMPARE(Combo(*dlg, IDC_EMPLOYEE)->GetColumnText(1), QStringLiteral("1001 张三"));
        MessageRecorder boxes;
        QVERIFY(Pick(*dlg, IDC_EMPLOYEE, "1002"));
        Type(*dlg, IDC_CONTRACT_NUMBER, "HT-001");
        Type(*dlg, IDC_CONTRACT_START, "2027-01-01");
        Type(*dlg, IDC_CONTRACT_END, "2027-13-01");
        Press(*dlg, IDC_ADD);
        QCOMPARE(boxes.Texts(), QStringList{"结束日期必须是yyyy-MM-dd格式的日期！"});
        Type(*dlg, IDC_CONTRACT_END, "2029-12-31");
        Type(*dlg, IDC_PROBATION_END, "2027-03-31");
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, IDC_ADD);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        QCOMPARE(Rows(*dlg),
                 (Rows_t{{"1002", "李四", "HT-001", "固定期限", "2027-01-01", "2029-12-31", "2027-03-31", ""}}));

        // A second contract of the same employee that overlaps is refused.
        QVERIFY(Pick(*dlg, IDC_EMPLOYEE, "1002"));
        Type(*dlg, IDC_CONTRACT_NUMBER, "HT-002");
        QVERIFY(Pick(*dlg, IDC_CONTRACT_TYPE, "无固定期限"));
        Type(*dlg, IDC_CONTRACT_START, "2029-06-01");
        boxes.Clear();
        Press(*dlg, IDC_ADD);
        QCOMPARE(boxes.Texts(), QStringList{"与该员工的合同HT-001期限重叠！"});

        // Modify of the clicked contract: it does not overlap itself.
        ClickRow(*dlg, 0);
        Type(*dlg, IDC_CONTRACT_END, "2028-12-31");
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, IDC_MODIFY);
        QCOMPARE(Stored(db, "select 结束日期 from 劳动合同"), (Rows_t{{"2028-12-31"}}));
        ClickRow(*dlg, 0);
        boxes.QueueAnswer(IDYES);
        Press(*dlg, IDC_DELETE);
        QCOMPARE(Stored(db, "select count(*) from 劳动合同"), (Rows_t{{"0"}}));
    }

    // The leave screen tells the picked employee's annual leave of the year typed.
    void annualLeaveLine_data() { AddEngineRows(); }
    void annualLeaveLine()
    {
        OPEN_FIXTURE(db);
        QVERIFY(
            db.Exec("insert into 员工档案 (员工号, 入职日期, 参加工作日期) values (1002, '2015-01-01', '2012-05-01')"));
        QVERIFY(db.Exec("insert into 休假 values (1002, 2026, 3, 2), (1002, 2026, 8, 3), (1002, 2025, 1, 9)"));
        auto dlg = OpenScreen<CLeaveDlg>(db.Connection());
        QVERIFY(Pick(*dlg, IDC_EMPLOYEE, "1002"));
        Edit(*dlg, IDC_YEAR)->setText("2026");
        emit Edit(*dlg, IDC_YEAR)->textEdited("2026");
        QCOMPARE(TextOf(*dlg, IDC_ANNUAL_LEAVE), QStringLiteral("本年应休年假10天，已休5天，剩余5天"));
        Edit(*dlg, IDC_YEAR)->setText("2021");
        emit Edit(*dlg, IDC_YEAR)->textEdited("2021");
        QCOMPARE(TextOf(*dlg, IDC_ANNUAL_LEAVE), QStringLiteral("本年应休年假5天，已休0天，剩余5天"));
    }

    // quorvan-admin reminders: one line per item, the window from the settings or --days.
    void adminReminders_data() { AddEngineRows(); }
    void adminReminders()
    {
        OPEN_FIXTURE(db);
        const QDate today = QDate::currentDate();
        QVERIFY(
            db.Exec(QStringLiteral("insert into 劳动合同 values (1001, 'A', '固定期限', '2020-01-01', '%1', '', ''), "
                                   "(1002, 'B', '无固定期限', '2020-01-01', '', '', ''), "
                                   "(1003, 'C', '固定期限', '2020-01-01', '%2', '', '')")
                        .arg(DateText(today.addDays(10)), DateText(today.addDays(45)))));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        AdminRun run = Admin(dir.path(), {"reminders"});
        QCOMPARE(run.exitCode, 0);
        const QString a = DateText(today.addDays(10)) + "\t剩余10天\t1001\t张三\t合同即将到期\n";
        QCOMPARE(run.out, a);
        run = Admin(dir.path(), {"reminders", "--days", "45"});
        QCOMPARE(run.out, a + DateText(today.addDays(45)) + "\t剩余45天\t1003\t王五\t合同即将到期\n");
        QFile ini(dir.filePath("SysSet.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Reminders]\ncontract_days=5\n");
        ini.close();
        QCOMPARE(Admin(dir.path(), {"reminders"}).out, QString());
        QCOMPARE(Admin(dir.path(), {"reminders", "--days", "x"}).exitCode, 2);
    }

    // The card of one employee: as text and as a one-page PDF, personal numbers masked.
    void adminProfileCard_data() { AddEngineRows(); }
    void adminProfileCard()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec(QStringLiteral("insert into 员工档案 (员工号, 身份证号, 银行账号, 入职日期) values "
                                       "(1001, '%1', '6222021234567890123', '2015-07-01')")
                            .arg(kMaleId)));
        QVERIFY(db.Exec("insert into 工资 values (1001, 2026, 1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 3000)"));
        QVERIFY(db.Exec("insert into 调动记录 values (1001, '2026-02-01', '技术部', '人事部', '职员', '经理', '')"));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const AdminRun text = Admin(dir.path(), {"profile", "1001"});
        QCOMPARE(text.exitCode, 0);
        QVERIFY(text.out.startsWith("员工档案卡  1001 张三\n"));
        QVERIFY(text.out.contains("身份证号\t110101********029X"));
        QVERIFY(text.out.contains("银行账号\t622202*********0123"));
        QVERIFY(!text.out.contains(kMaleId));
        QVERIFY(text.out.contains("\n2026-02-01\t技术部\t人事部\t职员\t经理\t\n"));
        QVERIFY(text.out.contains("\n2026\t1\t3000.00\t0.00\t3000.00\n"));

        const QString pdf = dir.filePath("card.pdf");
        const AdminRun painted = Admin(dir.path(), {"profile", "1001", "--pdf", pdf});
        QCOMPARE(painted.exitCode, 0);
        QProcess toText;
        toText.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(toText.waitForFinished(30000));
        const QString pages = QString::fromUtf8(toText.readAllStandardOutput());
        QVERIFY2(pages.contains("110101********029X"), qPrintable(pages));
        QVERIFY(pages.contains("第1页 共1页"));
        QVERIFY(!pages.contains(kMaleId));

        QCOMPARE(Admin(dir.path(), {"profile", "9999"}).exitCode, 1);
        QCOMPARE(Admin(dir.path(), {"profile", "x"}).exitCode, 2);
    }

    // An employee file may add profile columns: checked as the profile dialog
    // checks, stored in 员工档案 with the employees; one bad row stores nothing.
    // A row bad for its 员工号 leaves its ID number to a later row.
    void importEmployeesWithProfiles_data() { AddEngineRows(); }
    void importEmployeesWithProfiles()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec(QStringLiteral("insert into 员工档案 (员工号, 身份证号) values (1001, '%1')").arg(kFemaleId)));
        const QStringList header = {"员工号", "员工名称", "性别",   "年龄",   "文化程度", "毕业学校", "人员状态",
                                    "原部门", "原职位",   "现部门", "现职位", "身份证号", "入职日期"};
        auto employee = [](const char* number, const char* sex, const QString& id, const char* hire) {
            return QStringList{number, "某", sex, "30", "", "", "在职", "", "", "", "", id, hire};
        };
        const TableDef* table = CTableImport::ImportTable("员工");
        QVERIFY(table);
        CTableImport import(db.Connection(), *table);
        QVERIFY(import.Check(
            Content({header, employee("2001", "男", QString(kMaleId).toLower(), "2020-01-01"),
                     employee("2002", "男", kMaleId, ""), employee("2003", "男", kFemaleId, ""),
                     employee("2004", "女", "", "2020-02-30"), employee("2005", "女", "", ""),
                     employee("1002", "女", kOtherFemaleId, ""), employee("2006", "女", kOtherFemaleId, "")})));
        QStringList messages;
        for (const ImportRow& row : import.BadRows()) messages << row.Message();
        QCOMPARE(messages, (QStringList{"第3行：该身份证号已经属于员工2001",
                                        "第4行：身份证号与性别不一致；该身份证号已经属于员工1001",
                                        "第5行：入职日期必须是1900-01-01到今天之间的日期（yyyy-MM-dd）",
                                        "第7行：员工号1002已经存在"}));
        QCOMPARE(import.Row(0).profile.value(0), QString(kMaleId));  // kept normalized
        QVERIFY(import.Row(4).profile.isEmpty());                    // 2005 gives no profile value
        QVERIFY(import.StoreGoodRows());
        QCOMPARE(Stored(db, "select 员工号, 身份证号, 入职日期 from 员工档案 order by 员工号"),
                 (Rows_t{{"1001", kFemaleId, ""}, {"2001", kMaleId, "2020-01-01"}, {"2006", kOtherFemaleId, ""}}));
        QCOMPARE(Stored(db, "select count(*) from 员工 where 员工号 in (2001, 2005)"), (Rows_t{{"2"}}));
        QCOMPARE(Stored(db, "select count(*) from 操作日志 where 表名='员工档案'"), (Rows_t{{"2"}}));
    }

    // Contracts from a file: the screen's checks, also against the good rows before;
    // a 合同编号 of digits is told by those checks alone.
    void importContracts_data() { AddEngineRows(); }
    void importContracts()
    {
        OPEN_FIXTURE(db);
        QVERIFY(db.Exec("insert into 劳动合同 values (1001, 'H1', '固定期限', '2024-01-01', '2026-12-31', '', ''), "
                        "(1001, '7', '固定期限', '2010-01-01', '2011-12-31', '', '')"));
        const QStringList header = {"员工号", "合同编号", "合同类型", "开始日期", "结束日期", "试用期结束日期", "备注"};
        const TableDef* table = CTableImport::ImportTable("劳动合同");
        QVERIFY(table);
        CTableImport import(db.Connection(), *table);
        QVERIFY(import.Check(Content({header,
                                      {"1001", "H2", "固定期限", "2027-01-01", "2029-12-31", "2027-03-31", ""},
                                      {"1001", "H3", "无固定期限", "2029-06-01", "", "", ""},
                                      {"1002", "H1", "无固定期限", "2020-01-01", "", "", ""},
                                      {"1002", "H4", "长期", "2020/01/01", "", "", ""},
                                      {"9999", "H5", "无固定期限", "2020-01-01", "", "", ""},
                                      {"1003", "H6", "无固定期限", "2020-01-01", "", "", ""},
                                      {"1002", "7", "固定期限", "2030-01-01", "2031-12-31", "", ""},
                                      {"1002", "8", "固定期限", "2032-01-01", "2032-12-31", "", ""},
                                      {"1002", "8", "固定期限", "2034-01-01", "2034-12-31", "", ""}})));
        QStringList messages;
        for (const ImportRow& row : import.BadRows()) messages << row.Message();
        QCOMPARE(messages, (QStringList{"第3行：与该员工的合同H2期限重叠", "第4行：合同编号H1已经存在",
                                        "第5行：开始日期必须是yyyy-MM-dd格式的日期", "第6行：员工号9999不存在",
                                        "第8行：合同编号7已经存在", "第10行：合同编号与第9行重复"}));
        QVERIFY(import.StoreGoodRows());
        QCOMPARE(Stored(db, "select 合同编号 from 劳动合同 where 合同编号 <> '7' order by 合同编号"),
                 (Rows_t{{"8"}, {"H1"}, {"H2"}, {"H6"}}));
    }

    // The demo's person records pass the checks the screens make.
    void demoRecordsPassTheChecks()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(InsertDemoData(db.Connection()));
        const Rows_t numbers = Stored(db, "select 员工号 from 员工档案 order by 员工号");
        QCOMPARE(numbers.size(), size_t(12));
        for (const QStringList& number : numbers) {
            const std::optional<PersonProfile> p = LoadProfile(db.Connection(), number[0]);
            QVERIFY(p);
            QCOMPARE(CheckProfileAgainstDatabase(db.Connection(), *p, D("2027-01-03")), QString());
        }
        const std::vector<LabourContract> contracts = LoadContracts(db.Connection());
        QCOMPARE(contracts.size(), size_t(20));
        for (const LabourContract& c : contracts) QCOMPARE(CheckContract(c, contracts), QString());
        QCOMPARE(UpdateChangedAges(db.Connection(), D("2026-04-01")), 0);  // the ages at the end of the demo's months
    }

    // Pictures of the screens for looking at, when a folder is named.
    void pictures()
    {
        if (ShotDir().isEmpty()) QSKIP("QUORVAN_SHOT_DIR not set");
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        QVERIFY(
            db.Exec(QStringLiteral("insert into 员工档案 (员工号, 身份证号, 出生日期, 入职日期, 参加工作日期) values "
                                   "(1001, '%1', '1990-03-07', '2015-07-01', '2012-07-01')")
                        .arg(kMaleId)));
        auto employees = OpenScreen<CEmployeeDlg>(db.Connection());
        SaveShot(employees->grab(), "employees.png");
        CProfileDlg profile(&db.Connection(), "1001", "张三");
        profile.show();
        SaveShot(profile.grab(), "profile.png");
        CLeavingDlg leaving(&db.Connection(), "1001", "张三");
        leaving.show();
        SaveShot(leaving.grab(), "leaving.png");
        auto leave = OpenScreen<CLeaveDlg>(db.Connection());
        Pick(*leave, IDC_EMPLOYEE, "1001");
        SaveShot(leave->grab(), "leave.png");
        CReminderDlg reminders(
            DueReminders({{1001, "张三", D("2015-07-01"), {}}},
                         {{1001, "A", kFixedTermContract, D("2024-01-01"), QDate::currentDate().addDays(9), {}}},
                         QDate::currentDate(), {}));
        reminders.show();
        SaveShot(reminders.grab(), "reminders.png");
    }
};

QTEST_MAIN(TestPersonRecords)
#include "test_person_records.moc"
