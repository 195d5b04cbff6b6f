#include "base/CsvText.h"
#include "base/FileSave.h"
#include "app/ScreenCommands.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbRecordset.h"
#include "app/MainMenu.h"
#include "domain/operations/Migrations.h"
#include "domain/query/Statistics.h"
#include "domain/records/Schema.h"
#include "office/CalcSession.h"
#include "screens/query/StatisticsDlg.h"
#include "screens/query/StatisticsExport.h"
#include "tests/support/FormulaTexts.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"
#include "tests/support/TableSnapshot.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QProcess>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <map>
#include <sys/stat.h>

// Lets the engine be a column of the test tables, from which the tests run once per engine fetch
// it.
Q_DECLARE_METATYPE(DbEngine)

namespace {

using Table = std::vector<QStringList>;

// The cases of the counting rules: lookup names nobody holds, one number 0 and one
// repeated, values missing from the lookups (ordered by code point, also beyond
// U+FFFF), NULL and empty texts, the age limits with NULL and a negative age, a
// NULL salary figure, months only in 考勤 or 休假, month 0 and 13, every date form
// (one with a separator beyond U+FFFF), and a party member without an employee row.
bool AddFixture(TestDatabase& db)
{
    // These rows and the tables in Expected() belong together: a changed row needs its counts
    // changed there too. 人事部 is listed under two numbers but must appear as one department,
    // holding employees 1 and 9. Employees 5 and 6 have a NULL and an empty department, and both
    // count as 未填.
    const char* statements[] = {
        "insert into 部门 values (0, '总部'), (1, '人事部'), (2, '技术部'), (3, '后勤部'), (4, '人事部')",
        "insert into 人员状态 values (1, '在职'), (2, '试用'), (3, '退休')",
        "insert into 员工 values (1, '甲', '男', 25, '本科', '', '在职', '', '', '人事部', '')",
        "insert into 员工 values (2, '乙', '女', 26, '本科', '', '在职', '', '', '技术部', '')",
        "insert into 员工 values (3, '丙', '男', 35, '硕士', '', '试用', '', '', '技术部', '')",
        "insert into 员工 values (4, '丁', '女', 36, NULL, '', '在职', '', '', '销售部', '')",
        "insert into 员工 values (5, '戊', '男', 45, '', '', '', '', '', NULL, '')",
        "insert into 员工 values (6, '己', '女', 46, '大专', '', '离职', '', '', '', '')",
        "insert into 员工 values (7, '庚', '男', 55, '本科', '', NULL, '', '', '总部', '')",
        "insert into 员工 values (8, '辛', '女', 56, '硕士', '', '在职', '', '', 'Zeta部', '')",
        "insert into 员工 values (9, '壬', '男', NULL, '高中', '', '在职', '', '', '人事部', '')",
        "insert into 员工 values (10, '癸', '女', -3, '大专', '', '在职', '', '', '研发,\"一\"部', '')",
        "insert into 员工 values (11, '子', '男', 30, '博士', '', '试用', '', '', '𠀀部', '')",
        "insert into 员工 values (12, '丑', '女', 60, '博士', '', '离职', '', '', 'ｚ部', '')",
        "insert into 工资 values (1, 2026, 1, 5000, 400, 100, 10, 5, 5, 400, 10, 20.25, 4000.5)",
        "insert into 工资 values (2, 2026, 1, 6000, 480, 120, 12, 6, 6, 480, 12, NULL, 4800)",
        "insert into 工资 values (1, 2025, 12, 5000, 400, 100, 10, 5, 5, 400, 10, 30.5, 3990.25)",
        "insert into 工资 values (3, 2026, 13, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 1000)",
        "insert into 考勤 values (1, 2026, 1, 2, 10, 1), (2, 2026, 1, NULL, 5, 0), (1, 2026, 2, 1, 0, 3), "
        "(2, 2026, 0, 4, 4, 4)",
        "insert into 休假 values (1, 2026, 1, 2), (3, 2026, 1, 1), (1, 2026, 3, 5), (2, 2026, 2, NULL)",
        "insert into 党员 values (1, '2003-07-01', ''), (2, '2015年7月1日', ''), (3, '2015-07-01', ''), "
        "(4, '20150701', ''), (5, NULL, ''), (8, '2003', ''), (99, '2010/5', ''), (6, ' 2010', '')",
        "insert into 工会 values (1, '2026-01-20', '', ''), (1, '2026/3/8', '', ''), (1, '2026年3月', '', ''), "
        "(1, '2026.3.8', '', ''), (1, '2026-4', '', ''), (1, '2026-13-01', '', ''), (1, '2026-011', '', ''), "
        "(1, '20260120', '', ''), (1, ' 2026-01', '', ''), (1, '去年', '', ''), (1, '', '', ''), (1, NULL, '', ''), "
        "(2, '2025-12', '', ''), (2, '2026-01-05', '', ''), (2, '2026𠀀5', '', '')",
    };
    // Stops at the first refused statement, so the database's problem text still belongs to that
    // statement when the caller prints it.
    for (const char* sql : statements)
        if (!db.Exec(QString::fromUtf8(sql))) return false;
    return true;
}

// Every entry's headers, then its rows and "合计", as the table must show them.
const std::map<QString, Table>& Expected()
{
    static const std::map<QString, Table> tables = {
        {"按部门统计人数",
         {{"部门", "人数"},
          {"总部", "1"},
          {"人事部", "2"},
          {"技术部", "2"},
          {"后勤部", "0"},
          {"Zeta部", "1"},
          {"研发,\"一\"部", "1"},
          {"销售部", "1"},
          {"ｚ部", "1"},
          {"𠀀部", "1"},
          {"未填", "2"},
          {"合计", "12"}}},
        {"按人员状态统计人数",
         {{"人员状态", "人数"},
          {"在职", "6"},
          {"试用", "2"},
          {"退休", "0"},
          {"离职", "2"},
          {"未填", "2"},
          {"合计", "12"}}},
        {"按年龄段统计人数",
         {{"年龄段", "人数"},
          {"25岁及以下", "2"},
          {"26-35岁", "3"},
          {"36-45岁", "2"},
          {"46-55岁", "2"},
          {"56岁及以上", "2"},
          {"未填", "1"},
          {"合计", "12"}}},
        {"按文化程度统计人数",
         {{"文化程度", "人数"},
          {"本科", "3"},
          {"博士", "2"},
          {"大专", "2"},
          {"硕士", "2"},
          {"高中", "1"},
          {"未填", "2"},
          {"合计", "12"}}},
        {"按月统计工资",
         {{"月份", "应发工资", "个人所得税", "实发工资"},
          {"2025-12", "4950.75", "30.50", "3990.25"},
          {"2026-01", "10866.75", "20.25", "8800.50"},
          {"2026-13", "1000.00", "0.00", "1000.00"},
          {"合计", "16817.50", "50.75", "13790.75"}}},
        {"按月统计考勤",
         {{"月份", "迟到时间", "加班时间", "出差天数", "休假天数"},
          {"2026-00", "4", "4", "4", "0"},
          {"2026-01", "2", "15", "1", "3"},
          {"2026-02", "1", "0", "3", "0"},
          {"2026-03", "0", "0", "0", "5"},
          {"合计", "7", "19", "8", "8"}}},
        {"按部门统计党员",
         {{"部门", "党员人数"},
          {"总部", "0"},
          {"人事部", "1"},
          {"技术部", "2"},
          {"后勤部", "0"},
          {"Zeta部", "1"},
          {"销售部", "1"},
          {"未填", "3"},
          {"合计", "8"}}},
        {"按入党年份统计党员",
         {{"入党年份", "党员人数"}, {"2003", "2"}, {"2010", "1"}, {"2015", "2"}, {"日期不明", "3"}, {"合计", "8"}}},
        {"按月统计工会活动",
         {{"月份", "活动次数"},
          {"2025-12", "1"},
          {"2026-01", "2"},
          {"2026-03", "3"},
          {"2026-04", "1"},
          {"2026-05", "1"},
          {"日期不明", "7"},
          {"合计", "15"}}},
    };
    return tables;
}

const QStringList kEntries{"按部门统计人数",     "按人员状态统计人数", "按年龄段统计人数",
                           "按文化程度统计人数", "按月统计工资",       "按月统计考勤",
                           "按部门统计党员",     "按入党年份统计党员", "按月统计工会活动"};

// The list's headers, then its rows.
Table Shown(const CStatisticsDlg& dlg)
{
    // Headers go in front as the first row, so one comparison covers titles, rows and their order.
    // A list without columns gives a single empty row.
    const CListView* list = ListOf(dlg, CStatisticsDlg::kTable);
    Table table;
    QStringList headers;
    for (int c = 0; c < list->ColumnCount(); ++c) headers << list->model()->headerData(c, Qt::Horizontal).toString();
    table.push_back(headers);
    for (const QStringList& row : Rows(dlg, CStatisticsDlg::kTable)) table.push_back(row);
    return table;
}

// A table of the entry's kind with these rows (for the files, without a database).
StatisticsTable MakeTable(int entry, const std::vector<StatisticsRow>& rows)
{
    // Texts, figure kinds and chart kind come from the real entry; only the rows are supplied.
    // Each row needs at least as many figures as the entry has, because the loop below reads one
    // for every total.
    const StatisticsEntry& e = StatisticsEntries()[static_cast<size_t>(entry)];
    StatisticsTable t{e.text, e.headers, e.figures, e.chart, rows, std::vector<double>(e.figures.size())};
    // The totals start at zero and are summed over the rows, so the figures 3, 1 and 2 give the 6
    // that the CSV test expects after 合计.
    for (const StatisticsRow& row : rows)
        for (size_t i = 0; i < t.totals.size(); ++i) t.totals[i] += row.figures[i];
    return t;
}

QString Run(const QString& program, const QStringList& args)
{
    // Runs a command-line tool and returns its output. When the tool cannot start, takes over 30
    // seconds or exits with an error, the result is a marker text that the callers' searches do
    // not match, so their checks fail and print it.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList Indexes(const TestDatabase& db)
{
    // Each engine lists its indexes in its own catalogue. The pattern on the name's ending keeps
    // out indexes of other kinds, such as those made for primary keys.
    const QString sql = db.Engine() == DbEngine::Sqlite
                            ? "select name from sqlite_master where type='index' and name like '%年月' order by name"
                            : "select indexname from pg_indexes where indexname like '%年月' order by indexname";
    // Splitting an empty text would give a list with one empty name, so no output is turned into
    // an empty list, as the comparison with QStringList() requires.
    const QString out = db.ClientQuery(sql);
    QStringList names = out.isEmpty() ? QStringList() : out.split(u'\n');
    // Sorted again here because the database orders by its own collation. kIndexes is sorted by
    // the same Qt rule, so the two lists can be compared directly.
    names.sort();
    return names;
}

const QStringList kIndexes = [] {
    QStringList names{"休假_年月", "工资_年月", "考勤_年月"};
    names.sort();
    return names;
}();

// The schema version whose step adds the indexes.
int IndexStep()
{
    // The step is found by its description, so the tests need no fixed version number and go on
    // working when later steps are added. The -1 means that there is no such step.
    for (const MigrationStep& step : MigrationSteps())
        if (step.description == QStringLiteral("统计索引")) return step.version;
    return -1;
}

// The database of the previous program version: the current schema without the
// indexes' step and the steps after it.
bool MakeOlder(TestDatabase& db)
{
    // Tables that came after the index step are dropped, while those from earlier steps stay. The
    // chain stops at the first refused statement.
    for (const AddedTableDef& t : AddedTables())
        if (t.version > IndexStep() && !db.Exec(QStringLiteral("DROP TABLE ") + QString::fromUtf8(t.table.name)))
            return false;
    // Deleting the version rows from the index step upwards makes the step before it the newest
    // recorded one. With step 3, rows 3 and above go and the database reads as version 2, so an
    // upgrade starts exactly at the indexes.
    return db.Exec("DROP INDEX 工资_年月") && db.Exec("DROP INDEX 考勤_年月") && db.Exec("DROP INDEX 休假_年月") &&
           db.Exec(QStringLiteral("delete from 数据库版本 where 版本 >= %1").arg(IndexStep()));
}

bool MakeReadOnly(CDbConnection& c)
{
    // Reading still works on this connection, while every change is refused. On PostgreSQL the
    // setting applies to the transactions that follow in the session, so it is made after the
    // database has been prepared.
    return c.ExecuteQuietly(c.Engine() == DbEngine::Sqlite ? "PRAGMA query_only=1"
                                                           : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
                            {});
}

// The save dialog that is open, once it shows.
QFileDialog* OpenFileDialog()
{
    // Waits up to about two seconds, in 200 steps of 10 ms. qWait processes events, which lets the
    // dialog finish appearing although this code itself runs inside an event. Null means that no
    // file dialog came up.
    for (int i = 0; i < 200; ++i) {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible())
            return dialog;
        QTest::qWait(10);
    }
    return nullptr;
}

struct SaveDialogSeen
{
    QString caption, filter, name, folder;
    bool nameFocused = false;
};

// Presses the save button and, in its dialog, types the path and presses Enter;
// Cancel when the dialog stays open after that (it asked a question answered No).
SaveDialogSeen SaveThroughDialog(CStatisticsDlg& dlg, int button, const QString& typed)
{
    SaveDialogSeen seen;
    // Queued before the button is pressed, because the press does not return until the save dialog
    // has closed. The local result can be captured by reference for the same reason.
    QTimer::singleShot(0, &dlg, [&] {
        QFileDialog* dialog = OpenFileDialog();
        if (!dialog) return;
        // This is the object name of the name box in Qt's own file dialog, so the helper relies on
        // that dialog being used and not the desktop's native one.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        seen.caption = dialog->windowTitle();
        seen.filter = dialog->nameFilters().join(u';');
        seen.folder = dialog->directory().absolutePath();
        // The suggested name, the folder and the focus are read first, since typing the path and
        // pressing Enter would change them.
        seen.name = edit->text();
        seen.nameFocused = dialog->focusWidget() == edit;  // offscreen, the dialog's window never becomes active
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Still visible means that Enter was not accepted, as after a refused replacement.
        // Rejecting closes the dialog and lets the blocked press return.
        if (dialog->isVisible()) dialog->reject();
    });
    Press(dlg, button);
    return seen;
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    // The marker separates a file that cannot be opened from one that exists but is empty, which
    // gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The save dialog starts in the documents folder of this home.
        QVERIFY(m_home.isValid() && QDir(m_home.path()).mkpath("Documents"));
        // Set before a dialog exists, because Qt derives the documents folder from the home.
        // XDG_CONFIG_HOME is cleared as well: the user's own folder settings would otherwise be
        // read from there and could point elsewhere.
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Each pick fills the table by the rules, on both engines; the chart follows it.
    void eachEntryFollowsTheRules_data() { AddEngineRows(); }
    void eachEntryFollowsTheRules()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY2(AddFixture(db), qPrintable(db.Problem()));
        MessageRecorder messages;
        auto dlg = OpenScreen<CStatisticsDlg>(db.Connection());
        QCOMPARE(Shown(*dlg), Expected().at("按部门统计人数"));  // shown on opening

        for (int i = 0; i < kEntries.size(); ++i) {
            QVERIFY(Pick(*dlg, CStatisticsDlg::kEntryPicker, QString::number(i)));
            QCOMPARE(Combo(*dlg, CStatisticsDlg::kEntryPicker)->currentText(), kEntries[i]);
            QCOMPARE(Shown(*dlg), Expected().at(kEntries[i]));
            QChart* chart = dlg->Chart();
            QCOMPARE(chart->title(), kEntries[i]);
            QCOMPARE(chart->animationOptions(), QChart::NoAnimation);
            const StatisticsChart kind = StatisticsEntries()[static_cast<size_t>(i)].chart;
            const int figures = Expected().at(kEntries[i]).front().size() - 1;
            if (kind == StatisticsChart::Pie) {
                auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0));
                QVERIFY(pie);
                const Table& rows = Expected().at(kEntries[i]);
                const auto above =
                    std::count_if(rows.begin() + 1, rows.end() - 1, [](const QStringList& r) { return r[1] != "0"; });
                QCOMPARE(pie->count(), int(above));
            } else {
                QCOMPARE(chart->series().size(), kind == StatisticsChart::Lines ? figures : 1);
            }
            QCOMPARE(chart->legend()->isVisible(), figures > 1);
            if (!ShotDir().isEmpty()) QTest::qWait(50);  // the chart lays out on its next events
            SaveShot(dlg->grab(), QStringLiteral("statistics_%1_%2.png").arg(TestDatabase::EngineName(engine)).arg(i));
        }
        QVERIFY(Pick(*dlg, CStatisticsDlg::kEntryPicker, "1"));
        auto* pie = qobject_cast<QPieSeries*>(dlg->Chart()->series().value(0));
        QStringList slices;
        for (QPieSlice* s : pie->slices()) slices << s->label();
        QCOMPARE(slices, (QStringList{"在职 6", "试用 2", "离职 2", "未填 2"}));
        QVERIFY(messages.Texts().isEmpty());
    }

    // Nothing to count: only "合计" with zeros, and the chart says so.
    void emptyDatabaseGivesOnlyTheTotal_data() { AddEngineRows(); }
    void emptyDatabaseGivesOnlyTheTotal()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        MessageRecorder messages;
        auto dlg = OpenScreen<CStatisticsDlg>(db.Connection());
        for (int i = 0; i < kEntries.size(); ++i) {
            QVERIFY(Pick(*dlg, CStatisticsDlg::kEntryPicker, QString::number(i)));
            Table expected{Expected().at(kEntries[i]).front(), {"合计"}};
            // Entry 4 is the salary table, whose amounts are written with two decimals, so its
            // zero is 0.00; the other entries show whole numbers.
            for (qsizetype f = 1; f < expected.front().size(); ++f) expected.back() << (i == 4 ? "0.00" : "0");
            QCOMPARE(Shown(*dlg), expected);
            QCOMPARE(dlg->Chart()->title(), kEntries[i]);
            QVERIFY(dlg->Chart()->series().isEmpty());
            // The notice is a text item placed directly in the chart, so the chart's child items
            // are searched. It must also be visible: an item that exists but is hidden does not
            // count.
            bool noData = false;
            for (QGraphicsItem* item : dlg->Chart()->childItems())
                if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                    noData = noData || (text->isVisible() && text->text() == "没有数据");
            QVERIFY(noData);
        }
        QVERIFY(messages.Texts().isEmpty());
    }

    // A refused statement: the list message, nothing of the previous entry, no saving until an entry shows again.
    void refusedStatementEmptiesTheScreen_data() { AddEngineRows(); }
    void refusedStatementEmptiesTheScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        // Only entry 8 reads the dropped table, so the screen opens normally on entry 0 and the
        // refusal comes with the pick.
        QVERIFY(AddFixture(db) && db.Exec("DROP TABLE 工会"));
        MessageRecorder messages;
        auto dlg = OpenScreen<CStatisticsDlg>(db.Connection());
        QVERIFY(Pick(*dlg, CStatisticsDlg::kEntryPicker, "8"));
        QCOMPARE(messages.Texts(), QStringList{"记录集没有打开！"});
        // The columns must go as well as the rows, otherwise the headers of the earlier entry
        // would stay above an empty list.
        QCOMPARE(ListOf(*dlg, CStatisticsDlg::kTable)->ColumnCount(), 0);
        QCOMPARE(ListOf(*dlg, CStatisticsDlg::kTable)->RowCount(), 0);
        QVERIFY(dlg->Chart()->series().isEmpty() && dlg->Chart()->axes().isEmpty());
        QVERIFY(dlg->Chart()->title().isEmpty());
        for (int id : {CStatisticsDlg::kSavePng, CStatisticsDlg::kSavePdf, CStatisticsDlg::kSaveCsv})
            QVERIFY(!dlg->Control<QWidget>(id)->isEnabled());
        QVERIFY(dlg->isVisible());

        // Entry 7 reads 党员, which still exists. It shows that one failure does not stick: the
        // table returns and the save buttons can be used again.
        QVERIFY(Pick(*dlg, CStatisticsDlg::kEntryPicker, "7"));
        QCOMPARE(Shown(*dlg), Expected().at("按入党年份统计党员"));
        for (int id : {CStatisticsDlg::kSavePng, CStatisticsDlg::kSavePdf, CStatisticsDlg::kSaveCsv})
            QVERIFY(dlg->Control<QWidget>(id)->isEnabled());
    }

    // The monthly entries read their covering index alone, without sorting the rows.
    void monthlyEntriesReadTheirIndexes()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        // Entries 4 and 5 are the salary and attendance tables, the ones read from the three
        // tables with a 年月 index. An entry may need several statements, and each is checked on its
        // own.
        for (int entry : {4, 5}) {
            for (const QString& sql : StatisticsEntries()[static_cast<size_t>(entry)].statements) {
                // In SQLite's plan a covering index means that the table itself is not read, and
                // TEMP B-TREE marks a separate sort for grouping or ordering. These words are
                // SQLite's own, so this test runs on that engine alone.
                const QString plan = db.ClientQuery("EXPLAIN QUERY PLAN " + sql);
                QVERIFY2(plan.contains("USING COVERING INDEX") && !plan.contains("TEMP B-TREE"), qPrintable(plan));
            }
        }
    }

    // init makes the indexes; an older database gains them with its rows as they
    // were; a read-only older one is used without them (by the steps before the
    // operator roles, which no database goes without).
    void indexesComeWithInitAndTheUpgrade_data() { AddEngineRows(); }
    void indexesComeWithInitAndTheUpgrade()
    {
        QFETCH(DbEngine, engine);
        {
            TestDatabase db(engine);
            QUORVAN_REQUIRE_DATABASE(db);
            QCOMPARE(Indexes(db), kIndexes);
            QVERIFY(AddFixture(db) && MakeOlder(db));
            QCOMPARE(Indexes(db), QStringList());
            const TableSnapshot before = Snapshot(db.Connection(), TwelveTables());
            const UpgradeResult r = UpgradeDatabase(db.Connection());
            QCOMPARE(r.status, UpgradeResult::Upgraded);
            QCOMPARE(Indexes(db), kIndexes);
            QCOMPARE(Snapshot(db.Connection(), TwelveTables()), before);
            QCOMPARE(db.ClientQuery(QStringLiteral("select 说明 from 数据库版本 where 版本 = %1").arg(IndexStep())),
                     QStringLiteral("统计索引"));
        }
        {
            TestDatabase db(engine);
            QUORVAN_REQUIRE_DATABASE(db);
            QVERIFY(AddFixture(db) && MakeOlder(db));
            const TableSnapshot before = Snapshot(db.Connection(), AllTables());
            QVERIFY(MakeReadOnly(db.Connection()));
            std::vector<MigrationStep> beforeRoles;
            for (const MigrationStep& step : MigrationSteps())
                if (step.version < 8) beforeRoles.push_back(step);
            const UpgradeResult r = UpgradeDatabase(db.Connection(), beforeRoles);
            QCOMPARE(r.status, UpgradeResult::Deferred);
            QVERIFY(UpgradeMessage(r).isEmpty());  // the program starts
            QCOMPARE(Snapshot(db.Connection(), AllTables()), before);
            QCOMPARE(Indexes(db), QStringList());
            CDbRecordset rs;
            rs.SetConnection(&db.Connection());
            const auto salaries = ComputeStatistics(rs, StatisticsEntries()[4]);
            QVERIFY(salaries);
            QCOMPARE(salaries->Texts().back(), (QStringList{"合计", "16817.50", "50.75", "13790.75"}));
        }
    }

    void menuOpensTheScreen()
    {
        QStringList queries;
        for (const MenuPopup& p : MainMenu())
            if (QString::fromUtf8(p.title) == "信息查询")
                for (const MenuCommand& c : p.items) queries << QString::fromUtf8(c.text);
        QCOMPARE(queries, (QStringList{"人员信息查询", "考勤工资查询", "工会活动查询", "其它查询", "统计分析"}));

        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddFixture(db));
        QVERIFY(RunScreen(ID_QUERY_STATISTICS, &db.Connection()));
        // A window of its own, open beside the others.
        QPointer<CStatisticsDlg> dlg = qobject_cast<CStatisticsDlg*>(OpenScreenOf(ID_QUERY_STATISTICS));
        QVERIFY(dlg);
        const QString caption = dlg->windowTitle();
        CMultiColumnCombo* picker = Combo(*dlg, CStatisticsDlg::kEntryPicker);
        QStringList entries;
        for (int i = 0; i < picker->count(); ++i) entries << picker->itemText(i);
        const QString picked = picker->currentText();
        const Table table = Shown(*dlg);
        dlg->Control<QPushButton>(IDOK)->click();
        QTRY_VERIFY(!dlg);
        QCOMPARE(caption, QStringLiteral("统计分析"));
        QCOMPARE(entries, kEntries);
        QCOMPARE(picked, QStringLiteral("按部门统计人数"));
        QCOMPARE(table, Expected().at("按部门统计人数"));
    }

    void csvHoldsTheTableExactly()
    {
        const StatisticsTable t = MakeTable(0, {{"人事部", {3}}, {"研发,\"一\"部", {1}}, {"未填", {2}}});
        QTemporaryDir dir;
        QString reason;
        QVERIFY(SaveStatisticsCsv(dir.filePath("a.csv"), t, reason));
        QCOMPARE(
            Contents(dir.filePath("a.csv")),
            QByteArray("\xEF\xBB\xBF") +
                QStringLiteral("部门,人数\r\n人事部,3\r\n\"研发,\"\"一\"\"部\",1\r\n未填,2\r\n合计,6\r\n").toUtf8());
        QCOMPARE(CsvBytes({"a"}, {{"x\ny"}, {"p\rq"}, {"plain text"}}),
                 QByteArray("\xEF\xBB\xBF"
                            "a\r\n\"x\ny\"\r\n\"p\rq\"\r\nplain text\r\n"));
    }

    // A text that a spreadsheet would run opens in LibreOffice as a text (after the
    // apostrophe that keeps it one); numbers stay numbers.
    void csvFormulaTextsOpenAsTexts()
    {
        std::vector<StatisticsRow> rows;
        for (const QString& text : kFormulaTexts) rows.push_back({text, {1}});
        rows.push_back({QStringLiteral("-12"), {2}});
        rows.push_back({QStringLiteral("+3.5"), {3}});
        QTemporaryDir dir;
        const QString path = dir.filePath("formulas.csv");
        QString reason;
        QVERIFY(SaveStatisticsCsv(path, MakeTable(0, rows), reason));
        const QByteArray bytes = Contents(path);
        QVERIFY(bytes.contains("\r\n'=1+1,1\r\n"));
        QVERIFY(bytes.contains("\r\n\"'\r=1+1\",1\r\n"));
        QVERIFY(bytes.contains("\r\n-12,2\r\n+3.5,3\r\n"));

        const QString plugin = qEnvironmentVariable("QUORVAN_RUN_DIR") + "/libquorvan-calc.so";
        if (!QFileInfo::exists(plugin)) QSKIP("the spreadsheet plugin was not built");
        qputenv("QUORVAN_CALC_PLUGIN", plugin.toUtf8());
        CCalcSession office;
        QVERIFY2(office.Load() == QC_OK && office.Start() == QC_OK && office.OpenReadOnly(path) == QC_OK &&
                     office.SelectSheet(1) == QC_OK,
                 qPrintable(office.Error()));
        for (qsizetype i = 0; i < kFormulaTexts.size(); ++i) {
            const CCalcSession::CellContent label = office.Cell(int(i) + 2, 1);
            QCOMPARE(label.kind, int(QC_CELL_TEXT));
            // The apostrophe shows that it was made a text; the office reads a CR in a field as LF.
            QCOMPARE(label.text, QString(u'\'' + kFormulaTexts[i]).replace(u'\r', u'\n'));
            QCOMPARE(office.Cell(int(i) + 2, 2).kind, int(QC_CELL_VALUE));
        }
        const int numbers = int(kFormulaTexts.size()) + 2;
        QCOMPARE(office.Cell(numbers, 1).kind, int(QC_CELL_VALUE));
        QCOMPARE(office.Cell(numbers, 1).text, QStringLiteral("-12"));
        QCOMPARE(office.Cell(numbers + 1, 1).text, QStringLiteral("3.5"));
        office.CloseDocument();
        office.Quit();
    }

    void pngIsTheChartAtItsSize()
    {
        QTemporaryDir dir;
        QString reason;
        const StatisticsTable t = MakeTable(4, {{"2026-01", {10866.75, 20.25, 8800.5}}, {"2026-02", {9000, 10, 8000}}});
        QVERIFY(SaveStatisticsPng(dir.filePath("a.png"), t, reason));
        const QImage image(dir.filePath("a.png"));
        QCOMPARE(image.size(), QSize(1600, 1000));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        QSet<QRgb> colours;
        // Every seventh pixel in both directions is enough to find the drawn parts. An empty white
        // page would give one colour, so more than ten show that bars, lines or text were painted.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 10);
        SaveShot(image, "statistics_export.png");
    }

    // A4 landscape; the heading, headers, labels and figures as text; a long table
    // goes on over further pages, each under the headers.
    void pdfHoldsHeadingChartAndTable()
    {
        QTemporaryDir dir;
        QString reason;
        const StatisticsTable t =
            MakeTable(4, {{"2025-12", {4950.75, 30.5, 3990.25}}, {"2026-01", {10866.75, 20.25, 8800.5}}});
        QVERIFY(SaveStatisticsPdf(dir.filePath("a.pdf"), t, reason));
        const QString info = Run("pdfinfo", {dir.filePath("a.pdf")});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+(841\\.89|842) x 595(\\.2\\d)? pts \\(A4\\)")),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\n")), qPrintable(info));
        const QString text = Run("pdftotext", {"-layout", dir.filePath("a.pdf"), "-"});
        for (const char* word :
             {"按月统计工资", "月份", "应发工资", "个人所得税", "实发工资", "2025-12", "2026-01", "4950.75", "30.50",
              "3990.25", "10866.75", "20.25", "8800.50", "合计", "15817.50", "50.75", "12790.75"})
            QVERIFY2(text.contains(word), qPrintable(QString::fromUtf8(word) + " not in:\n" + text));

        std::vector<StatisticsRow> many;
        for (int i = 1; i <= 60; ++i) many.push_back({QStringLiteral("部门%1").arg(i), {double(i)}});
        QVERIFY(SaveStatisticsPdf(dir.filePath("long.pdf"), MakeTable(0, many), reason));
        const QString longInfo = Run("pdfinfo", {dir.filePath("long.pdf")});
        const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(longInfo).captured(1).toInt();
        QVERIFY2(pages >= 3, qPrintable(longInfo));
        QStringList all;
        for (int page = 1; page <= pages; ++page) {
            // In the order drawn: the slanted labels of many bars confuse the layout mode.
            const QString p = Run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-raw",
                                                dir.filePath("long.pdf"), "-"});
            QVERIFY2(p.contains(QRegularExpression("部门\\s+人数")),
                     qPrintable(QStringLiteral("page %1:\n%2").arg(page).arg(p)));
            all << p;
        }
        for (int i = 1; i <= 60; ++i)
            QVERIFY(all.join('\n').contains(QRegularExpression(QStringLiteral("部门%1\\s+%1\\b").arg(i))));
        QVERIFY(all.join('\n').contains(QRegularExpression("合计\\s+1830")));
    }

    // A failed write leaves no file and an existing one as it was.
    // Every save is the owner's alone from its first byte, whatever the umask, also over an older file.
    void savesAreReadableByTheOwnerOnly()
    {
        const StatisticsTable t = MakeTable(0, {{"人事部", {3}}});
        QTemporaryDir dir;
        const mode_t before = ::umask(022);
        QString reason;
        QFile older(dir.filePath("old.csv"));
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("old") == 3);
        older.close();
        QVERIFY(SaveStatisticsCsv(dir.filePath("old.csv"), t, reason));
        QVERIFY(SaveStatisticsCsv(dir.filePath("a.csv"), t, reason));
        QVERIFY(SaveStatisticsPng(dir.filePath("a.png"), t, reason));
        QVERIFY(SaveStatisticsPdf(dir.filePath("a.pdf"), t, reason));
        ::umask(before);
        for (const char* file : {"old.csv", "a.csv", "a.png", "a.pdf"}) {
            struct stat st
            {};
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(file)).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), 0600);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"a.csv", "a.pdf", "a.png", "old.csv"}));
    }

    void failedSaveWritesNothing()
    {
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("x") == 1);
        plain.close();
        const StatisticsTable t = MakeTable(0, {{"人事部", {3}}});
        QString reason;
        QVERIFY(!SaveStatisticsPng(dir.filePath("plain/a.png"), t, reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!SaveStatisticsPdf(dir.path(), t, reason));  // a folder of that name

        QFile existing(dir.filePath("old.csv"));
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("old") == 3);
        existing.close();
        QVERIFY(!SaveFileWhole(
            dir.filePath("old.csv"), [](QIODevice& f) { return f.write("half") && false; }, reason));
        QCOMPARE(Contents(dir.filePath("old.csv")), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"old.csv", "plain"}));
    }

    // The save dialogs as the operator meets them: caption, filter, the suggested
    // name in the focused box, the folder of the last save, a typed full path, the
    // suffix added, replacing asked first, and the box of a failed save.
    void savingThroughTheDialog()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddFixture(db));
        MessageRecorder messages;
        auto dlg = OpenScreen<CStatisticsDlg>(db.Connection());
        QVERIFY(Pick(*dlg, CStatisticsDlg::kEntryPicker, "4"));
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        // Under a regular file: the box, no file.
        const QString bad = dir.filePath("plain/工资.csv");
        SaveDialogSeen seen = SaveThroughDialog(*dlg, CStatisticsDlg::kSaveCsv, bad);
        QCOMPARE(seen.caption, QStringLiteral("保存为CSV"));
        QCOMPARE(seen.filter, QStringLiteral("CSV 文件 (*.csv)"));
        QCOMPARE(seen.name, QStringLiteral("按月统计工资.csv"));
        QVERIFY(seen.nameFocused);
        // The working folder first (its print/, which it has not here), then the folder last saved in.
        QVERIFY(!QDir("print").exists());
        QCOMPARE(seen.folder, QDir::currentPath());
        QCOMPARE(messages.Requests().size(), size_t(1));
        const MessageRequest box = messages.Requests()[0];
        QCOMPARE(box.caption, QStringLiteral("人事管理系统 "));
        QCOMPARE(box.icon, MessageIcon::Warning);
        QVERIFY2(box.text.startsWith("无法保存文件：" + bad + "\n") && box.text.size() > bad.size() + 8,
                 qPrintable(box.text));
        QVERIFY(!QFile::exists(bad));
        messages.Clear();

        // Without an extension: added; no box; the next dialog starts there.
        seen = SaveThroughDialog(*dlg, CStatisticsDlg::kSaveCsv, dir.filePath("工资"));
        QVERIFY(messages.Texts().isEmpty());
        const QByteArray csv = Contents(dir.filePath("工资.csv"));
        QVERIFY(csv.startsWith("\xEF\xBB\xBF月份,应发工资,个人所得税,实发工资\r\n2025-12,4950.75,30.50,3990.25\r\n"));

        seen = SaveThroughDialog(*dlg, CStatisticsDlg::kSavePng, dir.filePath("图.png"));
        QCOMPARE(seen.caption, QStringLiteral("保存为PNG"));
        QCOMPARE(seen.filter, QStringLiteral("PNG 图片 (*.png)"));
        QCOMPARE(seen.name, QStringLiteral("按月统计工资.png"));
        QCOMPARE(seen.folder, QDir(dir.path()).absolutePath());
        QCOMPARE(QImage(dir.filePath("图.png")).size(), QSize(1600, 1000));

        seen = SaveThroughDialog(*dlg, CStatisticsDlg::kSavePdf, dir.filePath("表"));
        QCOMPARE(seen.caption, QStringLiteral("保存为PDF"));
        QCOMPARE(seen.filter, QStringLiteral("PDF 文件 (*.pdf)"));
        QVERIFY(Contents(dir.filePath("表.pdf")).startsWith("%PDF"));
        QVERIFY(messages.Texts().isEmpty());

        // Replacing is asked; No keeps the file (and the dialog open, then cancelled).
        SaveThroughDialog(*dlg, CStatisticsDlg::kSaveCsv, dir.filePath("工资.csv"));
        QCOMPARE(messages.Texts(), QStringList{"工资.csv 已存在。\n要替换它吗？"});
        QCOMPARE(messages.Requests()[0].defaultButton, int(IDNO));
        QCOMPARE(Contents(dir.filePath("工资.csv")), csv);
        messages.Clear();
        QVERIFY(Pick(*dlg, CStatisticsDlg::kEntryPicker, "0"));
        messages.QueueAnswer(IDYES);
        SaveThroughDialog(*dlg, CStatisticsDlg::kSaveCsv, dir.filePath("工资.csv"));
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY(Contents(dir.filePath("工资.csv")).startsWith("\xEF\xBB\xBF部门,人数\r\n"));
    }

private:
    // Held by the test object, so that the folder named in HOME exists for all tests and is
    // removed at the end.
    QTemporaryDir m_home;
};

// With Qt Widgets in use this macro creates a QApplication, which the dialogs and charts need, and
// then runs the tests.
QTEST_MAIN(TestStatistics)
#include "test_statistics.moc"
