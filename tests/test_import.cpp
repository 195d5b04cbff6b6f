#include "app/ScreenCommands.h"
#include "data/DbAction.h"
#include "data/DbRecordset.h"
#include "domain/records/AuditTrail.h"
#include "screens/records/ImportDlg.h"
#include "domain/records/TableImport.h"
#include "controls/ControlIds.h"
#include "app/MainMenu.h"
#include "tests/support/ScreenDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <functional>

namespace {

const QByteArray kAttendanceHeader = "员工号,年,月,迟到时间,加班时间,出差天数\n";
const QByteArray kEmployeeHeader = "员工号,员工名称,性别,年龄,文化程度,毕业学校,人员状态,原部门,原职位,现部门,现职位\n";
const QString kNeedsOffice = QStringLiteral("读取工作簿需要LibreOffice Calc，或把文件另存为CSV（UTF-8）");

// Staff, lookups and one month of attendance already stored.
bool Seed(TestDatabase& db) { return SeedStaff(db) && db.Exec("insert into 考勤 values (1003, 2023, 12, 0, 0, 0)"); }

// Opened without QIODevice::Text, so the bytes reach the disk exactly as given, which the CRLF and
// bad-encoding cases depend on. An existing file is truncated. The path is returned so that a call
// can sit inside Check(...); a file that can't be opened ends the whole run through qFatal.
QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QString DataFile(const QString& name) { return qEnvironmentVariable("QUORVAN_SOURCE_DIR") + "/tests/data/" + name; }

// The fault of a refused file, or the message of every bad row and the number of good ones.
QStringList Outcome(const CTableImport& import)
{
    if (!import.Fault().isEmpty()) return {import.Fault()};
    QStringList out;
    for (const ImportRow& row : import.BadRows()) out << row.Message();
    out << QStringLiteral("good %1").arg(import.GoodCount());
    return out;
}

// Anything that doesn't begin with the full employee header counts as attendance. That includes
// attendance files with shuffled, missing or extra columns and the null content of the missing
// file.
QString TableOf(const QByteArray& csv) { return csv.startsWith(kEmployeeHeader) ? "员工" : "考勤"; }

// Ordered by employee, year and month so that the result can be compared with a list sorted by
// With().
const QString kAttendanceRows = "select * from 考勤 order by 员工号, 年, 月";

// The rows with some added, in order.
Rows_t With(Rows_t rows, const Rows_t& added)
{
    // The sort compares texts, while the query orders by the column values: as text, month "10"
    // comes before "2". Rows handed to this helper need keys for which both orders agree, as those
    // used below do.
    rows.insert(rows.end(), added.begin(), added.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs `then` on the next modal window of class T as soon as it is up.
template <class T>
void OnModal(std::function<void(T*)> then)
{
    // Call this before the action that opens the window: exec() blocks the caller, and the timer
    // fires inside its event loop. The type test lets several waiters be armed together, as for
    // the file box and the preview, each passing over the other's window. Whatever `then` captures
    // by reference has to live until the window has been handled.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, then] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible()) return;
        // Stopped before `then` runs, because `then` may open a nested event loop in which the
        // timer would fire again. Deletion is deferred since this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        then(modal);
    });
    timer->start();
}

// Answers the file box with a typed full path and Enter, as an operator would.
void ChooseFile(const QString& path, QString* title, QStringList* filters)
{
    // The pointers are captured by value and written later, once the box is up, so the caller's
    // title and filters must outlive the call that opens it.
    OnModal<QFileDialog>([=](QFileDialog* box) {
        *title = box->windowTitle();
        *filters = box->nameFilters();
        // fileNameEdit is the line edit inside Qt's own file dialog. If it isn't found, the box is
        // rejected so that its modal loop ends instead of waiting forever.
        auto* name = box->findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            box->reject();
            return;
        }
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// Tells whether the plugin file was built, not whether an office is installed; the workbook tests
// skip themselves when it is absent.
bool HavePlugin() { return QFileInfo::exists(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/libquorvan-calc.so"); }

}  // namespace

class TestImport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_officeTemp;  // TMPDIR of the office sessions: a profile left behind shows here

    // The name filter matters because the tests' own QTemporaryDir folders also land under TMPDIR
    // once initTestCase has set it. An empty list means that no office profile was left behind.
    QStringList OfficeProfiles() const { return QDir(m_officeTemp.path()).entryList({"quorvan-calc-*"}, QDir::Dirs); }

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase before the first test, so the variables are in place before
        // any workbook is opened. Tests that point the plugin variable elsewhere set this same
        // path again afterwards.
        qputenv("TMPDIR", m_officeTemp.path().toUtf8());
        qputenv("QUORVAN_CALC_PLUGIN", (qEnvironmentVariable("QUORVAN_RUN_DIR") + "/libquorvan-calc.so").toUtf8());
    }

    // Every rule and file fault: the row named by its line, with its reasons.
    void rules_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("file");  // name in the test folder; the content is not written when null
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("outcome");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1() + ' ';
            auto add = [&](const char* name, const QString& file, const QByteArray& content,
                           const QStringList& outcome) { QTest::newRow(n + name) << e << file << content << outcome; };
            add("integers", "a.csv",
                kAttendanceHeader + "1001,2024,1,三a,0,0\n1001,2024,2,1.5,1e3,\n1001,2024,3,12.0,+4,-0\n"
                                    "1001,2024,4,2147483648,0,0\n1001,2024,5,-2147483648,0,0\n",
                {"第2行：迟到时间“三a”不是整数",
                 "第3行：迟到时间“1.5”不是整数；加班时间“1e3”不是整数；出差天数不能为空",
                 "第5行：迟到时间“2147483648”不是整数", "第6行：迟到时间必须是0到744之间的整数", "good 1"});
            add("attendance rows", "a.csv",
                kAttendanceHeader + "9999,2024,1,0,0,0\n1001,2024,1,0,0,0\n1001,2024,1.0,1,1,1\n1003,2023,12,0,0,0\n"
                                    "1002,2024,1,0,0\n1002,2024,2,0,0,0,,\n1002,2024,3,0,0,0,7\n",
                {"第2行：员工号9999不存在", "第4行：与第3行重复", "第5行：考勤中已有员工号1003的2023年12月记录",
                 "第6行：应有6个值，实有5个", "第8行：应有6个值，实有7个", "good 2"});
            // A NUL would cut the text where a reader stops: the row is bad, in or out of quotes.
            add("nul", "e.csv",
                kEmployeeHeader +
                    QByteArray("2001,新\0人,,25,,,,,,,\n2002,\"a\0\",,25,,,\0,,,,\n2003,好,,25,,,,,,,\n", 66),
                {"第2行：第2列含有空字符", "第3行：第2列含有空字符；第7列含有空字符", "good 1"});
            add("employee rows", "e.csv",
                kEmployeeHeader + "1001,重复,男,30,,,,,,,\n2001,新人,,25,,,,,,,\n2001,又一个,女,26,,,,,,,\n"
                                  "2002,,未知,,,,,,,,\n2003,某,女,40,本科,某校,离职,财务部,总监,人事部,经理\n"
                                  "x,某,男,1,,,在职,后勤部,经理,技术部,职员\n",
                {"第2行：员工号1001已经存在", "第4行：与第3行重复",
                 "第5行：员工名称不能为空；性别只能是“男”或“女”；年龄不能为空",
                 "第6行：人员状态“离职”不在人员状态表中；原部门“财务部”不在部门表中；原职位“总监”不在职务表中",
                 "第7行：员工号“x”不是整数", "good 1"});
            add("columns in any order, trailing empty titles", "a.csv",
                "出差天数, 月 ,年,员工号,迟到时间,加班时间,,\n1,2,2024,1001,0,0\n", {"good 1"});
            add("missing column", "a.csv", "员工号,年,月,迟到时间,加班时间\n1001,2024,1,0,0\n",
                {"第1行：缺少列“出差天数”"});
            add("extra and repeated columns", "a.csv", "员工号,年,月,迟到时间,加班时间,出差天数,备注,年\n",
                {"第1行：多余的列“备注”；列“年”重复"});
            add("header only", "a.csv", kAttendanceHeader + "\n,,,,,\n", {"文件中没有数据行"});
            add("empty file", "a.csv", "", {"文件中没有数据行"});
            add("not UTF-8", "a.csv", kAttendanceHeader + "1001,2024,1,0,0,0\n1002,\xB2\xE2,1,0,0,0\n",
                {"第3行：不是UTF-8文本，请另存为“CSV UTF-8”"});
            add("quote left open", "a.csv",
                kAttendanceHeader + "1001,2024,1,0,0,0\n1002,2024,\"1,0,0,0\n1003,2024,1,0,0,0\n",
                {"第3行：引号不成对"});
            add("stray quote", "a.csv", kAttendanceHeader + "1001,2024,1,0,0,0\n1002,20\"24,1,0,0,0\n",
                {"第3行：引号不成对"});
            add("unsupported type", "a.txt", kAttendanceHeader,
                {"不支持的文件类型.txt（可用 .csv、.xls、.xlsx、.ods）"});
            add("missing file", "gone.csv", QByteArray(), {"无法读取文件%1：No such file or directory"});
        }
    }
    void rules()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, outcome);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        if (!content.isNull()) WriteFile(path, content);
        CTableImport import(db.Connection(), *CTableImport::ImportTable(TableOf(content)));
        QCOMPARE(import.Check(path), outcome.size() > 1 || outcome.front().startsWith("good"));
        if (!outcome.isEmpty()) outcome.front().replace("%1", path);
        QCOMPARE(Outcome(import), outcome);
    }

    // One table of employees written every way a CSV comes: rows start on the
    // lines they start on, quoted fields keep commas, quotes and line breaks, and
    // what is stored is what was checked. No office is needed for any of it.
    void csvForms_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QByteArray>("lineEnd");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql})
            for (bool bom : {false, true})
                for (const char* end : {"\n", "\r\n"})
                    QTest::newRow(TestDatabase::EngineName(e).toLatin1() + (bom ? " BOM" : " no BOM") +
                                  (end[1] ? " CRLF" : " LF"))
                        << e << bom << QByteArray(end);
    }
    void csvForms()
    {
        QFETCH(DbEngine, engine);
        QFETCH(bool, bom);
        QFETCH(QByteArray, lineEnd);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        QByteArray csv = QByteArray(bom ? "\xEF\xBB\xBF" : "") + kEmployeeHeader +
                         "2001,\"赵,六\",男,31,\"本\"\"科\",\"北京\n大学\",在职,人事部,职员,技术部,经理\n"
                         "\n"
                         "  2002 , 钱七 ,女, \"27\" ,,,,,,,\n";
        csv.replace("\n", lineEnd);
        QTemporaryDir dir;
        qputenv("QUORVAN_CALC_PLUGIN", "/nonexistent/libquorvan-calc.so");
        CTableImport import(db.Connection(), *CTableImport::ImportTable("员工"));
        const bool checked = import.Check(WriteFile(dir.filePath("staff.CSV"), csv));
        qputenv("QUORVAN_CALC_PLUGIN", (qEnvironmentVariable("QUORVAN_RUN_DIR") + "/libquorvan-calc.so").toUtf8());
        QVERIFY2(checked, qPrintable(import.Fault()));
        QCOMPARE(import.RowCount(), size_t(2));
        const QString school = QString::fromUtf8("北京" + lineEnd + "大学");
        QCOMPARE(import.Row(0).line, 2);
        QCOMPARE(import.Row(0).values, (QStringList{"2001", "赵,六", "男", "31", "本\"科", school, "在职", "人事部",
                                                    "职员", "技术部", "经理"}));
        QCOMPARE(import.Row(1).line, 5);
        QCOMPARE(import.Row(1).values, (QStringList{"2002", "钱七", "女", "27", "", "", "", "", "", "", ""}));
        QVERIFY(import.StoreGoodRows());
        QCOMPARE(Stored(db, "select * from 员工 where 员工号 > 2000 order by 员工号"),
                 (Rows_t{import.Row(0).values, import.Row(1).values}));
        // Optional columns left empty are empty texts, as the screen stores them.
        QCOMPARE(Stored(db, "select count(*) from 员工 where 员工号 = 2002 and 文化程度 = '' and 现职位 = ''"),
                 (Rows_t{{"1"}}));
    }

    // Good rows only: exactly the good rows go in, every other row stays as it was.
    void storesExactlyTheGoodRows_data() { AddEngineRows(true); }
    void storesExactlyTheGoodRows()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        const Rows_t before = Stored(db, kAttendanceRows);
        QTemporaryDir dir;
        CTableImport import(db.Connection(), *CTableImport::ImportTable("考勤"));
        QVERIFY(import.Check(WriteFile(dir.filePath("a.csv"), kAttendanceHeader +
                                                                  "1001,2024,1,0,12.0,1\n1003,2023,12,5,5,5\n"
                                                                  "1002,2024,1,1,2,3\n1002,2024,1,9,9,9\n")));
        QCOMPARE(import.GoodCount(), 2);
        db.Connection().SetOperatorName("导入员");
        QVERIFY(import.StoreGoodRows());
        QCOMPARE(Stored(db, kAttendanceRows),
                 With(before, {{"1001", "2024", "1", "0", "12", "1"}, {"1002", "2024", "1", "1", "2", "3"}}));
        // One add in the trail per stored row, the row as stored.
        QCOMPARE(Stored(db, "select 操作员, 操作, 表名, 键, coalesce(原值, 'NULL'), 新值 from 操作日志 order by 键"),
                 (Rows_t{{"导入员", "添加", "考勤", "员工号=1001,年=2024,月=1", "NULL",
                          "{\"员工号\":1001,\"年\":2024,\"月\":1,\"迟到时间\":0,\"加班时间\":12,\"出差天数\":1}"},
                         {"导入员", "添加", "考勤", "员工号=1002,年=2024,月=1", "NULL",
                          "{\"员工号\":1002,\"年\":2024,\"月\":1,\"迟到时间\":1,\"加班时间\":2,\"出差天数\":3}"}}));
    }

    // A hundred thousand rows, bound from the kept texts: exactly the file's rows
    // and one add per row in the trail, its texts escaped as the trail escapes them.
    void hundredThousandRows_data() { AddEngineRows(); }
    void hundredThousandRows()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QByteArray csv = kEmployeeHeader;
        for (int i = 0; i < 100000; ++i)
            csv += QByteArray::number(200000 + i) + ",\"员工\"\"" + QByteArray::number(i) + "\\\",男," +
                   QByteArray::number(20 + i % 40) + ",\"本\t科\",,,,,,\n";
        QTemporaryDir dir;
        CTableImport import(db.Connection(), *CTableImport::ImportTable("员工"));
        QVERIFY2(import.Check(WriteFile(dir.filePath("e.csv"), csv)), qPrintable(import.Fault()));
        QCOMPARE(import.GoodCount(), 100000);
        QVERIFY2(import.StoreGoodRows(), qPrintable(import.Fault()));
        QCOMPARE(db.ClientQuery("select count(*), min(员工号), max(员工号), sum(年龄) from 员工"),
                 QStringLiteral("100000|200000|299999|3950000"));
        QCOMPARE(db.ClientQuery("select 员工名称 || '|' || 文化程度 from 员工 where 员工号 = 200007"),
                 QStringLiteral("员工\"7\\|本\t科"));
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 操作 = '添加' and 表名 = '员工'"),
                 QStringLiteral("100000"));
        QCOMPARE(
            db.ClientQuery("select 键 || ' ' || 新值 from 操作日志 where 键 = '员工号=299999'"),
            QStringLiteral("员工号=299999 {\"员工号\":299999,\"员工名称\":\"员工\\\"99999\\\\\",\"性别\":\"男\","
                           "\"年龄\":59,\"文化程度\":\"本\\t科\",\"毕业学校\":\"\",\"人员状态\":\"\",\"原部门\":\"\","
                           "\"原职位\":\"\",\"现部门\":\"\",\"现职位\":\"\"}"));
    }

    // An imported row is logged as the employee screen's insert logs the same row.
    void logsAsTheScreensDo_data() { AddEngineRows(); }
    void logsAsTheScreensDo()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        QTemporaryDir dir;
        CTableImport import(db.Connection(), *CTableImport::ImportTable("员工"));
        QVERIFY(import.Check(
            WriteFile(dir.filePath("a.csv"), kEmployeeHeader + "+02001,\"赵\"\"六\",男,31.0,,,在职,,,技术部,\n")));
        QVERIFY(import.StoreGoodRows());
        const QString logged = "select 键, 新值 from 操作日志";
        const Rows_t imported = Stored(db, logged);
        QCOMPARE(imported.size(), size_t(1));

        QVERIFY(db.Exec("delete from 员工 where 员工号 = 2001") && db.Exec("delete from 操作日志"));
        StatementParams params;
        const ImportRow row = import.Row(0);
        const TableDef& table = import.Table();
        for (size_t c = 0; c < table.columns.size(); ++c)
            params.push_back({row.values[qsizetype(c)], table.columns[c].paramClass()});
        QVERIFY(ExecuteAndLogQuietly(db.Connection(), InsertInto("员工").sql, params, InsertInto("员工").audited));
        QCOMPARE(Stored(db, logged), imported);
        QVERIFY2(imported[0][1].startsWith(
                     "{\"员工号\":2001,\"员工名称\":\"赵\\\"六\",\"性别\":\"男\",\"年龄\":31,\"文化程度\":\"\""),
                 qPrintable(imported[0][1]));
    }

    // A refusal of the database, at any row or at the start, leaves the table as it
    // was; the message names the row it refused. A database that cannot take the
    // rows at all (read-only, locked, not answering) is told in its fault's words.
    void refusalStoresNothing_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("refusal");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1() + ' ';
            QTest::newRow(n + "read-only") << e << "read-only";
            QTest::newRow(n + "row added meanwhile") << e << "meanwhile";
            QTest::newRow(n + "log refused") << e << "log";
        }
        QTest::newRow("sqlite locked") << DbEngine::Sqlite << "locked";
        QTest::newRow("postgresql not answering") << DbEngine::PostgreSql << "frozen";
    }
    void refusalStoresNothing()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, refusal);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        // Rows enough for several rounds of the PostgreSQL pipeline.
        QByteArray csv = kAttendanceHeader;
        // Two employees, each every month of 2001 to 2050.
        for (int i = 0; i < 1200; ++i)
            csv += QByteArray::number(1001 + i / 600) + "," + QByteArray::number(2001 + i % 600 / 12) + "," +
                   QByteArray::number(i % 12 + 1) + ",0,0,0\n";
        QTemporaryDir dir;
        CTableImport import(db.Connection(), *CTableImport::ImportTable("考勤"));
        QVERIFY(import.Check(WriteFile(dir.filePath("a.csv"), csv)));
        QCOMPARE(import.GoodCount(), 1200);

        auto other = db.OpenSecondConnection();
        QVERIFY(other);
        Rows_t before = Stored(db, kAttendanceRows);
        // Read before the refusal: a database held exclusively cannot be read.
        const Rows_t logBefore = Stored(db, "select * from 操作日志");
        QString expected = "数据库拒绝写入，未导入任何数据：";
        qint64 backend = 0;
        if (refusal == "read-only") {
            expected = "数据库是只读的，未导入任何数据";
            QVERIFY(db.Connection().ExecuteQuietly(
                engine == DbEngine::Sqlite ? "pragma query_only = 1" : "set default_transaction_read_only = on", {}));
        } else if (refusal == "meanwhile") {
            const ImportRow row = import.Row(1100);  // in a later round of the pipeline
            QVERIFY(other->ExecuteQuietly(
                "insert into 考勤 values (?, ?, ?, 7, 7, 7)",
                {NumberParam(row.values[0]), NumberParam(row.values[1]), NumberParam(row.values[2])}));
            before = With(before, {{row.values[0], row.values[1], row.values[2], "7", "7", "7"}});
            expected += QStringLiteral("第%1行：").arg(row.line);
        } else if (refusal == "log") {
            // The trail refuses the log row of the last data row.
            const QString key = "员工号=1002,年=2050,月=12";
            QVERIFY(engine == DbEngine::Sqlite
                        ? db.Exec("create temp trigger refuse before insert on 操作日志 when new.键 = '" + key +
                                  "' begin select raise(abort, 'refused'); end")
                        : db.Exec("alter table 操作日志 add constraint refuse check (键 <> '" + key + "') not valid"));
        } else if (refusal == "frozen") {
            expected = "数据库服务器没有响应，未导入任何数据";
            db.Connection().SetAnswerDeadline(std::chrono::seconds(2));
            CDbRecordset rs;
            rs.SetConnection(&db.Connection());
            QVERIFY(rs.Open("select pg_backend_pid()") && rs.GetFieldText(0).toLongLong() > 0);
            backend = rs.GetFieldText(0).toLongLong();
        } else {
            expected = "数据库正被其他程序或用户锁定，未导入任何数据";
            QVERIFY(other->ExecuteQuietly("begin exclusive", {}));
            db.Connection().SetLockWait(kTestLockWait);
        }
        if (backend > 0) QVERIFY(::kill(pid_t(backend), SIGSTOP) == 0);
        const bool stored = import.StoreGoodRows();
        if (backend > 0) ::kill(pid_t(backend), SIGCONT);
        QVERIFY(!stored);
        if (expected.endsWith(u'：'))
            QVERIFY2(import.Fault().startsWith(expected) && import.Fault().size() > expected.size(),
                     qPrintable(import.Fault()));
        else
            QCOMPARE(import.Fault(), expected);
        QVERIFY(!import.Fault().contains('\n'));
        other->ExecuteQuietly("rollback", {});
        QCOMPARE(Stored(db, "select * from 操作日志"), logBefore);
        QCOMPARE(Stored(db, kAttendanceRows), before);
        if (refusal == "log" && engine == DbEngine::PostgreSql)
            QVERIFY(db.Exec("alter table 操作日志 drop constraint refuse"));
        // The connection is usable again.
        if (refusal == "read-only") return;
        CDbAction next(&db.Connection());  // a lost connection is reopened by the next action
        QVERIFY(db.Connection().ExecuteQuietly("insert into 考勤 values (1002, 1999, 1, 0, 0, 0)", {}));
    }

    // Several statements in one transaction: a refusal in the second undoes the first.
    void executeManyIsOneTransaction_data() { AddEngineRows(true); }
    void executeManyIsOneTransaction()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        const QString insert = "insert into 部门 values (?, ?)";
        auto row = [](int n) {
            return StatementParams{NumberParam(QString::number(n)), TextParam("部门" + QString::number(n))};
        };
        QVERIFY(!db.Connection().ExecuteMany(insert, {row(1), row(2)}));
        const auto refusal =
            db.Connection().ExecuteMany({{insert, {row(3), row(4)}}, {insert, {row(5), row(1), row(6)}}});
        QVERIFY(refusal);
        QCOMPARE(refusal->batch, size_t(1));
        QCOMPARE(refusal->row, std::int64_t(1));
        QVERIFY(!refusal->message.isEmpty());
        const auto notANumber = db.Connection().ExecuteMany(insert, {row(7), {NumberParam("x"), TextParam("y")}});
        QVERIFY(notANumber);
        QCOMPARE(notANumber->row, std::int64_t(1));
        QCOMPARE(Stored(db, "select 部门号 from 部门 order by 部门号"), (Rows_t{{"1"}, {"2"}}));
    }

    // Batches long enough to go in several rows per statement still name the row
    // refused (a duplicate key, or a value that cannot be bound), wherever it lies,
    // and store nothing; a good one stores every row, a null among the values.
    void longBatchNamesTheRefusedRow_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("unbound");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1() + ' ';
            QTest::newRow(n + "none") << e << -1 << false;
            QTest::newRow(n + "first") << e << 0 << false;
            QTest::newRow(n + "in a later statement") << e << 100 << false;
            QTest::newRow(n + "in the rest") << e << 198 << false;
            QTest::newRow(n + "unbound") << e << 70 << true;
        }
    }
    void longBatchNamesTheRefusedRow()
    {
        QFETCH(DbEngine, engine);
        QFETCH(int, refused);
        QFETCH(bool, unbound);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Exec("insert into 部门 values (5000, '已有')"));
        std::vector<StatementParams> rows;
        for (int i = 0; i < 199; ++i)
            rows.push_back({NumberParam(QString::number(6000 + i)), TextParam("部门" + QString::number(i))});
        if (refused >= 0) rows[size_t(refused)][0] = NumberParam(unbound ? "x" : "5000");
        const auto refusal = db.Connection().ExecuteMany("insert into 部门 values (?, ?)", rows);
        const auto kept = Stored(db, "select count(*), min(部门号), max(部门号) from 部门 where 部门号 >= 5000");
        if (refused < 0) {
            QVERIFY(!refusal);
            QCOMPARE(kept, (Rows_t{{"200", "5000", "6198"}}));
            QVERIFY(db.Connection().ExecuteMany(
                        "insert into 操作日志 (时间,操作员,操作,表名,键,原值,新值) values "
                        "(?,?,?,?,?,null,?)",
                        std::vector<StatementParams>(100, {TextParam("t"), TextParam("o"), TextParam("a"),
                                                           TextParam("部门"), TextParam("k"), TextParam("v")})) ==
                    std::nullopt);
            QCOMPARE(Stored(db, "select count(*), count(原值) from 操作日志 where 时间 = 't'"), (Rows_t{{"100", "0"}}));
            return;
        }
        QVERIFY(refusal);
        QCOMPARE(refusal->row, std::int64_t(refused));
        QVERIFY(!refusal->message.isEmpty());
        QCOMPARE(kept, (Rows_t{{"1", "5000", "5000"}}));
    }

    // A workbook through the real office gives the rows its CSV gives, by sheet row.
    void workbookMatchesItsCsv_data()
    {
        QTest::addColumn<QString>("workbook");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<int>("good");
        QTest::newRow("xlsx") << "attendance.xlsx"
                              << "attendance.csv" << 4;
        QTest::newRow("xls") << "attendance.xls"
                             << "attendance.csv" << 4;
        QTest::newRow("ods") << "employees.ods"
                             << "employees.csv" << 3;
    }
    void workbookMatchesItsCsv()
    {
        QFETCH(QString, workbook);
        QFETCH(QString, csv);
        QFETCH(int, good);
        if (!HavePlugin()) QSKIP("the spreadsheet plugin was not built");
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        const TableDef* table = CTableImport::ImportTable(csv.startsWith("employees") ? "员工" : "考勤");
        CTableImport fromCsv(db.Connection(), *table), fromWorkbook(db.Connection(), *table);
        QVERIFY2(fromCsv.Check(DataFile(csv)), qPrintable(fromCsv.Fault()));
        QVERIFY2(fromWorkbook.Check(DataFile(workbook)), qPrintable(fromWorkbook.Fault()));
        QCOMPARE(fromWorkbook.GoodCount(), good);
        QCOMPARE(fromWorkbook.RowCount(), fromCsv.RowCount());
        for (size_t i = 0; i < fromCsv.RowCount(); ++i) {
            QCOMPARE(fromWorkbook.Row(i).line, fromCsv.Row(i).line);
            QCOMPARE(fromWorkbook.Row(i).values, fromCsv.Row(i).values);
            QCOMPARE(fromWorkbook.Row(i).reasons, fromCsv.Row(i).reasons);
        }
        QCOMPARE(OfficeProfiles(), QStringList());
    }

    void workbookFaults_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("fault");
        QTest::newRow("no office") << "soffice=/nonexistent/soffice" << kNeedsOffice;
        QTest::newRow("no plugin") << "plugin=/nonexistent/libquorvan-calc.so" << kNeedsOffice;
        QTest::newRow("damaged") << "damaged"
                                 << "无法打开工作簿%1：";
        QTest::newRow("missing") << "missing"
                                 << "无法读取文件%1：No such file or directory";
    }
    void workbookFaults()
    {
        QFETCH(QString, setup);
        QFETCH(QString, fault);
        if (!HavePlugin()) QSKIP("the spreadsheet plugin was not built");
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.xlsx");
        if (setup != "missing") QVERIFY(QFile::copy(DataFile("attendance.xlsx"), path));
        if (setup == "damaged") WriteFile(path, QByteArray("PK\x03\x04", 4) + QByteArray(600, 'x'));
        if (setup.startsWith("soffice=")) qputenv("QUORVAN_SOFFICE", setup.mid(8).toUtf8());
        if (setup.startsWith("plugin=")) qputenv("QUORVAN_CALC_PLUGIN", setup.mid(7).toUtf8());
        CTableImport import(db.Connection(), *CTableImport::ImportTable("考勤"));
        QVERIFY(!import.Check(path));
        qunsetenv("QUORVAN_SOFFICE");
        qputenv("QUORVAN_CALC_PLUGIN", (qEnvironmentVariable("QUORVAN_RUN_DIR") + "/libquorvan-calc.so").toUtf8());
        fault.replace("%1", path);
        QVERIFY2(import.Fault().startsWith(fault), qPrintable(import.Fault()));
        QCOMPARE(OfficeProfiles(), QStringList());
    }

    // The menu item as an operator meets it: the file box, the preview and its
    // buttons, the question and the closing message.
    void importScreen_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<bool>("withBadRows");
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            QTest::newRow(TestDatabase::EngineName(e).toLatin1() + " good and bad rows") << e << true;
            QTest::newRow(TestDatabase::EngineName(e).toLatin1() + " good rows") << e << false;
        }
    }
    void importScreen()
    {
        QFETCH(DbEngine, engine);
        QFETCH(bool, withBadRows);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        QTemporaryDir dir;
        const QString path =
            WriteFile(dir.filePath("考勤.csv"), kAttendanceHeader + "1001,2024,1,0,8,2\n" +
                                                    (withBadRows ? "9999,2024,1,0,0,0\n1002,2024,1,x,0,0\n" : "") +
                                                    "1002,2024,2,1,0,0\n");
        const Rows_t before = Stored(db, kAttendanceRows);

        MessageRecorder messages;
        QString title;
        QStringList filters;
        ChooseFile(path, &title, &filters);
        QStringList summary, buttons;
        Rows_t listed;
        QStringList columns;
        int selected = -2;
        OnModal<CImportDlg>([&](CImportDlg* preview) {
            summary << preview->windowTitle() << TextOf(*preview, IDC_IMPORT_SUMMARY);
            const CListView* list = ListOf(*preview);
            selected = list->SelectedRow();
            for (int c = 0; c < list->ColumnCount(); ++c)
                columns << list->model()->headerData(c, Qt::Horizontal).toString();
            listed = Rows(*preview);
            for (int id : {int(IDOK), IDC_IMPORT_GOOD, int(IDCANCEL)}) {
                auto* b = preview->Control<QPushButton>(id);
                buttons << b->text() + (b->isEnabled() ? "" : " (off)");
            }
            // First answered No: nothing happens and the preview stays.
            messages.QueueAnswer(IDNO);
            Press(*preview, withBadRows ? IDC_IMPORT_GOOD : IDOK);
            QVERIFY(preview->isVisible());
            messages.QueueAnswer(IDYES);
            if (withBadRows) {
                Press(*preview, IDC_IMPORT_GOOD);
            } else {
                QTest::keyClick(ListOf(*preview), Qt::Key_Return);
            }
        });
        QVERIFY(RunScreen(ID_IMPORT_ATTENDANCE, &db.Connection()));

        QCOMPARE(title, "导入考勤信息");
        QCOMPARE(filters, QStringList{"表格文件 (*.csv *.xls *.xlsx *.ods)"});
        QCOMPARE(columns, (QStringList{"行号", "员工号", "年", "月", "迟到时间", "加班时间", "出差天数", "结果"}));
        Rows_t expectedList = {{"2", "1001", "2024", "1", "0", "8", "2", "正确"}};
        if (withBadRows) {
            expectedList.push_back({"3", "9999", "2024", "1", "0", "0", "0", "员工号9999不存在"});
            expectedList.push_back({"4", "1002", "2024", "1", "x", "0", "0", "迟到时间“x”不是整数"});
        }
        expectedList.push_back({withBadRows ? "5" : "3", "1002", "2024", "2", "1", "0", "0", "正确"});
        QCOMPARE(listed, expectedList);
        QCOMPARE(selected, withBadRows ? 1 : -1);  // the first bad row, shown
        if (withBadRows) {
            QCOMPARE(summary, (QStringList{"导入预览", "考勤.csv：共4行，正确2行，错误2行"}));
            QCOMPARE(buttons, (QStringList{"导入(&I) (off)", "仅导入正确行(&G)", "取消(&C)"}));
        } else {
            QCOMPARE(summary, (QStringList{"导入预览", "考勤.csv：共2行，正确2行，错误0行"}));
            QCOMPARE(buttons, (QStringList{"导入(&I)", "仅导入正确行(&G) (off)", "取消(&C)"}));
        }
        QCOMPARE(messages.Texts(), (QStringList{"你确认要导入这些数据吗？", "你确认要导入这些数据吗？",
                                                withBadRows ? "已导入2行，跳过2个错误行。" : "已导入2行。"}));
        QCOMPARE(messages.Requests()[0].defaultButton, int(IDNO));
        QCOMPARE(messages.Requests()[0].caption, "人事管理系统 ");
        QCOMPARE(Stored(db, kAttendanceRows),
                 With(before, {{"1001", "2024", "1", "0", "8", "2"}, {"1002", "2024", "2", "1", "0", "0"}}));
    }

    // A refused file says why in one warning and opens no preview; Cancel stores nothing.
    void importScreenRefusals()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Seed(db));
        QTemporaryDir dir;
        MessageRecorder messages;
        QString title;
        QStringList filters;
        ChooseFile(WriteFile(dir.filePath("e.csv"), "员工号,姓名\n1,2\n"), &title, &filters);
        QVERIFY(RunScreen(ID_IMPORT_EMPLOYEE, &db.Connection()));
        QCOMPARE(title, "导入员工信息");
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().front().startsWith("第1行：多余的列“姓名”；缺少列“员工名称”"),
                 qPrintable(messages.Texts().front()));
        QCOMPARE(messages.Requests().front().icon, MessageIcon::Warning);

        messages.Clear();
        const Rows_t before = Stored(db, "select * from 员工 order by 员工号");
        ChooseFile(WriteFile(dir.filePath("e2.csv"), kEmployeeHeader + "2001,新人,,25,,,,,,,\n"), &title, &filters);
        OnModal<CImportDlg>([](CImportDlg* preview) { QTest::keyClick(preview, Qt::Key_Escape); });
        QVERIFY(RunScreen(ID_IMPORT_EMPLOYEE, &db.Connection()));
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(Stored(db, "select * from 员工 order by 员工号"), before);

        // The database locked by another desk when the rows go in: one box, in the import's words.
        auto other = db.OpenSecondConnection();
        QVERIFY(other);
        db.Connection().SetLockWait(kTestLockWait);
        ChooseFile(dir.filePath("e2.csv"), &title, &filters);
        OnModal<CImportDlg>([&](CImportDlg* preview) {
            QVERIFY(other->ExecuteQuietly("begin exclusive", {}));
            messages.QueueAnswer(IDYES);
            Press(*preview, IDOK);
        });
        QVERIFY(RunScreen(ID_IMPORT_EMPLOYEE, &db.Connection()));
        other->ExecuteQuietly("rollback", {});
        QCOMPARE(messages.Texts().size(), 2);
        QCOMPARE(messages.Texts()[1], QStringLiteral("数据库正被其他程序或用户锁定，未导入任何数据"));
        QCOMPARE(Stored(db, "select * from 员工 order by 员工号"), before);
        QCOMPARE(Stored(db, "select count(*) from 操作日志"), (Rows_t{{"0"}}));
    }
};

QTEST_MAIN(TestImport)
#include "test_import.moc"
